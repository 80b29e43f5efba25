// Asks the Wayland compositor before Qt starts whether it draws its windows' frames; where it does, the frame is its.
#include "compositor_frames.h"

#include <dlfcn.h>
#include <poll.h>
#include <wayland-client.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <optional>
#include <type_traits>

namespace {

// The calls of libwayland-client used here. The library is opened, not linked, as the platform
// choice opens it: Qt's Wayland plugin loads the same library when it starts.
struct WaylandCalls {
    decltype(&wl_display_connect) display_connect;
    decltype(&wl_display_disconnect) display_disconnect;
    decltype(&wl_display_get_fd) display_get_fd;
    decltype(&wl_display_prepare_read) display_prepare_read;
    decltype(&wl_display_cancel_read) display_cancel_read;
    decltype(&wl_display_read_events) display_read_events;
    decltype(&wl_display_dispatch_pending) display_dispatch_pending;
    decltype(&wl_display_flush) display_flush;
    decltype(&wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&wl_proxy_get_version) proxy_get_version;
    decltype(&wl_proxy_add_listener) proxy_add_listener;
    decltype(&wl_proxy_destroy) proxy_destroy;
    const wl_interface* registry_interface;
    const wl_interface* callback_interface;

    static const WaylandCalls* load() {
        static const std::optional<WaylandCalls> calls = []() -> std::optional<WaylandCalls> {
            void* handle = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
            if (!handle) {
                return std::nullopt;
            }
            WaylandCalls c = {};
            const auto find = [&](auto& symbol, const char* name) {
                symbol = reinterpret_cast<std::remove_reference_t<decltype(symbol)>>(dlsym(handle, name));
                return symbol != nullptr;
            };
            if (find(c.display_connect, "wl_display_connect") && find(c.display_disconnect, "wl_display_disconnect") &&
                find(c.display_get_fd, "wl_display_get_fd") &&
                find(c.display_prepare_read, "wl_display_prepare_read") &&
                find(c.display_cancel_read, "wl_display_cancel_read") &&
                find(c.display_read_events, "wl_display_read_events") &&
                find(c.display_dispatch_pending, "wl_display_dispatch_pending") &&
                find(c.display_flush, "wl_display_flush") && find(c.proxy_marshal_flags, "wl_proxy_marshal_flags") &&
                find(c.proxy_get_version, "wl_proxy_get_version") &&
                find(c.proxy_add_listener, "wl_proxy_add_listener") && find(c.proxy_destroy, "wl_proxy_destroy") &&
                find(c.registry_interface, "wl_registry_interface") &&
                find(c.callback_interface, "wl_callback_interface")) {
                return c;
            }
            return std::nullopt;
        }();
        return calls ? &*calls : nullptr;
    }
};

struct Globals {
    bool drawsFrames = false;
    bool listed = false;
};

// The compositor lists every global it has before it answers a sync sent after the registry's
// request; the one that matters here is the manager through which a client asks for the
// compositor's frame.
const wl_registry_listener registryListener = {
    .global =
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
                static_cast<Globals*>(data)->drawsFrames = true;
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};
const wl_callback_listener syncListener = {
    .done = [](void* data, wl_callback*, uint32_t) { static_cast<Globals*>(data)->listed = true; },
};

template <class Listener>
void listen(const WaylandCalls& wayland, wl_proxy* proxy, const Listener& listener, Globals& globals) {
    wayland.proxy_add_listener(proxy, reinterpret_cast<void (**)()>(const_cast<Listener*>(&listener)), &globals);
}

// Whether the compositor offers to draw frames; nothing where it cannot be asked in time.
std::optional<bool> drawsFrames(const char* display, std::chrono::milliseconds deadline) {
    const WaylandCalls* wayland = WaylandCalls::load();
    if (!wayland) {
        return std::nullopt;
    }
    wl_display* connection = wayland->display_connect(display);
    if (!connection) {
        return std::nullopt;
    }
    auto* const displayProxy = reinterpret_cast<wl_proxy*>(connection);
    const uint32_t version = wayland->proxy_get_version(displayProxy);
    Globals globals;
    wl_proxy* registry = wayland->proxy_marshal_flags(displayProxy, WL_DISPLAY_GET_REGISTRY,
                                                      wayland->registry_interface, version, 0, nullptr);
    wl_proxy* sync =
        wayland->proxy_marshal_flags(displayProxy, WL_DISPLAY_SYNC, wayland->callback_interface, version, 0, nullptr);
    listen(*wayland, registry, registryListener, globals);
    listen(*wayland, sync, syncListener, globals);
    bool failed = false;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!globals.listed && !failed) {
        if (wayland->display_prepare_read(connection) != 0) {
            failed = wayland->display_dispatch_pending(connection) < 0;
            continue;
        }
        pollfd socket = {.fd = wayland->display_get_fd(connection), .events = POLLIN, .revents = 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if ((wayland->display_flush(connection) < 0 && errno != EAGAIN) || left.count() <= 0 ||
            poll(&socket, 1, int(left.count())) <= 0) {
            wayland->display_cancel_read(connection);
            failed = true;
            continue;
        }
        failed = wayland->display_read_events(connection) < 0 || wayland->display_dispatch_pending(connection) < 0;
    }
    wayland->proxy_destroy(sync);
    wayland->proxy_destroy(registry);
    wayland->display_disconnect(connection);
    return globals.listed ? std::optional(globals.drawsFrames) : std::nullopt;
}

}  // namespace

void leaveFramesToCompositor(std::chrono::milliseconds deadline) {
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
    if (drawsFrames(display.isEmpty() ? nullptr : display.constData(), deadline).value_or(false)) {
        qputenv(variable, "1");
    }
}
