// Typing an entry's first character chooses it when it has no access key.
#include "menu.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>
#include <vector>

Menu::Menu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

void Menu::keyPressEvent(QKeyEvent* event) {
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
        // Chosen through the menu's own Return handling, so the menu closes and the entry is
        // triggered exactly as if it had been clicked.
        setActiveAction(matches.front());
        QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QMenu::keyPressEvent(&choose);
    } else {
        // Several entries start alike: each press moves to the next of them.
        auto current = std::find(matches.begin(), matches.end(), activeAction());
        setActiveAction(current == matches.end() || current + 1 == matches.end() ? matches.front() : *(current + 1));
    }
    event->accept();
}
