// Times a program's start-up under Xvfb: exec -> first top-level window mapped -> first painted, then its peak memory.
//
// usage: tolp_startup_probe [--display :N] [--runs N] [--settle-ms MS] GAME FLOOR
//
// Runs GAME and FLOOR alternately (after one discarded warm-up run each, which fills the font and
// shader caches), and prints each run, then medians, minima, maxima and the GAME/FLOOR ratios.
// Without --display it starts its own Xvfb on a free display number and stops it at the end.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_table.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Thrown, not exited on, so that our own X server is stopped on the way out.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// A window may be gone by the time a request about it arrives; that is expected here, not an error.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// An Xvfb of our own, on whatever display number it finds free.
class OwnServer {
public:
    OwnServer() {
        int ready[2];
        if (pipe(ready) != 0) {
            fail(std::string("pipe: ") + std::strerror(errno));
        }
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> words = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                          "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int error = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (error != 0) {
            close(ready[0]);
            fail(std::string("cannot start Xvfb: ") + std::strerror(error));
        }
        // Xvfb writes the display number once it accepts connections.
        std::string number;
        char c;
        pollfd wait{ready[0], POLLIN, 0};
        while (poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ready[0]);
        if (number.empty()) {
            stop();
            fail("Xvfb did not report a display number within 10 s");
        }
        name_ = ":" + number;
    }
    ~OwnServer() { stop(); }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;
    const std::string& name() const { return name_; }

private:
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    pid_t pid_ = 0;
    std::string name_;
};

struct Sample {
    double mappedMs = 0;
    double paintedMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};

// The processor time all of a live process's threads have run so far, from the scheduler's own
// nanosecond count: it tells time spent working from time spent waiting on the X server.
double cpuMsSoFar(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double runNs = 0;
        if (schedstat >> runNs) {
            total += runNs;
        }
    }
    return total / 1e6;
}

// The peak resident set of a live process, from the kernel's high-water mark.
double peakResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    fail("no VmHWM for process " + std::to_string(pid));
}

class Probe {
public:
    Probe(const std::string& display, int settleMs) : displayName_(display), settleMs_(settleMs) {
        dpy_ = XOpenDisplay(display.c_str());
        if (dpy_ == nullptr) {
            fail("cannot open display " + display);
        }
        XSetErrorHandler(ignoreXErrors);
        int errorBase = 0;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &errorBase)) {
            fail("the X server has no Damage extension");
        }
        int major = 1, minor = 1;
        XDamageQueryVersion(dpy_, &major, &minor);
        root_ = DefaultRootWindow(dpy_);
        // Top-level windows are the root's children: their creation and mapping are reported here.
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        XSync(dpy_, False);
    }
    ~Probe() { XCloseDisplay(dpy_); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    Sample run(const std::string& program) {
        XSync(dpy_, True);  // forget the events of earlier runs
        std::map<Window, Damage> damages;
        Window shown = None;
        std::optional<Clock::time_point> mapped, painted;
        double cpuAtPaint = 0;

        const std::string log = "/tmp/tolp_startup_probe." + std::to_string(getpid()) + ".log";
        std::vector<std::string> env = childEnvironment();
        std::vector<char*> envp;
        for (auto& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);

        pid_t pid = 0;
        const Clock::time_point start = Clock::now();
        const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            fail("cannot start " + program + ": " + std::strerror(error));
        }

        const Clock::time_point deadline = start + std::chrono::seconds(20);
        while (!painted) {
            while (XPending(dpy_) > 0) {
                XEvent event;
                XNextEvent(dpy_, &event);
                const Clock::time_point now = Clock::now();
                if (event.type == CreateNotify && event.xcreatewindow.parent == root_ &&
                    !event.xcreatewindow.override_redirect) {
                    // Watched from creation on, so no paint can come before the watch is in place.
                    damages[event.xcreatewindow.window] =
                        XDamageCreate(dpy_, event.xcreatewindow.window, XDamageReportNonEmpty);
                } else if (event.type == MapNotify && event.xmap.event == root_ && !event.xmap.override_redirect &&
                           !mapped) {
                    mapped = now;
                    shown = event.xmap.window;
                    if (damages.count(shown) == 0) {
                        damages[shown] = XDamageCreate(dpy_, shown, XDamageReportNonEmpty);
                    }
                } else if (event.type == damageEvent_ + XDamageNotify) {
                    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                    if (mapped && damage.drawable == shown && !painted) {
                        painted = now;
                        cpuAtPaint = cpuMsSoFar(pid);
                    }
                    XDamageSubtract(dpy_, damage.damage, None, None);
                }
            }
            XFlush(dpy_);
            if (painted) {
                break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                fail(program + " ended before its first paint; its output is in " + log);
            }
            if (Clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                fail(program + " showed no painted window within 20 s; its output is in " + log);
            }
            pollfd wait{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&wait, 1, 50);
        }

        // The high-water mark a moment after the first frame: start-up's allocations are all made.
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs_));
        Sample sample;
        sample.mappedMs = msSince(start, *mapped);
        sample.paintedMs = msSince(start, *painted);
        sample.cpuMs = cpuAtPaint;
        sample.peakMiB = peakResidentMiB(pid);

        for (const auto& [window, damage] : damages) {
            XDamageDestroy(dpy_, damage);
        }
        XSync(dpy_, True);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        unlink(log.c_str());
        return sample;
    }

