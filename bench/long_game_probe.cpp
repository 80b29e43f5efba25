// Plays a long game with the real pointer under Xvfb and prints the program's resident memory at the rounds asked for.
//
// usage: tolp_long_game_probe [--display :N] [--rounds N] [--at R1,R2,...] GAME
//
// Starts the game on the display (its own Xvfb without --display), waits for its first frame and
// then plays N rounds through XTest: each round picks a card by a click on its back (card 1 and
// card 4 in turn, so no two presses in a row fall close enough for a double-click) and deals by a
// click on Play Again. Every click waits for the window's next paint before the next is sent, so
// the game has taken in each round before the next begins. At each round of the --at list, and
// at the last, it prints the game's resident memory (VmRSS) and its peak (VmHWM). Whatever the
// environment says goes to the game: run it under an accessibility bus with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for a game a screen reader could read (bench/long_game.sh).
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "x_session.h"

namespace {

using xSession::Clock;
using xSession::fail;

// Places in the game's client area, which is 277 pixels high and lies at the bottom of its
// window, from its left and bottom edges: the middles of card 1 (at 16, 24, 104 x 154 pixels),
// card 4 (at 352, 24) and the Play Again button (at 120, 232, 97 x 33 pixels).
struct Place {
    int fromLeft, fromBottom;
};
constexpr int clientHeight = 277;
constexpr Place card1{16 + 104 / 2, clientHeight - (24 + 154 / 2)};
constexpr Place card4{352 + 104 / 2, clientHeight - (24 + 154 / 2)};
constexpr Place playAgain{120 + 97 / 2, clientHeight - (232 + 33 / 2)};

// A line of /proc/PID/status in MiB ("VmRSS:", "VmHWM:").
double statusMiB(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
        }
    }
    fail("no " + key + " for process " + std::to_string(pid) + ": did the game end?");
}

std::vector<long> parseRounds(const std::string& text, long last) {
    std::vector<long> rounds;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const long round = xSession::parseCount(item, "round", 1, last);
        if (!rounds.empty() && round <= rounds.back()) {
            fail("the rounds of --at must rise: " + text);
        }
        rounds.push_back(round);
    }
    if (rounds.empty() || rounds.back() != last) {
        rounds.push_back(last);
    }
    return rounds;
}

int probeMain(int argc, char** argv) {
    std::string display, roundsText = "20000", atText = "1000,6000";
    const std::vector<std::string> programs =
        xSession::parseArguments(argc, argv, {{"--display", &display}, {"--rounds", &roundsText}, {"--at", &atText}});
    if (programs.size() != 1) {
        std::fprintf(stderr, "usage: tolp_long_game_probe [--display :N] [--rounds N] [--at R1,R2,...] GAME\n");
        return 2;
    }
    const long rounds = xSession::parseCount(roundsText, "round count", 1, 1000000);
    const std::vector<long> checkpoints = parseRounds(atText, rounds);

    const xSession::TestDisplay testDisplay(display);
    xSession::Session session(testDisplay.name());
    Display* dpy = session.display();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        fail("the X server has no XTest extension");
    }
    const std::string log = "/tmp/tolp_long_game_probe." + std::to_string(getpid()) + ".log";
    const xSession::FirstFrame frame = session.startAndWaitForFirstFrame({programs[0]}, log, std::chrono::seconds(30));
    xSession::drain(session, frame.window, 500);
    std::printf("long game on display %s: %ld rounds, each a click on a card's back and one on Play Again\n",
                testDisplay.name().c_str(), rounds);
    std::printf("round %7d: resident %6.2f MiB, peak %6.2f MiB (first frame)\n", 0, statusMiB(frame.pid, "VmRSS:"),
                statusMiB(frame.pid, "VmHWM:"));

    long late = 0;
    // Clicks at a place and waits for the paint it causes; a paint that does not come within the
    // limit is counted, and the game is given the time it took all the same.
    auto clickAt = [&](const Place& place) {
        Window root = None, child = None;
        int left = 0, top = 0, x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(dpy, frame.window, &root, &left, &top, &width, &height, &border, &depth);
        XTranslateCoordinates(dpy, frame.window, root, place.fromLeft, int(height) - place.fromBottom, &x, &y, &child);
        XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        if (!xSession::nextDamage(session, frame.window, Clock::now() + std::chrono::seconds(5))) {
            ++late;
        }
    };

    std::size_t next = 0;
    const Clock::time_point start = Clock::now();
    for (long round = 1; round <= rounds; ++round) {
        clickAt(round % 2 == 1 ? card1 : card4);
        clickAt(playAgain);
        if (round == checkpoints[next]) {
            // The paints of the round's last click taken in, so the figure is of a quiet game.
            xSession::drain(session, frame.window, 200);
            std::printf("round %7ld: resident %6.2f MiB, peak %6.2f MiB (%.0f s in)\n", round,
                        statusMiB(frame.pid, "VmRSS:"), statusMiB(frame.pid, "VmHWM:"),
                        std::chrono::duration<double>(Clock::now() - start).count());
            std::fflush(stdout);
            ++next;
        }
    }
    if (late > 0) {
        std::printf("%ld of %ld clicks painted nothing within 5 s\n", late, 2 * rounds);
    }
    session.sendClose(frame.window);
    if (!xSession::Session::waitForExit(frame.pid, std::chrono::seconds(30))) {
        xSession::Session::stop(frame.pid);
        fail("the game did not end within 30 s of its close request; its output: " + log);
    }
    unlink(log.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return xSession::guardedMain("tolp_long_game_probe", probeMain, argc, argv); }
