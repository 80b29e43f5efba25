// Starts the game: one window, dealt its first round before it is shown; closing it ends the program.
#include "game_start.h"

int main(int argc, char** argv) { startGame(argc, argv); }
