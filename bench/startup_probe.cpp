// Times a program's start-up under Xvfb: exec -> first top-level window mapped -> first painted, then its peak memory.
//
// usage: tolp_startup_probe [--display :N] [--runs N] [--settle-ms MS] [--callgrind DIR] GAME FLOOR
//
// Runs GAME and FLOOR alternately (after one discarded warm-up run each, which fills the font and
// shader caches), and prints each run, then medians, minima, maxima and the GAME/FLOOR ratios.
// With --callgrind it also runs each once under valgrind's callgrind, sends the window manager's
// close request as soon as the first frame is painted, and compares the instructions the two ran
// from exec to their exit; those counts hardly move between runs, unlike the times. The profiles
// are left in DIR for callgrind_annotate.
// Without --display it starts its own Xvfb on a free display number and stops it at the end.
#include <sys/wait.h>
#include <unistd.h>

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
#include "x_session.h"

namespace {

using xSession::Clock;
using xSession::fail;
using xSession::msSince;
using xSession::peakResidentMiB;

struct Sample {
    double mappedMs = 0;
    double paintedMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};

// The game against the bare window: its peak memory, and the instructions to its first frame, which
// take in the fonts and the eight card decodes the window cannot start without.
constexpr double peakMemoryGoal = 1.10;
constexpr double instructionsGoal = 1.35;

std::string logPath() { return "/tmp/tolp_startup_probe." + std::to_string(getpid()) + ".log"; }

Sample timedRun(xSession::Session& session, const std::string& program, int settleMs) {
    const std::string log = logPath();
    const xSession::FirstFrame frame = session.startAndWaitForFirstFrame({program}, log, std::chrono::seconds(20));
    // The high-water mark a moment after the first frame: start-up's allocations are all made.
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    Sample sample;
    sample.mappedMs = msSince(frame.start, frame.mapped);
    sample.paintedMs = msSince(frame.start, frame.painted);
    sample.cpuMs = frame.cpuMsAtPaint;
    sample.peakMiB = peakResidentMiB(frame.pid);
    xSession::Session::stop(frame.pid);
    unlink(log.c_str());
    return sample;
}

// The instructions a program runs from exec to its exit when asked to close on its first frame,
// as callgrind counts them; its profile is left at `profile`.
double instructionsToFirstFrame(xSession::Session& session, const std::string& program, const std::string& profile) {
    const std::string log = profile + ".log";
    const xSession::FirstFrame frame = session.startAndWaitForFirstFrame(
        {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile, program}, log, std::chrono::seconds(180));
    session.sendClose(frame.window);
    if (!session.waitForExit(frame.pid, std::chrono::seconds(60))) {
        xSession::Session::stop(frame.pid);
        fail(program + " did not end within 60 s of its close request; its output is in " + log);
    }
    std::ifstream out(profile);
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("summary:", 0) == 0) {
            return std::strtod(line.c_str() + 8, nullptr);
        }
    }
    fail("no instruction total in " + profile);
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}


}  // namespace

