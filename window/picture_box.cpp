// The card control's border, pointer, focus and click rules, and its bitmap kept sharp at every scale.
#include "picture_box.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "program_resources.h"

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setLineWidth(borderWidth);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::setPicture(const QPixmap& picture) {
    setPixmap(picture);
    const QSize logical = picture.deviceIndependentSize().toSize();
    resize(logical.width() + 2 * frameWidth(), logical.height() + 2 * frameWidth());
}

void PictureBox::showImage(int number) {
    const qreal ratio = devicePixelRatioF();
    setPicture(resources::cardBitmap(number, ratio));
    image_ = number;
    imageRatio_ = ratio;
}

bool PictureBox::reachable() const {
    if (!isVisible() || !isEnabled() || QApplication::activePopupWidget() != nullptr) {
        return false;
    }
    // The window finds a click's target the same way: the topmost shown control under the pointer.
    const QWidget* top = window();
    return top->childAt(mapTo(top, rect().center())) == this;
}

void PictureBox::press() {
    if (reachable()) {
        emit clicked();
    }
}

void PictureBox::paintEvent(QPaintEvent*) {
    // The scale is known for sure only now: a window may be placed on a screen of another scale
    // after its cards were set, before its first showing, or move there later. The same bitmap
    // number is drawn again for the scale at hand; the size on screen stays as it is.
    if (image_ != 0 && devicePixelRatioF() != imageRatio_) {
        showImage(image_);
    }
    QPainter painter(this);
    drawFrame(&painter);
    // On a screen scaled by a fraction (1.25, 1.5) the double-size art is drawn smaller than it is;
    // filtering keeps its fine detail from breaking up. At whole scales it lands pixel for pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(contentsRect().topLeft(), pixmap());
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = event->button() == Qt::LeftButton && pressed_ && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
    }
    QLabel::mouseReleaseEvent(event);
    if (click) {
        // Last, since the handler may hide this control or deal a new round.
        emit clicked();
    }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // QWidget's own version would treat this as a second press; the double-click has no handler.
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
    }
    event->accept();
}
