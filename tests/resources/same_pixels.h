// How far a picture may stray from a committed one and still count as the same: the art test's rule, and the
// screenshot test's.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

// The largest difference of any one channel between two pixels.
inline int channelDistance(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                     std::abs(qAlpha(p) - qAlpha(q))});
}

// Why two pictures cannot be compared pixel by pixel, or nothing where they can.
inline std::optional<Verdict> incomparable(const QImage& got, const QImage& want) {
    if (got.isNull() || want.isNull()) {
        return Verdict{false, got.isNull() ? "the new picture did not decode" : "the committed picture did not decode"};
    }
    if (got.size() != want.size()) {
        std::ostringstream what;
        what << "size " << got.width() << "x" << got.height() << " instead of " << want.width() << "x" << want.height();
        return Verdict{false, what.str()};
    }
    return std::nullopt;
}

inline Verdict compare(const QImage& got, const QImage& want, Tolerance tolerance) {
    if (const std::optional<Verdict> cannot = incomparable(got, want)) {
        return *cannot;
    }
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    QPoint worstAt;
    long differing = 0;
    long beyondRounding = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int d = channelDistance(a.pixel(x, y), b.pixel(x, y));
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

// The rule for a window drawn by the toolkit against a committed picture of it. Within the exact
// areas (the cards, which the program copies from its own bitmaps) every pixel must be the same.
// Elsewhere a toolkit's release may antialias text and frame lines otherwise, or place an edge one
// pixel over: a pixel may differ by more than `rounding` only in `shiftShare` of the pixels, and
// only where each picture's pixel lies within the range of the other's within one pixel of it,
// widened by `blendSlack` (an edge blended otherwise or moved by one pixel), but for `strayShare`
// of the pixels (a glyph's dot hinted two pixels over). A widget moved or resized by more, added or
// dropped, or a text changed, draws many pixels where the other picture shows no such colour near by.
struct ScreenRule {
    int rounding;
    double shiftShare;
    int blendSlack;
    double strayShare;
};
inline constexpr ScreenRule drawnWindow = {2, 0.01, 8, 0.0002};

// Whether each channel of `colour` lies within the range of that channel over the 3 x 3
// neighbourhood of (x, y) in `image`, widened by `slack`.
inline bool withinNeighbours(QRgb colour, const QImage& image, int x, int y, int slack) {
    int low[4] = {255, 255, 255, 255}, high[4] = {0, 0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (!image.valid(x + dx, y + dy)) {
                continue;
            }
            const QRgb n = image.pixel(x + dx, y + dy);
            const int channels[4] = {qRed(n), qGreen(n), qBlue(n), qAlpha(n)};
            for (int c = 0; c < 4; ++c) {
                low[c] = std::min(low[c], channels[c]);
                high[c] = std::max(high[c], channels[c]);
            }
        }
    }
    const int mine[4] = {qRed(colour), qGreen(colour), qBlue(colour), qAlpha(colour)};
    for (int c = 0; c < 4; ++c) {
        if (mine[c] < low[c] - slack || mine[c] > high[c] + slack) {
            return false;
        }
    }
    return true;
}

inline Verdict compareScreen(const QImage& got, const QImage& want, const std::vector<QRect>& exactAreas,
                             ScreenRule rule) {
    if (const std::optional<Verdict> cannot = incomparable(got, want)) {
        return *cannot;
    }
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    long exactDiffering = 0, differing = 0, beyondRounding = 0, unmatched = 0;
    QPoint firstExact, firstUnmatched;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = channelDistance(p, q);
            if (d == 0) {
                continue;
            }
            const bool exact = std::any_of(exactAreas.begin(), exactAreas.end(),
                                           [&](const QRect& area) { return area.contains(x, y); });
            if (exact) {
                firstExact = exactDiffering++ == 0 ? QPoint(x, y) : firstExact;
                continue;
            }
            ++differing;
            if (d <= rule.rounding) {
                continue;
            }
            ++beyondRounding;
            if (!withinNeighbours(p, b, x, y, rule.blendSlack) || !withinNeighbours(q, a, x, y, rule.blendSlack)) {
                firstUnmatched = unmatched++ == 0 ? QPoint(x, y) : firstUnmatched;
            }
        }
    }
    const double pixels = double(a.width()) * a.height();
    std::ostringstream what;
    what << exactDiffering << " pixels of the exact areas differ";
    if (exactDiffering > 0) {
        what << " (the first at (" << firstExact.x() << ", " << firstExact.y() << "))";
    }
    what << "; elsewhere " << differing << " (" << 100 * differing / pixels << "%) differ, " << beyondRounding << " ("
         << 100 * beyondRounding / pixels << "%) by more than " << rule.rounding << ", " << unmatched
         << " of them by more than a pixel's shift or blend";
    if (unmatched > 0) {
        what << " (the first at (" << firstUnmatched.x() << ", " << firstUnmatched.y() << "))";
    }
    const bool same =
        exactDiffering == 0 && unmatched <= rule.strayShare * pixels && beyondRounding <= rule.shiftShare * pixels;
    if (!same) {
        what << "; allowed: none in the exact areas, " << 100 * rule.strayShare
             << "% of the pixels by more than a pixel's shift or blend, and " << 100 * rule.shiftShare
             << "% by more than " << rule.rounding;
    }
    return {same, what.str()};
}

}  // namespace samepixels
