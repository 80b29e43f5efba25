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
    // True when the frame looks as when it was last painted.
    bool lookMatches(const QStyleOptionGroupBox& option, qreal ratio, QColor background) const;
    // Keeps what the frame's look is painted from, and forgets the picture of the one before.
    void remember(const QStyleOptionGroupBox& option, qreal ratio, QColor background);

    // The frame's look as last painted, and its picture once it is made.
    bool hasLook_ = false;
    QStyleOptionGroupBox drawnFrom_;
    qreal drawnAt_ = 0;
    QColor drawnOn_;
    const QStyle* drawnBy_ = nullptr;
    QFont drawnIn_;
    QPixmap picture_;
    bool makingPicture_ = false;
};
