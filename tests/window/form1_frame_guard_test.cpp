// The frame guard, offscreen: a maximised window comes back; other states and an insisting window manager win.
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <chrono>
#include <cstdlib>

#include "form1_fixture.h"
#include "frame_guard.h"

using namespace std::chrono_literals;

namespace {

// A shown window with the guard on, the geometry it opened at, and the guard's clock, which moves
// only when the test moves it.
struct GuardedWindow {
    tolp::testing::CyclingSource random;
    Form1 form{random};
    QRect opened;
    std::chrono::steady_clock::time_point now{};

    bool show() {
        keepFromMaximising(form, [this] { return now; });
        const bool active = showAndActivate(form);
        opened = form.geometry();
        return active;
    }

    // Sets the states as a title-bar button or a window manager's key does, through the QWindow,
    // waits until the widget has them, then until the guard has had time to answer.
    bool setStates(Qt::WindowStates states) {
        form.windowHandle()->setWindowStates(states);
        if (!QTest::qWaitFor([&] { return form.windowState() == states; })) {
            return false;
        }
        QTest::qWait(int(2 * frameGuard::settleFor.count()));
        return true;
    }
};

// Requires the window back in its normal state at the geometry it opened at.
void expectItBack(GuardedWindow& window) {
    QTRY_COMPARE(window.form.windowState(), Qt::WindowNoState);
    QTRY_COMPARE(window.form.geometry(), window.opened);
}

void maximiseAndExpectItBack(GuardedWindow& window) {
    QVERIFY(window.setStates(Qt::WindowMaximized));
    expectItBack(window);
}

}  // namespace

class Form1FrameGuardTest : public QObject {
    Q_OBJECT

private slots:
    void init() { tolp::testing::failOnQtWarnings(); }
    void maximisedComesBack();
    void otherStatesStay_data();
    void otherStatesStay();
    void maximisedAgain_data();
    void maximisedAgain();
};

void Form1FrameGuardTest::maximisedComesBack() {
    GuardedWindow window;
    QVERIFY(window.show());
    maximiseAndExpectItBack(window);
    // The game itself is as it was: no deal, no pick.
    QCOMPARE(window.form.roundState().pick, 0);
}

void Form1FrameGuardTest::otherStatesStay_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("byWidget");
    QTest::newRow("full screen") << int(Qt::WindowFullScreen) << false;
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << false;
    // Full screen or minimised from a maximised window: Qt keeps the maximised flag beside them, and
    // undoing it would take the window out of the state the user asked for.
    QTest::newRow("full screen from maximised") << int(Qt::WindowMaximized | Qt::WindowFullScreen) << false;
    // The offscreen platform reports a minimised window as minimised alone, so this one is set as
    // showMinimized() sets it on a maximised window, through the widget.
    QTest::newRow("minimised from maximised") << int(Qt::WindowMaximized | Qt::WindowMinimized) << true;
}

void Form1FrameGuardTest::otherStatesStay() {
    QFETCH(int, state);
    QFETCH(bool, byWidget);
    GuardedWindow window;
    QVERIFY(window.show());
    if (byWidget) {
        window.form.setWindowState(Qt::WindowStates(state));
        QTest::qWait(int(2 * frameGuard::settleFor.count()));
    } else {
        QVERIFY(window.setStates(Qt::WindowStates(state)));
    }
    QCOMPARE(int(window.form.windowState()), state);
}

void Form1FrameGuardTest::maximisedAgain_data() {
    // Each maximise after the first comes this many milliseconds after the guard's last undo, by
    // its clock; a negative figure means a key press reaches the program first, at that delay.
    QTest::addColumn<QList<int>>("afterMs");
    // Whether the window is left maximised at the end.
    QTest::addColumn<bool>("staysMaximised");
    // Whether those key presses go to an open menu of the window (a window of its own) rather than
    // to the window.
    QTest::addColumn<bool>("toMenu");
    const auto at = frameGuard::insistWithin.count();
    // A player: twice 0.4 s apart, ten times in five seconds, or as fast as a hand goes.
    QTest::newRow("a second maximise 0.4 s later") << QList<int>{400} << false << false;
    QTest::newRow("ten, half a second apart") << QList<int>(9, 500) << false << false;
    QTest::newRow("twice at once, then a pause") << QList<int>{0, 0, 300, 0, 0, 300} << false << false;
    QTest::newRow("just too slow, time after time") << QList<int>(10, int(at) + 1) << false << false;
    // A window manager that maximises every window (a tiling one, a phone's shell) does it again
    // at once, time after time: it is left to have its way, not fought in a loop.
    QTest::newRow("at once, time after time") << QList<int>(frameGuard::insistTimes, 0) << true << false;
    QTest::newRow("within the limit, time after time") << QList<int>(frameGuard::insistTimes, int(at)) << true << false;
    QTest::newRow("at once, one time fewer") << QList<int>(frameGuard::insistTimes - 1, 0) << false << false;
    // Input in between means a player is there: the maximises are the player's, and undone.
    QTest::newRow("at once, with a key between") << QList<int>(frameGuard::insistTimes + 2, -1) << false << false;
    QTest::newRow("at once, with a key to an open menu between")
        << QList<int>(frameGuard::insistTimes + 2, -1) << false << true;
}

void Form1FrameGuardTest::maximisedAgain() {
    QFETCH(QList<int>, afterMs);
    QFETCH(bool, staysMaximised);
    QFETCH(bool, toMenu);
    GuardedWindow window;
    QVERIFY(window.show());
    maximiseAndExpectItBack(window);
    if (QTest::currentTestFailed()) {
        return;
    }
    for (qsizetype i = 0; i < afterMs.size(); ++i) {
        if (afterMs[i] < 0 && toMenu) {
            // The Options menu opened, a key that moves in it, and Escape that closes it: all
            // three reach the menu's own window, none the game's.
            auto* menu = window.form.findChild<QMenu*>(QStringLiteral("mnuoptions"));
            QVERIFY(menu);
            menu->popup(window.form.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY(!menu->isVisible());
        } else if (afterMs[i] < 0) {
            QTest::keyClick(&window.form, Qt::Key_Shift);
        }
        window.now += std::chrono::milliseconds(std::abs(afterMs[i]));
        QVERIFY(window.setStates(Qt::WindowMaximized));
        const bool last = i + 1 == afterMs.size();
        if (last && staysMaximised) {
            QCOMPARE(window.form.windowState(), Qt::WindowMaximized);
        } else {
            expectItBack(window);
            if (QTest::currentTestFailed()) {
                qWarning("maximise %lld of the row was not undone", static_cast<long long>(i + 2));
                return;
            }
        }
    }
    // Left maximised, the guard has stopped: a while later nothing has undone it.
    if (staysMaximised) {
        QTest::qWait(50);
        QCOMPARE(window.form.windowState(), Qt::WindowMaximized);
    }
}

TOLP_FORM_TEST_MAIN(Form1FrameGuardTest)
#include "form1_frame_guard_test.moc"
