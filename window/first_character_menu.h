// A menu that also chooses an entry by its first character when the entry has no access key.
#pragma once

#include <QMenu>
#include <QPointer>

// Entries such as the ratios "1", "2" and "3" carry no access key, yet a player with the menu open
// expects to type the digit to choose one, as desktop menus generally allow. Entries that do have
// an access key keep Qt's own handling.
class FirstCharacterMenu : public QMenu {
    Q_OBJECT

public:
    FirstCharacterMenu(const QString& title, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Closes the menu as a click on the entry would, then triggers the entry.
    void choose(QAction* entry);

    // The menu bar takes the keyboard focus while the player walks the menus with the keyboard.
    // Qt hands it back when one of its own menus chooses an entry; a choice made here does the
    // same, so this remembers where the focus was when the menu bar took it.
    QPointer<QWidget> focusBeforeMenuBar_;
};
