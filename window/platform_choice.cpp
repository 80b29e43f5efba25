// Chooses X11 or Wayland before Qt starts, by connecting to each display in turn, and words the start-up's lines.
#include "platform_choice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <algorithm>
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
        const auto deadline = isX11(failed.platform) ? x11Deadline : waylandDeadline;
        text += QStringLiteral(" (no answer within %1 s)").arg(double(deadline.count()) / 1000);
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

// Whether the plugin file at `path` is a platform plugin whose keys hold `key`, read from its
// metadata without loading it, as Qt's own plugin search reads it.
bool pluginHoldsKey(const QString& path, const QString& key) {
    const QJsonObject metaData = QPluginLoader(path).metaData();
    if (!metaData.value(QLatin1String("IID"))
             .toString()
             .startsWith(QLatin1String("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface"))) {
        return false;
    }
    const QJsonArray keys = metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
    return std::any_of(keys.begin(), keys.end(),
                       [&](const QJsonValue& k) { return k.toString().compare(key, Qt::CaseInsensitive) == 0; });
}

// The Wayland library prints its own complaints ("XDG_RUNTIME_DIR is invalid or not set") on
// standard error; while the game probes, nothing of a display that fails may be printed.
std::atomic<bool> waylandQuiet = false;

void waylandLog(const char* format, va_list arguments) {
    if (!waylandQuiet) {
        std::vfprintf(stderr, format, arguments);
    }
}

// Where `symbol` is found in the library opened as `handle`, cast to its own type.
template <class Symbol>
bool find(void* handle, Symbol& symbol, const char* name) {
    symbol = reinterpret_cast<Symbol>(dlsym(handle, name));
    return symbol != nullptr;
}

// The client libraries are opened, not linked: linked in, each would be searched by every symbol
// lookup of the start-up. Qt's own libraries load libxcb in any case, so opening it loads nothing;
// libwayland-client is loaded only where a compositor is to be tried.
struct XcbLibrary {
    decltype(&xcb_connect) connect;
    decltype(&xcb_connection_has_error) connection_has_error;
    decltype(&xcb_disconnect) disconnect;

    // The library, or null where it is not installed.
    static const XcbLibrary* load() {
        static const std::optional<XcbLibrary> library = []() -> std::optional<XcbLibrary> {
            XcbLibrary l = {};
            const auto complete = [&](void* handle) {
                return find(handle, l.connect, "xcb_connect") &&
                       find(handle, l.connection_has_error, "xcb_connection_has_error") &&
                       find(handle, l.disconnect, "xcb_disconnect");
            };
            // Found among the libraries already loaded, it needs no opening.
            void* opened = nullptr;
            if (complete(RTLD_DEFAULT) ||
                ((opened = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL)) && complete(opened))) {
                return l;
            }
            return std::nullopt;
        }();
        return library ? &*library : nullptr;
    }
};

struct WaylandLibrary {
    decltype(&wl_display_connect) display_connect;
    decltype(&wl_display_disconnect) display_disconnect;
    decltype(&wl_display_get_fd) display_get_fd;
    decltype(&wl_display_prepare_read) display_prepare_read;
    decltype(&wl_display_cancel_read) display_cancel_read;
    decltype(&wl_display_read_events) display_read_events;
    decltype(&wl_display_dispatch_pending) display_dispatch_pending;
    decltype(&wl_display_flush) display_flush;
    decltype(&wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&wl_proxy_get_version) proxy_get_version;
    decltype(&wl_proxy_add_listener) proxy_add_listener;
    decltype(&wl_proxy_destroy) proxy_destroy;
    decltype(&wl_log_set_handler_client) log_set_handler_client;
    const wl_interface* callback_interface;

    // The library, or null where it is not installed (or lacks a call, before release 1.20).
    static const WaylandLibrary* load() {
        static const std::optional<WaylandLibrary> library = []() -> std::optional<WaylandLibrary> {
            void* handle = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
            WaylandLibrary l = {};
            if (handle && find(handle, l.display_connect, "wl_display_connect") &&
                find(handle, l.display_disconnect, "wl_display_disconnect") &&
                find(handle, l.display_get_fd, "wl_display_get_fd") &&
                find(handle, l.display_prepare_read, "wl_display_prepare_read") &&
                find(handle, l.display_cancel_read, "wl_display_cancel_read") &&
                find(handle, l.display_read_events, "wl_display_read_events") &&
                find(handle, l.display_dispatch_pending, "wl_display_dispatch_pending") &&
                find(handle, l.display_flush, "wl_display_flush") &&
                find(handle, l.proxy_marshal_flags, "wl_proxy_marshal_flags") &&
                find(handle, l.proxy_get_version, "wl_proxy_get_version") &&
                find(handle, l.proxy_add_listener, "wl_proxy_add_listener") &&
                find(handle, l.proxy_destroy, "wl_proxy_destroy") &&
                find(handle, l.log_set_handler_client, "wl_log_set_handler_client") &&
                find(handle, l.callback_interface, "wl_callback_interface")) {
                return l;
            }
            return std::nullopt;
        }();
        return library ? &*library : nullptr;
    }
};

}  // namespace

QByteArray pluginOf(const QByteArray& platform) {
    const qsizetype colon = platform.indexOf(':');
    return colon < 0 ? platform : platform.left(colon);
}

