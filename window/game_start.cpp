// Starts the game under one deadline: whatever the start-up waits on before the window's first frame, it ends in that
// frame or in one line.
#include "game_start.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "accessibility.h"
#include "compositor_frames.h"
#include "form1.h"
#include "frame_guard.h"
#include "program_lifetime.h"
#include "random_source.h"

namespace {

using namespace std::chrono_literals;

// How long the start-up may spend waiting (on a display, a compositor, a bus, anything a library
// asks) before the window's first frame. Time the process spends running, or ready to run on a
// machine busy with other work, does not count, so a slow, loaded, emulated or instrumented
// machine is given what it needs; a server that never answers is given up well within 5 s.
constexpr auto startDeadline = 4s;

// What the start-up is doing, for the line that says what failed.
enum class Stage { display, window, frame };

// Calls `visit` with the path of each of the process's threads under /proc.
template <typename Visit>
void forEachThread(Visit visit) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) {
        return;
    }
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] != '.') {
            visit(std::string("/proc/self/task/") + task->d_name);
        }
    }
    closedir(tasks);
}

// The time the process has not spent waiting on anything outside the machine: running, or ready
// to run while the processors were busy with other work (the scheduler's count of each thread's
// time in its run queue, where the kernel keeps one). A busy machine slows the start-up; it is no
// server that fails to answer.
std::chrono::nanoseconds busyTime() {
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    std::chrono::nanoseconds busy = std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    forEachThread([&](const std::string& thread) {
        if (FILE* stats = std::fopen((thread + "/schedstat").c_str(), "re")) {
            unsigned long long running = 0, queued = 0;
            if (std::fscanf(stats, "%llu %llu", &running, &queued) == 2) {
                busy += std::chrono::nanoseconds(queued);
            }
            std::fclose(stats);
        }
    });
    return busy;
}

// A value as the lines show it: quoted, printable ASCII as it stands and any other byte escaped, so
// that the line stays one line, and cut short.
std::string quoted(const QByteArray& value) {
    std::string text = "\"";
    for (const char c : value.left(80)) {
        if (c == '\\' || c == '"') {
            text += {'\\', c};
        } else if (c == '\t' || c == '\n' || c == '\r') {
            text += {'\\', c == '\t' ? 't' : c == '\n' ? 'n' : 'r'};
        } else if (c >= ' ' && c < 0x7f) {
            text += c;
        } else {
            static constexpr char digits[] = "0123456789abcdef";
            text += {'\\', 'x', digits[uchar(c) >> 4], digits[uchar(c) & 0xf]};
        }
    }
    return text + (value.size() > 80 ? "...\"" : "\"");
}

// Writes `text` to `fd`; where that fails, nothing more can be done.
void say(int fd, const std::string& text) { dprintf(fd, "%s", text.c_str()); }

// `NAME "value"` or `NAME unset`, for each name.
std::string describe(std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names) {
        text += (text.empty() ? "" : ", ") + std::string(name) +
                (qEnvironmentVariableIsSet(name) ? " " + quoted(qgetenv(name)) : " unset");
    }
    return text;
}

// Whether the main thread is running or ready to run, rather than waiting on something.
bool mainThreadReady() {
    std::string state;
    if (FILE* stat = std::fopen(("/proc/self/task/" + std::to_string(getpid()) + "/stat").c_str(), "re")) {
        char text[1024];
        state.assign(text, std::fread(text, 1, sizeof text, stat));
        std::fclose(stat);
    }
    // The state follows the command's name, which is in parentheses and may hold any character.
    const size_t name = state.rfind(')');
    return name != std::string::npos && state.compare(name, 3, ") R") == 0;
}

// Ends the processes the start-up started (a bus launcher, a helper a bus address runs): one that
// waits on the server that did not answer would otherwise outlive the game.
void endChildren() {
    forEachThread([](const std::string& thread) {
        if (FILE* children = std::fopen((thread + "/children").c_str(), "re")) {
            for (int pid = 0; std::fscanf(children, "%d", &pid) == 1;) {
                kill(pid, SIGKILL);
            }
            std::fclose(children);
        }
    });
}

