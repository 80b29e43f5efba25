// A drawing surface for the art: QPainter antialiases the shapes, and each shape takes its colour,
// pixel by pixel, from a shader of our own.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <functional>

namespace art {

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..1
};

Rgb rgb(int r, int g, int b);
Rgb mix(const Rgb& a, const Rgb& b, double t);
Rgb scaled(const Rgb& c, double k);

// Colour at a point given in logical units.
using Shader = std::function<Rgb(double x, double y)>;
// Draws shapes in logical units; everything it fills or strokes counts as covered.
using Shapes = std::function<void(QPainter&)>;

class Canvas {
public:
    // A picture `width` x `height` logical units drawn at `scale` pixels a unit.
    Canvas(int width, int height, int scale);

    int scale() const { return scale_; }

    // Every pixel gets the shader's colour at its centre, fully opaque.
    void fill(const Shader& shader);

    // Paints `shader` with `opacity` wherever `shapes` cover, within `bounds` (logical units).
    void paint(const QRectF& bounds, const Shapes& shapes, const Shader& shader, double opacity = 1.0);
    void paint(const QPainterPath& path, const Shader& shader, double opacity = 1.0);
    void paint(const QPainterPath& path, const Rgb& colour, double opacity = 1.0);

    // Limits later painting to `clip` (logical units); an empty path removes the limit.
    void setClip(const QPainterPath& clip) { clip_ = clip; }

    // The picture, non-premultiplied ARGB32.
    QImage image() const;

private:
    int scale_;
    QImage pixels_;  // premultiplied
    QPainterPath clip_;
};

// Repeatable noise: a hash of whole numbers, smoothly interpolated, summed over octaves; 0..1.
double valueNoise(double x, double y, uint32_t seed);
double fractalNoise(double x, double y, uint32_t seed, int octaves);

// A small repeatable generator for placing things.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    double uniform();  // 0 <= u < 1
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t state_;
};

}  // namespace art
