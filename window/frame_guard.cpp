// Undoes maximise on the game's window, except where the window manager insists.
#include "frame_guard.h"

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
        if (event->type() == QEvent::WindowStateChange) {
            auto* window = static_cast<QWidget*>(watched);
            const Qt::WindowStates state = window->windowState();
            const auto now = clock_();
            // A window manager that maximises again at once (a tiling one, a phone's shell) is not
            // fought: the window stays as it wants it.
            const bool insisted = lastUndo_ && now - *lastUndo_ < insistence;
            if ((state & Qt::WindowMaximized) && !(state & (Qt::WindowFullScreen | Qt::WindowMinimized)) && !insisted) {
                lastUndo_ = now;
                // Later, not inside the state change: the platform is still applying the window
                // manager's change when it tells the widget.
                QMetaObject::invokeMethod(
                    window, [window] { window->setWindowState(window->windowState() & ~Qt::WindowMaximized); },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    static constexpr std::chrono::seconds insistence{1};
    MonotonicClock clock_;
    std::optional<std::chrono::steady_clock::time_point> lastUndo_;
};

}  // namespace

void keepFromMaximising(QWidget& window, MonotonicClock clock) {
    window.installEventFilter(new MaximiseUndoer(window, std::move(clock)));
}
