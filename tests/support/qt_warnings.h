// Makes a Qt warning fail the QtTest function it comes in, except what the platform says of itself to every window.
#pragma once

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QWindow>

namespace tolp::testing {

namespace qtWarnings {

// What the platform says to any window it is asked to raise, to grab the keyboard or the pointer
// for, or to pass size limits on for: the offscreen platform the widget tests run on can do none
// of these and warns each time, and a main window shown or a menu opened asks for some of them.
// Learned from a bare window of the test's own, so a platform that can do them, or words that
// change, leave nothing to let through.
inline QStringList& platformLimits() {
    static QStringList texts;
    return texts;
}

inline void learn(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) {
        platformLimits().append(text);
    }
}

inline QtMessageHandler& next() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void passOnAllButPlatformLimits(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && platformLimits().contains(text)) {
        return;
    }
    next()(type, context, text);
}

inline void learnPlatformLimits() {
    const QtMessageHandler before = qInstallMessageHandler(learn);
    {
        QWindow window;
        window.resize(40, 30);
        window.show();
        window.raise();
        window.setKeyboardGrabEnabled(true);
        window.setMouseGrabEnabled(true);
        window.setMinimumSize(QSize(20, 10));
        window.setKeyboardGrabEnabled(false);
        window.setMouseGrabEnabled(false);
    }
    qInstallMessageHandler(before);
}

}  // namespace qtWarnings

// Every Qt warning from here to the end of the current test function, its init and cleanup
// included, fails it; called from init() and initTestCase(). A test to which a warning is the
// point expects it with QTest::ignoreMessage, which takes precedence.
inline void failOnQtWarnings() {
    // Once a run, in front of QtTest's own message handler, which qExec has installed by now.
    static const bool filtered = [] {
        if (QGuiApplication::instance() != nullptr) {
            qtWarnings::learnPlatformLimits();
        }
        qtWarnings::next() = qInstallMessageHandler(qtWarnings::passOnAllButPlatformLimits);
        return true;
    }();
    Q_UNUSED(filtered);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

}  // namespace tolp::testing
