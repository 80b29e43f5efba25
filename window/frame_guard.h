// The frame guard: a window that never stays maximised, whoever maximised it, on X11 and Wayland alike.
#pragma once

#include <chrono>
#include <functional>

class QWidget;

// Where the window manager honours the window's frame hints (on X11, its Motif hints) nothing
// maximises the window, and the guard never acts. Elsewhere the frame offers maximise anyway:
// Qt's own title bar on Wayland, and the X11 window managers that ignore the hint.
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

namespace frameGuard {
// A window manager that insists (a tiling one, a phone's shell) maximises the window again
// within this long of each undo, by `clock`, time after time, with no input to the program in
// between: no player's hand is that quick, so a player's maximise is always undone.
inline constexpr std::chrono::milliseconds insistWithin{60};
// After this many such quick returns in a row the guard leaves that maximise in place.
inline constexpr int insistTimes = 3;
// The undo waits this long after the window is reported maximised, so that it reaches the window
// manager once its maximise is done: Enlightenment, asked to unmaximise a window within a
// millisecond or so of maximising it, gives the window back its size but leaves its state saying
// maximised, and the next maximise then changes nothing the program is told of.
inline constexpr std::chrono::milliseconds settleFor{20};
}  // namespace frameGuard

// Puts the window back to its normal state whenever it becomes maximised, once the state change
// has arrived; minimised and full-screen windows are left as they are, and so is a window that a
// window manager insists on maximising (see frameGuard).
void keepFromMaximising(QWidget& window, MonotonicClock clock = std::chrono::steady_clock::now);
