// Accessible interfaces of the card and line controls, so screen readers can name and press the cards.
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QStringList>

#include "line_control.h"
#include "picture_box.h"

namespace {

// A card is a button to a screen reader. Its press goes through PictureBox::press, which emits the
// very signal a click emits, so a press can start nothing a click could not.
class CardInterface final : public QAccessibleWidget {
public:
    explicit CardInterface(PictureBox* card) : QAccessibleWidget(card, QAccessible::Button) {}

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // A covered face or a hidden back cannot be clicked, so nothing offers to press it.
        if (card()->reachable()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) {
            card()->press();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    PictureBox* card() const { return static_cast<PictureBox*>(widget()); }
};

QAccessibleInterface* windowControlInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("PictureBox")) {
        if (auto* card = qobject_cast<PictureBox*>(object)) {
            return new CardInterface(card);
        }
    }
    if (className == QLatin1String("LineControl")) {
        if (auto* line = qobject_cast<LineControl*>(object)) {
            return new QAccessibleWidget(line, QAccessible::Graphic);
        }
    }
    return nullptr;
}

}  // namespace

namespace accessibility {

void installInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(windowControlInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace accessibility
