// A straight line between two points of its parent, drawn in one colour and width; it takes no input.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

class LineControl : public QWidget {
    Q_OBJECT

public:
    // from and to are in the parent's coordinates.
    LineControl(QPoint from, QPoint to, QColor colour, int width, QWidget* parent = nullptr);

    QPoint from() const { return from_; }
    QPoint to() const { return to_; }
    QColor colour() const { return colour_; }
    int lineWidth() const { return width_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint from_;
    QPoint to_;
    QColor colour_;
    int width_;
};
