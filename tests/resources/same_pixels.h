// How far a picture may stray from a committed one and still count as the same: the art test's and the screenshot
// test's rule.
#pragma once

#include <QImage>
#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace samepixels {

// Any channel of any pixel may differ by `rounding`; by more, up to `edgeMost`, only in
// `edgeShare` of the pixels.
struct Tolerance {
    int rounding;
    double edgeShare;
    int edgeMost;
};
// The pictures QPainter antialiases and blends: another Qt release may round a blend differently
// or move an edge pixel's coverage, but the picture stays the same.
inline constexpr Tolerance antialiased = {2, 0.01, 64};
// Pictures laid out in whole pixels from a palette have nothing to round.
inline constexpr Tolerance exact = {0, 0.0, 0};

struct Verdict {
    bool same;
    // How many pixels differ and by how much, or why the pictures cannot be compared.
    std::string what;
};

inline Verdict compare(const QImage& got, const QImage& want, Tolerance tolerance) {
    if (got.isNull() || want.isNull()) {
        return {false, got.isNull() ? "the new picture did not decode" : "the committed picture did not decode"};
    }
    if (got.size() != want.size()) {
        std::ostringstream what;
        what << "size " << got.width() << "x" << got.height() << " instead of " << want.width() << "x" << want.height();
        return {false, what.str()};
    }
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    QPoint worstAt;
    long differing = 0;
    long beyondRounding = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            differing += d > 0;
            beyondRounding += d > tolerance.rounding;
            if (d > worst) {
                worst = d;
                worstAt = QPoint(x, y);
            }
        }
    }
    const double pixels = double(a.width()) * a.height();
    const double edgeShare = double(beyondRounding) / pixels;
    std::ostringstream what;
    what << differing << " pixels (" << 100 * differing / pixels << "%) differ, " << beyondRounding << " ("
         << 100 * edgeShare << "%) by more than " << tolerance.rounding << ", the most by " << worst << " at ("
         << worstAt.x() << ", " << worstAt.y() << ")";
    const bool same = worst <= std::max(tolerance.rounding, tolerance.edgeMost) && edgeShare <= tolerance.edgeShare;
    if (!same) {
        what << "; allowed: " << tolerance.rounding << ", and up to " << tolerance.edgeMost << " in "
             << 100 * tolerance.edgeShare << "% of the pixels";
    }
    return {same, what.str()};
}

}  // namespace samepixels
