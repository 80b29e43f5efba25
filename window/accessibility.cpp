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

    // A screen reader keeps a copy of each control's states, read once and then changed only by
    // the events it gets; Qt sends a control's coming into sight as "showing" alone, while it reads
    // a hidden control as neither showing nor visible. A card read while out of sight would stay
    // invisible in that copy for good, and drop out of review. So both controls of a card in a
    // shown window keep the states of a control on view, the one beneath as the one on top:
    // AT-SPI's showing and visible say only that nothing but what lies over a control keeps it
    // from view. What is in sight is told by the extents and by the showing events
    // (coveringChanged).
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (card()->window()->isVisible()) {
            state.invisible = false;
        }
        return state;
    }

    // Nothing of a card out of sight is on the screen, so a screen reader's review, which reads
    // what lies on screen, meets each card once, by its top.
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

// The kind of interface a plain widget of the window's is given, named on the widget itself: the
// card table is a plain QWidget and the status line a label, whose class alone says nothing.
constexpr char kindProperty[] = "tolpAccessibleKind";
constexpr char containerKind[] = "container";
constexpr char statusBarKind[] = "statusBar";

QAccessibleInterface* windowControlInterface(const QString& className, QObject* object) {
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        const QByteArray kind = widget->property(kindProperty).toByteArray();
        if (kind == containerKind) {
            return new ContainerInterface(widget);
        }
        if (kind == statusBarKind) {
            if (auto* line = qobject_cast<QLabel*>(widget)) {
                return new StatusBarInterface(line);
            }
        }
    }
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

// Qt asks the factory installed last first, so ours comes ahead of Qt's own for every object, a
// plain QWidget and a QLabel alike; but it asks once per object and keeps what it got. An interface
// made before the widget was given its kind (a renaming during construction makes one, when
// accessibility is on) would stay: so any such is dropped, and the next query reaches our factory.
template <typename Interface>
void giveKind(QWidget* widget, const char* kind) {
    widget->setProperty(kindProperty, QByteArray(kind));
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made != nullptr && dynamic_cast<Interface*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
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

void leaveUnnamedStrokesOut(QWidget* container) { giveKind<ContainerInterface>(container, containerKind); }

void coveringChanged(PictureBox* back, PictureBox* face) {
    // No one reads the cards before assistive technology is on, nor has copied their states.
    if (!QAccessible::isActive()) {
        return;
    }
    PictureBox* const inSight = back->inSight() ? back : face;
    PictureBox* const outOfSight = inSight == back ? face : back;
    // Each control keeps the one interface Qt made for it, and so its place on the bus, for as
    // long as it lives: a screen reader reads the same object all game long.
    QAccessibleEvent shown(inSight, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent hidden(outOfSight, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
}

void makeStatusBar(QLabel* line) { giveKind<StatusBarInterface>(line, statusBarKind); }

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
