// Accessible interfaces of the cards, lines, status bar and notifications: what screen readers name, press and hear.
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMenu>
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

    // Qt calls a control shown however it lies; a card under its back is out of sight, and says
    // so, as a hidden back does.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (!card()->inSight()) {
            state.invisible = true;
        }
        return state;
    }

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

// The arrow is one drawing of five strokes, and one of them carries its name; the others are left
// out of their parent's children, so a screen reader meets the arrow once, not five times.
bool leftOffTheBus(const QObject* child) {
    const auto* line = qobject_cast<const LineControl*>(child);
    return line != nullptr && line->accessibleName().isEmpty();
}

// A plain container (the card table) that holds such strokes: its children as Qt lists them, less
// the unnamed strokes.
class ContainerInterface final : public QAccessibleWidget {
public:
    explicit ContainerInterface(QWidget* container) : QAccessibleWidget(container, QAccessible::Client) {}

    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QObject*> children = shownChildren();
        if (index < 0 || index >= children.size()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child == nullptr ? -1 : int(shownChildren().indexOf(child->object()));
    }

    // What a click at the point would reach: the topmost shown control there, so a screen
    // reader's mouse review meets a card by what lies on top, as a player sees it.
    QAccessibleInterface* childAt(int x, int y) const override {
        QWidget* hit = widget()->childAt(widget()->mapFromGlobal(QPoint(x, y)));
        while (hit != nullptr && hit->parentWidget() != widget()) {
            hit = hit->parentWidget();
        }
        if (hit == nullptr || !shownChildren().contains(hit)) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(hit);
    }

private:
    // Qt's own list: child widgets that are not windows or menus of their own.
    QList<QObject*> shownChildren() const {
        QList<QObject*> shown;
        for (QObject* child : widget()->children()) {
            auto* childWidget = qobject_cast<QWidget*>(child);
            if (childWidget != nullptr && !childWidget->isWindow() && !qobject_cast<QMenu*>(childWidget) &&
                !leftOffTheBus(childWidget)) {
                shown << childWidget;
            }
        }
        return shown;
    }
};

// One of the status bar's notifications: hidden, never focused, holding the news it told last.
class NotificationInterface final : public QAccessibleWidget {
public:
    explicit NotificationInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
};

// The status line as the window's status bar: named after the text it shows.
class StatusBarInterface final : public QAccessibleWidget {
public:
    explicit StatusBarInterface(QLabel* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* windowControlInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("PictureBox")) {
        if (auto* card = qobject_cast<PictureBox*>(object)) {
            return new CardInterface(card);
        }
    }
    if (className == QLatin1String("accessibility::NotificationWidget")) {
        if (auto* widget = qobject_cast<accessibility::NotificationWidget*>(object)) {
            return new NotificationInterface(widget);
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

void leaveUnnamedStrokesOut(QWidget* container) {
    // A plain QWidget gets Qt's own interface, ahead of any factory of ours; so the container's
    // interface is put in Qt's registry directly, in place of any made for it so far.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(container)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    QAccessible::registerAccessibleInterface(new ContainerInterface(container));
}

void coveringChanged(PictureBox* back, PictureBox* face) {
    // No one reads the cards before assistive technology is on, nor has copied their states.
    if (!QAccessible::isActive()) {
        return;
    }
    PictureBox* const inSight = back->inSight() ? back : face;
    PictureBox* const outOfSight = inSight == back ? face : back;
    // A screen reader keeps a copy of each control's states, read once and then changed only by
    // the events it gets; Qt sends a control's coming into sight as "showing" alone, while it
    // reads a control out of sight as neither showing nor visible. So the card that comes into
    // sight is given a new interface, which a screen reader meets as a new object and reads
    // afresh; the old one stays invisible in its copy and is never met again.
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(inSight)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    }
    QAccessibleEvent shown(inSight, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent hidden(outOfSight, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
}

void makeStatusBar(QLabel* line) {
    // As for the card table: Qt's own interface for a label comes ahead of any factory of ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(line)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    QAccessible::registerAccessibleInterface(new StatusBarInterface(line));
}

QString News::text() const {
    QStringList parts;
    for (const QString* part : {&ratio, &card, &status, &wins, &losses}) {
        if (!part->isEmpty()) {
            parts << *part;
        }
    }
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral(". ")) + QLatin1Char('.');
}

NotificationWidget::NotificationWidget(QWidget* statusBar) : QWidget(statusBar), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("news"));
    hide();
    setFocusPolicy(Qt::NoFocus);
    text_->setTextFormat(Qt::PlainText);
}

void NotificationWidget::setNews(const QString& news) { text_->setText(news); }

void Notifier::tell(const QString& news) {
    if (!statusBar_->window()->isVisible()) {
        return;
    }
    if (widgets_[0] == nullptr) {
        for (NotificationWidget*& widget : widgets_) {
            widget = new NotificationWidget(statusBar_);
        }
    }
    latest_ = (latest_ + 1) % count;
    NotificationWidget* widget = widgets_[latest_];
    widget->setNews(news);
    // Reported shown though it stays hidden: a screen reader speaks a notification when it
    // appears, and the window must look as it did.
    QAccessibleEvent shown(widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace accessibility
