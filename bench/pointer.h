// The real pointer for the click probes: moved onto a window and clicked there through XTest.
#pragma once

#include <X11/extensions/XTest.h>

#include "x_session.h"

namespace pointer {

// Moves the pointer to a point of `window`, `x` from its left and `y` from its top, or from its
// bottom where `fromBottom` is set.
inline void moveTo(Display* dpy, Window window, int x, int y, bool fromBottom) {
    Window root = None, child = None;
    int left = 0, top = 0, rootX = 0, rootY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy, window, &root, &left, &top, &width, &height, &border, &depth);
    XTranslateCoordinates(dpy, window, root, x, fromBottom ? int(height) - y : y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(dpy, -1, rootX, rootY, CurrentTime);
    XFlush(dpy);
}

// Presses the left button and releases it 40 ms later, having taken in whatever the press
// repainted, since that is not the click's frame; answers when the release was sent.
inline xSession::Clock::time_point click(xSession::Session& session, Window window) {
    Display* dpy = session.display();
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XFlush(dpy);
    xSession::drain(session, window, 40);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
    return xSession::Clock::now();
}

}  // namespace pointer
