// The game's window asked to maximise under a real compositor, as its title bar asks: it must come back to its size.
//
// Starts as the game starts (the same start-up function: display choice, window and frame guard), then asks the
// compositor to maximise it through the window's QWindow: the same xdg_toplevel.set_maximized that a click on Qt's own
// title bar sends. Prints what it sees and exits 0 once the compositor has maximised the window and the window has put
// itself back to its normal state at its first size; 1 otherwise.
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWindow>

#include <cstdio>

#include "form1.h"
#include "game_start.h"

namespace {

// Counts the window's state changes as the widget learns of them, from the compositor's configures.
class StateWatch final : public QObject {
public:
    bool sawMaximised = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates state = static_cast<QWidget*>(watched)->windowState();
            std::printf("state %s\n", (state & Qt::WindowMaximized) ? "maximised" : "not maximised");
            sawMaximised = sawMaximised || (state & Qt::WindowMaximized);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    startGame(argc, argv, [](Form1& form) {
        std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
        StateWatch watch;
        form.installEventFilter(&watch);
        if (!QTest::qWaitForWindowExposed(&form, 10000)) {
            std::printf("the window was never shown\n");
            return 1;
        }
        QTest::qWait(200);
        const QSize normal = form.size();
        std::printf("shown %dx%d\n", normal.width(), normal.height());

        form.windowHandle()->setWindowStates(Qt::WindowMaximized);
        const bool back = QTest::qWaitFor(
            [&] { return watch.sawMaximised && !(form.windowState() & Qt::WindowMaximized) && form.size() == normal; },
            10000);
        // Settled: nothing maximises it again.
        QTest::qWait(300);
        std::printf("now %dx%d, %s\n", form.width(), form.height(),
                    (form.windowState() & Qt::WindowMaximized) ? "maximised" : "not maximised");
        if (!watch.sawMaximised) {
            std::printf("the compositor never maximised the window\n");
            return 1;
        }
        if (!back || (form.windowState() & Qt::WindowMaximized) || form.size() != normal) {
            std::printf("the window did not come back to its normal state at %dx%d\n", normal.width(), normal.height());
            return 1;
        }
        std::printf("back to normal\n");
        return 0;
    });
}
