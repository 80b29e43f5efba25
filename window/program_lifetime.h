// What the program leaves behind: nothing. It ends without Qt's teardown, and starts no message bus of its own.
#pragma once

// Flushes standard output and error and ends the process with `status`, running no destructor.
[[noreturn]] void endProgram(int status);

// Call before the toolkit starts. D-Bus would autolaunch a session bus of its own for the
// screen-reader bridge, one that outlives the game, where the address says "autolaunch:" or where
// none is named (DBUS_SESSION_BUS_ADDRESS unset or empty) and none is at the user's usual socket
// ($XDG_RUNTIME_DIR/bus); there can be no screen reader without a session bus, so such entries are
// dropped and, where nothing is left, the address set to one that connects nowhere. A bus that
// exists is left as it is.
void startNoMessageBus();
