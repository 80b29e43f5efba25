// Draws one stroke of the arrow; its box is the stroke's bounds with room for the pen on every side.
#include "line_control.h"

#include <QPainter>
#include <QRect>

LineControl::LineControl(QPoint from, QPoint to, QColor colour, int width, QWidget* parent)
    : QWidget(parent), from_(from), to_(to), colour_(colour), width_(width) {
    // Clicks fall through to whatever lies beneath, since a line has no events of its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    const QRect bounds = QRect(from, to).normalized();
    setGeometry(bounds.adjusted(-width, -width, width, width));
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Round caps so the strokes join cleanly where they meet end to end.
    painter.setPen(QPen(colour_, width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPoint origin = pos();
    painter.drawLine(from_ - origin, to_ - origin);
}
