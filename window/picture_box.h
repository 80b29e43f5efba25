// A card control: a bitmap in a sunken two-pixel panel that sizes itself to the bitmap and reports clicks.
#pragma once

#include <QLabel>
#include <QPixmap>

class QMouseEvent;

class PictureBox : public QLabel {
    Q_OBJECT

public:
    // The panel's width on each side; a 100 x 150 card makes a 104 x 154 box.
    static constexpr int borderWidth = 2;

    explicit PictureBox(QWidget* parent = nullptr);

    // Shows the bitmap and takes its logical size plus the border, keeping the top-left corner.
    void setPicture(const QPixmap& picture);

signals:
    // A left-button press and release both on this control.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Set by a press and spent by the release; a double-click's second press arrives as a
    // double-click event instead, so its release finds the flag clear and clicks nothing.
    bool pressed_ = false;
};
