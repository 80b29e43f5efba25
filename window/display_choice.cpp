// Picks X11 or Wayland before Qt starts, reports "no display" in one line with status 1, undoes maximise on Wayland.
#include "display_choice.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The value of one of Qt's own options on the command line, as Qt reads it: "-NAME VALUE" or
// "--NAME VALUE" ("platform", "display").
QByteArray qtOption(int argc, char** argv, std::string_view name) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--")) {
            arg.remove_prefix(1);
        }
        if (arg.size() == name.size() + 1 && arg.front() == '-' && arg.substr(1) == name) {
            return QByteArray(argv[i + 1]);
        }
    }
    return {};
}

// X11 first wherever an X server is named (XWayland included), then Wayland; in the order Qt
// takes in QT_QPA_PLATFORM, so that a server that does not answer falls back to the next.
QByteArray chosenPlatforms(const QByteArray& xDisplay) {
    QList<QByteArray> order;
    if (!xDisplay.isEmpty()) {
        order << "xcb";
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        order << "wayland";
    }
    return order.join(';');
}

// "xcb" of "xcb:option=value".
QByteArray pluginOf(const QByteArray& platform) {
    const qsizetype colon = platform.indexOf(':');
    return colon < 0 ? platform : platform.left(colon);
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// "X11 display ":1"" and the like: what a platform of QT_QPA_PLATFORM's list reaches for.
QString describeAttempt(const QByteArray& platform, const QByteArray& xDisplay) {
    const QByteArray base = pluginOf(platform);
    if (base == "xcb") {
        const QString display = QString::fromLocal8Bit(xDisplay);
        return display.isEmpty() ? QStringLiteral("X11 display (DISPLAY is not set)")
                                 : QStringLiteral("X11 display ") + quoted(display);
    }
    if (base.startsWith("wayland")) {
        // The Wayland library's own default when the variable is unset.
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        return QStringLiteral("Wayland display ") + quoted(display);
    }
    return QStringLiteral("the Qt platform ") + quoted(QString::fromLocal8Bit(base));
}

struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

// Only one DisplayChoice watches at a time: the one main() makes around QApplication.
const DisplayChoice* watcher = nullptr;
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* held = nullptr;

// Qt names a plugin it could not find in the words "Could not find the Qt platform plugin "NAME"".
QList<QByteArray> missingPlugins() {
    static constexpr char prefix[] = "Could not find the Qt platform plugin \"";
    QList<QByteArray> names;
    for (const HeldMessage& message : *held) {
        const QByteArray text = message.text.toLocal8Bit();
        const qsizetype start = text.indexOf(prefix);
        if (start >= 0) {
            const qsizetype from = start + qsizetype(std::strlen(prefix));
            names << text.mid(from, text.indexOf('"', from) - from);
        }
    }
    return names;
}

void holdOrReport(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && text.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        const QByteArray line = watcher->noneOpenedLine(missingPlugins()).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
        // QApplication is half made, so nothing of it may run again: leave at once.
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        if (previousHandler != nullptr) {
            previousHandler(type, context, text);
        }
        return;
    }
    held->push_back({type, context.file, context.function, context.category, context.line, text});
}

}  // namespace

DisplayChoice::DisplayChoice(int argc, char** argv) {
    // Qt's X11 platform takes "-display NAME" over DISPLAY.
    xDisplay_ = qtOption(argc, argv, "display");
    if (xDisplay_.isEmpty()) {
        xDisplay_ = qgetenv("DISPLAY");
    }
    platforms_ = qtOption(argc, argv, "platform");
    if (platforms_.isEmpty()) {
        platforms_ = qgetenv("QT_QPA_PLATFORM");
    }
    if (platforms_.isEmpty()) {
        platforms_ = chosenPlatforms(xDisplay_);
        if (!platforms_.isEmpty()) {
            qputenv("QT_QPA_PLATFORM", platforms_);
        }
    }
}

DisplayChoice::~DisplayChoice() { opened(); }

QString DisplayChoice::noneOpenedLine(const QList<QByteArray>& missing) const {
    QString line = QStringLiteral("tolp: no display could be opened; ");
    if (platforms_.isEmpty()) {
        return line + QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    QStringList attempts;
    for (const QByteArray& platform : platforms_.split(';')) {
        if (platform.isEmpty()) {
            continue;
        }
        QString attempt = describeAttempt(platform, xDisplay_);
        if (missing.contains(pluginOf(platform))) {
            attempt += QStringLiteral(" (no Qt plugin for it is installed)");
        }
        attempts << attempt;
    }
    return line + QStringLiteral("tried ") + attempts.join(QStringLiteral(", then "));
}

int DisplayChoice::reportNoneOpened() const {
    std::fprintf(stderr, "%s\n", noneOpenedLine().toLocal8Bit().constData());
    return 1;
}

void DisplayChoice::watchOpening() {
    if (watcher != nullptr) {
        return;
    }
    watcher = this;
    held = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdOrReport);
}

void DisplayChoice::opened() {
    if (watcher != this) {
        return;
    }
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : *held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    delete held;
    held = nullptr;
    watcher = nullptr;
}

bool framesIgnoreMaximiseHint() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

namespace {

class MaximiseUndoer final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            auto* window = static_cast<QWidget*>(watched);
            const Qt::WindowStates state = window->windowState();
            // A compositor that maximises again at once (a phone's shell maximises every window)
            // is not fought: the window stays as the compositor wants it.
            const bool insisted = lastUndo_.isValid() && !lastUndo_.hasExpired(insistenceMs);
            if ((state & Qt::WindowMaximized) && !(state & Qt::WindowFullScreen) && !insisted) {
                lastUndo_.start();
                // Later, not inside the state change: the platform is still applying the
                // compositor's configure when it tells the widget.
                QMetaObject::invokeMethod(
                    window, [window] { window->setWindowState(window->windowState() & ~Qt::WindowMaximized); },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    static constexpr qint64 insistenceMs = 1000;
    QElapsedTimer lastUndo_;
};

}  // namespace

void keepFromMaximising(QWidget& window) { window.installEventFilter(new MaximiseUndoer(&window)); }