// From the start of the program to the window's first frame: standard error is held back (what Qt
// and the libraries print about displays they try is theirs, not the player's), a watchdog keeps
// the deadline, and a fatal message of Qt's ends the start-up in one line instead of an abort.
class StartGuard {
public:
    StartGuard() {
        startWitness();
        const int held = memfd_create("tolp-start-up", MFD_CLOEXEC);
        const int terminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (held >= 0 && terminal >= 0 && dup2(held, STDERR_FILENO) >= 0) {
            terminal_ = terminal;
        }
        close(held);
        current_ = this;
        previous_ = qInstallMessageHandler(onMessage);
        // Counted from here, not from when the watchdog first runs, which a busy machine delays.
        const auto started = std::chrono::steady_clock::now() - busyTime();
        watchdog_ = std::thread([this, started] { watch(started); });
    }

    // The start-up has come to `stage`; `context` names what it opens (set with the first stage).
    void reached(Stage stage, std::string context = {}) {
        const std::lock_guard lock(mutex_);
        stage_ = stage;
        context_ = context.empty() ? context_ : std::move(context);
        tellWitness(stage == Stage::display
                        ? line(true)
                        : "tolp: the display's connection ended before the window was shown (" + context_ + ")\n");
    }

    // A line for the player, printed at once.
    void note(const std::string& line) { say(terminal_, line + '\n'); }

    // The window's first frame: the deadline is over, and standard error is the terminal's again.
    void shown() {
        {
            const std::lock_guard lock(mutex_);
            shown_ = true;
            done_.notify_one();
        }
        watchdog_.join();
        dismissWitness();
        qInstallMessageHandler(previous_);
        if (terminal_ != STDERR_FILENO) {
            dup2(terminal_, STDERR_FILENO);
            close(terminal_);
        }
    }

private:
    void watch(std::chrono::steady_clock::time_point started) {
        std::unique_lock lock(mutex_);
        // A thread that ends takes its count with it, so the busy time kept never falls.
        std::chrono::nanoseconds busy{0};
        for (;;) {
            busy = std::max(busy, busyTime());
            const auto waited = std::chrono::steady_clock::now() - started - busy;
            // The kernel counts a wait in the run queue once it is over: a start-up whose main
            // thread stands ready to run is held up by the machine, not by a server.
            if (waited >= startDeadline && !mainThreadReady()) {
                giveUp(lock, false);
            }
            if (done_.wait_for(lock, std::max<std::chrono::nanoseconds>(startDeadline - waited, 50ms),
                               [this] { return shown_; })) {
                return;
            }
        }
    }

    // The line for the stage the start-up is at: one of Qt's fatal messages, or time run out. What
    // waits where differs between Qt's releases (the bus is reached while Qt starts from 6.8 on),
    // so the line says where the start-up was and names every server it may wait on.
    std::string line(bool fatal) const {
        static constexpr const char* failed[] = {"no display could be opened", "the window could not be made",
                                                 "the window could not be shown"};
        static constexpr const char* waiting[] = {"opening the display", "making the window", "showing the window"};
        const auto at = size_t(stage_);
        return std::string("tolp: ") +
               (fatal ? failed[at]
                      : "no answer within " + std::to_string(startDeadline.count()) + " s while " + waiting[at]) +
               " (" + context_ + ")\n";
    }

    // Prints the one line and ends the process.
    [[noreturn]] void giveUp(std::unique_lock<std::mutex>& lock, bool fatal) {
        // One line only: a second caller waits for the end the first makes.
        done_.wait(lock, [this] { return !ending_; });
        ending_ = true;
        const std::string line = this->line(fatal);
        dismissWitness();
        lock.unlock();
        say(terminal_, line);
        endChildren();
        _exit(1);
    }

    // A platform plugin may end the process itself before the first frame (Qt's Wayland plugin
    // does, with _exit(1), when the compositor closes the connection or the handed socket is none),
    // past any handler of the process's own. So a second process, forked before any thread, holds
    // the line for the stage the start-up is at and prints it should the start-up end without
    // dismissing it; it ends at once either way.
    void startWitness() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        witness_ = fork();
        if (witness_ == 0) {
            dup2(ends[0], STDIN_FILENO);
            dup2(open("/dev/null", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
            close_range(3, ~0U, 0);
            // Lines arrive whole: each replaces the one held; an empty one dismisses it.
            std::string held, received;
            char buffer[512];
            for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
                if (n < 0) {
                    continue;
                }
                received.append(buffer, size_t(n));
                for (size_t end; (end = received.find('\n')) != std::string::npos; received.erase(0, end + 1)) {
                    held = received.substr(0, end + 1);
                }
            }
            say(STDERR_FILENO, held.size() > 1 ? held : "");
            _exit(0);
        }
        close(ends[0]);
        witnessPipe_ = ends[1];
    }

