// Ends the program without Qt's teardown, and keeps D-Bus from starting a session bus for it.
#include "program_lifetime.h"

#include <QByteArrayList>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool isSocket(const QByteArray& path) {
    struct stat status = {};
    return ::stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

void endProgram(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

void startNoMessageBus() {
    // An address is a list of entries separated by semicolons, tried in turn (dbus-launch(1),
    // "Automatic launching").
    QByteArrayList entries = qgetenv("DBUS_SESSION_BUS_ADDRESS").split(';');
    entries.removeIf([](const QByteArray& entry) { return entry.isEmpty() || entry.startsWith("autolaunch:"); });
    if (!entries.isEmpty()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", entries.join(';'));
        return;
    }
    // libdbus finds a user's bus at $XDG_RUNTIME_DIR/bus without the variable; only where there
    // is none would it autolaunch one. Any address other than "autolaunch:" stops that.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isSocket(runtime + "/bus")) {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
