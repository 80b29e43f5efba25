// Font stand-ins chosen for their metrics, so the labels keep close to the sizes the layout expects.
#include "window_fonts.h"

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

QFont boldFont(const QString& family, qreal pointSize) {
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

}  // namespace windowFonts
