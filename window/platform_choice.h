// Which display the game asks Qt to open (X11 wherever an X server is named, then Wayland), and the lines it prints
// about it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Frames on X11 take maximise away when the window asks (through its Motif hints), which Wayland
// has no means for; so in a session that offers both, the game asks Qt for X11 first.
struct PlatformChoice {
    // The platforms Qt is to try, in the order and form QT_QPA_PLATFORM takes ("xcb;wayland");
    // empty when there is nothing to try.
    QByteArray platforms;
    // True when the game made the order up itself and must hand it to Qt in QT_QPA_PLATFORM; false
    // when the user named the platform (-platform, QT_QPA_PLATFORM) or there is nothing to try.
    bool madeHere = false;
    // What Qt's X11 platform would connect to (-display's value, else DISPLAY), and what its
    // Wayland platform would (WAYLAND_DISPLAY, else the Wayland library's own default).
    QByteArray xDisplay;
    QByteArray waylandDisplay;
};

// An environment variable's value, empty when it is unset.
using EnvironmentLookup = std::function<QByteArray(const char* name)>;

// Reads Qt's own options on the command line (-platform, -display) and the environment. Wayland
// is offered wherever Qt by itself would try it: WAYLAND_DISPLAY or WAYLAND_SOCKET set, or
// XDG_SESSION_TYPE=wayland (the compositor then listens on the default socket).
PlatformChoice choosePlatform(const QList<QByteArray>& arguments, const EnvironmentLookup& environment);

// "tolp: no display could be opened; tried ...", without a newline; `missingPlugins` are platforms
// Qt found no plugin for.
QString noneOpenedLine(const PlatformChoice& choice, const QList<QByteArray>& missingPlugins = {});

// Where Qt opened a later platform of the order (the X server did not answer, a compositor did):
// "tolp: X11 display ":5" did not answer; opened Wayland display "wayland-0" instead". Empty
// where the first platform opened, or `opened` is none of the order's.
QString fellBackLine(const PlatformChoice& choice, const QString& opened);

// "xcb" of "xcb:option=value".
QByteArray pluginOf(const QByteArray& platform);
