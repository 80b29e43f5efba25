// The toolkit's floor for the click benchmark: a bare window whose one card picture hides on a click and shows on the
// next.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include "program_resources.h"

namespace {

// The game's client area, with the picture where the game's first card lies inside its panel.
class ClickFloor final : public QWidget {
public:
    ClickFloor() {
        setWindowTitle(QStringLiteral("Click floor"));
        resize(469, 277);
        picture_ = new QLabel(this);
        picture_->setPixmap(resources::cardBitmap(3));
        picture_->setGeometry(18, 26, 100, 150);
        // Every click reaches the window, so a click on the hidden picture's place shows it again.
        picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            picture_->setVisible(picture_->isHidden());
        }
    }

private:
    QLabel* picture_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ClickFloor window;
    window.show();
    return app.exec();
}
