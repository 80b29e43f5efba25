// Builds the window at its fixed layout, carries out the rules' display operations and routes events.
#include "form1.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

#include "accessibility.h"
#include "auto_size_label.h"
#include "first_character_menu.h"
#include "line_control.h"
#include "picture_box.h"
#include "program_resources.h"
#include "rules.h"
#include "window_fonts.h"

namespace {

// Twips of the layout to logical pixels.
constexpr int px(int twips) { return formLayout::pixels(twips); }

QColor fromColour(tolp::Colour colour) {
    return QColor(tolp::redOf(colour), tolp::greenOf(colour), tolp::blueOf(colour));
}

constexpr tolp::Colour navy = 0x00800000;
constexpr tolp::Colour orange = 0x000080FF;
constexpr tolp::Colour lightGrey = 0x00C0C0C0;

QString winsName(std::uint64_t count) { return QStringLiteral("Wins: %1").arg(count); }
QString lossesName(std::uint64_t count) { return QStringLiteral("Losses: %1").arg(count); }

// `rect` moved, along each direction where it reaches past `available`, as far as it must to lie
// on it (to its start, where it is larger).
QRect movedOn(QRect rect, const QRect& available) {
    const auto fit = [](int start, int length, int first, int room) {
        if (start + length > first + room) {
            start = first + room - length;
        }
        return std::max(start, first);
    };
    rect.moveTo(fit(rect.x(), rect.width(), available.x(), available.width()),
                fit(rect.y(), rect.height(), available.y(), available.height()));
    return rect;
}

void setTextColour(QWidget* widget, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

Form1::Form1(tolp::RandomSource& random, QWidget* parent) : QMainWindow(parent), random_(random) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("The Davivev Game"));
    setWindowIcon(resources::programIcon());

    // The background is a fixed light grey whatever the desktop's theme, so text in the toolkit's
    // own colours needs a light palette to stay readable; the menus' popups take it too.
    setPalette(QPalette(QColor(0xF0, 0xF0, 0xF0)));

    buildClientArea();
    buildCards();
    buildFramesAndButtons();
    buildLabels();
    buildArrow();
    buildMenus();
    buildTabOrder();
    placeOnScreen();

    // The first deal's news goes to no one, as the window is not shown yet: a screen reader meets
    // the new window by its title and its focused card.
    notifier_ = std::make_unique<accessibility::Notifier>(label6);

    Form_Load();
}

// Once the window is first on screen, with its frame: where the frame reaches past the screen's
// edge, the window moves on by as much. Where it lies on the screen, as at the layout's place on
// any usual screen, nothing moves. Some window managers tell the frame's size only after the window
// is first shown (fluxbox), so until it is known it is asked again, for a while; where none is
// ever told (a window manager without frames), nothing moves. The frame is the QWindow's, which
// asks the platform each time, where the widget's own keeps the first answer.
class Form1::FrameOnScreen final : public QObject {
public:
    explicit FrameOnScreen(Form1& form) : form_(form) {
        form.installEventFilter(this);
        retry_.setSingleShot(true);
        retry_.setInterval(retryEvery);
        QObject::connect(&retry_, &QTimer::timeout, this, &FrameOnScreen::check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &form_ && event->type() == QEvent::Show && form_.windowHandle() && !watching_) {
            form_.windowHandle()->installEventFilter(this);
            watching_ = true;
        } else if (watched == form_.windowHandle() && event->type() == QEvent::Expose &&
                   form_.windowHandle()->isExposed()) {
            form_.windowHandle()->removeEventFilter(this);
            form_.removeEventFilter(this);
            since_.start();
            check();
        }
        return false;
    }

private:
    static constexpr std::chrono::milliseconds retryEvery{50};
    static constexpr std::chrono::milliseconds giveUpAfter{2000};

