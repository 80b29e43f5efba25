// What the program leaves behind: nothing. It ends with its window, and starts no message bus of its own.
#pragma once

class QWidget;

// Ends the event loop, with status 0, once `window` has been closed (by its frame, its Exit
// command or anything else), whatever other windows are open or opening then: a menu that a
// queued click opens as the window goes would otherwise keep the program running with no window.
void endProgramWithWindow(QWidget& window);

// Call before the toolkit starts. With no session bus named (DBUS_SESSION_BUS_ADDRESS unset or
// empty) and none at the user's usual socket ($XDG_RUNTIME_DIR/bus), D-Bus would start a bus of
// its own for the screen-reader bridge, which outlives the game; there can be no screen reader
// without a session bus, so the address is set to one that connects nowhere. A session bus that
// exists is left as it is.
void startNoMessageBus();
