// The window's fonts: the families its layout was drawn for, and free stand-ins where they are missing.
#pragma once

#include <QFont>
#include <QString>

namespace windowFonts {

inline const QString sansSerif = QStringLiteral("MS Sans Serif");
inline const QString arial = QStringLiteral("Arial");

// Registers the stand-ins once per process; later calls do nothing.
void installSubstitutes();

// Bold, upright, neither underlined nor struck out, at the given point size.
QFont boldFont(const QString& family, qreal pointSize);

}  // namespace windowFonts
