// Starts the game: the platform chosen before Qt starts, Qt's opening messages held, one window shown.
#include "game_start.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "accessibility.h"
#include "form1.h"
#include "frame_guard.h"
#include "platform_choice.h"
#include "program_lifetime.h"
#include "random_source.h"

namespace {

void printLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Holds Qt's messages while QApplication opens the display, for the X server that does not answer
// before a compositor does is no failure. Qt's fatal "no Qt platform plugin could be initialized"
// becomes the one line naming the displays tried, and exit status 1. On leaving its scope, hands
// the held messages on, except those of platforms that did not open, which one line replaces.
class HeldOpeningMessages {
public:
    explicit HeldOpeningMessages(const PlatformChoice& choice) : choice_(choice) {
        holding = this;
        previous_ = qInstallMessageHandler(hold);
    }
    ~HeldOpeningMessages() {
        const QString opened = QGuiApplication::instance() ? QGuiApplication::platformName() : QString();
        const QString fellBack = fellBackLine(choice_, opened);
        if (!fellBack.isEmpty()) {
            printLine(fellBack);
        }
        handOn([&](const Message& message) { return fellBack.isEmpty() || !fromFailedPlatform(message, opened); });
    }
    HeldOpeningMessages(const HeldOpeningMessages&) = delete;
    HeldOpeningMessages& operator=(const HeldOpeningMessages&) = delete;

private:
    struct Message {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };

    // Qt's message handler is a plain function, so it finds the hold through this.
    static inline HeldOpeningMessages* holding = nullptr;

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg && text.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
            printLine(noneOpenedLine(holding->choice_, holding->missingPlugins()));
            // QApplication is half made, so nothing of it may run again: leave at once.
            std::_Exit(1);
        }
        if (type == QtFatalMsg) {
            // Any other fatal message ends the program as it would have without the hold, after
            // what was held.
            holding->handOn([](const Message&) { return true; });
            qt_message_output(type, context, text);
            return;
        }
        holding->held_.push_back({type, context.file, context.function, context.category, context.line, text});
    }

    // Gives Qt's message handling back and passes on the held messages that `wanted` keeps.
    template <class Keep>
    void handOn(Keep wanted) {
        if (holding != this) {
            return;
        }
        qInstallMessageHandler(previous_);
        holding = nullptr;
        for (const Message& message : held_) {
            if (wanted(message)) {
                const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                                 message.category.constData());
                qt_message_output(message.type, context, message.text);
            }
        }
        held_.clear();
    }

    // Qt names a plugin it could not find in the words "Could not find the Qt platform plugin "NAME"".
    QList<QByteArray> missingPlugins() const {
        static const QString prefix = QStringLiteral("Could not find the Qt platform plugin \"");
        QList<QByteArray> names;
        for (const Message& message : held_) {
            const qsizetype start = message.text.indexOf(prefix);
            if (start >= 0) {
                const qsizetype from = start + prefix.size();
                names << message.text.mid(from, message.text.indexOf(QLatin1Char('"'), from) - from).toLocal8Bit();
            }
        }
        return names;
    }

    // A message of a platform tried before the one that opened: its own category ("qt.qpa.xcb"),
    // or Qt's plugin loader naming it ("Could not load the Qt platform plugin "xcb"").
    bool fromFailedPlatform(const Message& message, const QString& opened) const {
        for (const QByteArray& platform : choice_.platforms.split(';')) {
            const QByteArray plugin = pluginOf(platform);
            if (plugin.isEmpty() || QString::fromLatin1(plugin) == opened) {
                continue;
            }
            const QByteArray category = "qt.qpa." + plugin;
            if (message.category == category || message.category.startsWith(category + '.') ||
                (message.category == "qt.qpa.plugin" &&
                 message.text.contains(QLatin1Char('"') + QString::fromLatin1(plugin) + QLatin1Char('"')))) {
                return true;
            }
        }
        return false;
    }

    const PlatformChoice& choice_;
    QtMessageHandler previous_ = nullptr;
    std::vector<Message> held_;
};

}  // namespace

int startGame(int argc, char** argv, const std::function<int(Form1&)>& run) {
    const PlatformChoice choice = choosePlatform(QList<QByteArray>(argv, argv + argc), qgetenv);
    if (choice.platforms.isEmpty()) {
        printLine(noneOpenedLine(choice));
        return 1;
    }
    if (choice.madeHere) {
        qputenv("QT_QPA_PLATFORM", choice.platforms);
    }
    startNoMessageBus();
    std::optional<QApplication> app;
    {
        HeldOpeningMessages held(choice);
        app.emplace(argc, argv);
    }
    // Screen readers learn the window's own controls before any of them is made.
    accessibility::installInterfaces();
    QApplication::setApplicationName(QStringLiteral("tolp"));
    // Wayland docks and task bars find the window's icon and name through its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLP_APP_ID));

    tolp::SystemRandomSource random;
    Form1 form(random);
    keepFromMaximising(form);
    endProgramWithWindow(form);
    form.show();
    return run ? run(form) : QApplication::exec();
}
