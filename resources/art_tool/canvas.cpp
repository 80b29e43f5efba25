// The art's drawing surface on QPainter, and the repeatable noise and placement its shaders use.
#include "canvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace art {

// Takes 0..255 components and does not clamp them; out-of-range values survive until channel()
// limits them.
Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaled(const Rgb& c, double k) { return {c.r * k, c.g * k, c.b * k}; }

namespace {

// Shaders may brighten a colour past 1, so the clamp stops a component wrapping: 1.1 gives 281,
// stored as 255.
int channel(double v) { return std::clamp(int(std::lround(v * 255.0)), 0, 255); }

}  // namespace

Canvas::Canvas(int width, int height, int scale)
    : scale_(scale), pixels_(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied) {
    pixels_.fill(Qt::transparent);
}

void Canvas::fill(const Shader& shader) {
    for (int y = 0; y < pixels_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels_.scanLine(y));
        for (int x = 0; x < pixels_.width(); ++x) {
            const Rgb c = shader((x + 0.5) / scale_, (y + 0.5) / scale_);
            // qRgb sets alpha to 255, so the value is already valid premultiplied data. The clip
            // is not consulted here.
            line[x] = qRgb(channel(c.r), channel(c.g), channel(c.b));
        }
    }
}

void Canvas::paint(const QRectF& bounds, const Shapes& shapes, const Shader& shader, double opacity) {
    // The pixels the bounds touch, with a pixel to spare for the antialiased edge.
    const QRectF pixelBounds(bounds.topLeft() * scale_, bounds.size() * scale_);
    // At scale 2, x from 3.3 to 5.2 is 6.6 to 10.4 in pixels, aligned outward to 6..11 and widened
    // to 5..12. The intersection keeps the layer on the canvas.
    const QRect area = pixelBounds.toAlignedRect().adjusted(-1, -1, 1, 1) & pixels_.rect();
    if (area.isEmpty()) {
        return;
    }
    // QPainter lays down the shapes' antialiased coverage as alpha; the shader then colours it.
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the loop below rewrites the layer's pixels
        // directly.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // Translating before scaling keeps the offset in whole pixels: a logical x lands at x *
        // scale_ - area.left(). The clip is set after both, so it is read in logical units too.
        p.translate(-area.left(), -area.top());
        p.scale(scale_, scale_);
        if (!clip_.isEmpty()) {
            p.setClipPath(clip_);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        shapes(p);
    }
    for (int y = 0; y < layer.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            // Only the alpha of the white drawing is used: coverage 128 at opacity 0.5 gives 64.
            // Uncovered pixels skip the shader.
            const int alpha = int(std::lround(qAlpha(line[x]) * opacity));
            if (alpha == 0) {
                line[x] = 0;
                continue;
            }
            const Rgb c = shader((area.left() + x + 0.5) / scale_, (area.top() + y + 0.5) / scale_);
            line[x] = qPremultiply(qRgba(channel(c.r), channel(c.g), channel(c.b), alpha));
        }
    }
    QPainter(&pixels_).drawImage(area.topLeft(), layer);
}

void Canvas::paint(const QPainterPath& path, const Shader& shader, double opacity) {
    const auto draw = [&](QPainter& p) { p.drawPath(path); };
    paint(path.boundingRect(), draw, shader, opacity);
}

void Canvas::paint(const QPainterPath& path, const Rgb& colour, double opacity) {
    const auto plain = [colour](double, double) { return colour; };
    paint(path, plain, opacity);
}

QImage Canvas::image() const { return pixels_.convertToFormat(QImage::Format_ARGB32); }

namespace {

uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates hash the same on every
    // platform.
    uint32_t h = seed * 0x9e3779b9u ^ uint32_t(x) * 0x85ebca6bu ^ uint32_t(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double lattice(int32_t x, int32_t y, uint32_t seed) { return hash(x, y, seed) / 4294967296.0; }

// The slope is zero at 0 and 1, so neighbouring noise cells join without a crease.
double smooth(double t) { return t * t * (3 - 2 * t); }

}  // namespace

double valueNoise(double x, double y, uint32_t seed) {
    // Floor, unlike a plain cast, keeps the fraction in 0..1 below zero: -0.3 falls in cell -1 at
    // 0.7.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = int32_t(fx);
    const auto iy = int32_t(fy);
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double top = lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * tx;
    const double bottom = lattice(ix, iy + 1, seed) + (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

double fractalNoise(double x, double y, uint32_t seed, int octaves) {
    double sum = 0;
    double weight = 1;
    double total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + uint32_t(i) * 101u) * weight;
        total += weight;
        weight *= 0.5;
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.7;
    }
    // Dividing by the summed weights, 1.75 for three octaves, returns the result to 0..1. It needs
    // at least one octave.
    return sum / total;
}

double Random::uniform() {
    // splitmix64
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 53 bits over 2^53 fit a double exactly and stay below 1, so scaling by an array's
    // size gives a valid index.
    return double(z >> 11) / 9007199254740992.0;
}

}  // namespace art
