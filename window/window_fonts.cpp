// Font stand-ins chosen for their metrics, so the labels keep close to the sizes the layout expects.
#include "window_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace windowFonts {

namespace {

// DejaVu Sans Condensed bold runs within a pixel or two of the layout's label widths at 12 and 18
// points; Liberation Sans is the fallback when the condensed faces are absent. Liberation Sans
// shares Arial's advance widths, so the instruction line keeps its length.
const QStringList sansSerifChoices = {sansSerif, QStringLiteral("DejaVu Sans Condensed"),
                                      QStringLiteral("Liberation Sans")};
const QStringList arialChoices = {arial, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};

QString firstInstalled(const QStringList& installed, const QStringList& choices) {
    for (const QString& choice : choices) {
        if (installed.contains(choice, Qt::CaseInsensitive)) {
            return choice;
        }
    }
    // None is installed: the layout's own name, which leaves the choice to Qt's matcher.
    return choices.constFirst();
}

// The layout's two families, each as itself where it is installed, else as its first installed
// stand-in, found in one reading of the installed families. Naming an installed family spares
// Qt's matcher the fontconfig fallback search it runs for each family it does not know, and the
// plain list look-up spares the fontconfig alias substitution that QFontDatabase::hasFamily runs
// on every call. The fonts installed do not change while the game runs, so this is read once.
struct Families {
    QString sansSerif;
    QString arial;
};

const Families& installedFamilies() {
    static const Families families = [] {
        const QStringList installed = QFontDatabase::families();
        return Families{firstInstalled(installed, sansSerifChoices), firstInstalled(installed, arialChoices)};
    }();
    return families;
}

}  // namespace

QString installedFamily(const QString& family) {
    if (family == sansSerif) {
        return installedFamilies().sansSerif;
    }
    if (family == arial) {
        return installedFamilies().arial;
    }
    return family;
}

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
