// A menu that also chooses an entry by its first character when the entry has no access key.
#pragma once

#include <QMenu>

// Entries such as the ratios "1", "2" and "3" carry no access key, yet a player with the menu open
// expects to type the digit to choose one, as desktop menus generally allow. Entries that do have
// an access key keep Qt's own handling.
class Menu : public QMenu {
    Q_OBJECT

public:
    Menu(const QString& title, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
