// A client that insists on a window being maximised, as a tiling window manager or a phone's shell does:
// insist_maximised WINDOW.
//
// Whenever the window's _NET_WM_STATE stops holding both maximised atoms, it asks the window
// manager at once to maximise it again (the _NET_WM_STATE request every pager sends), and prints
// one line "asked N at MS" with the number of requests so far and the milliseconds since its
// start. It runs until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

bool maximised(Display* display, Window window, Atom state, Atom vertical, Atom horizontal) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) !=
            Success ||
        data == nullptr) {
        return false;
    }
    bool v = false, h = false;
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        v = v || atoms[i] == vertical;
        h = h || atoms[i] == horizontal;
    }
    XFree(data);
    return v && h;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: insist_maximised WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "insist_maximised: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    XSelectInput(display, window, PropertyChangeMask);
    long asked = 0;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        if (!maximised(display, window, state, vertical, horizontal)) {
            XEvent request{};
            request.xclient.type = ClientMessage;
            request.xclient.window = window;
            request.xclient.message_type = state;
            request.xclient.format = 32;
            request.xclient.data.l[0] = 1;  // add
            request.xclient.data.l[1] = static_cast<long>(vertical);
            request.xclient.data.l[2] = static_cast<long>(horizontal);
            request.xclient.data.l[3] = 2;  // from a pager, as wmctrl sends it
            XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &request);
            XFlush(display);
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            std::printf("asked %ld at %lld\n", ++asked, static_cast<long long>(ms.count()));
            std::fflush(stdout);
        }
        // Until the state changes again.
        XEvent event;
        do {
            XNextEvent(display, &event);
        } while (event.type != PropertyNotify || event.xproperty.atom != state);
    }
}
