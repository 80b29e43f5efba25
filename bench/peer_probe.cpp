// Measures the game beside installed card games of the desktops under Xvfb: first paint, peak memory, one click.
//
// usage: tolp_peer_probe [--display :N] [--runs N] GAME PEER...
//
// Each PEER is one this probe knows by name, "aisleriot" or "kpat", run from /usr/games. The game
// and each peer run alternately, N times each (after one warm-up each): the time from exec to the
// first painted frame, the peak resident memory a moment later, and, once the window has settled,
// one click's pointer release to the next paint: on the game a pick of card 1, on a peer a click
// on the stock pile of a fresh Klondike deal. The peers are other programs with their own work,
// so their figures are reported beside the game's, with no goal. Without --display the probe
// starts its own Xvfb. Run it in a session bus of its own and a fresh home (run.sh does), so each
// peer starts as on a first run and keeps nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_table.h"
#include "pointer.h"
#include "x_session.h"

namespace {

using xSession::Clock;
using xSession::fail;

struct Program {
    std::string name;
    std::vector<std::string> argv;
    // Where its click lands, from the window's top-left corner, or from the bottom-left corner
    // where `fromBottom` is set (the game's card lies in its client area, under the menu bar).
    int clickX = 0, clickY = 0;
    bool fromBottom = false;
    // How long its window may go on painting after the first frame (a peer's deal is animated).
    int settleMs = 500;
};

// The stock piles of the two peers' Klondike at their default window size, from a fresh home.
std::optional<Program> knownPeer(const std::string& name) {
    if (name == "aisleriot") {
        return Program{"AisleRiot (sol)", {"/usr/games/sol"}, 57, 146, false, 1500};
    }
    if (name == "kpat") {
        return Program{"KPatience (kpat)", {"/usr/games/kpat", "--gametype", "klondike"}, 71, 155, false, 3000};
    }
    return std::nullopt;
}

struct Sample {
    double paintedMs = 0;
    double peakMiB = 0;
    double clickMs = 0;
};

Sample measure(xSession::Session& session, const Program& program) {
    const std::string log = "/tmp/tolp_peer_probe." + std::to_string(getpid()) + ".log";
    const xSession::FirstFrame frame = session.startAndWaitForFirstFrame(program.argv, log, std::chrono::seconds(30));
    Sample sample;
    sample.paintedMs = xSession::msSince(frame.start, frame.painted);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sample.peakMiB = xSession::peakResidentMiB(frame.pid);
    xSession::drain(session, frame.window, program.settleMs);

    pointer::moveTo(session.display(), frame.window, program.clickX, program.clickY, program.fromBottom);
    xSession::drain(session, frame.window, 300);
    const Clock::time_point released = pointer::click(session, frame.window);
    const auto painted = xSession::nextDamage(session, frame.window, released + std::chrono::seconds(5));
    if (!painted) {
        xSession::Session::stop(frame.pid);
        fail(program.name + " painted nothing within 5 s of its click; is its stock pile where the probe clicks?");
    }
    sample.clickMs = xSession::msSince(released, *painted);
    session.sendClose(frame.window);
    if (!session.waitForExit(frame.pid, std::chrono::seconds(10))) {
        xSession::Session::stop(frame.pid);
    }
    unlink(log.c_str());
    return sample;
}

int probeMain(int argc, char** argv) {
    std::string display, runsText = "5";
    const std::vector<std::string> words =
        xSession::parseArguments(argc, argv, {{"--display", &display}, {"--runs", &runsText}});
    const int runs = xSession::parseCount(runsText, "run count", 1, 100);
    if (words.size() < 2) {
        std::fprintf(stderr,
                     "usage: tolp_peer_probe [--display :N] [--runs N] GAME PEER...   (PEER: aisleriot, kpat)\n");
        return 2;
    }
    // The game's click is a pick of card 1, in the middle of the card, as in the click probe.
    const Program game{"tolp", {words[0]}, 16 + 104 / 2, 277 - (24 + 154 / 2), true, 500};
    std::vector<Program> peers;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto peer = knownPeer(words[i]);
        if (!peer) {
            fail("unknown peer " + words[i] + " (known: aisleriot, kpat)");
        }
        peers.push_back(*peer);
    }

    const xSession::TestDisplay testDisplay(display);
    display = testDisplay.name();
    xSession::Session session(display);
    std::printf("the game beside its peers on display %s, %d runs each after one warm-up\n", display.c_str(), runs);
    for (const Program& peer : peers) {
        measure(session, game);
        measure(session, peer);
        std::vector<double> mine[3], theirs[3];
        for (int run = 0; run < runs; ++run) {
            for (int k = 0; k < 2; ++k) {
                const bool gameTurn = (run % 2 == 0) == (k == 0);
                const Sample s = measure(session, gameTurn ? game : peer);
                auto& into = gameTurn ? mine : theirs;
                into[0].push_back(s.paintedMs);
                into[1].push_back(s.peakMiB);
                into[2].push_back(s.clickMs);
                std::printf("run %d %-18s first paint %7.1f ms  peak %6.1f MiB  click to paint %7.3f ms\n", run + 1,
                            (gameTurn ? game : peer).name.c_str(), s.paintedMs, s.peakMiB, s.clickMs);
            }
        }
        struct Figure {
            const char* measure;
            int decimals;
            const char* unit;
        };
        const Figure figures[] = {
            {"exec to first paint", 1, " ms"},
            {"peak resident memory (VmHWM)", 1, " MiB"},
            {"one click, release to next paint (tolp: a pick; the peer: its stock pile)", 3, " ms"}};
        for (int f = 0; f < 3; ++f) {
            const double ours = benchTable::summarise(mine[f]).median;
            const double peerFigure = benchTable::summarise(theirs[f]).median;
            benchTable::row(
                {.measure = std::string("peer: ") + figures[f].measure + ", tolp vs " + peer.name,
                 .value = benchTable::fixed(ours, figures[f].decimals) + figures[f].unit,
                 .floor = peer.name + ": " + benchTable::fixed(peerFigure, figures[f].decimals) + figures[f].unit,
                 .ratio = benchTable::times(ours / peerFigure),
                 .goal = benchTable::reported("another program with its own work")});
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return xSession::guardedMain("tolp_peer_probe", probeMain, argc, argv); }
