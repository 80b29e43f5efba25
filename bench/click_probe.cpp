// Times a real pointer click to the window's next paint under Xvfb: the game's pick and deal against two floors.
//
// usage: tolp_click_probe [--display :N] [--runs R] [--clicks N] [--interval-ms MS] [--callgrind DIR]
//                         GAME MATCHED_FLOOR BARE_FLOOR
//
// Starts each program on the display, waits for its first frame, moves the pointer (XTest) onto
// the middle of the first card and clicks there N times, MS apart, which is past the double-click
// interval. Each button release is timed to the window's next damage, its next painted frame. On
// the game the clicks alternate: the first picks card 1, the next deals from its uncovered face,
// and so on. The matched floor (tolp_step_floor) shows what a pick and a deal must show, the plain
// Qt way; the bare floor (tolp_click_floor) only hides its one picture and shows it again. The
// three run R times each, in turn and in a changing order; a figure is the median of the runs'
// medians. With --callgrind each also runs once under callgrind, which dumps its counts on every
// pointer event, so each press-to-press span is one click's instructions, its paint included;
// the profiles stay in DIR for callgrind_annotate. Without --display the probe starts its own Xvfb.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
using xSession::drain;
using xSession::fail;
using xSession::msSince;
using xSession::nextDamage;

// The middle of the first card, from the window's left and bottom edges: the game's client area,
// 277 pixels high, lies at the bottom of its window under the menu bar, with card 1 at (16, 24)
// and 104 x 154 pixels in size; the floors' pictures lie at the same place in the same area.
constexpr int cardMiddleFromLeft = 16 + 104 / 2;
constexpr int cardMiddleFromBottom = 277 - (24 + 154 / 2);

struct ClickPlan {
    int clicks = 20;
    int intervalMs = 450;
    std::chrono::seconds startLimit{20};
    std::chrono::seconds paintLimit{5};
};

// Clicks `plan.clicks` times on card 1 of the program `argv` starts, and answers each release's
// time to the next paint.
std::vector<double> clickTimes(xSession::Session& session, const std::vector<std::string>& argv,
                               const ClickPlan& plan) {
    const std::string log = "/tmp/tolp_click_probe." + std::to_string(getpid()) + ".log";
    const xSession::FirstFrame frame = session.startAndWaitForFirstFrame(argv, log, plan.startLimit);
    Display* dpy = session.display();
    // Let start-up's later frames pass first.
    drain(session, frame.window, 500);

    pointer::moveTo(dpy, frame.window, cardMiddleFromLeft, cardMiddleFromBottom, true);
    drain(session, frame.window, 100);

    std::vector<double> times;
    for (int click = 0; click < plan.clicks; ++click) {
        const Clock::time_point pressed = Clock::now();
        const Clock::time_point released = pointer::click(session, frame.window);
        const auto painted = nextDamage(session, frame.window, released + plan.paintLimit);
        if (!painted) {
            xSession::Session::stop(frame.pid);
            fail(argv.back() + " painted nothing in time after click " + std::to_string(click + 1));
        }
        times.push_back(msSince(released, *painted));
        std::this_thread::sleep_until(pressed + std::chrono::milliseconds(plan.intervalMs));
        drain(session, frame.window, 0);
    }
    // Closed as a player closes it, so a program run under a profiler can write its profile.
    session.sendClose(frame.window);
    if (!session.waitForExit(frame.pid, std::chrono::seconds(60))) {
        xSession::Session::stop(frame.pid);
    }
    unlink(log.c_str());
    return times;
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A pick and a deal, in time and in instructions, may cost at most this many times what the
// matched floor's plain Qt way of showing the same costs.
constexpr double clickGoal = 1.25;

std::string millis(double ms) { return benchTable::fixed(ms, 3) + " ms"; }
std::string thousands(double count) { return benchTable::fixed(count / 1e3, 0) + " k"; }

// The picks and the deals of one series of clicks: on the game the odd clicks pick and the even
// ones deal; on the bare floor they hide its picture and show it.
struct Split {
    std::vector<double> picks, deals;
};

Split split(const std::vector<double>& clicks) {
    Split out;
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        (i % 2 == 0 ? out.picks : out.deals).push_back(clicks[i]);
    }
    return out;
}

double median(const std::vector<double>& values) { return benchTable::summarise(values).median; }

