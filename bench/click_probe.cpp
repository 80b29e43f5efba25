// Times a real pointer click to the window's next paint under Xvfb: the game's pick and deal against a bare Qt window.
//
// usage: tolp_click_probe [--display :N] [--clicks N] [--interval-ms MS] GAME FLOOR
//
// Starts each program on the display, waits for its first frame, moves the pointer (XTest) onto
// the middle of the first card and clicks there N times, MS apart, which is past the double-click
// interval. Each button release is timed to the window's next damage, its next painted frame. On
// the game the clicks alternate: the first picks card 1, the next deals from its uncovered face,
// and so on. The floor (tolp_click_floor) hides its one picture on a click and shows it on the
// next. Without --display the probe starts its own Xvfb.
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_table.h"
#include "x_session.h"

namespace {

using xSession::Clock;
using xSession::fail;
using xSession::msSince;

// The middle of the first card, from the window's left and bottom edges: the game's client area,
// 277 pixels high, lies at the bottom of its window under the menu bar, with card 1 at (16, 24)
// and 104 x 154 pixels in size; the floor's picture lies at the same place in the same area.
constexpr int cardMiddleFromLeft = 16 + 104 / 2;
constexpr int cardMiddleFromBottom = 277 - (24 + 154 / 2);

// Waits for the next damage on `window` and answers when it came, or nothing after `limit`.
std::optional<Clock::time_point> nextDamage(xSession::Session& session, Window window, Clock::time_point limit) {
    Display* dpy = session.display();
    for (;;) {
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == session.damageEvent() + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const Clock::time_point now = Clock::now();
                XDamageSubtract(dpy, damage.damage, None, None);
                if (damage.drawable == window) {
                    return now;
                }
            }
        }
        if (Clock::now() > limit) {
            return std::nullopt;
        }
        session.waitForEvents(5);
    }
}

// Takes in every damage that arrives within `ms`, so the next measurement starts from a quiet window.
void drain(xSession::Session& session, Window window, int ms) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    while (nextDamage(session, window, until)) {
    }
}

std::vector<double> clickTimes(xSession::Session& session, const std::string& program, int clicks, int intervalMs) {
    const std::string log = "/tmp/tolp_click_probe." + std::to_string(getpid()) + ".log";
    const xSession::FirstFrame frame = session.startAndWaitForFirstFrame({program}, log, std::chrono::seconds(20));
    Display* dpy = session.display();
    // Let start-up's later frames pass first.
    drain(session, frame.window, 500);

    Window root = None, child = None;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy, frame.window, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(dpy, frame.window, root, cardMiddleFromLeft, int(height) - cardMiddleFromBottom, &rootX,
                          &rootY, &child);
    XTestFakeMotionEvent(dpy, -1, rootX, rootY, CurrentTime);
    XFlush(dpy);
    drain(session, frame.window, 100);

    std::vector<double> times;
    for (int click = 0; click < clicks; ++click) {
        const Clock::time_point pressed = Clock::now();
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XFlush(dpy);
        // Whatever a press repaints is not the click's frame.
        drain(session, frame.window, 40);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        const Clock::time_point released = Clock::now();
        const auto painted = nextDamage(session, frame.window, released + std::chrono::seconds(5));
        if (!painted) {
            xSession::Session::stop(frame.pid);
            fail(program + " painted nothing within 5 s of click " + std::to_string(click + 1));
        }
        times.push_back(msSince(released, *painted));
        std::this_thread::sleep_until(pressed + std::chrono::milliseconds(intervalMs));
        drain(session, frame.window, 0);
    }
    // Closed as a player closes it, so a program run under a profiler can write its profile.
    session.sendClose(frame.window);
    if (!session.waitForExit(frame.pid, std::chrono::seconds(30))) {
        xSession::Session::stop(frame.pid);
    }
    unlink(log.c_str());
    return times;
}

std::string millis(double ms) { return benchTable::fixed(ms, 3) + " ms"; }


int probeMain(int argc, char** argv) {
    std::string display, clicksText = "40", intervalText = "450";
    const std::vector<std::string> programs = xSession::parseArguments(
        argc, argv, {{"--display", &display}, {"--clicks", &clicksText}, {"--interval-ms", &intervalText}});
    const int clicks = xSession::parseCount(clicksText, "click count", 2, 10000);
    const int intervalMs = xSession::parseCount(intervalText, "interval", 2, 10000);
    if (programs.size() != 2) {
        std::fprintf(stderr, "usage: tolp_click_probe [--display :N] [--clicks N] [--interval-ms MS] GAME FLOOR\n");
        return 2;
    }
    const xSession::TestDisplay testDisplay(display);
    display = testDisplay.name();
    xSession::Session session(display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(session.display(), &event, &error, &major, &minor)) {
        fail("the X server has no XTest extension");
    }
    std::printf("click to paint on display %s: %d clicks %d ms apart on each program\n", display.c_str(), clicks,
                intervalMs);

    const std::vector<double> game = clickTimes(session, programs[0], clicks, intervalMs);
    const std::vector<double> floor = clickTimes(session, programs[1], clicks, intervalMs);
    std::vector<double> picks, deals;
    for (std::size_t i = 0; i < game.size(); ++i) {
        (i % 2 == 0 ? picks : deals).push_back(game[i]);
        std::printf("click %2zu  %-4s %7.3f ms   floor %7.3f ms\n", i + 1, i % 2 == 0 ? "pick" : "deal", game[i],
                    floor[i]);
    }
    const double floorMs = benchTable::summarise(floor).median;
    const double pickMs = benchTable::summarise(picks).median;
    const double dealMs = benchTable::summarise(deals).median;
    const std::string against = "floor, picture hidden or shown: " + millis(floorMs);
    benchTable::row("pointer release to next paint, pick (card back clicked)", millis(pickMs), against,
                    benchTable::times(pickMs / floorMs), benchTable::verdict(pickMs / floorMs <= 1.20, "<= 1.20x"));
    benchTable::row("pointer release to next paint, deal (uncovered face clicked)", millis(dealMs), against,
                    benchTable::times(dealMs / floorMs), benchTable::verdict(dealMs / floorMs <= 1.20, "<= 1.20x"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return probeMain(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tolp_click_probe: %s\n", error.what());
        return 1;
    }
}
