// The frame guard, offscreen: a maximised window comes back; other states and an insisting window manager win.
#include <QApplication>
#include <QTest>

#include <chrono>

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
    // waits until the widget has them, then runs what the guard queued in answer.
    bool setStates(Qt::WindowStates states) {
        form.windowHandle()->setWindowStates(states);
        if (!QTest::qWaitFor([&] { return form.windowState() == states; })) {
            return false;
        }
        QCoreApplication::sendPostedEvents();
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
        QCoreApplication::sendPostedEvents();
    } else {
        QVERIFY(window.setStates(Qt::WindowStates(state)));
    }
    QCOMPARE(int(window.form.windowState()), state);
}

void Form1FrameGuardTest::maximisedAgain_data() {
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("staysMaximised");
    // A window manager that maximises every window (a tiling one, a phone's shell) does it again
    // at once: it is left to have its way, not fought in a loop.
    QTest::newRow("at once") << 0 << true;
    QTest::newRow("within the second") << 999 << true;
    // A player's second maximise, a while later, is undone like the first.
    QTest::newRow("a second later") << 1000 << false;
}

void Form1FrameGuardTest::maximisedAgain() {
    QFETCH(int, afterMs);
    QFETCH(bool, staysMaximised);
    GuardedWindow window;
    QVERIFY(window.show());
    maximiseAndExpectItBack(window);
    if (QTest::currentTestFailed()) {
        return;
    }
    window.now += std::chrono::milliseconds(afterMs);
    QVERIFY(window.setStates(Qt::WindowMaximized));
    if (staysMaximised) {
        QCOMPARE(window.form.windowState(), Qt::WindowMaximized);
    } else {
        expectItBack(window);
    }
}

TOLP_FORM_TEST_MAIN(Form1FrameGuardTest)
#include "form1_frame_guard_test.moc"
