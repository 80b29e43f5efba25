// What the window's own kinds of control tell assistive technology: their roles, actions and news.
#pragma once

#include <QString>
#include <QWidget>

namespace accessibility {

// Teaches Qt's accessibility layer about the card and line controls; safe to call more than once.
// Cards become buttons whose press action is offered only where a click could land, and does
// what that click does; the arrow's lines become graphics with no actions.
void installInterfaces();

// The lines in `container` that have no accessible name are parts of a drawing named by one of
// them: they are left out of the container's children, so a screen reader reads the drawing once.
void leaveUnnamedStrokesOut(QWidget* container);

// A face under its back is out of sight, and says so to assistive technology, which then leaves
// it out of a screen reader's review of the window. Call it for a face whose back has just been
// shown or hidden.
void coveringChanged(QWidget* card);

// What one command changed, gathered from the display operations as they come and told to a
// screen reader when the command ends, in the order a player needs it.
struct News {
    QString ratio;   // "Ratio 2"
    QString card;    // the card just uncovered, by its name: "Card 3, maple leaf"
    QString status;  // the status line after a deal: the last one set
    QString wins;    // "Wins: 4"
    QString losses;  // "Losses: 0"

    // The parts that changed, joined into one sentence for speech; empty when nothing did.
    QString text() const;
};

// A hidden widget of the window's, of its own class so that its accessible interface, of role
// notification, is made only when assistive technology asks for it (see Notifier).
class NotificationWidget final : public QWidget {
    Q_OBJECT

public:
    explicit NotificationWidget(QWidget* window);
};

// A screen reader speaks the news of a notification whenever it appears, wherever the focus is;
// it speaks a name change only of the focused control, and with this Qt not even that (see
// docs/accessibility.md). So the window keeps a few hidden notifications: each piece of news
// becomes the name of the next one in turn, which is reported shown. A screen reader reads the
// name when it comes to the event, which may be after later commands; taking turns keeps each
// news in its own notification until three more have come. Nothing of them is ever drawn or takes
// the focus, and they are made with the first news, so start-up does not pay for them.
class Notifier {
public:
    // The notifications will be hidden children of `window`.
    explicit Notifier(QWidget* window) : window_(window) {}

    // Names the next notification after `news` and reports it shown, so a screen reader speaks it.
    // Before the window is first shown there is no one to tell, and nothing is done.
    void tell(const QString& news);

    static constexpr int count = 4;

private:
    QWidget* window_;
    NotificationWidget* widgets_[count] = {};
    int latest_ = count - 1;
};

}  // namespace accessibility
