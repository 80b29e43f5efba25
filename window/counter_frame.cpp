// The counters' frames: Qt's own group box painting, kept as a picture and painted again from it.
//
// A counter has no background of its own, so every change of its digits repaints the frame
// beneath it, and Qt's style draws the whole frame again each time, measuring its title on the
// way. The frame looks the same until its size, title, palette, font, state, style, scale or the
// colour beneath it changes, so Qt's own painting of it is kept as a picture, made on the colour
// the parent fills in beneath, and the picture is what is painted until one of those changes.
#include "counter_frame.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>

#include <cmath>

CounterFrame::CounterFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

bool CounterFrame::plainBackground(QColor& colour) const {
    const QWidget* parent = parentWidget();
    if (parent == nullptr || !parent->autoFillBackground() || autoFillBackground() ||
        testAttribute(Qt::WA_TranslucentBackground)) {
        return false;
    }
    const QBrush& fill = parent->palette().brush(parent->backgroundRole());
    if (fill.style() != Qt::SolidPattern || !fill.isOpaque()) {
        return false;
    }
    // A control stacked beneath the frame would be painted over by the picture's background.
    for (const QObject* child : parent->children()) {
        if (child == this) {
            break;
        }
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling != nullptr && sibling->isVisible() && sibling->geometry().intersects(geometry())) {
            return false;
        }
    }
    colour = fill.color();
    return true;
}

bool CounterFrame::onWholePixel(qreal ratio) const {
    const QPointF corner = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    return corner.x() == std::round(corner.x()) && corner.y() == std::round(corner.y());
}

bool CounterFrame::lookMatches(const QStyleOptionGroupBox& option, qreal ratio, QColor background) const {
    const QStyleOptionGroupBox& drawn = drawnFrom_;
    return hasLook_ && drawnAt_ == ratio && drawnOn_ == background && drawnBy_ == style() && drawnIn_ == font() &&
           drawn.rect == option.rect && drawn.state == option.state && drawn.direction == option.direction &&
           drawn.palette == option.palette && drawn.palette.currentColorGroup() == option.palette.currentColorGroup() &&
           drawn.fontMetrics == option.fontMetrics && drawn.text == option.text &&
           drawn.textAlignment == option.textAlignment && drawn.textColor == option.textColor &&
           drawn.features == option.features && drawn.lineWidth == option.lineWidth &&
           drawn.midLineWidth == option.midLineWidth && drawn.subControls == option.subControls &&
           drawn.activeSubControls == option.activeSubControls;
}

void CounterFrame::remember(const QStyleOptionGroupBox& option, qreal ratio, QColor background) {
    hasLook_ = true;
    drawnFrom_ = option;
    drawnAt_ = ratio;
    drawnOn_ = background;
    drawnBy_ = style();
    drawnIn_ = font();
    picture_ = QPixmap();
}

void CounterFrame::paintEvent(QPaintEvent* event) {
    QColor background;
    const qreal ratio = devicePixelRatioF();
    // While the picture is made, Qt paints into it.
    if (makingPicture_) {
        QGroupBox::paintEvent(event);
        return;
    }
    // Off a whole screen pixel the picture would be resampled; on anything but one colour its
    // background would be wrong. There Qt paints as ever.
    if (!plainBackground(background) || !onWholePixel(ratio)) {
        hasLook_ = false;
        picture_ = QPixmap();
        QGroupBox::paintEvent(event);
        return;
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (!lookMatches(option, ratio, background)) {
        remember(option, ratio, background);
    }
    // A picture pays off where part of the frame is painted again, as beneath a counter whose
    // digits change; where the whole frame is painted, as at start-up, Qt paints it as ever, and
    // the picture is left to be made at the first part repaint.
    if (picture_.isNull() && QRegion(rect()).subtracted(event->region()).isEmpty()) {
        QGroupBox::paintEvent(event);
        return;
    }
    // Begun first: the painter on the screen must be active before render() paints the control
    // into the picture, which ends the control's paint state on its way out.
    QPainter painter(this);
    if (picture_.isNull()) {
        QPixmap picture(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))));
        picture.setDevicePixelRatio(ratio);
        picture.fill(background);
        // Qt's own paint of the group box, redirected into the picture by render(), with the font,
        // palette and painter Qt gives a paint on the screen. Qt would take a paint inside this
        // one for a repaint of the control within itself, which it is not, so the control is
        // marked as out of its paint for the length of it.
        makingPicture_ = true;
        setAttribute(Qt::WA_WState_InPaintEvent, false);
        render(&picture, QPoint(), QRegion(), {});
        setAttribute(Qt::WA_WState_InPaintEvent, true);
        makingPicture_ = false;
        picture_ = picture;
    }
    painter.drawPixmap(0, 0, picture_);
}
