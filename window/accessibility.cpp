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

    // A screen reader keeps a copy of each control's states, read once, and updates it only by the
    // events it is sent. Qt sends the change of "showing" alone (a control shown or hidden), while
    // it reads a hidden control as neither showing nor visible; so a card read while out of sight
    // would stay invisible in that copy once in sight again, and drop out of a screen reader's
    // review. A card of a shown window therefore always reads as visible: whether it is in sight is
    // told by the showing events (Qt's for a back, coveringChanged's for a face) and by its extents.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (card()->window()->isVisible()) {
            state.invisible = false;
        }
        return state;
    }

    // Nothing of a card out of sight is on the screen, so a screen reader's review and its mouse
    // review, which look for what lies on screen at a point, meet each card once, by its top.
    QRect rect() const override { return card()->inSight() ? QAccessibleWidget::rect() : QRect(); }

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

void coveringChanged(PictureBox* face) {
    QAccessibleEvent event(face, face->inSight() ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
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

QString NotificationWidget::news() const { return text_->text(); }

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