double instructionsIn(const std::filesystem::path& profile) {
    std::ifstream in(profile);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("summary:", 0) == 0) {
            return std::strtod(line.c_str() + 8, nullptr);
        }
    }
    fail("no instruction total in " + profile.string());
}

// How often a profile part calls `function`: the sum of the call counts callgrind writes under
// every call site of it ("cfn=(id)" names the callee, and the next "calls=N" line counts that
// site's calls).
double callsIn(const std::filesystem::path& profile, const std::string& function) {
    std::ifstream in(profile);
    std::string id, line;
    bool counting = false;
    double calls = 0;
    while (std::getline(in, line)) {
        const bool callee = line.rfind("cfn=(", 0) == 0;
        if (callee || line.rfind("fn=(", 0) == 0) {
            // A name is given with its id where it first appears, as a function or as a callee.
            const std::size_t open = line.find('('), close = line.find(')');
            const std::string named = line.substr(open, close - open + 1);
            if (id.empty() && close + 2 < line.size() && line.compare(close + 2, std::string::npos, function) == 0) {
                id = named;
            }
            counting = callee && !id.empty() && named == id;
        } else if (counting && line.rfind("calls=", 0) == 0) {
            calls += std::strtod(line.c_str() + 6, nullptr);
            counting = false;
        }
    }
    return calls;
}

// A click's instructions, X requests and round trips to the X server.
struct ClickCost {
    std::vector<double> instructions, requests, roundTrips;
};

// One click's instructions each: callgrind dumps its counts before each pointer event is handled,
// so part 1 is start-up, part 2 the pointer's arrival, and from then on each click is its press's
// part and its release's part, which runs until the next press and takes in the paint. The last
// click runs on into the close and is left out.
ClickCost costPerClick(xSession::Session& session, const std::string& program, const std::filesystem::path& profile,
                       int clicks) {
    for (int part = 1; std::filesystem::remove(profile.string() + "." + std::to_string(part)); ++part) {
    }
    ClickPlan plan;
    plan.clicks = clicks;
    plan.intervalMs = 1500;
    plan.startLimit = std::chrono::seconds(180);
    plan.paintLimit = std::chrono::seconds(30);
    clickTimes(session,
               {"valgrind", "--tool=callgrind", "--dump-before=QGuiApplicationPrivate::processMouseEvent*",
                "--callgrind-out-file=" + profile.string(), program},
               plan);
    ClickCost cost;
    for (int click = 0; click + 1 < clicks; ++click) {
        const std::string press = profile.string() + "." + std::to_string(3 + 2 * click);
        const std::string release = profile.string() + "." + std::to_string(4 + 2 * click);
        if (!std::filesystem::exists(press) || !std::filesystem::exists(release)) {
            fail(program + " handled fewer pointer events than the probe sent; see " + profile.string() + ".*");
        }
        cost.instructions.push_back(instructionsIn(press) + instructionsIn(release));
        // Every request Qt sends goes through xcb_send_request, and every reply it waits for
        // through xcb_wait_for_reply.
        cost.requests.push_back(callsIn(press, "xcb_send_request") + callsIn(release, "xcb_send_request"));
        cost.roundTrips.push_back(callsIn(press, "xcb_wait_for_reply") + callsIn(release, "xcb_wait_for_reply"));
    }
    return cost;
}

