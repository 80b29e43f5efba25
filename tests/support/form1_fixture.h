// The window tests' shared set-up: a shown Form1 dealing scripted cards for each test function, and look-ups of its
// controls.
#pragma once

#include <QAction>
#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "accessibility.h"
#include "form1.h"
#include "qt_warnings.h"
#include "random_sources.h"

template <class T = QWidget>
T* control(const Form1& form, const char* name) {
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("Form1 has no control named %s", name);
    }
    return found;
}

inline QAction* menuEntry(const Form1& form, const char* name) { return control<QAction>(form, name); }

// The middle of a control, in the coordinates of the window that a player's clicks arrive in.
inline QPoint middleOf(const Form1& form, const QWidget* widget) {
    return widget->mapTo(&form, widget->rect().center());
}

// A left click at the middle of a control, delivered through the window as a real one is, so the
// window decides which control lies on top there.
inline void clickAt(Form1& form, const QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(form.windowHandle(), button, {}, middleOf(form, widget));
}

// Shows the window and waits until it can take clicks and keys.
inline bool showAndActivate(Form1& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

// The set-up the window tests share: before each test function a new Form1, dealing cyclingCards()
// round and round, shown and active; after it, the window gone. A test class derives from it and
// adds its own test slots; QtTest finds init and cleanup here, unless the class declares its own.
// A Qt warning fails the test function it comes in.
class Form1Test : public QObject {
    Q_OBJECT

protected:
    // A new window and source in place of the old ones, not yet shown.
    void makeForm() {
        form_.reset();
        random_ = std::make_unique<tolp::testing::CyclingSource>();
        form_ = std::make_unique<Form1>(*random_);
    }

    std::unique_ptr<tolp::testing::CyclingSource> random_;
    std::unique_ptr<Form1> form_;

private slots:
    void init() {
        tolp::testing::failOnQtWarnings();
        makeForm();
        QVERIFY(showAndActivate(*form_));
    }
    void cleanup() {
        form_.reset();
        random_.reset();
    }
};

// QTEST_MAIN for the window tests: the program's process-wide set-up, made once as main() makes
// it, before the test object and any window exist.
#define TOLP_FORM_TEST_MAIN(TestObject)          \
    int main(int argc, char* argv[]) {           \
        QApplication app(argc, argv);            \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        accessibility::installInterfaces();      \
        TestObject tc;                           \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&tc, argc, argv);    \
    }
