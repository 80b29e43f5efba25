// The game's start-up, shared by main() and the desktop tests' probe: the start-up's deadline, the window, the end.
#pragma once

#include <functional>

class Form1;

// Starts Qt with the program's arguments, makes the window, dealt and guarded against maximise,
// and shows it; then runs `run`, by default the event loop, and ends the process with its status.
// A start-up that cannot show the window (no display, an unknown platform, a display or bus that
// never answers) ends instead with one line on standard error and status 1.
[[noreturn]] void startGame(int argc, char** argv, const std::function<int(Form1&)>& run = {});
