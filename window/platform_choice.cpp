// Chooses X11 or Wayland before Qt starts, by connecting to each display in turn, and words the start-up's lines.
#include "platform_choice.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <poll.h>
#include <sys/stat.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace {

// Whether an argument is Qt's option NAME, which Qt takes as "-NAME" or "--NAME".
bool isQtOption(const QByteArray& argument, std::string_view name) {
    std::string_view arg(argument.constData(), size_t(argument.size()));
    if (arg.starts_with("--")) {
        arg.remove_prefix(1);
    }
    return arg.size() == name.size() + 1 && arg.front() == '-' && arg.substr(1) == name;
}

// The value of one of Qt's own options on the command line, as Qt reads it: "-NAME VALUE" or
// "--NAME VALUE", the last one given winning.
QByteArray qtOption(const QList<QByteArray>& arguments, std::string_view name) {
    QByteArray value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (isQtOption(arguments[i], name)) {
            value = arguments[++i];
        }
    }
    return value;
}

QList<QByteArray> namedPlatforms(const QByteArray& list) {
    QList<QByteArray> names = list.split(';');
    names.removeAll(QByteArray());
    return names;
}

bool isX11(const QByteArray& platform) { return pluginOf(platform).toLower() == "xcb"; }
bool isWayland(const QByteArray& platform) { return pluginOf(platform).toLower().startsWith("wayland"); }

// "X11 display ":1"" and the like: what a platform of the order reaches for.
QString describeAttempt(const PlatformChoice& choice, const QByteArray& platform) {
    if (isX11(platform)) {
        return choice.xDisplay.isEmpty() ? QStringLiteral("X11 display (DISPLAY is not set)")
                                         : QStringLiteral("X11 display ") + quoted(choice.xDisplay);
    }
    if (isWayland(platform)) {
        return choice.waylandSocket.isEmpty()
                   ? QStringLiteral("Wayland display ") + quoted(choice.waylandDisplay)
                   : QStringLiteral("the Wayland connection handed down in WAYLAND_SOCKET ") +
                         quoted(choice.waylandSocket);
    }
    return QStringLiteral("the Qt platform ") + quoted(pluginOf(platform));
}

QString describeFailure(const PlatformChoice& choice, const FailedAttempt& failed) {
    QString text = describeAttempt(choice, failed.platform);
    if (failed.answer == Answer::silent) {
        text += QStringLiteral(" (no answer within %1 s)").arg(double(answerDeadline.count()) / 1000);
    } else if (failed.answer == Answer::noPlugin) {
        text += QStringLiteral(" (no Qt plugin for it is installed)");
    }
    return text;
}

QString describeFailures(const PlatformChoice& choice, const QList<FailedAttempt>& failed) {
    QStringList texts;
    for (const FailedAttempt& attempt : failed) {
        texts << describeFailure(choice, attempt);
    }
    return texts.join(QStringLiteral(", then "));
}

// The folders Qt looks for platform plugins in, in its order: -platformpluginpath and
// QT_QPA_PLATFORM_PLUGIN_PATH, then "platforms" in each library path (QT_PLUGIN_PATH's folders,
// Qt's own plugin folder, the program's folder).
QStringList platformPluginFolders(const QList<QByteArray>& arguments, const EnvironmentLookup& environment) {
    QStringList folders;
    for (const QByteArray& folder :
         {qtOption(arguments, "platformpluginpath"), environment("QT_QPA_PLATFORM_PLUGIN_PATH")}) {
        if (!folder.isEmpty()) {
            folders << QString::fromLocal8Bit(folder);
        }
    }
    QStringList libraryPaths = QString::fromLocal8Bit(environment("QT_PLUGIN_PATH")).split(QDir::listSeparator());
    libraryPaths << QLibraryInfo::path(QLibraryInfo::PluginsPath)
                 << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    for (const QString& path : libraryPaths) {
        if (!path.isEmpty()) {
            folders << path + QStringLiteral("/platforms");
        }
    }
    return folders;
}