    void check() {
        const QWindow* window = form_.windowHandle();
        const QScreen* target = form_.screen();
        if (!window || !target) {
            return;
        }
        if (window->frameMargins().isNull()) {
            if (std::chrono::milliseconds(since_.elapsed()) < giveUpAfter) {
                retry_.start();
            }
            return;
        }
        const QRect frame = window->frameGeometry();
        const QRect on = movedOn(frame, target->availableGeometry());
        if (on != frame) {
            form_.setGeometry(form_.geometry().translated(on.topLeft() - frame.topLeft()));
        }
    }

    Form1& form_;
    bool watching_ = false;
    QTimer retry_;
    QElapsedTimer since_;
};

Form1::~Form1() = default;

void Form1::buildClientArea() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, fromColour(lightGrey));
    client_->setPalette(palette);
    client_->setAutoFillBackground(true);
    client_->setAccessibleName(QStringLiteral("Card table"));
    setCentralWidget(client_);
}

void Form1::buildCards() {
    const int lefts[tolp::cardCount] = {240, 1920, 3600, 5280};
    PictureBox** backs[tolp::cardCount] = {&Picture1, &Picture2, &Picture3, &Picture4};
    PictureBox** faces[tolp::cardCount] = {&Picture5, &Picture6, &Picture7, &Picture8};
    for (int i = 0; i < tolp::cardCount; ++i) {
        PictureBox*& face = *faces[i];
        PictureBox*& back = *backs[i];
        face = new PictureBox(client_);
        back = new PictureBox(client_);
        face->setObjectName(QStringLiteral("Picture%1").arg(i + 5));
        back->setObjectName(QStringLiteral("Picture%1").arg(i + 1));
        for (PictureBox* box : {face, back}) {
            box->setGeometry(px(lefts[i]), px(360), px(1560), px(2310));
        }
        // The back lies above its face, so the face is seen and clicked only while the back is hidden.
        face->stackUnder(back);
    }
    for (int card = 1; card <= tolp::cardCount; ++card) {
        describeCard(card);
    }

    connect(Picture1, &PictureBox::clicked, this, &Form1::Picture1_Click);
    connect(Picture2, &PictureBox::clicked, this, &Form1::Picture2_Click);
    connect(Picture3, &PictureBox::clicked, this, &Form1::Picture3_Click);
    connect(Picture4, &PictureBox::clicked, this, &Form1::Picture4_Click);
    connect(Picture5, &PictureBox::clicked, this, &Form1::Picture5_Click);
    connect(Picture6, &PictureBox::clicked, this, &Form1::Picture6_Click);
    connect(Picture7, &PictureBox::clicked, this, &Form1::Picture7_Click);
    connect(Picture8, &PictureBox::clicked, this, &Form1::Picture8_Click);
}

void Form1::buildLabels() {
    struct LabelPlace {
        AutoSizeLabel** label;
        const char* name;
        QWidget* parent;
        int left, top;
        const char* text;
        const QString* family;
        qreal points;
        Qt::Alignment alignment;
    };
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    // The counters go into their frames, which buildFramesAndButtons makes first.
    const LabelPlace places[] = {
        {&label6, "label6", client_, 120, 0, "Dont Play Yet", &windowFonts::sansSerif, 9.75, centred},
        {&Label4, "Label4", client_, 1800, 0, "Goal:", &windowFonts::sansSerif, 12, left},
        {&Label5, "Label5", client_, 2640, 0, "To find the maple leaf.", &windowFonts::sansSerif, 12, left},
        {&Label1, "Label1", client_, 195, 2760, "Click once to play click again to replay. Or click Play Again.",
         &windowFonts::arial, 12, centred},
        {&Label2, "Label2", Frame1, 540, 240, "0", &windowFonts::sansSerif, 18, centred},
        {&Label3, "Label3", Frame2, 480, 240, "0", &windowFonts::sansSerif, 18, centred},
    };
    for (const LabelPlace& place : places) {
        // Font, format and alignment come before the text, so the text is laid out and the label
        // sized once, in the font it is shown in. Captions are the program's own words, never markup.
        auto* label =
            new AutoSizeLabel(windowFonts::boldFont(*place.family, place.points), place.alignment, place.parent);
        label->setObjectName(QString::fromLatin1(place.name));
        label->move(px(place.left), px(place.top));
        label->setCaption(QString::fromLatin1(place.text));
        *place.label = label;
    }
    // A screen reader hears the counter with what it counts; the other labels go by their text.
    Label2->setAccessibleName(winsName(0));
    Label3->setAccessibleName(lossesName(0));
    accessibility::makeStatusBar(label6);
    // The status line opens in the red of "Dont Play Yet"; the goal and the instructions share the
    // blue of "Play Now".
    setTextColour(label6, fromColour(tolp::statusRed));
    setTextColour(Label4, fromColour(navy));
    setTextColour(Label5, fromColour(tolp::statusBlue));
    setTextColour(Label1, fromColour(tolp::statusBlue));
}