    void tellWitness(const std::string& line) { say(witnessPipe_, line); }

    void dismissWitness() {
        if (witness_ > 0 && witnessPipe_ >= 0) {
            tellWitness("\n");
            close(witnessPipe_);
            witnessPipe_ = -1;
            waitpid(witness_, nullptr, 0);
        }
    }

    static void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        StartGuard& guard = *current_;
        std::unique_lock lock(guard.mutex_);
        if (type == QtFatalMsg) {
            guard.giveUp(lock, true);
        }
        lock.unlock();
        if (type == QtDebugMsg) {
            // Shown only where asked for (QT_LOGGING_RULES, QT_DEBUG_PLUGINS), so shown at once.
            say(guard.terminal_, qFormatLogMessage(type, context, message).toLocal8Bit().toStdString() + '\n');
        } else {
            // Held back with the rest of standard error.
            guard.previous_(type, context, message);
        }
    }

    static inline StartGuard* current_ = nullptr;
    int terminal_ = STDERR_FILENO;
    pid_t witness_ = -1;
    int witnessPipe_ = -1;
    QtMessageHandler previous_ = nullptr;
    std::mutex mutex_;
    std::condition_variable done_;
    Stage stage_ = Stage::display;
    std::string context_;
    bool shown_ = false;
    bool ending_ = false;
    std::thread watchdog_;
};

// The window's life as the program's: its first frame ends the start-up, and its close ends the
// process at once, without Qt's teardown (the game saves nothing, and a platform plugin's teardown
// can wait on its display for ever), whatever other windows are open or opening then.
class WindowLife final : public QObject {
public:
    WindowLife(QWidget& window, StartGuard& guard) : QObject(&window), guard_(&guard) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && guard_) {
            // Once the paint has been handled, and so the frame handed to the display.
            QMetaObject::invokeMethod(
                this, [guard = std::exchange(guard_, nullptr)] { guard->shown(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Close) {
            // The close event may still be refused, so the window is looked at once it has been
            // handled: closed, it is hidden.
            QMetaObject::invokeMethod(
                this,
                [window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                    if (!window || !window->isVisible()) {
                        endProgram(0);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    StartGuard* guard_;
};

// The QT_SCALE_FACTOR values the window is shown at: below, its text is too small to read; above,
// it is larger than any screen (docs/desktops.md). Qt takes any number, and at 0 or nan shows no
// window at all.
constexpr double smallestScale = 0.5;
constexpr double largestScale = 16;

// Everything the platform plugins read from the environment is settled here, before Qt starts.
void prepareEnvironment(StartGuard& guard) {
    // Frames on X11 take maximise away when the window asks (through its Motif hints), which
    // Wayland has no means for; so where an X server is named and no platform, Qt's list starts
    // with X11 and falls back to Wayland. A -platform on the command line still wins, in Qt.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    }
    leaveFramesToCompositor();
    startNoMessageBus();
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    bool isNumber = false;
    // Read as Qt reads it.
    const double factor = QString::fromLocal8Bit(scale).toDouble(&isNumber);
    if (!scale.isEmpty() && !(isNumber && std::isfinite(factor) && factor >= smallestScale && factor <= largestScale)) {
        guard.note("tolp: ignored QT_SCALE_FACTOR " + quoted(scale) + ": not a scale from " +
                   QString::number(smallestScale).toStdString() + " to " + QString::number(largestScale).toStdString());
        qunsetenv("QT_SCALE_FACTOR");
    }
}

}  // namespace

void startGame(int argc, char** argv, const std::function<int(Form1&)>& run) {
    StartGuard guard;
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        arguments += ", argument " + quoted(argv[i]);
    }
    guard.reached(Stage::display, describe({"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                            "DBUS_SESSION_BUS_ADDRESS"}) +
                                      arguments);
    prepareEnvironment(guard);
    // Qt reads its own options and environment, finds its plugins and falls back along its list
    // of platforms; what it cannot open ends in the guard's line.
    QApplication app(argc, argv);
    guard.reached(Stage::window);
    // Screen readers learn the window's own controls before any of them is made.
    accessibility::installInterfaces();
    QApplication::setApplicationName(QStringLiteral("tolp"));
    // Wayland docks and task bars find the window's icon and name through its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLP_APP_ID));

    tolp::SystemRandomSource random;
    Form1 form(random);
    keepFromMaximising(form);
    guard.reached(Stage::frame);
    new WindowLife(form, guard);
    form.show();
    endProgram(run ? run(form) : QApplication::exec());
}
