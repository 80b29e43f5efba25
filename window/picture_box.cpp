// The card control's border, pointer, focus and click rules, and its bitmap kept sharp at every scale.
#include "picture_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QWindow>

#include "program_resources.h"

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setLineWidth(borderWidth);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Opaque: Qt leaves out whatever lies beneath, the face under a shown back and the table
    // under every card, instead of painting it only to paint over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QPixmap& picture) {
    picture_ = picture;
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

void PictureBox::reloadForScale() {
    if (image_ != 0 && devicePixelRatioF() != imageRatio_) {
        showImage(image_);
    }
}

void PictureBox::scaleChanged() {
    reloadForScale();
    update();
}

bool PictureBox::drawSunkenPanel(QPainter& painter) {
    const qreal ratio = devicePixelRatioF();
    const int scale = qRound(ratio);
    if (ratio != scale || picture_.isNull() || picture_.deviceIndependentSize() != contentsRect().size()) {
        return false;
    }
    // At a whole scale, the very pixels QFrame's sunken WinPanel draws, filled as rows and columns
    // one screen pixel wide, which the raster engine does far more cheaply than its pen strokes:
    // dark outside and shadow inside along the top and left, light outside and midlight inside
    // along the bottom and right (what it spares: docs/benchmarks.md). A test holds its pixels to
    // QFrame's at every scale.
    painter.save();
    painter.scale(1.0 / scale, 1.0 / scale);
    const int w = width() * scale, h = height() * scale;
    const QPalette& colours = palette();
    painter.fillRect(0, 0, w - 1, 1, colours.dark());
    painter.fillRect(0, 0, 1, h - 1, colours.dark());
    painter.fillRect(0, h - 1, w, 1, colours.light());
    painter.fillRect(w - 1, 0, 1, h, colours.light());
    painter.fillRect(1, 1, w - 3, 1, colours.shadow());
    painter.fillRect(1, 1, 1, h - 3, colours.shadow());
    painter.fillRect(1, h - 2, w - 2, 1, colours.midlight());
    painter.fillRect(w - 2, 1, 1, h - 2, colours.midlight());
    // The panel stays two screen pixels wide at every scale; between it and the bitmap, which
    // starts two logical pixels in, the table's colour shows.
    const int gap = 2 * scale - 2;
    if (gap > 0) {
        const QBrush& table = colours.window();
        painter.fillRect(2, 2, w - 4, gap, table);
        painter.fillRect(2, h - 2 - gap, w - 4, gap, table);
        painter.fillRect(2, 2 + gap, gap, h - 4 - 2 * gap, table);
        painter.fillRect(w - 2 - gap, 2 + gap, gap, h - 4 - 2 * gap, table);
    }
    painter.restore();
    return true;
}

bool PictureBox::inSight() const {
    if (!isVisible()) {
        return false;
    }
    // The window finds a click's target the same way: the topmost shown control under the pointer.
    const QWidget* top = window();
    return top->childAt(mapTo(top, rect().center())) == this;
}

bool PictureBox::reachable() const { return isEnabled() && QApplication::activePopupWidget() == nullptr && inSight(); }

void PictureBox::press() {
    if (reachable()) {
        emit clicked();
    }
}

// The cards are set before their window exists, and the window may open on a screen of another
// scale or move to one later. Each change is followed as it happens, with the same bitmap number
// drawn again for the new scale and the size on screen kept, so that every card, on view or not,
// holds the bitmap for the scale it is painted at, and painting changes nothing: the window's
// showing is handled in showEvent, a new ratio here.
bool PictureBox::event(QEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange) {
        scaleChanged();
    }
#endif
    return QLabel::event(event);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The control paints every one of its pixels (see the constructor). Where the quick panel does
    // not apply, the table's colour goes under QFrame's own panel and the bitmap's filtered edges.
    if (!drawSunkenPanel(painter)) {
        painter.fillRect(rect(), palette().window());
        drawFrame(&painter);
    }
    // On a screen scaled by a fraction (1.25, 1.5) the double-size art is drawn smaller than it is;
    // filtering keeps its fine detail from breaking up. At whole scales it lands pixel for pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From the bitmap as it was set: QLabel::pixmap() may hand back a copy already resampled to
    // the screen's scale, which filtered down once more would blur the art.
    painter.drawPixmap(contentsRect().topLeft(), picture_);
}

// A card shows no sign of the keyboard focus, so taking or losing it repaints nothing; QWidget's
// own handlers would repaint the whole card, as when a picked back hands the focus to the next.
void PictureBox::focusInEvent(QFocusEvent* event) { event->accept(); }

void PictureBox::focusOutEvent(QFocusEvent* event) { event->accept(); }

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    // A press anywhere else starts a pair of clicks of its own. Where the toolkit delivers a
    // double-click's second press as a press too, before the double-click, that press is on the
    // uncovered control, and the double-click that follows still finds it.
    if (uncoveredByClick_ != this) {
        takenByClick_.clear();
        uncoveredByClick_.clear();
    }
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool click = event->button() == Qt::LeftButton && pressed_ && rect().contains(at);
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
    }
    QLabel::mouseReleaseEvent(event);
    if (click) {
        // Last, since the handler may hide this control or deal a new round.
        emit clicked();
        if (isHidden() && parentWidget() != nullptr) {
            // A picked back: the face beneath is what a quick second click would reach.
            takenByClick_ = this;
            uncoveredByClick_ = qobject_cast<PictureBox*>(parentWidget()->childAt(mapToParent(at)));
        }
    }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click whose first click uncovered this control (a back picked,
    // so this is its face) is no click of its own: it would deal at once and cover the card again
    // before the player has seen it. Any other, after a deal or elsewhere, is a press like the first.
    if (event->button() == Qt::LeftButton && uncoveredByClick_ == this) {
        pressed_ = false;
        takenByClick_.clear();
        uncoveredByClick_.clear();
        event->accept();
        return;
    }
    mousePressEvent(event);
}

void PictureBox::showEvent(QShowEvent* event) {
    // The taken control back on view means a new round: what its click uncovered lies beneath again.
    if (takenByClick_ == this) {
        takenByClick_.clear();
        uncoveredByClick_.clear();
    }
    // The window's scale is settled once it has a native window, which it has by now.
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
    // Qt tells widgets of a new device pixel ratio from 6.6 on; before that, the window's change
    // of screen is the public sign of one.
    if (QWindow* shown = window()->windowHandle()) {
        connect(shown, &QWindow::screenChanged, this, &PictureBox::scaleChanged, Qt::UniqueConnection);
    }
#endif
    reloadForScale();
    QLabel::showEvent(event);
}
