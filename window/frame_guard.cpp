// Undoes maximise on the game's window, except where the window manager insists.
#include "frame_guard.h"

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// A window manager says a window has left every state either by writing an empty _NET_WM_STATE or
// by deleting the property (fvwm3, Enlightenment). Qt's X11 platform reads the property whenever
// it is written but takes no notice of its deletion, so after a deletion it still counts the window
// as maximised, and the next maximise, no change to it, reaches the program as nothing at all.
// Wherever the property of the shown window is deleted, it is written again here as the same empty
// list, appended to so that a value the window manager has written meanwhile stays as it is: Qt
// then hears of every change to the state, whichever way the window manager makes it.
class DeletedStateRewriter final : public QAbstractNativeEventFilter {
public:
    // Where the program runs on X11: through Qt's own connection.
    static void installFor(QWidget& window) {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection()) {
            return;
        }
        auto* rewriter = new DeletedStateRewriter(window, *x11->connection());
        if (!rewriter->ready()) {
            delete rewriter;
            return;
        }
        qGuiApp->installNativeEventFilter(rewriter);
        // Gone with the program's window.
        QObject::connect(&window, &QObject::destroyed, qGuiApp, [rewriter] {
            qGuiApp->removeNativeEventFilter(rewriter);
            delete rewriter;
        });
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // Only while the window is shown and not minimised: a window manager deletes the property
        // of a window it no longer manages, which must stay without one, and Qt tells a minimised
        // window's state from the property too.
        if (change->atom == state_ && change->state == XCB_PROPERTY_DELETE && window_ && window_->isVisible() &&
            !(window_->windowState() & Qt::WindowMinimized) && change->window == window_->internalWinId()) {
            xcb_change_property(&connection_, XCB_PROP_MODE_APPEND, change->window, state_, XCB_ATOM_ATOM, 32, 0,
                                nullptr);
            xcb_flush(&connection_);
        }
        return false;
    }

private:
    DeletedStateRewriter(QWidget& window, xcb_connection_t& connection) : window_(&window), connection_(connection) {
        static constexpr char name[] = "_NET_WM_STATE";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(&connection_, xcb_intern_atom(&connection_, 0, sizeof name - 1, name), nullptr);
        if (reply) {
            state_ = reply->atom;
            std::free(reply);
        }
    }

    bool ready() const { return state_ != XCB_ATOM_NONE; }

    QPointer<QWidget> window_;
    xcb_connection_t& connection_;
    xcb_atom_t state_ = XCB_ATOM_NONE;
};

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
        // manager's change when it tells the widget, and the window manager may still be making it.
        QTimer::singleShot(frameGuard::settleFor, &window, [this, &window] {
            lastUndo_ = clock_();
            window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
        });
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
    DeletedStateRewriter::installFor(window);
}