int probeMain(int argc, char** argv) {
    std::string display, runsText = "5", clicksText = "20", intervalText = "450", callgrindDir;
    const std::vector<std::string> programs = xSession::parseArguments(argc, argv,
                                                                       {{"--display", &display},
                                                                        {"--runs", &runsText},
                                                                        {"--clicks", &clicksText},
                                                                        {"--interval-ms", &intervalText},
                                                                        {"--callgrind", &callgrindDir}});
    ClickPlan plan;
    const int runs = xSession::parseCount(runsText, "run count", 1, 100);
    plan.clicks = xSession::parseCount(clicksText, "click count", 2, 10000);
    plan.intervalMs = xSession::parseCount(intervalText, "interval", 2, 10000);
    if (programs.size() != 3) {
        std::fprintf(stderr,
                     "usage: tolp_click_probe [--display :N] [--runs R] [--clicks N] [--interval-ms MS] "
                     "[--callgrind DIR] GAME MATCHED_FLOOR BARE_FLOOR\n");
        return 2;
    }
    const xSession::TestDisplay testDisplay(display);
    display = testDisplay.name();
    xSession::Session session(display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(session.display(), &event, &error, &major, &minor)) {
        fail("the X server has no XTest extension");
    }
    std::printf("click to paint on display %s: %d runs of %d clicks %d ms apart on each program\n", display.c_str(),
                runs, plan.clicks, plan.intervalMs);

    // Each program's pick and deal medians, one of each a run.
    std::vector<double> pickRuns[3], dealRuns[3];
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < 3; ++k) {
            const int which = (run + k) % 3;
            const Split clicks = split(clickTimes(session, {programs[which]}, plan));
            pickRuns[which].push_back(median(clicks.picks));
            dealRuns[which].push_back(median(clicks.deals));
            std::printf("run %d %-18s pick %7.3f ms  deal %7.3f ms  (medians of %zu and %zu)\n", run + 1,
                        baseName(programs[which]).c_str(), pickRuns[which].back(), dealRuns[which].back(),
                        clicks.picks.size(), clicks.deals.size());
        }
    }
    struct Step {
        const char* measure;
        const char* bareStep;
        std::vector<double>* runs;
    };
    const Step steps[] = {{"pick (card back clicked)", "picture hidden", pickRuns},
                          {"deal (uncovered face clicked)", "picture shown", dealRuns}};
    for (const Step& step : steps) {
        const double game = median(step.runs[0]), matched = median(step.runs[1]), bare = median(step.runs[2]);
        benchTable::row({.measure = std::string("pointer release to next paint, ") + step.measure,
                         .value = millis(game),
                         .floor = "matched floor: " + millis(matched),
                         .ratio = benchTable::times(game / matched),
                         .bareFloor = std::string(step.bareStep) + ": " + millis(bare),
                         .bareRatio = benchTable::times(game / bare),
                         .goal = benchTable::atMost(game / matched, clickGoal)});
    }

    if (!callgrindDir.empty()) {
        std::filesystem::create_directories(callgrindDir);
        constexpr int profiledClicks = 12;
        Split counts[3], requests[3], roundTrips[3];
        for (int which = 0; which < 3; ++which) {
            const std::filesystem::path profile =
                std::filesystem::path(callgrindDir) / (baseName(programs[which]) + ".clicks.callgrind");
            const ClickCost cost = costPerClick(session, programs[which], profile, profiledClicks);
            counts[which] = split(cost.instructions);
            requests[which] = split(cost.requests);
            roundTrips[which] = split(cost.roundTrips);
            std::printf("%-18s instructions per pick %s, per deal %s (profiles: %s.N)\n",
                        baseName(programs[which]).c_str(), thousands(median(counts[which].picks)).c_str(),
                        thousands(median(counts[which].deals)).c_str(), profile.c_str());
        }
        const decltype(&Split::picks) kinds[] = {&Split::picks, &Split::deals};
        for (int kind = 0; kind < 2; ++kind) {
            const double game = median(counts[0].*kinds[kind]), matched = median(counts[1].*kinds[kind]),
                         bare = median(counts[2].*kinds[kind]);
            benchTable::row({.measure = std::string("instructions per click, press to next press (callgrind), ") +
                                        steps[kind].measure,
                             .value = thousands(game),
                             .floor = "matched floor: " + thousands(matched),
                             .ratio = benchTable::times(game / matched),
                             .bareFloor = std::string(steps[kind].bareStep) + ": " + thousands(bare),
                             .bareRatio = benchTable::times(game / bare),
                             .goal = benchTable::atMost(game / matched, clickGoal)});
        }
        const auto requestsAndTrips = [&](int which, int kind) {
            return benchTable::fixed(median(requests[which].*kinds[kind]), 0) + " requests, " +
                   benchTable::fixed(median(roundTrips[which].*kinds[kind]), 0) + " round trips";
        };
        for (int kind = 0; kind < 2; ++kind) {
            const double game = median(requests[0].*kinds[kind]), matched = median(requests[1].*kinds[kind]),
                         bare = median(requests[2].*kinds[kind]);
            benchTable::row({.measure = std::string("X requests per click (callgrind), ") + steps[kind].measure,
                             .value = requestsAndTrips(0, kind),
                             .floor = "matched floor: " + requestsAndTrips(1, kind),
                             .ratio = benchTable::times(game / matched),
                             .bareFloor = std::string(steps[kind].bareStep) + ": " + requestsAndTrips(2, kind),
                             .bareRatio = benchTable::times(game / bare),
                             .goal = benchTable::reported("Qt's, alike in all three")});
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return xSession::guardedMain("tolp_click_probe", probeMain, argc, argv); }
