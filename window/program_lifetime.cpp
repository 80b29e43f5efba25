// Ends the program with its window, and keeps D-Bus from starting a session bus for it.
#include "program_lifetime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <sys/stat.h>

namespace {

class EndWithWindow final : public QObject {
public:
    explicit EndWithWindow(QWidget& window) : QObject(&window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            // The close event may still be refused, so the window is looked at once it has been
            // handled: closed, it is hidden.
            QMetaObject::invokeMethod(
                this,
                [window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                    if (!window || !window->isVisible()) {
                        QCoreApplication::exit(0);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

bool isSocket(const QByteArray& path) {
    struct stat status = {};
    return ::stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

void endProgramWithWindow(QWidget& window) { window.installEventFilter(new EndWithWindow(window)); }

void startNoMessageBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    // libdbus finds a user's bus at $XDG_RUNTIME_DIR/bus without the variable; only where there
    // is none would it autolaunch one. Any address other than "autolaunch:" stops that (see
    // dbus-launch(1), "Automatic launching").
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isSocket(runtime + "/bus")) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
