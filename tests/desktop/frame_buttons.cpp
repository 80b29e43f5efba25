// Finds the buttons at the right end of a window frame's title bar in a compositor's screenshot.
//
// usage: frame_buttons SHOT.png LEFT TOP RIGHT BOTTOM [MARGIN [TITLE_HEIGHT]]
// LEFT..BOTTOM is the window's view as the compositor places it (its shadow included), MARGIN the
// shadow's width on each side, TITLE_HEIGHT the title bar's. Prints one line: the buttons, each as
// the span of columns, counted from the frame's right edge, that hold dark pixels of its glyph:
// "buttons 6-19 36-49". Columns that hold the title's text lie further left and are not looked at.
#include <QColor>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: frame_buttons SHOT.png LEFT TOP RIGHT BOTTOM [MARGIN [TITLE_HEIGHT]]\n");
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
    return 0;
}
