// Draws the card pictures: mottled grounds, the maple leaf, the leafy card back and the script.
#include "card_art.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <array>
#include <cmath>
#include <vector>

#include "canvas.h"
#include "script.h"

namespace art {

namespace {

constexpr int cardWidth = 100;
constexpr int cardHeight = 150;
constexpr double pi = 3.14159265358979323846;

// A ground that drifts between the given colours in soft blotches, with a fine grain over it.
Shader mottled(std::vector<Rgb> colours, uint32_t seed, double blotch) {
    return [colours = std::move(colours), seed, blotch](double x, double y) {
        const double t = fractalNoise(x / blotch, y / blotch, seed, 4);
        // Spread the noise out so every colour shows, not just the middle ones.
        const double spread = std::clamp((t - 0.5) * 2.4 + 0.5, 0.0, 0.999);
        const double at = spread * double(colours.size() - 1);
        const auto i = size_t(at);
        Rgb c = mix(colours[i], colours[std::min(i + 1, colours.size() - 1)], at - double(i));
        const double grain = fractalNoise(x * 0.9, y * 0.9, seed + 7, 2);
        const double light = 0.86 + 0.28 * fractalNoise(x / (blotch * 0.45), y / (blotch * 0.45), seed + 3, 3);
        return scaled(c, light * (0.94 + 0.12 * grain));
    };
}


QPointF polar(QPointF centre, double degrees, double radius) {
    const double a = degrees * pi / 180.0;
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

// A maple leaf with its base (where the stem joins) at `base`, `size` from base to top tip.
struct MapleLeaf {
    QPainterPath outline;
    std::vector<QPolygonF> veins;
};

MapleLeaf mapleLeaf(QPointF base, double size) {
    // The right half of the outline as (angle from straight up, distance from the base), top tip
    // first; the left half mirrors it. Straight edges between the points keep the lobes pointed.
    struct Point {
        double angle, radius;
    };
    static const std::array<Point, 17> half = {{
        {0, 1.00},  // top tip
        {5, 0.74},
        {12, 0.84},  // upper tooth of the top lobe
        {15, 0.66},
        {22, 0.71},  // lower tooth of the top lobe
        {30, 0.42},  // deep notch between the top lobe and the side lobe
        {40, 0.71},  // upper tooth of the side lobe
        {47, 0.62},
        {60, 0.96},  // side lobe tip
        {70, 0.68},
        {82, 0.78},   // lower tooth of the side lobe
        {93, 0.46},   // notch above the small lower lobe
        {106, 0.58},  // tooth of the lower lobe
        {112, 0.50},
        {122, 0.62},  // lower lobe tip
        {145, 0.28},  // notch beside the stem
        {170, 0.10},
    }};
    MapleLeaf leaf;
    QPolygonF right;
    for (const Point& p : half) {
        right << polar(base, p.angle, p.radius * size);
    }
    QPolygonF outline = right;
    const double stem = size * 0.035;  // half its width where it meets the leaf
    outline << QPointF(base.x() + stem, base.y() + size * 0.05)
            << QPointF(base.x() + stem * 0.8, base.y() + size * 0.42)
            << QPointF(base.x() - stem * 0.8, base.y() + size * 0.42)
            << QPointF(base.x() - stem, base.y() + size * 0.05);
    for (auto it = right.rbegin(); it != right.rend(); ++it) {
        outline << QPointF(2 * base.x() - it->x(), it->y());
    }
    leaf.outline.addPolygon(outline);
    leaf.outline.closeSubpath();

    // Veins: tapering wedges from the base to each lobe tip, with small ones off them to the teeth.
    auto vein = [&](QPointF from, QPointF to, double width) {
        const QPointF d = to - from;
        const double len = std::hypot(d.x(), d.y());
        const QPointF n(-d.y() / len * width / 2, d.x() / len * width / 2);
        leaf.veins.push_back(QPolygonF({from + n, to, from - n}));
    };
    const double w = size * 0.05;
    const double tipGap = 0.93;  // veins stop a little short of the edge
    // Each tooth's vein leaves its lobe's main vein part way out.
    struct Tooth {
        double angle, radius, lobeAngle, from;
    };
    static const std::array<Tooth, 5> teeth = {
        {{12, 0.84, 0, 0.40}, {22, 0.71, 0, 0.22}, {40, 0.71, 60, 0.30}, {82, 0.78, 60, 0.30}, {106, 0.58, 122, 0.25}}};
    for (int side : {1, -1}) {
        auto at = [&](double angle, double radius) { return polar(base, side * angle, radius * size); };
        if (side == 1) {
            vein(QPointF(base.x(), base.y() + size * 0.4), at(0, tipGap), w * 1.2);  // down the stem too
        }
        vein(base, at(60, 0.96 * tipGap), w);
        vein(base, at(122, 0.62 * tipGap), w * 0.8);
        for (const Tooth& t : teeth) {
            vein(at(t.lobeAngle, t.from), at(t.angle, t.radius * tipGap), w * 0.5);
        }
    }
    return leaf;
}

}  // namespace

QImage leafFace(int scale) {
    Canvas canvas(cardWidth, cardHeight, scale);
    canvas.fill(mottled({rgb(78, 34, 110), rgb(96, 52, 150), rgb(52, 60, 160), rgb(34, 44, 120)}, 211, 26));
    const MapleLeaf leaf = mapleLeaf(QPointF(50, 86), 52);
    // A soft shadow lifts the leaf off the ground.
    for (int i = 3; i >= 1; --i) {
        canvas.paint(leaf.outline.translated(1.2 * i, 1.6 * i), rgb(16, 8, 40), 0.16);
    }
    const Rgb light = rgb(120, 200, 70);
    const Rgb deep = rgb(34, 122, 40);
    canvas.paint(leaf.outline, [&](double x, double y) {
        const double dx = (x - 50) / 52;
        const double dy = (y - 60) / 52;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double n = fractalNoise(x / 9, y / 9, 77, 3);
        // Light falls from the upper left, so on each lobe the half facing it is brighter, as if
        // the leaf were folded a little along its veins.
        const double angle = std::atan2(x - 50, 86 - y) * 180 / pi;
        double nearest = 0;
        for (double lobe : {-122.0, -60.0, 0.0, 60.0, 122.0}) {
            if (std::abs(angle - lobe) < std::abs(angle - nearest)) {
                nearest = lobe;
            }
        }
        const double fold = angle < nearest ? -0.16 : 0.12;
        return mix(light, deep, std::clamp(0.2 + r * 0.6 + fold + (n - 0.5) * 0.4, 0.0, 1.0));
    });
    const Rgb veinColour = rgb(22, 74, 26);
    for (const QPolygonF& v : leaf.veins) {
        QPainterPath p;
        p.addPolygon(v);
        canvas.paint(p, veinColour, 0.9);
    }
    QPainterPathStroker edge;
    edge.setWidth(0.7);
    edge.setJoinStyle(Qt::MiterJoin);
    canvas.paint(edge.createStroke(leaf.outline), rgb(18, 70, 24), 0.8);
    return canvas.image();
}

QImage missFace(int scale) {
    Canvas canvas(cardWidth, cardHeight, scale);
    canvas.fill(mottled({rgb(92, 38, 128), rgb(44, 58, 150), rgb(30, 96, 110), rgb(40, 120, 66)}, 101, 22));
    drawScript(canvas);
    return canvas.image();
}

QImage cardBack(int scale) {
    Canvas canvas(cardWidth, cardHeight, scale);
    const Rgb frameDark = rgb(10, 46, 20);
    const Rgb frameMid = rgb(22, 78, 34);
    canvas.fill([&](double x, double y) {
        const double n = fractalNoise(x / 6, y / 6, 5, 3);
        return mix(frameDark, frameMid, 0.25 + 0.5 * n);
    });
    const QRectF field(8, 8, cardWidth - 16, cardHeight - 16);
    QPainterPath fieldPath;
    fieldPath.addRect(field);
    canvas.paint(fieldPath, rgb(8, 34, 14));

    // Leaves scattered over a jittered grid, each with a half-turned twin so the back reads the
    // same either way up; later leaves lie over earlier ones.
    canvas.setClip(fieldPath);
    Random random(3);
    const QPointF centre(cardWidth / 2.0, cardHeight / 2.0);
    struct Leaf {
        QPointF at;
        double angle, length, width;
        Rgb colour;
    };
    std::vector<Leaf> leaves;
    const std::array<Rgb, 4> greens = {rgb(46, 140, 52), rgb(74, 168, 60), rgb(32, 112, 44), rgb(96, 180, 72)};
    for (double y = field.top() - 4; y < centre.y() + 4; y += 9.5) {
        for (double x = field.left() - 4; x < field.right() + 4; x += 11) {
            // The draws are sequenced by hand: the order in which a call's arguments are
            // evaluated is the compiler's choice, and the committed art has the drop drawn first.
            const double drop = random.between(0, 7);
            const double shift = random.between(0, 8);
            Leaf leaf{QPointF(x + shift, y + drop), random.between(0, 360), random.between(17, 24), 0,
                      greens[size_t(random.uniform() * greens.size())]};
            leaf.width = leaf.length * random.between(0.36, 0.44);
            leaves.push_back(leaf);
            Leaf twin = leaf;
            twin.at = 2 * centre - leaf.at;
            twin.angle = leaf.angle + 180;
            leaves.push_back(twin);
        }
    }
    for (size_t i = 0; i < leaves.size(); ++i) {
        // Deal the leaves out of their grid order so the overlaps do not all fall one way.
        const Leaf& leaf = leaves[(i * 37) % leaves.size()];
        QTransform place;
        place.translate(leaf.at.x(), leaf.at.y());
        place.rotate(leaf.angle);
        const double h = leaf.length / 2;
        const double w = leaf.width / 2;
        QPainterPath shape;
        shape.moveTo(0, -h);
        shape.cubicTo(w * 1.1, -h * 0.55, w * 1.2, h * 0.45, 0, h);
        shape.cubicTo(-w * 1.2, h * 0.45, -w * 1.1, -h * 0.55, 0, -h);
        const QPainterPath placed = place.map(shape);
        const QTransform back = place.inverted();
        canvas.paint(placed.translated(0.8, 1.0), rgb(0, 14, 4), 0.45);
        canvas.paint(placed, [&](double x, double y) {
            const QPointF local = back.map(QPointF(x, y));
            // One half of the leaf turned to the light, the other away, darker towards the tip.
            const double side = local.x() < 0 ? 1.12 : 0.86;
            const double along = 1.0 - 0.18 * std::clamp((local.y() + h) / (2 * h), 0.0, 1.0);
            return scaled(leaf.colour, side * along);
        });
        QPainterPath rib;
        rib.moveTo(0, -h * 0.85);
        rib.lineTo(0, h * 1.25);  // runs on past the base as the stalk
        QPainterPathStroker ribStroke;
        ribStroke.setWidth(0.7);
        ribStroke.setCapStyle(Qt::RoundCap);
        canvas.paint(place.map(ribStroke.createStroke(rib)), scaled(leaf.colour, 0.55), 0.9);
    }
    canvas.setClip(QPainterPath());

    // The frame's mouldings: a light rule just inside the edge and a dark one round the field.
    QPainterPathStroker rule;
    rule.setWidth(1.0);
    rule.setJoinStyle(Qt::MiterJoin);
    QPainterPath outer;
    outer.addRect(QRectF(3, 3, cardWidth - 6, cardHeight - 6));
    canvas.paint(rule.createStroke(outer), rgb(120, 176, 96), 0.9);
    QPainterPath inner;
    inner.addRect(field.adjusted(-1.2, -1.2, 1.2, 1.2));
    canvas.paint(rule.createStroke(inner), rgb(96, 150, 80), 0.8);
    rule.setWidth(1.4);
    canvas.paint(rule.createStroke(fieldPath), rgb(4, 22, 8), 0.9);
    return canvas.image();
}

}  // namespace art
