// A group box that paints itself from a picture of its own painting, so the counter inside it changes cheaply.
#pragma once

#include <QGroupBox>
#include <QPixmap>
#include <QStyleOptionGroupBox>

class CounterFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit CounterFrame(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The colour the parent fills in under the frame, when it fills it with one colour and no
    // control beneath the frame paints over that; false when no picture can stand in for the frame.
    bool plainBackground(QColor& colour) const;
    // True when the frame's top-left corner lies on a whole screen pixel, where a picture made at
    // the screen's scale lands pixel for pixel.
    bool onWholePixel(qreal ratio) const;
    bool pictureMatches(const QStyleOptionGroupBox& option, qreal ratio, QColor background) const;

    QPixmap picture_;
    // What the picture was made from.
    QStyleOptionGroupBox drawnFrom_;
    QColor drawnOn_;
    const QStyle* drawnBy_ = nullptr;
    QFont drawnIn_;
    bool makingPicture_ = false;
};
