// Chooses X11 or Wayland from the command line and the environment before Qt starts, and words the start-up's lines.
#include "platform_choice.h"

#include <QStringList>

#include <string_view>

namespace {

// The value of one of Qt's own options on the command line, as Qt reads it: "-NAME VALUE" or
// "--NAME VALUE" ("platform", "display").
QByteArray qtOption(const QList<QByteArray>& arguments, std::string_view name) {
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        std::string_view arg(arguments[i].constData(), size_t(arguments[i].size()));
        if (arg.starts_with("--")) {
            arg.remove_prefix(1);
        }
        if (arg.size() == name.size() + 1 && arg.front() == '-' && arg.substr(1) == name) {
            return arguments[i + 1];
        }
    }
    return {};
}

// A value as the line shows it: quoted, on one line whatever it holds, and cut short where a
// whole screen of it would bury the message.
QString quoted(const QByteArray& value) {
    constexpr qsizetype longest = 80;
    QString text = QString::fromLocal8Bit(value.left(longest));
    for (QChar& c : text) {
        if (!c.isPrint()) {
            c = QChar(u'?');
        }
    }
    if (value.size() > longest) {
        text += QStringLiteral("...");
    }
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "X11 display ":1"" and the like: what a platform of the order reaches for.
QString describeAttempt(const PlatformChoice& choice, const QByteArray& platform) {
    const QByteArray base = pluginOf(platform);
    if (base == "xcb") {
        return choice.xDisplay.isEmpty() ? QStringLiteral("X11 display (DISPLAY is not set)")
                                         : QStringLiteral("X11 display ") + quoted(choice.xDisplay);
    }
    if (base.startsWith("wayland")) {
        return QStringLiteral("Wayland display ") + quoted(choice.waylandDisplay);
    }
    return QStringLiteral("the Qt platform ") + quoted(base);
}

QList<QByteArray> orderOf(const PlatformChoice& choice) {
    QList<QByteArray> order = choice.platforms.split(';');
    order.removeAll(QByteArray());
    return order;
}

}  // namespace

QByteArray pluginOf(const QByteArray& platform) {
    const qsizetype colon = platform.indexOf(':');
    return colon < 0 ? platform : platform.left(colon);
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
    choice.platforms = qtOption(arguments, "platform");
    if (choice.platforms.isEmpty()) {
        choice.platforms = environment("QT_QPA_PLATFORM");
    }
    if (!choice.platforms.isEmpty()) {
        return choice;
    }
    // X11 first wherever an X server is named (XWayland included), then Wayland, so that an X
    // server that does not answer falls back to the compositor.
    QList<QByteArray> order;
    if (!choice.xDisplay.isEmpty()) {
        order << "xcb";
    }
    if (!waylandDisplay.isEmpty() || !environment("WAYLAND_SOCKET").isEmpty() ||
        environment("XDG_SESSION_TYPE") == "wayland") {
        order << "wayland";
    }
    choice.platforms = order.join(';');
    choice.madeHere = !order.isEmpty();
    return choice;
}

QString noneOpenedLine(const PlatformChoice& choice, const QList<QByteArray>& missingPlugins) {
    const QString line = QStringLiteral("tolp: no display could be opened; ");
    const QList<QByteArray> order = orderOf(choice);
    if (order.isEmpty()) {
        return line + QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    QStringList attempts;
    for (const QByteArray& platform : order) {
        QString attempt = describeAttempt(choice, platform);
        if (missingPlugins.contains(pluginOf(platform))) {
            attempt += QStringLiteral(" (no Qt plugin for it is installed)");
        }
        attempts << attempt;
    }
    return line + QStringLiteral("tried ") + attempts.join(QStringLiteral(", then "));
}

QString fellBackLine(const PlatformChoice& choice, const QString& opened) {
    const QList<QByteArray> order = orderOf(choice);
    QStringList failed;
    for (const QByteArray& platform : order) {
        if (QString::fromLatin1(pluginOf(platform)) == opened) {
            if (failed.isEmpty()) {
                return {};
            }
            return QStringLiteral("tolp: ") + failed.join(QStringLiteral(", then ")) +
                   QStringLiteral(" did not answer; opened ") + describeAttempt(choice, platform) +
                   QStringLiteral(" instead");
        }
        failed << describeAttempt(choice, platform);
    }
    return {};
}