// Whether Qt has a platform plugin whose keys hold `name`, read from the plugins' metadata without
// loading any of them, as Qt's own plugin search reads it.
bool platformPluginInstalled(const QByteArray& name, const QList<QByteArray>& arguments,
                             const EnvironmentLookup& environment) {
    const QString key = QString::fromLatin1(name);
    for (const QString& folder : platformPluginFolders(arguments, environment)) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            const QJsonObject metaData = QPluginLoader(dir.filePath(file)).metaData();
            if (!metaData.value(QLatin1String("IID"))
                     .toString()
                     .startsWith(QLatin1String("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface"))) {
                continue;
            }
            const QJsonArray keys =
                metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            for (const QJsonValue& k : keys) {
                if (k.toString().compare(key, Qt::CaseInsensitive) == 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The Wayland library prints its own complaints ("XDG_RUNTIME_DIR is invalid or not set") on
// standard error; while the game probes, nothing of a display that fails may be printed.
std::atomic<bool> waylandQuiet = false;

void waylandLog(const char* format, va_list arguments) {
    if (!waylandQuiet) {
        std::vfprintf(stderr, format, arguments);
    }
}

}  // namespace

QByteArray pluginOf(const QByteArray& platform) {
    const qsizetype colon = platform.indexOf(':');
    return colon < 0 ? platform : platform.left(colon);
}

QString quoted(const QByteArray& value) {
    constexpr qsizetype longest = 80;
    QString text;
    qsizetype i = 0;
    const auto byte = [&](qsizetype at) { return uchar(value[at]); };
    while (i < value.size() && text.size() < longest) {
        // One UTF-8 sequence; a byte that starts none, or a sequence cut short, stands alone.
        const uchar lead = byte(i);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xe  ? 3
                           : (lead >> 3) == 0x1e ? 4
                                                 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        bool valid = length > 0 && i + length <= value.size();
        for (int k = 1; valid && k < length; ++k) {
            valid = (byte(i + k) & 0xc0) == 0x80;
            code = (code << 6) | (byte(i + k) & 0x3f);
        }
        static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= shortest[length] && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        if (!valid) {
            text += QStringLiteral("\\x%1").arg(lead, 2, 16, QLatin1Char('0'));
            ++i;
            continue;
        }
        i += length;
        if (code == '\\' || code == '"') {
            text += QLatin1Char('\\');
            text += QChar(code);
        } else if (code == '\t' || code == '\n' || code == '\r') {
            text += QLatin1Char('\\');
            text += QLatin1Char(code == '\t' ? 't' : code == '\n' ? 'n' : 'r');
        } else if (code < 0x80 && !QChar::isPrint(code)) {
            text += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        } else if (!QChar::isPrint(code) || QChar::category(code) == QChar::Separator_Line ||
                   QChar::category(code) == QChar::Separator_Paragraph) {
            text += QStringLiteral("\\u{%1}").arg(uint(code), 4, 16, QLatin1Char('0'));
        } else {
            text += QString::fromUcs4(&code, 1);
        }
    }
    if (i < value.size()) {
        text += QStringLiteral("...");
    }
    return QLatin1Char('"') + text + QLatin1Char('"');
}

PlatformChoice choosePlatform(const QList<QByteArray>& arguments, const EnvironmentLookup& environment) {
    PlatformChoice choice;
    // Qt's X11 platform takes "-display NAME" over DISPLAY.
    choice.xDisplay = qtOption(arguments, "display");
    if (choice.xDisplay.isEmpty()) {
        choice.xDisplay = environment("DISPLAY");
    }
    const QByteArray waylandDisplay = environment("WAYLAND_DISPLAY");
    // The Wayland library's own default when the variable is unset.
    choice.waylandDisplay = waylandDisplay.isEmpty() ? QByteArray("wayland-0") : waylandDisplay;
    choice.waylandSocket = environment("WAYLAND_SOCKET");
    choice.platforms = namedPlatforms(qtOption(arguments, "platform"));
    if (choice.platforms.isEmpty()) {
        choice.platforms = namedPlatforms(environment("QT_QPA_PLATFORM"));
    }
    if (!choice.platforms.isEmpty()) {
        return choice;
    }
    // X11 first wherever an X server is named (XWayland included), then Wayland, so that an X
    // server that does not answer falls back to the compositor.
    if (!choice.xDisplay.isEmpty()) {
        choice.platforms << "xcb";
    }
    if (!waylandDisplay.isEmpty() || !choice.waylandSocket.isEmpty() || environment("XDG_SESSION_TYPE") == "wayland") {
        choice.platforms << "wayland";
    }
    return choice;
}

QList<qsizetype> argumentsLeftForQt(const QList<QByteArray>& arguments) {
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const bool withValue = i > 0 && i + 1 < arguments.size();
        if (withValue && (isQtOption(arguments[i], "platform") ||
                          (isQtOption(arguments[i], "display") && arguments[i + 1].isEmpty()))) {
            ++i;
            continue;
        }
        kept << i;
    }
    return kept;
}

Opening openFirst(const PlatformChoice& choice, const std::function<Answer(const QByteArray& platform)>& attempt) {
    Opening opening;
    for (const QByteArray& platform : choice.platforms) {
        const Answer answer = attempt(platform);
        if (answer == Answer::answered || answer == Answer::notTried) {
            opening.platform = platform;
            return opening;
        }
        opening.failed << FailedAttempt{platform, answer};
    }
    return opening;
}

Answer tryPlatform(const PlatformChoice& choice, const QByteArray& platform, const QList<QByteArray>& arguments,
                   const EnvironmentLookup& environment) {
    Answer answer = Answer::notTried;
    if (isX11(platform)) {
        answer = choice.xDisplay.isEmpty() ? Answer::refused : connectX11(choice.xDisplay, answerDeadline);
    } else if (isWayland(platform)) {
        answer = choice.waylandSocket.isEmpty() ? connectWayland(choice.waylandDisplay, answerDeadline)
                                                : checkHandedSocket(choice.waylandSocket);
    }
    if (answer == Answer::answered && !platformPluginInstalled(pluginOf(platform), arguments, environment)) {
        return Answer::noPlugin;
    }
    return answer;
}

Answer connectX11(const QByteArray& display, std::chrono::milliseconds deadline) {
    // xcb_connect waits as long as the server takes to send its greeting, and one that takes the
    // connection and sends nothing keeps it waiting for ever; so it runs on a thread of its own,
    // which a server that never answers leaves behind, blocked, until the program ends.
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Answer> answer;
    };
    const auto outcome = std::make_shared<Outcome>();
    std::thread([outcome, display] {
        xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
        const Answer answer = xcb_connection_has_error(connection) ? Answer::refused : Answer::answered;
        xcb_disconnect(connection);
        const std::lock_guard lock(outcome->mutex);
        outcome->answer = answer;
        outcome->done.notify_one();
    }).detach();
    std::unique_lock lock(outcome->mutex);
    return outcome->done.wait_for(lock, deadline, [&] { return outcome->answer.has_value(); }) ? *outcome->answer
                                                                                               : Answer::silent;
}

