// The screenshot test's rule against changes made to the committed screenshot: a toolkit's redrawing passes, a change
// of layout or of what is shown fails.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cctype>
#include <string>
#include <vector>

#include "same_pixels.h"

namespace {

// Where the committed screenshot shows the four cards (the screenshot test reads the same places).
const std::vector<QRect> cards = {{18, 44, 100, 150}, {130, 44, 100, 150}, {242, 44, 100, 150}, {354, 44, 100, 150}};

QImage committed() { return QImage(TOLP_COMMITTED_SCREENSHOT).convertToFormat(QImage::Format_ARGB32); }

// moved IMAGE AREA DX DY: the area's pixels drawn again DX, DY pixels over, its old place filled
// from the pixel above its top-left corner (the window's ground there).
QImage moved(const QImage& image, const QRect& area, int dx, int dy) {
    QImage out = image.copy();
    QPainter p(&out);
    p.fillRect(area, image.pixel(area.left(), area.top() - 1));
    p.drawImage(area.topLeft() + QPoint(dx, dy), image.copy(area));
    return out;
}

QImage unchanged(const QImage& i) { return i.copy(); }

// The counters' frames one pixel higher, as Qt 6.11 places them.
QImage counterFramesOnePixelHigher(const QImage& i) {
    return moved(moved(i, {24, 250, 80, 34}, 0, -1), {362, 250, 80, 34}, 0, -1);
}

QImage cardPixelOneLevelOff(const QImage& i) {
    QImage o = i.copy();
    const QRgb p = o.pixel(60, 100);
    o.setPixel(60, 100, qRgb(qRed(p) ^ 1, qGreen(p), qBlue(p)));
    return o;
}

QImage instructionLineThreePixelsLower(const QImage& i) { return moved(i, {10, 200, 450, 22}, 0, 3); }

QImage winsDigitAnother(const QImage& i) {
    QImage o = i.copy();
    QPainter p(&o);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.fillRect(QRect(50, 254, 30, 28), o.pixel(40, 270));
    p.drawText(QRect(50, 254, 30, 28), Qt::AlignCenter, "7");
    return o;
}

struct Change {
    const char* name;
    QImage (*make)(const QImage&);
    bool same;
    friend void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }
};

const Change changes[] = {
    {"unchanged", unchanged, true},
    {"counter frames one pixel higher", counterFramesOnePixelHigher, true},
    {"a card pixel one level off", cardPixelOneLevelOff, false},
    {"the instruction line three pixels lower", instructionLineThreePixelsLower, false},
    {"the Wins counter's digit another", winsDigitAnother, false},
};

class ScreenRule : public testing::TestWithParam<Change> {};

TEST_P(ScreenRule, TellsARedrawingFromAChange) {
    const QImage want = committed();
    ASSERT_FALSE(want.isNull()) << TOLP_COMMITTED_SCREENSHOT;
    const samepixels::Verdict verdict =
        samepixels::compareScreen(GetParam().make(want), want, cards, samepixels::drawnWindow);
    EXPECT_EQ(verdict.same, GetParam().same) << verdict.what;
}

INSTANTIATE_TEST_SUITE_P(Screenshot, ScreenRule, testing::ValuesIn(changes),
                         [](const testing::TestParamInfo<Change>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
