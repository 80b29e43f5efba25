// Coverage masks from QPainter, resolved and blended here with fixed arithmetic.
#include "canvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace art {

Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaled(const Rgb& c, double k) { return {c.r * k, c.g * k, c.b * k}; }

Canvas::Canvas(int width, int height, int scale, int supersample)
    : width_(width * scale),
      height_(height * scale),
      scale_(scale),
      supersample_(supersample),
      pixels_(size_t(width_) * size_t(height_)) {}

void Canvas::fill(const Shader& shader) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb c = shader((x + 0.5) / scale_, (y + 0.5) / scale_);
            pixels_[size_t(y * width_ + x)] = {c.r, c.g, c.b, 1.0};
        }
    }
}

void Canvas::paint(const QRectF& bounds, const Shapes& shapes, const Shader& shader, double opacity) {
    // The pixels the bounds touch, clamped to the picture.
    const int x0 = std::max(0, int(std::floor(bounds.left() * scale_)) - 1);
    const int y0 = std::max(0, int(std::floor(bounds.top() * scale_)) - 1);
    const int x1 = std::min(width_, int(std::ceil(bounds.right() * scale_)) + 1);
    const int y1 = std::min(height_, int(std::ceil(bounds.bottom() * scale_)) + 1);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const int ss = supersample_;
    QImage mask((x1 - x0) * ss, (y1 - y0) * ss, QImage::Format_RGB32);
    mask.fill(Qt::black);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-x0 * ss, -y0 * ss);
        p.scale(scale_ * ss, scale_ * ss);
        if (!clip_.isEmpty()) {
            p.setClipPath(clip_);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        shapes(p);
    }
    const double perSample = opacity / double(ss * ss);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int covered = 0;
            for (int sy = 0; sy < ss; ++sy) {
                const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine((y - y0) * ss + sy));
                for (int sx = 0; sx < ss; ++sx) {
                    covered += qGreen(line[(x - x0) * ss + sx]) > 127 ? 1 : 0;
                }
            }
            if (covered == 0) {
                continue;
            }
            const double a = covered * perSample;
            const Rgb c = shader((x + 0.5) / scale_, (y + 0.5) / scale_);
            Pixel& d = pixels_[size_t(y * width_ + x)];
            d.r = d.r * (1 - a) + c.r * a;
            d.g = d.g * (1 - a) + c.g * a;
            d.b = d.b * (1 - a) + c.b * a;
            d.a = d.a * (1 - a) + a;
        }
    }
}

void Canvas::paint(const QPainterPath& path, const Shader& shader, double opacity) {
    paint(
        path.boundingRect(), [&](QPainter& p) { p.drawPath(path); }, shader, opacity);
}

void Canvas::paint(const QPainterPath& path, const Rgb& colour, double opacity) {
    paint(
        path, [colour](double, double) { return colour; }, opacity);
}

QImage Canvas::image() const {
    QImage out(width_, height_, QImage::Format_ARGB32);
    auto channel = [](double v) { return std::clamp(int(std::lround(v * 255.0)), 0, 255); };
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            const Pixel& p = pixels_[size_t(y * width_ + x)];
            if (p.a <= 0) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            line[x] = qRgba(channel(p.r / p.a), channel(p.g / p.a), channel(p.b / p.a), channel(p.a));
        }
    }
    return out;
}

namespace {

uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9e3779b9u ^ uint32_t(x) * 0x85ebca6bu ^ uint32_t(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double lattice(int32_t x, int32_t y, uint32_t seed) { return hash(x, y, seed) / 4294967296.0; }

double smooth(double t) { return t * t * (3 - 2 * t); }

}  // namespace

double valueNoise(double x, double y, uint32_t seed) {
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
    return sum / total;
}

double Random::uniform() {
    // splitmix64
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return double(z >> 11) / 9007199254740992.0;
}

}  // namespace art
