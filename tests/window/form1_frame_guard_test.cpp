// The Wayland frame guard, offscreen: a maximised window comes back; other states and an insisting compositor win.
#include <QApplication>
#include <QTest>

#include "display_choice.h"
#include "form_test_support.h"

namespace {

// A shown window with the guard on, and the geometry it opened at.
struct GuardedWindow {
    ScriptedRandom random{cyclingCards()};
    Form1 form{random};
    QRect opened;

    bool show() {
        keepFromMaximising(form);
        const bool active = showAndActivate(form);
        opened = form.geometry();
        return active;
    }
};

// Maximises the window as a title-bar button or a compositor's key does it, through its QWindow,
// and requires it back in its normal state at the geometry it opened at.
void maximiseAndExpectItBack(GuardedWindow& window) {
    window.form.windowHandle()->setWindowStates(Qt::WindowMaximized);
    QTRY_VERIFY(window.form.windowState() & Qt::WindowMaximized);
    QTRY_COMPARE(window.form.windowState(), Qt::WindowNoState);
    QTRY_COMPARE(window.form.geometry(), window.opened);
}

}  // namespace

class Form1FrameGuardTest : public QObject {
    Q_OBJECT

private slots:
    void maximisedComesBack();
    void otherStatesStay_data();
    void otherStatesStay();
    void anInsistingCompositorWins();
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
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    QTest::newRow("minimised") << int(Qt::WindowMinimized);
}

void Form1FrameGuardTest::otherStatesStay() {
    QFETCH(int, state);
    GuardedWindow window;
    QVERIFY(window.show());
    Form1* form = &window.form;
    form->windowHandle()->setWindowStates(Qt::WindowStates(state));
    QTRY_COMPARE(int(form->windowState()), state);
    QTest::qWait(100);
    QCOMPARE(int(form->windowState()), state);
}

void Form1FrameGuardTest::anInsistingCompositorWins() {
    GuardedWindow window;
    QVERIFY(window.show());
    maximiseAndExpectItBack(window);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Maximised again at once, as a shell that maximises every window does: it stays so.
    window.form.windowHandle()->setWindowStates(Qt::WindowMaximized);
    QTRY_VERIFY(window.form.windowState() & Qt::WindowMaximized);
    QTest::qWait(200);
    QVERIFY(window.form.windowState() & Qt::WindowMaximized);
}

TOLP_FORM_TEST_MAIN(Form1FrameGuardTest)
#include "form1_frame_guard_test.moc"