QStringList platformPluginFolders(const QList<QByteArray>& arguments, const EnvironmentLookup& environment) {
    QStringList folders;
    for (const QByteArray& folder :
         {qtOption(arguments, "platformpluginpath"), environment("QT_QPA_PLATFORM_PLUGIN_PATH")}) {
        if (!folder.isEmpty()) {
            folders << QString::fromLocal8Bit(folder);
        }
    }
    QStringList libraryPaths = QString::fromLocal8Bit(environment("QT_PLUGIN_PATH")).split(QDir::listSeparator());
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    libraryPaths
        << QLibraryInfo::path(QLibraryInfo::PluginsPath)
        << QFile::decodeName(QByteArray(program, std::max<ssize_t>(length, 0))).section(QLatin1Char('/'), 0, -2);
    for (const QString& path : libraryPaths) {
        if (!path.isEmpty()) {
            folders << path + QStringLiteral("/platforms");
        }
    }
    return folders;
}

// Qt's plugins are named after their keys: a file named libqNAME.so (libqxcb.so) is taken at its
// name; otherwise the files whose names hold the key (libqwayland-generic.so) are read first, and
// the others (a dozen, each read in full) only where none of those has it.
bool platformPluginInstalled(const QByteArray& name, const QStringList& folders) {
    const QString key = QString::fromLatin1(name);
    const QString namedAfterKey = QStringLiteral("libq") + key + QStringLiteral(".so");
    QList<QString> others;
    for (const QString& folder : folders) {
        DIR* dir = opendir(QFile::encodeName(folder).constData());
        if (!dir) {
            continue;
        }
        while (const dirent* entry = readdir(dir)) {
            const QString file = QFile::decodeName(entry->d_name);
            if (file.startsWith(QLatin1Char('.'))) {
                continue;
            }
            const QString path = folder + QLatin1Char('/') + file;
            if (file == namedAfterKey) {
                closedir(dir);
                return true;
            }
            if (!file.contains(key, Qt::CaseInsensitive)) {
                others << path;
            } else if (pluginHoldsKey(path, key)) {
                closedir(dir);
                return true;
            }
        }
        closedir(dir);
    }
    return std::any_of(others.cbegin(), others.cend(), [&](const QString& path) { return pluginHoldsKey(path, key); });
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
        answer = choice.xDisplay.isEmpty() ? Answer::refused : connectX11(choice.xDisplay, x11Deadline);
    } else if (isWayland(platform)) {
        answer = choice.waylandSocket.isEmpty() ? connectWayland(choice.waylandDisplay, waylandDeadline)
                                                : checkHandedSocket(choice.waylandSocket);
    }
    if (answer == Answer::answered &&
        !platformPluginInstalled(pluginOf(platform), platformPluginFolders(arguments, environment))) {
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
    const XcbLibrary* xcb = XcbLibrary::load();
    if (!xcb) {
        // Qt's X11 plugin is built on this library; without it there is no plugin to use.
        return Answer::noPlugin;
    }
    std::thread([outcome, display, xcb] {
        xcb_connection_t* connection = xcb->connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
        const Answer answer = xcb->connection_has_error(connection) ? Answer::refused : Answer::answered;
        xcb->disconnect(connection);
        const std::lock_guard lock(outcome->mutex);
        outcome->answer = answer;
        outcome->done.notify_one();
    }).detach();
    std::unique_lock lock(outcome->mutex);
    return outcome->done.wait_for(lock, deadline, [&] { return outcome->answer.has_value(); }) ? *outcome->answer
                                                                                               : Answer::silent;
}

Answer connectWayland(const QByteArray& display, std::chrono::milliseconds deadline) {
    const WaylandLibrary* wayland = WaylandLibrary::load();
    if (!wayland) {
        // Qt's Wayland plugin is built on this library; without it there is no plugin to use.
        return Answer::noPlugin;
    }
    wayland->log_set_handler_client(waylandLog);
    waylandQuiet = true;
    wl_display* connection = wayland->display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!connection) {
        waylandQuiet = false;
        return Answer::refused;
    }
    // A compositor answers by handling a sync request: its callback's done event.
    bool synced = false;
    static const wl_callback_listener listener = {
        .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    auto* const displayProxy = reinterpret_cast<wl_proxy*>(connection);
    wl_proxy* callback = wayland->proxy_marshal_flags(displayProxy, WL_DISPLAY_SYNC, wayland->callback_interface,
                                                      wayland->proxy_get_version(displayProxy), 0, nullptr);
    wayland->proxy_add_listener(callback, reinterpret_cast<void (**)()>(const_cast<wl_callback_listener*>(&listener)),
                                &synced);
    Answer answer = Answer::silent;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!synced) {
        if (wayland->display_prepare_read(connection) != 0) {
            if (wayland->display_dispatch_pending(connection) < 0) {
                answer = Answer::refused;
                break;
            }
            continue;
        }
        if (wayland->display_flush(connection) < 0 && errno != EAGAIN) {
            wayland->display_cancel_read(connection);
            answer = Answer::refused;
            break;
        }
        pollfd socket = {.fd = wayland->display_get_fd(connection), .events = POLLIN, .revents = 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&socket, 1, int(left.count())) <= 0) {
            // Out of time; a poll cut short by a signal counts the same.
            wayland->display_cancel_read(connection);
            break;
        }
        if (wayland->display_read_events(connection) < 0 || wayland->display_dispatch_pending(connection) < 0) {
            answer = Answer::refused;
            break;
        }
    }
    wayland->proxy_destroy(callback);
    wayland->display_disconnect(connection);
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
