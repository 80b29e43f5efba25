// The frame guard: a window that never stays maximised, whoever maximised it, on X11 and Wayland alike.
#pragma once

#include <chrono>
#include <functional>

class QWidget;

// Where the window manager honours the window's frame hints (on X11, its Motif hints) nothing
// maximises the window, and the guard never acts. Elsewhere the frame offers maximise anyway:
// Qt's own title bar on Wayland, and the X11 window managers that ignore the hint.
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// Puts the window back to its normal state whenever it becomes maximised, once the state change
// has arrived; minimised and full-screen windows are left as they are, and so is a window
// maximised again within a second, by `clock`, of being put back.
void keepFromMaximising(QWidget& window, MonotonicClock clock = std::chrono::steady_clock::now);