static int probeMain(int argc, char** argv) {
    std::string display, runsText = "10", settleText = "200", callgrindDir;
    const std::vector<std::string> programs = xSession::parseArguments(
        argc, argv,
        {{"--display", &display}, {"--runs", &runsText}, {"--settle-ms", &settleText}, {"--callgrind", &callgrindDir}});
    const int runs = xSession::parseCount(runsText, "run count", 1, 1000);
    const int settleMs = xSession::parseCount(settleText, "settle time", 1, 1000);
    if (programs.size() != 2) {
        std::fprintf(
            stderr,
            "usage: tolp_startup_probe [--display :N] [--runs N] [--settle-ms MS] [--callgrind DIR] GAME FLOOR\n");
        return 2;
    }

    const xSession::TestDisplay testDisplay(display);
    display = testDisplay.name();
    xSession::Session session(display);
    const std::string names[2] = {baseName(programs[0]), baseName(programs[1])};
    std::printf("start-up on display %s, %d runs each after one warm-up, memory read %d ms after the first paint\n",
                display.c_str(), runs, settleMs);
    for (const auto& program : programs) {
        timedRun(session, program, settleMs);
    }

    std::vector<Sample> samples[2];
    for (int run = 0; run < runs; ++run) {
        // Alternating which goes first cancels a steady drift in the machine's load between the two.
        for (int k = 0; k < 2; ++k) {
            const int which = (run % 2 == 0) ? k : 1 - k;
            const Sample s = timedRun(session, programs[which], settleMs);
            samples[which].push_back(s);
            std::printf("run %2d %-12s mapped %7.1f ms  painted %7.1f ms  cpu by then %7.1f ms  peak %6.1f MiB\n",
                        run + 1, names[which].c_str(), s.mappedMs, s.paintedMs, s.cpuMs, s.peakMiB);
        }
    }

    struct Measure {
        const char* title;
        const char* unit;
        decltype(&Sample::mappedMs) field;
        double goal;  // largest acceptable ratio to the bare floor, or 0 for none
    };
    const Measure measures[] = {
        {"exec to first window mapped", "ms", &Sample::mappedMs, 0.0},
        {"exec to first paint", "ms", &Sample::paintedMs, 0.0},
        {"processor time by first paint", "ms", &Sample::cpuMs, 0.0},
        {"peak resident memory (VmHWM)", "MiB", &Sample::peakMiB, peakMemoryGoal},
    };
    std::printf("\n%-30s %-12s %9s %9s %9s\n", "measure", "program", "median", "min", "max");
    for (const auto& m : measures) {
        benchTable::Summary s[2];
        for (int which = 0; which < 2; ++which) {
            std::vector<double> values;
            for (const auto& sample : samples[which]) {
                values.push_back(sample.*m.field);
            }
            s[which] = benchTable::summarise(values);
            std::printf("%-30s %-12s %9.1f %9.1f %9.1f  %s\n", m.title, names[which].c_str(), s[which].median,
                        s[which].min, s[which].max, m.unit);
        }
        const double ratio = s[0].median / s[1].median;
        std::printf("%-30s %-12s %9.2fx\n", m.title, "ratio", ratio);
        const auto spread = [&](const benchTable::Summary& x) {
            return benchTable::fixed(x.median, 1) + " " + m.unit + " (" + benchTable::fixed(x.min, 1) + "-" +
                   benchTable::fixed(x.max, 1) + ")";
        };
        benchTable::row({.measure = std::string(m.title) + ", " + names[0] + " vs " + names[1],
                         .value = spread(s[0]),
                         .bareFloor = spread(s[1]),
                         .bareRatio = benchTable::times(ratio),
                         .goal = m.goal > 0 ? benchTable::atMost(ratio, m.goal)
                                            : benchTable::reported("wall time on a shared machine")});
    }

    if (!callgrindDir.empty()) {
        std::filesystem::create_directories(callgrindDir);
        double counts[2];
        for (int which = 0; which < 2; ++which) {
            const std::string profile = callgrindDir + "/" + names[which] + ".callgrind";
            counts[which] = instructionsToFirstFrame(session, programs[which], profile);
            std::printf("%-12s %.1f M instructions to its first frame and a close request (profile: %s)\n",
                        names[which].c_str(), counts[which] / 1e6, profile.c_str());
        }
        const double ratio = counts[0] / counts[1];
        benchTable::row({.measure = "instructions from exec to a closed window on its first frame (callgrind), " +
                                    names[0] + " vs " + names[1],
                         .value = benchTable::fixed(counts[0] / 1e6, 1) + " M",
                         .bareFloor = benchTable::fixed(counts[1] / 1e6, 1) + " M",
                         .bareRatio = benchTable::fixed(ratio, 3) + "x",
                         .goal = benchTable::atMost(ratio, instructionsGoal)});
    }
    return 0;
}

int main(int argc, char** argv) { return xSession::guardedMain("tolp_startup_probe", probeMain, argc, argv); }
