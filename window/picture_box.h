// A card control: a bitmap in a sunken two-pixel panel that sizes itself to the bitmap and reports clicks.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>

class QFocusEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QShowEvent;

class PictureBox : public QLabel {
    Q_OBJECT

public:
    // The panel's width on each side; a 100 x 150 card makes a 104 x 154 box.
    static constexpr int borderWidth = 2;

    explicit PictureBox(QWidget* parent = nullptr);

    // Shows the bitmap and takes its logical size plus the border, keeping the top-left corner.
    void setPicture(const QPixmap& picture);
    // The bitmap as it was last set, at the scale it was drawn for: what the control paints.
    const QPixmap& picture() const { return picture_; }

    // Shows card bitmap `number` from the resources, drawn for the scale of the screen the control
    // is on now; the control remembers the number, and loads it again for each new scale, when its
    // window opens or moves to a screen of another scale, or is shown after that.
    void showImage(int number);
    // The card bitmap last shown by showImage, or 0 while it has shown none.
    int image() const { return image_; }

    // True while the control and its window are shown and nothing else lies on top of it.
    bool inSight() const;
    // True while a click at this control would land on it: it is in sight, it is enabled and no
    // menu is open.
    bool reachable() const;
    // What assistive technology's press does: the same clicked() a click gives, and only while
    // a click could reach the control; otherwise nothing at all.
    void press();

signals:
    // A left-button press and release both on this control.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The panel QFrame draws for WinPanel | Sunken with a line width of 2, and the table's colour
    // between it and the bitmap, at a whole scale with a bitmap that fills the control; false,
    // drawing nothing, otherwise.
    bool drawSunkenPanel(QPainter& painter);
    // Loads the card bitmap again if it was drawn for another device pixel ratio than the one at hand.
    void reloadForScale();
    // What a new device pixel ratio needs: the card bitmap for it, and a repaint.
    void scaleChanged();

    // Set by a press and spent by the release, which then clicks. A double-click's second press
    // counts as a press too, except on the control that its first click uncovered (see
    // mouseDoubleClickEvent): its release then finds the flag clear and clicks nothing.
    bool pressed_ = false;
    // The control whose click last took itself away, and the one that click uncovered under the
    // pointer; both are forgotten at a press elsewhere, at that double-click, and once the taken
    // control shows again.
    static inline QPointer<PictureBox> takenByClick_;
    static inline QPointer<PictureBox> uncoveredByClick_;
    QPixmap picture_;
    int image_ = 0;
    // The device pixel ratio the shown card bitmap was drawn for.
    qreal imageRatio_ = 0;
};
