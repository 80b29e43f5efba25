// The Wayland frame guard, offscreen: a maximised window comes back; other states and an insisting compositor win.
#include <QApplication>
#include <QTest>

#include <memory>

#include "display_choice.h"
#include "form_test_support.h"

class Form1FrameGuardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void maximisedComesBack();
    void otherStatesStay_data();
    void otherStatesStay();
    void anInsistingCompositorWins();

private:
    std::unique_ptr<ScriptedRandom> random_;
    std::unique_ptr<Form1> form_;
    QRect normal_;
};

void Form1FrameGuardTest::init() {
    random_ = std::make_unique<ScriptedRandom>(cyclingCards());
    form_ = std::make_unique<Form1>(*random_);
    keepFromMaximising(*form_);
    QVERIFY(showAndActivate(*form_));
    normal_ = form_->geometry();
}

void Form1FrameGuardTest::cleanup() {
    form_.reset();
    random_.reset();
}

void Form1FrameGuardTest::maximisedComesBack() {
    // As a title-bar button or a compositor's key does it: through the window's QWindow.
    form_->windowHandle()->setWindowStates(Qt::WindowMaximized);
    QTRY_VERIFY(form_->windowState() & Qt::WindowMaximized);
    QTRY_COMPARE(form_->windowState(), Qt::WindowNoState);
    QTRY_COMPARE(form_->geometry(), normal_);
    // The game itself is as it was: no deal, no pick.
    QCOMPARE(form_->roundState().pick, 0);
}

void Form1FrameGuardTest::otherStatesStay_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    QTest::newRow("minimised") << int(Qt::WindowMinimized);
}

void Form1FrameGuardTest::otherStatesStay() {
    QFETCH(int, state);
    form_->windowHandle()->setWindowStates(Qt::WindowStates(state));
    QTRY_COMPARE(int(form_->windowState()), state);
    QTest::qWait(100);
    QCOMPARE(int(form_->windowState()), state);
}

void Form1FrameGuardTest::anInsistingCompositorWins() {
    form_->windowHandle()->setWindowStates(Qt::WindowMaximized);
    QTRY_VERIFY(form_->windowState() & Qt::WindowMaximized);
    QTRY_COMPARE(form_->windowState(), Qt::WindowNoState);
    // Maximised again at once, as a shell that maximises every window does: it stays so.
    form_->windowHandle()->setWindowStates(Qt::WindowMaximized);
    QTRY_VERIFY(form_->windowState() & Qt::WindowMaximized);
    QTest::qWait(200);
    QVERIFY(form_->windowState() & Qt::WindowMaximized);
}

QTEST_MAIN(Form1FrameGuardTest)
#include "form1_frame_guard_test.moc"
