// Draws the icon: three windows overlapping down and to the right, the front one active.
#include "icon_art.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "canvas.h"

namespace art {

namespace {

// The sixteen colours every 4-bit icon palette of the platform starts from.
const std::vector<QRgb> vga16 = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                 qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                                 qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                 qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
// These are positions in vga16, so the two must change together: navy is 4 because entry 4 there
// is (0, 0, 128).
enum Vga { black = 0, navy = 4, teal = 6, silver = 7, grey = 8, blue = 12, white = 15 };

struct Window {
    int x, y, w, h;
};

// One window's parts in whole pixels, so the small images stay crisp.
struct Layout {
    int size;
    // Kept back to front. The drawing code paints them in this order and treats the last as the
    // active one.
    std::array<Window, 3> windows;
    int titleHeight;
    // False for the small layout, whose windows are 10 wide: the longest line starts 3 in and is
    // 12 long, so it would run out of the frame.
    bool textLines;
};

// The front window ends at column 30, which leaves column 31 for its shadow.
const Layout layout32 = {32, {{{0, 2, 19, 15}, {6, 8, 19, 15}, {12, 14, 19, 15}}}, 4, true};
const Layout layout16 = {16, {{{0, 2, 10, 8}, {3, 5, 10, 8}, {6, 8, 10, 8}}}, 2, false};

// A square of palette indices where -1 means nothing was painted there. Later rectangles overwrite
// earlier ones, so the order of calls decides what lies on top.
class IndexGrid {
public:
    explicit IndexGrid(int size) : size_(size), pixels_(size_t(size * size), -1) {}
    // Clips to the grid, and a width or height of zero or less paints nothing. The 16-pixel layout
    // relies on this: its front window ends at column 15, so the shadow at column 16 is dropped.
    void rect(int x, int y, int w, int h, int index) {
        for (int j = std::max(0, y); j < std::min(size_, y + h); ++j) {
            for (int i = std::max(0, x); i < std::min(size_, x + w); ++i) {
                pixels_[size_t(j * size_ + i)] = index;
            }
        }
    }
    IcoImage image(int bitsPerPixel, std::vector<QRgb> palette) const {
        IcoImage im{size_, bitsPerPixel, std::move(palette), {}, {}};
        for (int p : pixels_) {
            // Unpainted pixels get index 0, black in both palettes used here, since a masked icon
            // pixel must be black for the background to show through unchanged.
            im.pixels.push_back(std::max(p, 0));
            im.transparent.push_back(p < 0);
        }
        return im;
    }

private:
    int size_;
    std::vector<int> pixels_;
};

// Draws the stack with the given palette roles; `twoColour` keeps to black and white.
IcoImage drawStack(const Layout& l, bool twoColour) {
    IndexGrid g(l.size);
    // The same colour has a different index in each palette: white is 1 in the two-colour one and
    // 15 in vga16. These must agree with the palettes handed over at the end.
    const int ink = twoColour ? 0 : black;
    const int paper = twoColour ? 1 : white;
    for (size_t k = 0; k < l.windows.size(); ++k) {
        const Window& w = l.windows[k];
        const bool front = k + 1 == l.windows.size();
        if (!twoColour) {
            g.rect(w.x + 1, w.y + w.h, w.w, 1, grey);  // shadow below
            g.rect(w.x + w.w, w.y + 1, 1, w.h, grey);  // shadow to the right
        }
        // Fills the whole window with ink; the bar and body painted over it leave the frame and
        // the line under the title bar showing.
        g.rect(w.x, w.y, w.w, w.h, ink);
        // In two colours only the front window's title bar is filled, as an active one is.
        const int bar = twoColour ? (front ? ink : paper) : (front ? navy : k == 0 ? grey : teal);
        const int body = twoColour ? paper : (front ? white : silver);
        // In the large layout, with height 15 and title height 4, row 0 is frame, rows 1 to 4 bar,
        // row 5 the dividing line, rows 6 to 13 body and row 14 frame.
        g.rect(w.x + 1, w.y + 1, w.w - 2, l.titleHeight, bar);
        g.rect(w.x + 1, w.y + 2 + l.titleHeight, w.w - 2, w.h - 3 - l.titleHeight, body);
        // The close box at the right of the title bar.
        const int box = std::max(1, l.titleHeight - 2);
        g.rect(w.x + w.w - 2 - box, w.y + 1 + (l.titleHeight - box) / 2, box, box,
               twoColour ? (front ? paper : ink) : silver);
        if (l.textLines && front) {
            const int lines[] = {11, 8, 12};
            for (int i = 0; i < 3; ++i) {
                // With title height 4 the lines fall on rows 8, 10 and 12 of the window, inside
                // the body.
                g.rect(w.x + 3, w.y + l.titleHeight + 4 + 2 * i, lines[i], 1, twoColour ? ink : blue);
            }
        }
    }
    return twoColour ? g.image(1, {qRgb(0, 0, 0), qRgb(255, 255, 255)}) : g.image(4, vga16);
}

QImage toImage(const IcoImage& im) {
    QImage out(im.size, im.size, QImage::Format_ARGB32);
    for (int y = 0; y < im.size; ++y) {
        for (int x = 0; x < im.size; ++x) {
            const size_t i = size_t(y * im.size + x);
            out.setPixel(x, y, im.transparent[i] ? qRgba(0, 0, 0, 0) : im.palette[size_t(im.pixels[i])]);
        }
    }
    return out;
}

// The smooth picture, in the 32-pixel layout's units.
QImage drawSmooth(int size) {
    const int unit = 32;
    Canvas c(size, size, 1);
    const double k = size / double(unit);
    auto rect = [k](double x, double y, double w, double h) {
        QPainterPath p;
        p.addRect(QRectF(x * k, y * k, w * k, h * k));
        return p;
    };
    const Layout& l = layout32;
    // At least one pixel wide, then divided by k to get back to layout units. From 40 pixels up
    // this comes to 0.8 units whatever the size.
    const double line = std::max(1.0, size / 40.0) / k;  // outline width in layout units
    for (size_t i = 0; i < l.windows.size(); ++i) {
        const Window& w = l.windows[i];
        const bool front = i + 1 == l.windows.size();
        // Three copies, shifted further each time, overlap most close to the window, so the shadow
        // thins outwards.
        for (int s = 1; s <= 3; ++s) {
            c.paint(rect(w.x + 0.35 * s, w.y + 0.45 * s, w.w, w.h), rgb(20, 20, 40), 0.14);
        }
        c.paint(rect(w.x, w.y, w.w, w.h), rgb(24, 26, 40));
        // Makes the bar end where the whole-pixel layout ends it: with a 0.8 outline it runs from
        // 0.8 to 5 below the window's top, and the body starts at 5.8.
        const double t = l.titleHeight + 1 - line;
        const Rgb barTop = front ? rgb(40, 80, 200) : i == 0 ? rgb(150, 150, 160) : rgb(40, 150, 150);
        const Rgb barBottom = front ? rgb(10, 30, 120) : i == 0 ? rgb(100, 100, 112) : rgb(10, 100, 104);
        const double bx = w.x + line, by = w.y + line, bw = w.w - 2 * line;
        c.paint(rect(bx, by, bw, t),
                [&](double, double y) { return mix(barTop, barBottom, std::clamp((y / k - by) / t, 0.0, 1.0)); });
        const double bodyTop = by + t + line;
        const Rgb body = front ? rgb(250, 250, 246) : rgb(200, 202, 208);
        c.paint(rect(bx, bodyTop, bw, w.y + w.h - line - bodyTop), body);
        const double box = l.titleHeight - 1.6;
        c.paint(rect(w.x + w.w - line - 0.8 - box, by + (t - box) / 2, box, box), rgb(220, 222, 228));
        if (front) {
            const double lines[] = {11, 8, 12};
            for (int j = 0; j < 3; ++j) {
                c.paint(rect(w.x + 3, w.y + l.titleHeight + 4 + 2 * j, lines[j], 1), rgb(60, 90, 190));
            }
        }
    }
    return c.image();
}

}  // namespace

std::vector<IcoImage> iconImages() {
    return {drawStack(layout32, true), drawStack(layout32, false), drawStack(layout16, false)};
}

QImage iconPicture(int size) {
    if (size == 16) {
        return toImage(drawStack(layout16, false));
    }
    if (size == 32) {
        return toImage(drawStack(layout32, false));
    }
    // Sizes between 16 and 32, such as 24, come here too.
    return drawSmooth(size);
}

}  // namespace art