private:
    // The caller's environment, pointed at our display and the X platform plugin, whatever it said.
    std::vector<std::string> childEnvironment() const {
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
                text.rfind("WAYLAND_DISPLAY=", 0) != 0) {
                env.push_back(text);
            }
        }
        env.push_back("DISPLAY=" + displayName_);
        env.push_back("QT_QPA_PLATFORM=xcb");
        return env;
    }

    std::string displayName_;
    int settleMs_;
    Display* dpy_ = nullptr;
    Window root_ = None;
    int damageEvent_ = 0;
};

struct Summary {
    double median, min, max;
};

Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    return {median, values.front(), values.back()};
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int parseCount(const char* text, const char* what) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 1000) {
        fail(std::string("bad ") + what + ": " + text);
    }
    return static_cast<int>(value);
}

}  // namespace

static int probeMain(int argc, char** argv) {
    std::string display;
    int runs = 10;
    int settleMs = 200;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--display" && i + 1 < argc) {
            display = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = parseCount(argv[++i], "run count");
        } else if (arg == "--settle-ms" && i + 1 < argc) {
            settleMs = parseCount(argv[++i], "settle time");
        } else if (!arg.empty() && arg[0] == '-') {
            fail("unknown option " + arg);
        } else {
            programs.push_back(arg);
        }
    }
    if (programs.size() != 2) {
        std::fprintf(stderr, "usage: tolp_startup_probe [--display :N] [--runs N] [--settle-ms MS] GAME FLOOR\n");
        return 2;
    }

    std::optional<OwnServer> server;
    if (display.empty()) {
        server.emplace();
        display = server->name();
    }
    Probe probe(display, settleMs);
    const std::string names[2] = {baseName(programs[0]), baseName(programs[1])};
    std::printf("start-up on display %s, %d runs each after one warm-up, memory read %d ms after the first paint\n",
                display.c_str(), runs, settleMs);
    for (const auto& program : programs) {
        probe.run(program);
    }

    std::vector<Sample> samples[2];
    for (int run = 0; run < runs; ++run) {
        // Alternating which goes first cancels a steady drift in the machine's load between the two.
        for (int k = 0; k < 2; ++k) {
            const int which = (run % 2 == 0) ? k : 1 - k;
            const Sample s = probe.run(programs[which]);
            samples[which].push_back(s);
            std::printf("run %2d %-12s mapped %7.1f ms  painted %7.1f ms  cpu by then %7.1f ms  peak %6.1f MiB\n",
                        run + 1, names[which].c_str(), s.mappedMs, s.paintedMs, s.cpuMs, s.peakMiB);
        }
    }

    struct Measure {
        const char* title;
        const char* unit;
        double Sample::*field;
        double goal;  // largest acceptable game/floor ratio, or 0 for none
    };
    const Measure measures[] = {
        {"exec to first window mapped", "ms", &Sample::mappedMs, 0.0},
        {"exec to first paint", "ms", &Sample::paintedMs, 1.15},
        {"processor time by first paint", "ms", &Sample::cpuMs, 0.0},
        {"peak resident memory (VmHWM)", "MiB", &Sample::peakMiB, 1.15},
    };
    std::printf("\n%-30s %-12s %9s %9s %9s\n", "measure", "program", "median", "min", "max");
    for (const auto& m : measures) {
        Summary s[2];
        for (int which = 0; which < 2; ++which) {
            std::vector<double> values;
            for (const auto& sample : samples[which]) {
                values.push_back(sample.*m.field);
            }
            s[which] = summarise(values);
            std::printf("%-30s %-12s %9.1f %9.1f %9.1f  %s\n", m.title, names[which].c_str(), s[which].median,
                        s[which].min, s[which].max, m.unit);
        }
        const double ratio = s[0].median / s[1].median;
        std::printf("%-30s %-12s %9.2fx\n", m.title, "ratio", ratio);
        const auto spread = [&](const Summary& x) {
            return benchTable::fixed(x.median, 1) + " " + m.unit + " (" + benchTable::fixed(x.min, 1) + "-" +
                   benchTable::fixed(x.max, 1) + ")";
        };
        benchTable::row(std::string(m.title) + ", " + names[0] + " vs " + names[1], spread(s[0]), spread(s[1]),
                        benchTable::times(ratio),
                        m.goal > 0 ? benchTable::verdict(ratio <= m.goal, "<= " + benchTable::times(m.goal)) : "-");
    }
    return 0;
}

int main(int argc, char** argv) {
    try {
        return probeMain(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tolp_startup_probe: %s\n", error.what());
        return 1;
    }
}
