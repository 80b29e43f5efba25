// Compares a new picture with a committed one by the art test's tolerance: picture_compare NEW COMMITTED; status 0 when
// they count as the same.
#include <QImage>

#include <cstdio>

#include "same_pixels.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_compare NEW COMMITTED\n");
        return 2;
    }
    const samepixels::Verdict verdict = samepixels::compare(
        QImage(QString::fromLocal8Bit(argv[1])), QImage(QString::fromLocal8Bit(argv[2])), samepixels::antialiased);
    std::printf("%s: %s\n", verdict.same ? "same" : "different", verdict.what.c_str());
    return verdict.same ? 0 : 1;
}
