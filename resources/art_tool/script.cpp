// The script lettering: each letter is a few pen strokes, joined letter to letter like handwriting.
#include "script.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

namespace {

// Letters are drawn in units where the baseline is y = 0 and small letters reach y = -10.
struct Glyph {
    const char* strokes;  // "M x y C x1 y1 x2 y2 x y ..." and "L x y"; each M starts a stroke
    QPointF in;           // where a join from the previous letter arrives
    QPointF out;          // where the join to the next letter leaves
    double advance;
    bool joinsIn, joinsOut;
    QPointF dot{};  // the dot over an i, if any
    bool hasDot = false;
};

const std::map<char, Glyph>& glyphs() {
    static const std::map<char, Glyph> table = {
        {'S',
         {"M 12 -15.5 C 10.5 -19, 3 -19, 3 -14.5 C 3 -10, 11.5 -10, 11.5 -4.5 "
          "C 11.5 1, 3 1.5, 0.5 -2.5",
          {},
          {},
          13,
          false,
          false}},
        {'o',
         {"M 6.5 -10 C 3 -10.5, 0 -8, 0.3 -4.5 C 0.6 -0.5, 5.5 0.5, 7 -3.5 "
          "C 8 -6.5, 7.5 -10, 5.5 -10",
          {6.5, -10},
          {7, -9.5},
          9,
          true,
          true}},
        {'r', {"M 1 -10 C 1.5 -6, 1 -3, 1 0 M 1 -5.5 C 2.5 -9.5, 5 -10.5, 7 -9.5", {1, -10}, {7, -9.5}, 8, true, true}},
        {'y',
         {"M 0.5 -10 C 0 -4, 1.5 -1, 4 -1 C 6.5 -1, 7.5 -4.5, 7.5 -10 "
          "L 7.5 3 C 7.5 8.5, 0.5 9, 0 5.5 C -0.3 3, 5 1, 10 -1",
          {0.5, -10},
          {10, -1},
          10,
          true,
          false}},
        {'T',
         {"M 0 -16 C 3.5 -19, 8.5 -15, 15 -18 M 8 -16.5 C 8 -10, 7.5 -3, 6 -0.5 "
          "C 5 1, 2.5 1, 1.5 -1",
          {},
          {},
          13,
          false,
          false}},
        {'A',
         {"M 0 0 C 3 -6, 6 -13, 9 -18 C 10 -12, 10.5 -5, 11.5 -1 C 12 0.5, 13 0.5, 14 -0.5 "
          "M 3.5 -7 C 6.5 -8.5, 10 -8, 13 -8.5",
          {},
          {14, -0.5},
          14,
          false,
          true}},
        {'g',
         {"M 7.5 -8.5 C 6.5 -10.5, 0.3 -10.5, 0.3 -5 C 0.3 -1, 5.5 -0.5, 7.3 -4.5 "
          "M 7.6 -10 L 7.4 3 C 7.4 8.5, 1 9, 0.5 5.5 C 0.3 3, 5 0.5, 10 -1",
          {7.5, -8.5},
          {10, -1},
          10,
          true,
          true}},
        {'a',
         {"M 7.5 -8.5 C 6.5 -10.5, 0.3 -10.5, 0.3 -5 C 0.3 -1, 5.5 -0.5, 7.3 -4.5 "
          "M 7.6 -10 C 7.4 -6, 7.3 -2.5, 7.8 -0.8 C 8.3 0.5, 9.5 0, 10.5 -1.5",
          {7.5, -8.5},
          {10.5, -1.5},
          10.5,
          true,
          true}},
        {'i',
         {"M 1 -10 C 1.2 -6, 1 -2.5, 1.5 -0.8 C 2 0.5, 3.5 0, 4.5 -1.5",
          {1, -10},
          {4.5, -1.5},
          5,
          true,
          true,
          {1.8, -14.5},
          true}},
        {'n',
         {"M 0.8 -10 C 1 -6, 0.8 -3, 0.8 0 M 0.9 -6 C 2 -9.5, 7 -11.5, 7 -6 "
          "C 7 -3, 6.8 -1, 7.6 -0.5 C 8.3 0, 9.5 -0.8, 10.5 -2.5",
          {0.8, -10},
          {10.5, -2.5},
          10.5,
          true,
          false}},
    };
    return table;
}

// Reads the little path language of the glyph table into separate strokes.
std::vector<QPainterPath> parseStrokes(const char* text) {
    std::vector<QPainterPath> strokes;
    std::string source(text);
    std::replace(source.begin(), source.end(), ',', ' ');
    std::istringstream in(source);
    std::string op;
    while (in >> op) {
        double v[6] = {};
        if (op == "M") {
            in >> v[0] >> v[1];
            strokes.emplace_back(QPointF(v[0], v[1]));
        } else if (op == "L") {
            in >> v[0] >> v[1];
            strokes.back().lineTo(v[0], v[1]);
        } else if (op == "C") {
            for (double& x : v) {
                in >> x;
            }
            strokes.back().cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        }
    }
    return strokes;
}

// A word laid out from `origin` (its baseline start) in letter units.
struct Word {
    std::vector<QPainterPath> strokes;
    std::vector<QPointF> dots;
};

Word layOut(const std::string& text) {
    Word word;
    double x = 0;
    const Glyph* previous = nullptr;
    for (char c : text) {
        const Glyph& g = glyphs().at(c);
        for (QPainterPath& p : parseStrokes(g.strokes)) {
            word.strokes.push_back(p.translated(x, 0));
        }
        const QPointF in = g.in + QPointF(x, 0);
        if (previous && previous->joinsOut && g.joinsIn) {
            // The join leaves the previous letter level and rises or falls into this one.
            const QPointF from = previous->out + QPointF(x - previous->advance, 0);
            QPainterPath join(from);
            const double dx = in.x() - from.x();
            join.cubicTo(from + QPointF(dx * 0.5, (in.y() - from.y()) * 0.1), in - QPointF(dx * 0.6, 0), in);
            word.strokes.push_back(join);
        } else if (g.joinsIn && g.in.x() < 2) {
            // A letter after a capital that stands apart starts with a short upstroke of its own;
            // one that opens at its top right (an o) needs none.
            QPainterPath lead(in + QPointF(-3, 6));
            lead.cubicTo(in + QPointF(-2, 3), in + QPointF(-1.5, 0.5), in);
            word.strokes.push_back(lead);
        }
        if (g.hasDot) {
            word.dots.push_back(g.dot + QPointF(x, 0));
        }
        x += g.advance;
        previous = &g;
    }
    return word;
}

}  // namespace

