// Finds the buttons at the right end of a window frame's title bar in a compositor's screenshot.
//
// usage: frame_buttons SHOT.png LEFT TOP RIGHT BOTTOM [MARGIN [TITLE_HEIGHT]]
//        frame_buttons --signs SIGN.png... -- SHOT.png LEFT TOP RIGHT BOTTOM [MARGIN [TITLE_HEIGHT]]
// LEFT..BOTTOM is the window's view as the compositor places it (its shadow included), MARGIN the
// shadow's width on each side, TITLE_HEIGHT the title bar's. Prints one line: the buttons, each as
// the span of columns, counted from the frame's right edge, that hold dark pixels of its glyph:
// "buttons 6-19 36-49". Columns that hold the title's text lie further left and are not looked at.
// With --signs, it then prints a line for each of the compositor's own button images (its sign
// files) that the title bar shows, pixel for pixel, and where: "sign sign_close.png 6-21", so a
// button is known by its look and not by its place, which another version may change.
#include <QColor>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Whether the sign shows with its top-left corner at (x, y): every pixel the sign paints dark is dark
// in the shot, and every pixel it leaves clear is not. Pixels the sign only half covers (its
// antialiased edge) may blend either way and are not looked at.
bool signAt(const QImage& shot, const QImage& sign, int x, int y) {
    for (int sy = 0; sy < sign.height(); ++sy) {
        for (int sx = 0; sx < sign.width(); ++sx) {
            const QRgb s = sign.pixel(sx, sy);
            bool wantDark;
            if (qAlpha(s) >= 128 && qGray(s) < 90) {
                wantDark = true;
            } else if (qAlpha(s) < 32) {
                wantDark = false;
            } else {
                continue;
            }
            if (!shot.valid(x + sx, y + sy) || (qGray(shot.pixel(x + sx, y + sy)) < 90) != wantDark) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> signs;
    if (argc > 1 && std::string(argv[1]) == "--signs") {
        int i = 2;
        while (i < argc && std::string(argv[i]) != "--") {
            signs.emplace_back(argv[i++]);
        }
        argc -= i;
        argv += i;
    }
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: frame_buttons [--signs SIGN.png... --] SHOT.png LEFT TOP RIGHT BOTTOM [MARGIN "
                     "[TITLE_HEIGHT]]\n");
        return 2;
    }
    const QImage shot(QString::fromLocal8Bit(argv[1]));
    if (shot.isNull()) {
        std::fprintf(stderr, "frame_buttons: cannot read %s\n", argv[1]);
        return 2;
    }
    const int margin = argc > 6 ? std::atoi(argv[6]) : 32;
    const int titleHeight = argc > 7 ? std::atoi(argv[7]) : 27;
    const int right = std::atoi(argv[4]) - margin;
    const int top = std::atoi(argv[3]) + margin;
    // The button strip: the last 100 columns of the frame, the title bar's rows less its edges.
    constexpr int strip = 100;
    std::vector<bool> dark(strip, false);
    for (int offset = 0; offset < strip; ++offset) {
        const int x = right - 1 - offset;
        for (int y = top + 3; y < top + titleHeight - 3; ++y) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) {
                continue;
            }
            // Glyphs are drawn near black on a light bar; the bar's own shading never gets this dark.
            if (qGray(shot.pixel(x, y)) < 90) {
                dark[offset] = true;
            }
        }
    }
    std::string line = "buttons";
    for (int offset = 0; offset < strip;) {
        if (!dark[offset]) {
            ++offset;
            continue;
        }
        const int start = offset;
        while (offset < strip && dark[offset]) {
            ++offset;
        }
        line += " " + std::to_string(start) + "-" + std::to_string(offset - 1);
    }
    std::printf("%s\n", line.c_str());
    for (const std::string& file : signs) {
        const QImage sign = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32);
        if (sign.isNull()) {
            std::fprintf(stderr, "frame_buttons: cannot read %s\n", file.c_str());
            return 2;
        }
        const std::string name = file.substr(file.find_last_of('/') + 1);
        for (int y = top; y + sign.height() <= top + titleHeight; ++y) {
            for (int offset = sign.width(); offset <= strip; ++offset) {
                if (signAt(shot, sign, right - offset, y)) {
                    std::printf("sign %s %d-%d\n", name.c_str(), offset - sign.width(), offset - 1);
                }
            }
        }
    }
    return 0;
}
