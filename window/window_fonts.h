// The window's fonts: the families its layout was drawn for, and free stand-ins where they are missing.
#pragma once

#include <QFont>
#include <QString>

namespace windowFonts {

inline const QString sansSerif = QStringLiteral("MS Sans Serif");
inline const QString arial = QStringLiteral("Arial");

// The family the window draws `family` in: itself where it is installed, else its first installed
// stand-in. Families other than the two above are returned as they are.
QString installedFamily(const QString& family);

// Bold, upright, neither underlined nor struck out, at the given point size.
QFont boldFont(const QString& family, qreal pointSize);

}  // namespace windowFonts
