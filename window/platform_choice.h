// Which display the game hands Qt (X11 wherever an X server is named, then Wayland), found by connecting to each before
// Qt starts, and the lines it prints about it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// Frames on X11 take maximise away when the window asks (through its Motif hints), which Wayland
// has no means for; so in a session that offers both, the game tries X11 first.
struct PlatformChoice {
    // The platforms to try, in order, each as QT_QPA_PLATFORM takes it ("xcb", "wayland:option=1");
    // empty when there is nothing to try.
    QList<QByteArray> platforms;
    // What Qt's X11 platform would connect to (-display's value, else DISPLAY), and what its
    // Wayland platform would (WAYLAND_DISPLAY, else the Wayland library's own default).
    QByteArray xDisplay;
    QByteArray waylandDisplay;
    // A connection to the compositor handed down by the program that started the game, which the
    // Wayland library takes over WAYLAND_DISPLAY.
    QByteArray waylandSocket;
};

// An environment variable's value, empty when it is unset.
using EnvironmentLookup = std::function<QByteArray(const char* name)>;

// Reads Qt's own options on the command line (-platform, -display) and the environment. Wayland
// is offered wherever Qt by itself would try it: WAYLAND_DISPLAY or WAYLAND_SOCKET set, or
// XDG_SESSION_TYPE=wayland (the compositor then listens on the default socket). A platform list
// the user names that holds no name at all (";;;", "") counts as none named.
PlatformChoice choosePlatform(const QList<QByteArray>& arguments, const EnvironmentLookup& environment);

// "xcb" of "xcb:option=value".
QByteArray pluginOf(const QByteArray& platform);

// What trying one platform came to. X11 and Wayland are connected to; any other platform
// (offscreen, vnc...) is Qt's own business, handed to it as it stands.
enum class Answer {
    answered,
    refused,   // no server there, or it closed the connection or refused it
    silent,    // it took the connection and sent nothing back within its deadline, below
    noPlugin,  // it answered, but Qt has no plugin installed for the platform
    notTried,  // not a platform the game connects to
};

// How long a display may take to answer a connection. An X server may be started by the first
// client that connects (XWayland on demand, under GNOME or weston), so it is given longer; a
// compositor is the session itself and answers at once. Both together stay within 5 s.
inline constexpr std::chrono::milliseconds x11Deadline{3000};
inline constexpr std::chrono::milliseconds waylandDeadline{1000};

struct FailedAttempt {
    QByteArray platform;
    Answer answer;
};

struct Opening {
    // The one platform to hand Qt; empty when none answered.
    QByteArray platform;
    // The platforms tried before it, in order, each with its answer.
    QList<FailedAttempt> failed;
};

// The indexes of the arguments to hand Qt: all but -platform and its value, since the game hands Qt
// the platform it opened in QT_QPA_PLATFORM, and an empty -display value, which Qt would take as
// the name of a display where the game went by DISPLAY.
QList<qsizetype> argumentsLeftForQt(const QList<QByteArray>& arguments);

// Tries the choice's platforms in order with `attempt` and stops at the first that answers or is
// not one the game connects to.
Opening openFirst(const PlatformChoice& choice, const std::function<Answer(const QByteArray& platform)>& attempt);

// Connects to the platform's display as Qt would and checks that Qt has a plugin for it.
Answer tryPlatform(const PlatformChoice& choice, const QByteArray& platform, const QList<QByteArray>& arguments,
                   const EnvironmentLookup& environment);

// The folders Qt looks for platform plugins in, in its order: -platformpluginpath and
// QT_QPA_PLATFORM_PLUGIN_PATH, then "platforms" in each library path (QT_PLUGIN_PATH's folders,
// Qt's own plugin folder, the program's folder).
QStringList platformPluginFolders(const QList<QByteArray>& arguments, const EnvironmentLookup& environment);

// Whether one of `folders` holds a Qt platform plugin for `name` ("xcb"), read from the plugins'
// metadata, none of them loaded.
bool platformPluginInstalled(const QByteArray& name, const QStringList& folders);

// The connections themselves, each given up after `deadline`: an X server named as xcb_connect
// takes it (empty: DISPLAY), a Wayland compositor as wl_display_connect does (empty: its default),
// and a connection handed down in WAYLAND_SOCKET, checked without being taken.
Answer connectX11(const QByteArray& display, std::chrono::milliseconds deadline);
Answer connectWayland(const QByteArray& display, std::chrono::milliseconds deadline);
Answer checkHandedSocket(const QByteArray& socket);

// "tolp: no display could be opened; tried ...", without a newline.
QString noneOpenedLine(const PlatformChoice& choice, const QList<FailedAttempt>& failed);

// Where a later platform of the order opened: "tolp: could not open X11 display ":5"; opened
// Wayland display "wayland-0" instead". Empty where nothing failed before it.
QString fellBackLine(const PlatformChoice& choice, const Opening& opening);

// The QT_SCALE_FACTOR values the window is shown at: below, its text is too small to read; above,
// it is larger than any screen (docs/desktops.md).
inline constexpr double smallestScale = 0.5;
inline constexpr double largestScale = 16;

// Where QT_SCALE_FACTOR holds something the window cannot be shown at (not a number, not finite,
// outside smallestScale to largestScale), the line saying it is ignored; empty for a usable or empty value.
QString unusableScaleLine(const QByteArray& value);

// A value as the lines show it: quoted, on one line, control characters escaped, cut short.
QString quoted(const QByteArray& value);
