// Typing an entry's first character chooses it when it has no access key.
#include "first_character_menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>

#include <algorithm>
#include <vector>

FirstCharacterMenu::FirstCharacterMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (qobject_cast<QMenuBar*>(now) != nullptr) {
            focusBeforeMenuBar_ = old;
        }
    });
}

void FirstCharacterMenu::choose(QAction* entry) {
    // Closed first, so that the entry's handler runs with no menu open, as after a click on it.
    close();
    if (qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr && focusBeforeMenuBar_ != nullptr) {
        focusBeforeMenuBar_->setFocus(Qt::MenuBarFocusReason);
    }
    entry->trigger();
}

void FirstCharacterMenu::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool plainKey = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (!plainKey || typed.size() != 1 || !typed.at(0).isPrint() || typed.at(0).isSpace()) {
        QMenu::keyPressEvent(event);
        return;
    }
    const QList<QAction*> entries = actions();
    // An access key of any entry takes precedence, as it does in Qt's own menus.
    for (QAction* entry : entries) {
        if (!QKeySequence::mnemonic(entry->text()).isEmpty()) {
            QMenu::keyPressEvent(event);
            return;
        }
    }
    std::vector<QAction*> matches;
    for (QAction* entry : entries) {
        if (entry->isVisible() && entry->isEnabled() && !entry->isSeparator() && !entry->text().isEmpty() &&
            entry->text().at(0).toCaseFolded() == typed.at(0).toCaseFolded()) {
            matches.push_back(entry);
        }
    }
    if (matches.empty()) {
        QMenu::keyPressEvent(event);
        return;
    }
    if (matches.size() == 1) {
        choose(matches.front());
    } else {
        // Several entries start alike: each press moves to the next of them.
        auto current = std::find(matches.begin(), matches.end(), activeAction());
        setActiveAction(current == matches.end() || current + 1 == matches.end() ? matches.front() : *(current + 1));
    }
    event->accept();
}