namespace {

// Return and Enter press the button that has the focus, as Space does. Qt's own way, an
// auto-default button, also makes the focused button the window's default button for as long as
// it has the focus: drawn as one, and reported as one to a screen reader, which keeps that state
// after the focus has moved on, since Qt tells no one when it ends. Outside a dialog there is no
// default button to tell of, so the buttons are plain and this presses them.
class ReturnPresses final : public QObject {
public:
    explicit ReturnPresses(QPushButton* button) : QObject(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QPushButton*>(watched)->click();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

void Form1::buildFramesAndButtons() {
    Frame1 = new QGroupBox(QStringLiteral("Wins"), client_);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(px(360), px(3240), px(1215), px(735));
    Frame2 = new QGroupBox(QStringLiteral("Losses"), client_);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(px(5400), px(3240), px(1215), px(735));

    Command1 = new QPushButton(QStringLiteral("Play Again"), client_);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(1800), px(3480), px(1455), px(495));
    Command2 = new QPushButton(QStringLiteral("Exit"), client_);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(px(3720), px(3480), px(1455), px(495));
    for (QPushButton* button : {Command1, Command2}) {
        button->setFont(windowFonts::boldFont(windowFonts::sansSerif, 12));
        // Neither is the default button: Return and Enter press only the button that has the
        // focus, and Esc presses none.
        button->setAutoDefault(false);
        button->setDefault(false);
        new ReturnPresses(button);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
}

void Form1::buildArrow() {
    struct LinePlace {
        LineControl** line;
        const char* name;
        int x1, y1, x2, y2;
    };
    const LinePlace places[] = {
        {&Line5, "Line5", 6960, 2880, 6960, 3120}, {&Line1, "Line1", 6960, 3120, 2520, 3120},
        {&Line4, "Line4", 2520, 3120, 2520, 3240}, {&Line3, "Line3", 2640, 3240, 2520, 3360},
        {&Line2, "Line2", 2400, 3240, 2520, 3360},
    };
    for (const LinePlace& place : places) {
        auto* line = new LineControl(QPoint(px(place.x1), px(place.y1)), QPoint(px(place.x2), px(place.y2)),
                                     fromColour(orange), 2, client_);
        line->setObjectName(QString::fromLatin1(place.name));
        *place.line = line;
    }
    // One drawing, read once: the first stroke names the arrow, and the four unnamed ones stay off
    // the accessibility bus.
    Line5->setAccessibleName(QStringLiteral("Arrow to Play Again"));
    accessibility::leaveUnnamedStrokesOut(client_);
}

void Form1::buildMenus() {
    auto addMenuTitle = [this](const QString& title) {
        auto* menu = new FirstCharacterMenu(title, this);
        // A popup is a window of its own, which takes its parent's palette only when asked to.
        menu->setAttribute(Qt::WA_WindowPropagation);
        menuBar()->addMenu(menu);
        return menu;
    };
    auto addEntry = [this](QMenu* menu, QAction*& action, const char* name, const QString& text,
                           const QKeySequence& shortcut, void (Form1::*handler)()) {
        action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
    };

    menuBar()->setAccessibleName(QStringLiteral("Menu bar"));
    mnuFile = addMenuTitle(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->setAccessibleName(QStringLiteral("File"));
    addEntry(mnuFile, mnuExit, "mnuExit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_X),
             &Form1::mnuExit_Click);

    mnuoptions = addMenuTitle(QStringLiteral("&Options"));
    mnuoptions->setObjectName(QStringLiteral("mnuoptions"));
    mnuoptions->setAccessibleName(QStringLiteral("Options"));
    addEntry(mnuoptions, mnuplayagain, "mnuplayagain", QStringLiteral("&Play Again"),
             QKeySequence(Qt::CTRL | Qt::Key_P), &Form1::mnuplayagain_Click);
    addEntry(mnuoptions, mnureset, "mnureset", QStringLiteral("&Reset Win/Lose"), QKeySequence(Qt::CTRL | Qt::Key_R),
             &Form1::mnureset_Click);

    mnuRatio = addMenuTitle(QStringLiteral("&Ratio"));
    mnuRatio->setObjectName(QStringLiteral("mnuRatio"));
    mnuRatio->setAccessibleName(QStringLiteral("Ratio"));
    addEntry(mnuRatio, mnuRatio1, "mnuRatio1", QStringLiteral("1"), QKeySequence(), &Form1::mnuRatio1_Click);
    addEntry(mnuRatio, mnuRatio2, "mnuRatio2", QStringLiteral("2"), QKeySequence(), &Form1::mnuRatio2_Click);
    addEntry(mnuRatio, mnuRatio3, "mnuRatio3", QStringLiteral("3"), QKeySequence(), &Form1::mnuRatio3_Click);
    // No action group: checkRatio alone decides the marks, entry by entry.
    for (QAction* entry : {mnuRatio1, mnuRatio2, mnuRatio3}) {
        entry->setCheckable(true);
    }
    mnuRatio1->setChecked(true);
}

void Form1::buildTabOrder() {
    QWidget* order[] = {Picture1, Picture2, Picture3, Picture4, Picture5,
                        Picture6, Picture7, Picture8, Command1, Command2};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
}

void Form1::placeOnScreen() {
    // The geometry of a top-level widget leaves out the frame, and the client area starts below
    // the menu bar; platforms that place windows themselves ignore the position.
    const int menuHeight = menuBar()->sizeHint().height();
    const QRect place(formLayout::clientLeft, formLayout::clientTop - menuHeight, formLayout::clientWidth,
                      formLayout::clientHeight + menuHeight);
    const QScreen* target = screen();
    setGeometry(target ? movedOn(place, target->availableGeometry()) : place);
    // The frame's size is known only once the window manager has framed the window.
    frameCheck_ = std::make_unique<FrameOnScreen>(*this);
}

PictureBox* Form1::back(int card) const {
    Q_ASSERT(card >= 1 && card <= tolp::cardCount);
    PictureBox* const backs[tolp::cardCount] = {Picture1, Picture2, Picture3, Picture4};
    return backs[card - 1];
}

PictureBox* Form1::face(int card) const {
    Q_ASSERT(card >= 1 && card <= tolp::cardCount);
    PictureBox* const faces[tolp::cardCount] = {Picture5, Picture6, Picture7, Picture8};
    return faces[card - 1];
}

void Form1::describeCard(int card) {
    QString shows = QStringLiteral("face down");
    if (back(card)->isHidden()) {
        switch (face(card)->image()) {
        case tolp::leafFace:
            shows = QStringLiteral("maple leaf");
            break;
        case tolp::missFace:
            shows = QStringLiteral("Sorry Try Again");
            break;
        default:
            shows = QStringLiteral("blank");
            break;
        }
    }
    const QString name = QStringLiteral("Card %1, %2").arg(card).arg(shows);
    // Qt tells screen readers of every renaming, so only a real change renames.
    for (PictureBox* box : {back(card), face(card)}) {
        if (box->accessibleName() != name) {
            box->setAccessibleName(name);
        }
    }
}

void Form1::Form_Load() {
    state_.ratio = 1;
    setWindowTitle(resources::titleWithVersion(windowTitle()));
    for (int card = 1; card <= tolp::cardCount; ++card) {
        back(card)->showImage(tolp::cardBack);
    }
    play();
}

template <typename Command>
void Form1::runCommand(Command command) {
    statusHeld_ = true;
    command();
    statusHeld_ = false;
    if (heldStatus_) {
        const auto [text, colour] = *heldStatus_;
        heldStatus_.reset();
        setStatus(text, colour);
    }
    const QString news = news_.text();
    news_ = {};
    if (!news.isEmpty()) {
        notifier_->tell(news);
    }
}

void Form1::play() {
    runCommand([this] { tolp::play(state_, *this, random_); });
}

void Form1::play2() { tolp::play2(state_, *this); }

void Form1::resetScore() {
    runCommand([this] { tolp::resetScore(state_, *this); });
}

void Form1::showStatus(std::string_view text, tolp::Colour colour) {
    const QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Only a deal sets the status, and its last caption is the one left on view.
    news_.status = QStringLiteral("New round. %1").arg(caption);
    if (statusHeld_) {
        heldStatus_.emplace(caption, colour);
    } else {
        setStatus(caption, colour);
    }
}

void Form1::setStatus(const QString& text, tolp::Colour colour) {
    setTextColour(label6, fromColour(colour));
    label6->setCaption(text);
}

void Form1::showBack(int card, bool shown) {
    const bool changes = back(card)->isHidden() == shown;
    back(card)->setVisible(shown);
    // The card's new top is told before its renaming, which then reaches the control in sight.
    if (changes) {
        accessibility::coveringChanged(back(card), face(card));
    }
    describeCard(card);
    if (!shown) {
        news_.card = face(card)->accessibleName();
    }
}

void Form1::showFace(int card, int image) {
    face(card)->showImage(image);
    describeCard(card);
}

void Form1::showWins(std::uint64_t count) {
    Label2->setCaption(QString::number(count));
    Label2->setAccessibleName(winsName(count));
    news_.wins = winsName(count);
}

void Form1::showLosses(std::uint64_t count) {
    Label3->setCaption(QString::number(count));
    Label3->setAccessibleName(lossesName(count));
    news_.losses = lossesName(count);
}

void Form1::checkRatio(int ratio) {
    mnuRatio1->setChecked(ratio == 1);
    mnuRatio2->setChecked(ratio == 2);
    mnuRatio3->setChecked(ratio == 3);
    news_.ratio = QStringLiteral("Ratio %1").arg(ratio);
}

// A click on a back takes that card while the round waits for its pick; play2 then scores it.
void Form1::clickBack(int card) {
    runCommand([this, card] {
        if (tolp::takeCard(state_, *this, card)) {
            play2();
        }
    });
}

void Form1::Picture1_Click() { clickBack(1); }
void Form1::Picture2_Click() { clickBack(2); }
void Form1::Picture3_Click() { clickBack(3); }
void Form1::Picture4_Click() { clickBack(4); }

void Form1::Picture5_Click() { play(); }
void Form1::Picture6_Click() { play(); }
void Form1::Picture7_Click() { play(); }
void Form1::Picture8_Click() { play(); }

void Form1::Command1_Click() { play(); }
void Form1::mnuplayagain_Click() { play(); }

void Form1::Command2_Click() { close(); }
void Form1::mnuExit_Click() { close(); }

void Form1::mnureset_Click() { resetScore(); }

void Form1::mnuRatio1_Click() {
    runCommand([this] { tolp::chooseRatio(state_, *this, random_, 1); });
}

void Form1::mnuRatio2_Click() {
    runCommand([this] { tolp::chooseRatio(state_, *this, random_, 2); });
}

void Form1::mnuRatio3_Click() {
    runCommand([this] { tolp::chooseRatio(state_, *this, random_, 3); });
}