Answer connectWayland(const QByteArray& display, std::chrono::milliseconds deadline) {
    wl_log_set_handler_client(waylandLog);
    waylandQuiet = true;
    wl_display* connection = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!connection) {
        waylandQuiet = false;
        return Answer::refused;
    }
    // A compositor answers by handling a sync request: its callback's done event.
    bool synced = false;
    static const wl_callback_listener listener = {
        .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback* callback = wl_display_sync(connection);
    wl_callback_add_listener(callback, &listener, &synced);
    Answer answer = Answer::silent;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!synced) {
        if (wl_display_prepare_read(connection) != 0) {
            if (wl_display_dispatch_pending(connection) < 0) {
                answer = Answer::refused;
                break;
            }
            continue;
        }
        if (wl_display_flush(connection) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(connection);
            answer = Answer::refused;
            break;
        }
        pollfd socket = {.fd = wl_display_get_fd(connection), .events = POLLIN, .revents = 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&socket, 1, int(left.count())) <= 0) {
            // Out of time; a poll cut short by a signal counts the same.
            wl_display_cancel_read(connection);
            break;
        }
        if (wl_display_read_events(connection) < 0 || wl_display_dispatch_pending(connection) < 0) {
            answer = Answer::refused;
            break;
        }
    }
    wl_callback_destroy(callback);
    wl_display_disconnect(connection);
    waylandQuiet = false;
    return synced ? Answer::answered : answer;
}

Answer checkHandedSocket(const QByteArray& socket) {
    // The Wayland library takes the connection over when it connects, and Qt could then not; so
    // the game only checks that it is an open socket whose other end has not hung up.
    bool isNumber = false;
    const int fd = socket.toInt(&isNumber);
    struct stat status = {};
    if (!isNumber || fd < 0 || fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return Answer::refused;
    }
    pollfd end = {.fd = fd, .events = 0, .revents = 0};
    return poll(&end, 1, 0) < 0 || (end.revents & (POLLHUP | POLLERR | POLLNVAL)) ? Answer::refused : Answer::answered;
}

QString noneOpenedLine(const PlatformChoice& choice, const QList<FailedAttempt>& failed) {
    const QString line = QStringLiteral("tolp: no display could be opened; ");
    if (failed.isEmpty()) {
        return line + QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    return line + QStringLiteral("tried ") + describeFailures(choice, failed);
}

QString fellBackLine(const PlatformChoice& choice, const Opening& opening) {
    if (opening.failed.isEmpty() || opening.platform.isEmpty()) {
        return {};
    }
    return QStringLiteral("tolp: could not open ") + describeFailures(choice, opening.failed) +
           QStringLiteral("; opened ") + describeAttempt(choice, opening.platform) + QStringLiteral(" instead");
}

QString unusableScaleLine(const QByteArray& value) {
    if (value.isEmpty()) {
        return {};
    }
    // Read as Qt reads it.
    bool isNumber = false;
    const double scale = QString::fromLocal8Bit(value).toDouble(&isNumber);
    if (isNumber && std::isfinite(scale) && scale >= smallestScale && scale <= largestScale) {
        return {};
    }
    return QStringLiteral("tolp: ignored QT_SCALE_FACTOR ") + quoted(value) +
           QStringLiteral(": not a scale from %1 to %2").arg(smallestScale).arg(largestScale);
}
