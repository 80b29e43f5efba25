// Asks the Wayland compositor before Qt starts whether it draws its windows' frames; where it does, the frame is its.
#include "compositor_frames.h"

#include <wayland-client.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

#include <cstring>

namespace {

// The compositor lists every global it has before it answers the round trip that follows the
// registry's request; the one that matters here is the manager through which a client asks for
// the compositor's frame.
const wl_registry_listener registryListener = {
    .global =
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
                *static_cast<bool*>(data) = true;
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

bool drawsFrames(const char* display) {
    wl_display* connection = wl_display_connect(display);
    if (!connection) {
        return false;
    }
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(connection);
    wl_registry_add_listener(registry, &registryListener, &offered);
    const bool listed = wl_display_roundtrip(connection) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(connection);
    return listed && offered;
}

}  // namespace

void leaveFramesToCompositor() {
    constexpr const char* variable = "QT_WAYLAND_DISABLE_WINDOWDECORATION";
    if (qEnvironmentVariableIsSet(variable) || qEnvironmentVariableIsSet("WAYLAND_SOCKET")) {
        return;
    }
    // Qt opens the first platform of its list; with none named it is left to Qt, which opens
    // Wayland only where a display is named.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(';').first().trimmed();
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (platform.isEmpty() ? display.isEmpty() : !platform.startsWith("wayland")) {
        return;
    }
    if (drawsFrames(display.isEmpty() ? nullptr : display.constData())) {
        qputenv(variable, "1");
    }
}
