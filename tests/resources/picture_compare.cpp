// Compares a new picture with a committed one: by the art test's tolerance, or, given exact areas, as a window the
// toolkit drew (see same_pixels.h); status 0 when they count as the same.
//
// usage: picture_compare NEW COMMITTED [X,Y,W,H...]
#include <QImage>

#include <cstdio>
#include <vector>

#include "same_pixels.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: picture_compare NEW COMMITTED [X,Y,W,H...]\n");
        return 2;
    }
    const QImage got(QString::fromLocal8Bit(argv[1]));
    const QImage want(QString::fromLocal8Bit(argv[2]));
    std::vector<QRect> exactAreas;
    for (int i = 3; i < argc; ++i) {
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(argv[i], "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0) {
            std::fprintf(stderr, "picture_compare: not an area X,Y,W,H: %s\n", argv[i]);
            return 2;
        }
        exactAreas.emplace_back(x, y, w, h);
    }
    const samepixels::Verdict verdict = exactAreas.empty()
                                            ? samepixels::compare(got, want, samepixels::antialiased)
                                            : samepixels::compareScreen(got, want, exactAreas, samepixels::drawnWindow);
    std::printf("%s: %s\n", verdict.same ? "same" : "different", verdict.what.c_str());
    return verdict.same ? 0 : 1;
}
