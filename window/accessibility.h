// What the window's own kinds of control tell assistive technology: their roles, actions and news.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class PictureBox;

namespace accessibility {

// Teaches Qt's accessibility layer about the card and line controls; safe to call more than once.
// Cards become buttons whose press action is offered only where a click could land, and does
// what that click does; the arrow's lines become graphics with no actions.
void installInterfaces();

// The lines in `container` that have no accessible name are parts of a drawing named by one of
// them: they are left out of the container's children, so a screen reader reads the drawing once.
void leaveUnnamedStrokesOut(QWidget* container);

// A card's back has just been shown or hidden over its face: the control now on top comes into
// sight and the other goes out of it, and a screen reader is told so, as shown and hidden.
void coveringChanged(PictureBox* back, PictureBox* face);

// The status line is the window's status bar to assistive technology (a screen reader's "read
// status bar" command looks for one), named after its text, and holds the notifications.
void makeStatusBar(QLabel* statusLine);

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

// A hidden widget of the status bar's, of its own class so that its accessible interface, of role
// notification, is made only when assistive technology asks for it (see Notifier). Its news is
// the text of a hidden label inside it: a screen reader speaks and brailles a notification's
// labels, and shows them on a braille display only when they are not the notification's name.
class NotificationWidget final : public QWidget {
    Q_OBJECT

public:
    explicit NotificationWidget(QWidget* statusBar);

    void setNews(const QString& news);

private:
    QLabel* text_;
};

// A screen reader speaks the news of a notification whenever it appears, wherever the focus is;
// it speaks a name change only of the focused control, and with this Qt not even that (see
// docs/accessibility.md). So the status bar keeps a few hidden notifications: each piece of news
// goes into the next one in turn, which is reported shown. A screen reader reads the news when it
// comes to the event, which may be after later commands; taking turns keeps each news in its own
// notification until three more have come. Nothing of them is ever drawn or takes the focus, and
// they are made with the first news, so start-up does not pay for them.
class Notifier {
public:
    // The notifications will be hidden children of `statusBar`.
    explicit Notifier(QWidget* statusBar) : statusBar_(statusBar) {}

    // Puts `news` into the next notification and reports it shown, so a screen reader speaks it.
    // Before the window is first shown there is no one to tell, and nothing is done.
    void tell(const QString& news);

    static constexpr int count = 4;

private:
    QWidget* statusBar_;
    NotificationWidget* widgets_[count] = {};
    int latest_ = count - 1;
};

}  // namespace accessibility
