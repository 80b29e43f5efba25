// Undoes maximise on the game's window, except where the window manager insists.
#include "frame_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <optional>
#include <utility>

namespace {

class MaximiseUndoer final : public QObject {
public:
    MaximiseUndoer(QWidget& window, MonotonicClock clock) : QObject(&window), clock_(std::move(clock)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            // Input in between: whatever maximises next is the player's doing, not an insisting
            // window manager's.
            quickReturns_ = 0;
            lastUndo_.reset();
            break;
        case QEvent::WindowStateChange:
            if (watched == parent()) {
                stateChanged(*static_cast<QWidget*>(watched));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void stateChanged(QWidget& window) {
        const Qt::WindowStates state = window.windowState();
        if (!(state & Qt::WindowMaximized) || (state & (Qt::WindowFullScreen | Qt::WindowMinimized))) {
            return;
        }
        const bool quick = lastUndo_ && clock_() - *lastUndo_ <= frameGuard::insistWithin;
        quickReturns_ = quick ? quickReturns_ + 1 : 0;
        if (quickReturns_ >= frameGuard::insistTimes) {
            // Insisted on: the window stays as the window manager wants it, not fought in a loop.
            return;
        }
        // Later, not inside the state change: the platform is still applying the window
        // manager's change when it tells the widget.
        QMetaObject::invokeMethod(
            &window,
            [this, &window] {
                lastUndo_ = clock_();
                window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
            },
            Qt::QueuedConnection);
    }

    MonotonicClock clock_;
    std::optional<std::chrono::steady_clock::time_point> lastUndo_;
    int quickReturns_ = 0;
};

}  // namespace

void keepFromMaximising(QWidget& window, MonotonicClock clock) {
    // On the whole program: it sees the window's state changes, and input that reaches the
    // program through any of its windows (an open menu is one of its own).
    QCoreApplication::instance()->installEventFilter(new MaximiseUndoer(window, std::move(clock)));
}
