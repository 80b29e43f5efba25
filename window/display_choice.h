// Which display the game opens: X11 wherever an X server is named, Wayland otherwise, and one clear line when none
// answers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

// Frames on X11 take maximise away when the window asks (through its Motif hints), which Wayland
// has no means for; so in a session that offers both, the game asks Qt for X11 first.
class DisplayChoice {
public:
    // Reads the command line and the environment; unless the user named a platform there
    // (-platform, or QT_QPA_PLATFORM), sets QT_QPA_PLATFORM to the order chosen. An X display
    // named by -display counts as DISPLAY does.
    DisplayChoice(int argc, char** argv);
    ~DisplayChoice();
    DisplayChoice(const DisplayChoice&) = delete;
    DisplayChoice& operator=(const DisplayChoice&) = delete;

    // False when there is nothing to try: no platform named and no display in the environment.
    bool anyToTry() const { return !platforms_.isEmpty(); }

    // Prints the line saying no display could be opened and which ones were tried; returns the
    // program's exit status for that, 1.
    int reportNoneOpened() const;

    // Around QApplication's construction: Qt's messages are held back meanwhile, and its fatal
    // "no platform plugin could be initialized" becomes reportNoneOpened and exit status 1.
    // opened() hands the held messages on, for the start succeeded.
    void watchOpening();
    void opened();

    // The one line reportNoneOpened prints, without its newline; `missingPlugins` are platforms
    // Qt found no plugin for.
    QString noneOpenedLine(const QList<QByteArray>& missingPlugins = {}) const;

private:
    QByteArray platforms_;
    // The X display Qt's X11 platform would open: -display's, or DISPLAY.
    QByteArray xDisplay_;
};

// True where the window's frame can offer maximise whatever the window asks: on Wayland, where
// Qt draws the title bar itself (with a maximise button) or the compositor draws it.
bool framesIgnoreMaximiseHint();

// Puts the window back to its normal state whenever it becomes maximised, once the state change
// has arrived; minimised, full-screen and resized windows are left as they are, and so is a
// window the compositor maximises again within a second of being put back.
void keepFromMaximising(QWidget& window);
