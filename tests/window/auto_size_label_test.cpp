// Holds the labels' own sizing to Qt's: for a table of captions, fonts and alignments, the size QLabel::sizeHint gives.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "auto_size_label.h"
#include "qt_warnings.h"
#include "window_fonts.h"

namespace {

struct FontCase {
    const char* name;
    QFont font;
};

// The window's four fonts, and two it never uses: the application's default and a large italic.
std::vector<FontCase> fonts() {
    QFont italic = QApplication::font();
    italic.setPointSizeF(20);
    italic.setItalic(true);
    return {
        {"sans 9.75", windowFonts::boldFont(windowFonts::sansSerif, 9.75)},
        {"sans 12", windowFonts::boldFont(windowFonts::sansSerif, 12)},
        {"sans 18", windowFonts::boldFont(windowFonts::sansSerif, 18)},
        {"arial 12", windowFonts::boldFont(windowFonts::arial, 12)},
        {"default", QApplication::font()},
        {"italic 20", italic},
    };
}

// The window's captions, counters from one digit to the most a 64-bit count holds, and texts whose
// box is not simply their advance: letters that reach past it, spaces at either end, a tab, accents
// and a script that falls back to another font.
const char* const captions[] = {
    "Dont Play Yet",
    "Play Now",
    "Goal:",
    "To find the maple leaf.",
    "Click once to play click again to replay. Or click Play Again.",
    "0",
    "17",
    "18446744073709551615",
    "fjy//W",
    "  wide  ",
    "a\tb",
    "\u00c5ngstr\u00f6m na\u00efve",
    "\u0644\u0639\u0628\u0629",
};

}  // namespace

class AutoSizeLabelTest : public QObject {
    Q_OBJECT

private slots:
    void init() { tolp::testing::failOnQtWarnings(); }
    void fitsAsQLabelSizeHint_data();
    void fitsAsQLabelSizeHint();
    void refitsOnAChangeOfFont();
    void keepsItsTopLeftCorner();
};

void AutoSizeLabelTest::fitsAsQLabelSizeHint_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("margin");
    const std::pair<const char*, Qt::Alignment> alignments[] = {
        {"centred", Qt::AlignHCenter | Qt::AlignTop},
        {"left", Qt::AlignLeft | Qt::AlignTop},
        {"right", Qt::AlignRight | Qt::AlignVCenter},
    };
    for (const FontCase& f : fonts()) {
        for (const char* caption : captions) {
            for (const auto& [alignmentName, alignment] : alignments) {
                for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    for (const int margin : {0, 3}) {
                        QTest::addRow("%s, %s, %s%s%s", f.name, caption, alignmentName,
                                      direction == Qt::RightToLeft ? ", right to left" : "",
                                      margin != 0 ? ", margins" : "")
                            << f.font << QString::fromUtf8(caption) << int(alignment) << int(direction) << margin;
                    }
                }
            }
        }
    }
}

void AutoSizeLabelTest::fitsAsQLabelSizeHint() {
    QFETCH(QFont, font);
    QFETCH(QString, caption);
    QFETCH(int, alignment);
    QFETCH(int, direction);
    QFETCH(int, margin);
    AutoSizeLabel label(font, Qt::Alignment(alignment));
    label.setLayoutDirection(Qt::LayoutDirection(direction));
    label.setMargin(margin);
    label.setContentsMargins(margin, 2 * margin, 3 * margin, margin);
    label.setCaption(caption);
    // Qt's own answer, from a plain QLabel set up the same way.
    QLabel qts;
    qts.setTextFormat(Qt::PlainText);
    qts.setAlignment(Qt::Alignment(alignment));
    qts.setFont(font);
    qts.setLayoutDirection(Qt::LayoutDirection(direction));
    qts.setMargin(margin);
    qts.setContentsMargins(margin, 2 * margin, 3 * margin, margin);
    qts.setText(caption);
    QCOMPARE(label.size(), qts.sizeHint());
    QCOMPARE(label.size(), label.sizeHint());
}

void AutoSizeLabelTest::refitsOnAChangeOfFont() {
    AutoSizeLabel label(windowFonts::boldFont(windowFonts::sansSerif, 9.75), Qt::AlignHCenter | Qt::AlignTop);
    label.setCaption(QStringLiteral("Dont Play Yet"));
    const QSize small = label.size();
    label.setFont(windowFonts::boldFont(windowFonts::sansSerif, 18));
    QVERIFY(label.width() > small.width());
    QCOMPARE(label.size(), label.sizeHint());
    // A shorter caption narrows it again.
    label.setCaption(QStringLiteral("0"));
    QVERIFY(label.width() < small.width());
    QCOMPARE(label.size(), label.sizeHint());
}

void AutoSizeLabelTest::keepsItsTopLeftCorner() {
    QWidget holder;
    auto* label = new AutoSizeLabel(windowFonts::boldFont(windowFonts::sansSerif, 18), Qt::AlignHCenter, &holder);
    label->move(32, 16);
    for (const char* caption : {"0", "100", "18446744073709551615", "7"}) {
        label->setCaption(QString::fromLatin1(caption));
        QCOMPARE(label->pos(), QPoint(32, 16));
        QCOMPARE(label->size(), label->sizeHint());
    }
}

QTEST_MAIN(AutoSizeLabelTest)
#include "auto_size_label_test.moc"
