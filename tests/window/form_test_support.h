// Shared pieces of the window tests: a scripted random source and look-ups of Form1's named controls.
#pragma once

#include <QAction>
#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstddef>
#include <vector>

#include "accessibility.h"
#include "form1.h"
#include "random_source.h"

// Hands out the given values in order, round and round, and counts the draws so a test can tell
// whether a deal took place.
class ScriptedRandom final : public tolp::RandomSource {
public:
    explicit ScriptedRandom(std::vector<float> values) : values_(std::move(values)) {}
    float next() override {
        const float u = values_[draws_ % values_.size()];
        ++draws_;
        return u;
    }
    std::size_t draws() const { return draws_; }

private:
    std::vector<float> values_;
    std::size_t draws_ = 0;
};

// Cards 1, 3, 2, 4 in turn: any three draws in a row differ, so every deal ends after the fewest
// draws its ratio allows.
inline std::vector<float> cyclingCards() { return {0.1f, 0.6f, 0.35f, 0.85f}; }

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