void drawScript(Canvas& canvas) {
    struct Line {
        const char* text;
        QPointF baseline;  // card units
    };
    const Line lines[] = {{"Sorry", {14, 44}}, {"Try", {30, 87}}, {"Again", {17, 124}}};
    const double unit = 1.45;  // card units a letter unit
    const double slant = 0.2;
    const double nib = 1.7;             // broad-nib width, letter units
    const double hair = 0.55;           // the thinnest line the nib leaves
    const QPointF nibDir(0.72, -0.69);  // held at about 45 degrees

    for (const Line& line : lines) {
        const Word word = layOut(line.text);
        QTransform t;
        t.translate(line.baseline.x(), line.baseline.y());
        t.scale(unit, unit);
        t.shear(-slant, 0);
        auto letters = [&](double grow, QPointF offset) {
            return [&, grow, offset](QPainter& p) {
                p.save();
                p.translate(offset);
                p.setTransform(t, true);
                QPen pen(Qt::white, hair + grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                p.setBrush(Qt::NoBrush);
                p.setPen(pen);
                // The nib is a short flat edge: sweeping a thin round pen along it makes strokes thick
                // across the nib and thin along it, as a broad pen does.
                const int steps = 8;
                for (int i = 0; i <= steps; ++i) {
                    const double k = (double(i) / steps - 0.5) * nib;
                    p.save();
                    p.translate(nibDir * k);
                    for (const QPainterPath& s : word.strokes) {
                        p.drawPath(s);
                    }
                    p.restore();
                }
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                for (const QPointF& d : word.dots) {
                    p.drawEllipse(d, 1.2 + grow / 2, 1.2 + grow / 2);
                }
                p.restore();
            };
        };
        const QRectF area(line.baseline.x() - 8, line.baseline.y() - 32, 100, 50);
        const auto shadow = [](double, double) { return rgb(20, 6, 34); };
        const auto edge = [](double, double) { return rgb(70, 40, 6); };
        canvas.paint(area, letters(0.6, QPointF(0.9, 1.1)), shadow, 0.7);
        canvas.paint(area, letters(0.7, QPointF(0, 0)), edge, 0.9);
        const double top = line.baseline.y() - 18 * unit;
        const double bottom = line.baseline.y() + 6 * unit;
        canvas.paint(area, letters(0, QPointF(0, 0)), [&](double, double y) {
            const double k = std::clamp((y - top) / (bottom - top), 0.0, 1.0);
            return mix(rgb(255, 246, 150), rgb(246, 188, 24), k);
        });
    }
}

}  // namespace art
