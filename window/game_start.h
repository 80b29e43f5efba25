// The game's start-up, shared by main() and the desktop tests' probe: display, window, frame guard.
#pragma once

#include <functional>

class Form1;

// Chooses the platform by connecting to its display, printing one line and returning 1 where none
// answers; makes the window, dealt and guarded against maximise, and shows it; then returns what
// `run` returns, by default the event loop's status once the window is closed.
int startGame(int argc, char** argv, const std::function<int(Form1&)>& run = {});
