// The toolkit's floor for the click benchmark: a bare window whose one card picture hides on a click and shows on the
// next.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include "program_resources.h"

namespace {

// The picture takes its own click and hides, as the game's card back does; hiding a control
// under the pointer costs Qt a query of the pointer's place, for the enter and leave events.
class Picture final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            hide();
        }
    }
};

// The game's client area, with the picture where the game's first card lies inside its panel;
// a click where the hidden picture was reaches the window, which shows it again.
class ClickFloor final : public QWidget {
public:
    ClickFloor() {
        setWindowTitle(QStringLiteral("Click floor"));
        resize(469, 277);
        picture_ = new Picture(this);
        picture_->setPixmap(resources::cardBitmap(3));
        picture_->setGeometry(18, 26, 100, 150);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            picture_->show();
        }
    }

private:
    Picture* picture_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ClickFloor window;
    window.show();
    return app.exec();
}
