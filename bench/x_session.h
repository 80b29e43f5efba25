// What the X probes share: a private Xvfb, programs started on it, and their windows' first map and damage.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include <vector>

#include "close_request.h"

extern char** environ;

namespace xSession {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Thrown, not exited on, so that our own X server is stopped on the way out.
[[noreturn]] inline void fail(const std::string& message) { throw std::runtime_error(message); }

// A window may be gone by the time a request about it arrives; that is expected here, not an error.
inline int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

inline std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    for (auto& word : words) {
        out.push_back(word.data());
    }
    out.push_back(nullptr);
    return out;
}

// Reads the command line: each "--name value" whose name `options` holds sets that string, and
// every other word that does not start with "-" is a program to start.
inline std::vector<std::string> parseArguments(int argc, char** argv,
                                               const std::map<std::string, std::string*>& options) {
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto option = options.find(arg);
        if (option != options.end() && i + 1 < argc) {
            *option->second = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            fail("unknown option " + arg);
        } else {
            programs.push_back(arg);
        }
    }
    return programs;
}

// A whole number from the command line, `low` to `high`.
inline int parseCount(const std::string& text, const char* what, long low, long high) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < low || value > high) {
        fail(std::string("bad ") + what + ": " + text);
    }
    return static_cast<int>(value);
}

// An Xvfb of our own, on whatever display number it finds free.
class OwnServer {
public:
    OwnServer() {
        int ready[2];
        if (pipe(ready) != 0) {
            fail(std::string("pipe: ") + std::strerror(errno));
        }
        std::vector<std::string> words = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                          "-screen",   "0",          "1280x1024x24",
                                          "-nolisten", "tcp",        "-noreset"};
        std::vector<char*> argv = pointers(words);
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

// The display the caller named or, without one, an Xvfb of our own for as long as this lives.
class TestDisplay {
public:
    explicit TestDisplay(const std::string& named) {
        if (named.empty()) {
            server_.emplace();
            name_ = server_->name();
        } else {
            name_ = named;
        }
    }
    const std::string& name() const { return name_; }

private:
    std::optional<OwnServer> server_;
    std::string name_;
};

// The processor time all of a live process's threads have run so far, from the scheduler's own
// nanosecond count: it tells time spent working from time spent waiting on the X server.
inline double cpuMsSoFar(pid_t pid) {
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

// A started program's first top-level window: when it was mapped and when it was first painted.
struct FirstFrame {
    pid_t pid = 0;
    Window window = None;
    Clock::time_point start, mapped, painted;
    double cpuMsAtPaint = 0;
};

// One connection to the display under test that starts programs and watches their top-level windows.
class Session {
public:
    explicit Session(const std::string& display) : displayName_(display) {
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
    ~Session() {
        forgetDamage();
        XCloseDisplay(dpy_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Display* display() const { return dpy_; }
    int damageEvent() const { return damageEvent_; }

    // Starts argv[0] with the given words, its output going to `log`, and waits for its first
    // top-level window to be mapped and then damaged: its first frame, since Qt's windows have no
    // server-drawn background.
    FirstFrame startAndWaitForFirstFrame(std::vector<std::string> argv, const std::string& log,
                                         std::chrono::seconds limit) {
        XSync(dpy_, True);  // forget the events of earlier runs
        forgetDamage();
        std::vector<std::string> env = childEnvironment();
        std::vector<char*> envp = pointers(env);
        std::vector<char*> args = pointers(argv);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);

        FirstFrame frame;
        std::optional<Clock::time_point> mapped, painted;
        frame.start = Clock::now();
        const int error = posix_spawnp(&frame.pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            fail("cannot start " + argv[0] + ": " + std::strerror(error));
        }
        const Clock::time_point deadline = frame.start + limit;
        while (!painted) {
            while (XPending(dpy_) > 0) {
                XEvent event;
                XNextEvent(dpy_, &event);
                const Clock::time_point now = Clock::now();
                if (event.type == CreateNotify && event.xcreatewindow.parent == root_ &&
                    !event.xcreatewindow.override_redirect) {
                    // Watched from creation on, so no paint can come before the watch is in place.
                    watch(event.xcreatewindow.window);
                } else if (event.type == MapNotify && event.xmap.event == root_ && !event.xmap.override_redirect &&
                           !mapped) {
                    mapped = now;
                    frame.window = event.xmap.window;
                    watch(frame.window);
                } else if (event.type == damageEvent_ + XDamageNotify) {
                    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                    if (mapped && damage.drawable == frame.window && !painted) {
                        painted = now;
                        frame.cpuMsAtPaint = cpuMsSoFar(frame.pid);
                    }
                    XDamageSubtract(dpy_, damage.damage, None, None);
                }
            }
            XFlush(dpy_);
            if (painted) {
                break;
            }
            int status = 0;
            if (waitpid(frame.pid, &status, WNOHANG) == frame.pid) {
                fail(argv[0] + " ended before its first paint; its output is in " + log);
            }
            if (Clock::now() > deadline) {
                stop(frame.pid);
                fail(argv[0] + " showed no painted window in time; its output is in " + log);
            }
            waitForEvents(50);
        }
        frame.mapped = *mapped;
        frame.painted = *painted;
        return frame;
    }

    // Waits up to `ms` for the X connection to have something to read.
    void waitForEvents(int ms) const {
        pollfd wait{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&wait, 1, ms);
    }

    // What a window manager sends when the user closes a window from its frame.
    void sendClose(Window window) {
        sendCloseRequest(dpy_, window);
        XFlush(dpy_);
    }

    // Waits up to `limit` for the process to end; true when it did.
    static bool waitForExit(pid_t pid, std::chrono::seconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (Clock::now() > deadline) {
                return false;
            }
            poll(nullptr, 0, 20);
        }
        return true;
    }

    static void stop(pid_t pid) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

private:
    void watch(Window window) {
        if (damages_.count(window) == 0) {
            damages_[window] = XDamageCreate(dpy_, window, XDamageReportNonEmpty);
        }
    }
    void forgetDamage() {
        for (const auto& [window, damage] : damages_) {
            XDamageDestroy(dpy_, damage);
        }
        damages_.clear();
        XSync(dpy_, True);
    }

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
    Display* dpy_ = nullptr;
    Window root_ = None;
    int damageEvent_ = 0;
    std::map<Window, Damage> damages_;
};

// Waits for the next damage on `window` and answers when it came, or nothing after `limit`.
inline std::optional<Clock::time_point> nextDamage(Session& session, Window window, Clock::time_point limit) {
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
inline void drain(Session& session, Window window, int ms) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    while (nextDamage(session, window, until)) {
    }
}

// The peak resident set of a live process, from the kernel's high-water mark.
inline double peakResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    fail("no VmHWM for process " + std::to_string(pid));
}

// A probe's main: runs `body` and turns a failure into its message and exit status 1, after the
// destructors on the way out have stopped the probe's own X server and programs.
inline int guardedMain(const char* probe, int (*body)(int, char**), int argc, char** argv) {
    try {
        return body(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", probe, error.what());
        return 1;
    }
}

}  // namespace xSession
