// Font stand-ins chosen for their metrics, so the labels keep close to the sizes the layout expects.
#include "window_fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

#include <mutex>

namespace windowFonts {

void installSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // DejaVu Sans Condensed bold runs within a pixel or two of the layout's label widths at
        // 12 and 18 points; Liberation Sans is the fallback when the condensed faces are absent.
        QFont::insertSubstitutions(sansSerif,
                                   {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans")});
        // Liberation Sans shares Arial's advance widths, so the instruction line keeps its length.
        QFont::insertSubstitutions(arial, {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    });
}

namespace {

// The family itself when it is installed, else its first installed stand-in from the substitution
// table. Naming an installed family up front spares the font matcher a fallback search for every
// font the window makes, which is a good part of its start-up time. The answer is kept for the
// process, since every look-up of a missing family has fontconfig try it as an alias first.
QString installedFamily(const QString& family) {
    installSubstitutes();
    static QHash<QString, QString> resolved;
    if (const auto known = resolved.constFind(family); known != resolved.constEnd()) {
        return *known;
    }
    QString chosen = family;
    if (!QFontDatabase::hasFamily(family)) {
        for (const QString& standIn : QFont::substitutes(family)) {
            if (QFontDatabase::hasFamily(standIn)) {
                chosen = standIn;
                break;
            }
        }
    }
    resolved.insert(family, chosen);
    return chosen;
}

}  // namespace

QFont boldFont(const QString& family, qreal pointSize) {
    QFont font(installedFamily(family));
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

}  // namespace windowFonts
