// The matched floor for the click benchmark: a plain Qt window that shows what the game's pick and deal must show.
//
// A pick: a 100 x 150 card back hides on its click over its face, and one bold 18 point counter
// inside a group box changes its digits. A deal, on a click on the face: the back shows again, a
// bold status caption is set twice, and four faces are loaded afresh from the resources by Qt's
// own image reader. The places, fonts, colours and art are the game's, and nothing is done the plain Qt way
// does not do, so the game's ratio to this floor is what its own code costs.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>

#include "display.h"
#include "window_fonts.h"

namespace {

// Read afresh each time, as the game must load a card's picture whenever it is set: QPixmap's own
// loading by file name would hand back its cached copy from the second deal on and decode nothing.
QPixmap bitmap(int number) { return QPixmap::fromImage(QImage(QStringLiteral(":/tolp/bitmap%1.bmp").arg(number))); }

void setTextColour(QWidget* widget, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A picture that reports a left click, as the game's cards do.
class Card final : public QLabel {
public:
    template <typename Handler>
    Card(QWidget* parent, Handler onClick) : QLabel(parent), onClick_(onClick) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            onClick_();
        }
    }

private:
    std::function<void()> onClick_;
};

// A caption at the game's place and font, given once the room its widest text needs: a plain
// label that is only set its texts, as the game's captions must be.
QLabel* caption(QWidget* parent, int left, int top, qreal points, const QString& widest, const QString& text) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(windowFonts::boldFont(windowFonts::sansSerif, points));
    label->move(left, top);
    label->setText(widest);
    label->resize(label->sizeHint());
    label->setText(text);
    return label;
}

class StepFloor final : public QWidget {
public:
    StepFloor() {
        setWindowTitle(QStringLiteral("Step floor"));
        // The game's palette: a light window, the table in light grey.
        setPalette(QPalette(QColor(0xF0, 0xF0, 0xF0)));
        QPalette table = palette();
        table.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        setPalette(table);
        setAutoFillBackground(true);
        resize(469, 277);

        status_ = caption(this, 8, 0, 9.75, QStringLiteral("Dont Play Yet"), QStringLiteral("Play Now"));
        setTextColour(status_, Qt::blue);
        auto* frame = new QGroupBox(QStringLiteral("Wins"), this);
        frame->setGeometry(24, 216, 81, 49);
        counter_ = caption(frame, 36, 16, 18, QStringLiteral("8888"), QStringLiteral("0"));

        face_ = new Card(this, [this] { deal(); });
        face_->setGeometry(18, 26, 100, 150);
        back_ = new Card(this, [this] { pick(); });
        back_->setGeometry(18, 26, 100, 150);
        back_->setPixmap(bitmap(tolp::cardBack));
        loadFaces();
    }

private:
    void pick() {
        back_->hide();
        counter_->setText(QString::number(++count_));
    }

    void deal() {
        setTextColour(status_, Qt::red);
        status_->setText(QStringLiteral("Dont Play Yet"));
        setTextColour(status_, Qt::blue);
        status_->setText(QStringLiteral("Play Now"));
        back_->show();
        loadFaces();
    }

    // Every face is loaded afresh, as the game does on a deal; the one under the back is shown.
    void loadFaces() {
        faces_ = {bitmap(tolp::leafFace), bitmap(tolp::missFace), bitmap(tolp::missFace), bitmap(tolp::missFace)};
        face_->setPixmap(faces_[count_ % 4]);
    }

    QLabel* status_ = nullptr;
    QLabel* counter_ = nullptr;
    Card* face_ = nullptr;
    Card* back_ = nullptr;
    std::array<QPixmap, 4> faces_;
    int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    StepFloor window;
    window.show();
    return app.exec();
}
