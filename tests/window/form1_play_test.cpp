// Plays the main window as a person does: clicks, double-clicks, menus, shortcuts, keys and every way out.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

#include "display.h"
#include "form1_fixture.h"
#include "program_resources.h"

namespace {

// Cards are numbered 1 to 4. A card's back is the control Picture1 to Picture4 and its face is
// four higher, so card 3 has its back in Picture3 and its face in Picture7.
QWidget* back(const Form1& form, int card) { return control(form, qPrintable(QStringLiteral("Picture%1").arg(card))); }
QLabel* face(const Form1& form, int card) {
    return control<QLabel>(form, qPrintable(QStringLiteral("Picture%1").arg(card + 4)));
}
// The counters are read from the labels, not from the round state, so a comparison covers what the
// player sees.
QString winsText(const Form1& form) { return control<QLabel>(form, "Label2")->text(); }
QString lossesText(const Form1& form) { return control<QLabel>(form, "Label3")->text(); }

// The bitmap a face shows, compared by its pixels with the resources' own.
bool faceShows(const Form1& form, int card, int image) {
    // The expected bitmap is made for the label's own device pixel ratio, since images of
    // different size compare unequal. Both sides are converted to one format so that a difference
    // in storage alone does not count.
    const QLabel* box = face(form, card);
    const QImage shown = box->pixmap().toImage();
    const QImage expected = resources::cardBitmap(image, box->devicePixelRatioF()).toImage();
    return shown.convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32);
}

// Reads the pixmaps the face labels hold, so it also counts faces still covered by their backs.
// That lets a test check a fresh deal without picking a card.
int leafFaces(const Form1& form) {
    int leaves = 0;
    for (int card = 1; card <= 4; ++card) {
        leaves += faceShows(form, card, tolp::leafFace) ? 1 : 0;
    }
    return leaves;
}

// isVisible() also depends on the ancestors, so this is false for a closed window even if no back
// was hidden by a pick.
bool allBacksShown(const Form1& form) {
    for (int card = 1; card <= 4; ++card) {
        if (!back(form, card)->isVisible()) {
            return false;
        }
    }
    return true;
}

// What lies on top at the middle of a card, as a click there would find it.
QWidget* topAt(const Form1& form, int card) {
    // childAt() wants a point in the client's coordinates, and geometry() is relative to the
    // back's parent, so the backs have to be direct children of "client". Hidden widgets are
    // skipped: after a pick the same point yields the face.
    QWidget* client = control(form, "client");
    return client->childAt(back(form, card)->geometry().center());
}

// Opens a menu from the menu bar and clicks one of its entries, both with the mouse.
void chooseFromMenu(Form1& form, const char* menuName, const char* entryName) {
    // A failed check in here normally leaves only this helper. The failure is recorded, but the
    // calling test carries on with its next line.
    auto* menu = control<QMenu>(form, menuName);
    QAction* entry = menuEntry(form, entryName);
    QMenuBar* bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QTRY_VERIFY(!menu->isVisible());
}

void pressKey(Form1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key goes to the window, not to a chosen widget, so Qt itself decides whether it is a
    // shortcut or belongs to the widget with the focus. Tests that need a certain widget to get
    // the key must focus it first.
    QTest::keyClick(form.windowHandle(), key, modifiers);
}

// The ways to ask for a new deal. replayBy() turns each into real input, and the data functions
// use them as table rows.
enum class Replay { FaceClick, Button, ButtonBySpace, MenuClick, MenuByKeys, CtrlP };
enum class Exit { Button, ButtonByReturn, MenuClick, MenuByKeys, CtrlX, CloseBox };

}  // namespace

// QTest::addColumn() and QFETCH need both enums as metatypes. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace, and before the first use in a
// table.
Q_DECLARE_METATYPE(Replay)
Q_DECLARE_METATYPE(Exit)

class Form1PlayTest : public Form1Test {
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests and calls a slot once per row of its _data partner. The
    // tests expect a new form each time: counters at 0, ratio 1 and a round waiting for its pick.
    void firstShowing();
    void pick_data();
    void pick();
    void secondBackIsIgnored();
    void pressAndReleaseMustMeet_data();
    void pressAndReleaseMustMeet();
    void replay_data();
    void replay();
    void replayBeforePick_data();
    void replayBeforePick();
    void sameSpotPicksInTheNextRound();
    void resetScore_data();
    void resetScore();
    void ratio_data();
    void ratio();
    void ratioByKeys_data();
    void ratioByKeys();
    void doubleClickOnBackPicksOnce_data();
    void doubleClickOnBackPicksOnce();
    void doubleClickOnFaceDealsThenPicks();
    void keys_data();
    void keys();
    void inertControls_data();
    void inertControls();
    void countersGrowToTheRight_data();
    void countersGrowToTheRight();
    void exitPaths_data();
    void exitPaths();

private:
    void replayBy(Replay how, int card);
    // Clicks the middle of the back. It picks only while that back is showing; once it is hidden,
    // the same click reaches the face and deals a new round.
    void pickCard(int card) { clickAt(*form_, back(*form_, card)); }
};

// The card matters only for FaceClick, and it must be the card already picked: with its back still
// up, the click would pick it instead of dealing.
void Form1PlayTest::replayBy(Replay how, int card) {
    switch (how) {
    case Replay::FaceClick:
        clickAt(*form_, face(*form_, card));
        break;
    case Replay::Button:
        clickAt(*form_, control(*form_, "Command1"));
        break;
    case Replay::ButtonBySpace:
        // Space presses only the button that holds the focus, and the pick before may have left
        // the focus elsewhere.
        control(*form_, "Command1")->setFocus(Qt::TabFocusReason);
        pressKey(*form_, Qt::Key_Space);
        break;
    case Replay::MenuClick:
        chooseFromMenu(*form_, "mnuoptions", "mnuplayagain");
        break;
    case Replay::MenuByKeys: {
        pressKey(*form_, Qt::Key_O, Qt::AltModifier);
        auto* menu = control<QMenu>(*form_, "mnuoptions");
        // The opened menu is a popup window of its own, so the test waits until it is up and then
        // sends the P to the menu, not to the form.
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_P);
        QTRY_VERIFY(!menu->isVisible());
        break;
    }
    case Replay::CtrlP:
        pressKey(*form_, Qt::Key_P, Qt::ControlModifier);
        break;
    }
}

void Form1PlayTest::firstShowing() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("The Davivev Game v. 1.1.4"));
    auto* status = control<QLabel>(*form_, "label6");
    QCOMPARE(status->text(), QStringLiteral("Play Now"));
    QCOMPARE(status->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(allBacksShown(*form_));
    for (int card = 1; card <= 4; ++card) {
        // Before a pick the back must be the topmost widget at the card's middle, or the first
        // click would reach the face and deal.
        QCOMPARE(topAt(*form_, card), back(*form_, card));
        // The faces are already dealt under the backs. A pick only uncovers one and draws nothing.
        QVERIFY(faceShows(*form_, card, 1) || faceShows(*form_, card, 2));
    }
    for (int card = 1; card <= 4; ++card) {
        QCOMPARE(control<QLabel>(*form_, qPrintable(QStringLiteral("Picture%1").arg(card)))->pixmap().toImage(),
                 resources::cardBitmap(tolp::cardBack, back(*form_, card)->devicePixelRatioF()).toImage());
    }
    // The first deal under ratio 1 hides one leaf, on the card the source chose first.
    QCOMPARE(leafFaces(*form_), 1);
    QVERIFY(faceShows(*form_, 1, tolp::leafFace));
    QCOMPARE(winsText(*form_), QStringLiteral("0"));
    QCOMPARE(lossesText(*form_), QStringLiteral("0"));
    QVERIFY(menuEntry(*form_, "mnuRatio1")->isChecked());
    QVERIFY(!menuEntry(*form_, "mnuRatio2")->isChecked());
    QVERIFY(!menuEntry(*form_, "mnuRatio3")->isChecked());
    // roundOver is 0 while a round waits for its pick and 1 once a card has been picked and
    // scored.
    QCOMPARE(form_->roundState().roundOver, 0);
    QCOMPARE(form_->roundState().ratio, 1);
}

void Form1PlayTest::pick_data() {
    QTest::addColumn<int>("card");
    for (int card = 1; card <= 4; ++card) {
        QTest::addRow("card %d", card) << card;
    }
}

void Form1PlayTest::pick() {
    QFETCH(int, card);
    // Noted before the click, as it decides the expected score: a leaf gives wins 1 and losses 0,
    // another face wins 0 and losses 1.
    const bool leaf = faceShows(*form_, card, tolp::leafFace);
    // Dealing draws from random_, so the draw count tells the tests whether a deal took place.
    // Equal counts before and after an action mean no deal; a higher count means there was one.
    const std::size_t draws = random_->draws();
    pickCard(card);
    QVERIFY(!back(*form_, card)->isVisible());
    QCOMPARE(topAt(*form_, card), face(*form_, card));
    QCOMPARE(winsText(*form_), leaf ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(lossesText(*form_), leaf ? QStringLiteral("0") : QStringLiteral("1"));
    // The click reached the back lying over the face: a pick, not a new deal.
    QCOMPARE(random_->draws(), draws);
    QCOMPARE(form_->roundState().pick, card);
    for (int other = 1; other <= 4; ++other) {
        if (other != card) {
            QVERIFY(back(*form_, other)->isVisible());
        }
    }
}

// One pick ends the round. Until the next deal the three other backs stay up when clicked, neither
// counter moves and the recorded pick remains the first card.
void Form1PlayTest::secondBackIsIgnored() {
    pickCard(2);
    const QString wins = winsText(*form_);
    const QString losses = lossesText(*form_);
    pickCard(3);
    QVERIFY(back(*form_, 3)->isVisible());
    QCOMPARE(winsText(*form_), wins);
    QCOMPARE(lossesText(*form_), losses);
    QCOMPARE(form_->roundState().pick, 2);
}

void Form1PlayTest::pressAndReleaseMustMeet_data() {
    QTest::addColumn<QString>("gesture");
    QTest::newRow("released on another card") << "other card";
    QTest::newRow("released on the background") << "background";
    QTest::newRow("right button") << "right";
    QTest::newRow("middle button") << "middle";
}

void Form1PlayTest::pressAndReleaseMustMeet() {
    QFETCH(QString, gesture);
    QWindow* window = form_->windowHandle();
    const QPoint start = middleOf(*form_, back(*form_, 1));
    if (gesture == QLatin1String("right") || gesture == QLatin1String("middle")) {
        // These rows press and release on the same card, so only the button is wrong. The other
        // rows use the left button but end away from the card.
        clickAt(*form_, back(*form_, 1), gesture == QLatin1String("right") ? Qt::RightButton : Qt::MiddleButton);
    } else {
        const QPoint end = gesture == QLatin1String("other card")
                               ? middleOf(*form_, back(*form_, 2))
                               : control(*form_, "client")->mapTo(form_.get(), QPoint(300, 270));
        // Press and release are sent to the window, so Qt routes them as it would for a real
        // mouse: the widget that took the press also gets the release, with a position outside
        // itself. Card 1 must therefore check where the release falls.
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        QTest::mouseMove(window, end);
        QTest::mouseRelease(window, Qt::LeftButton, {}, end);
    }
    QVERIFY(allBacksShown(*form_));
    QCOMPARE(form_->roundState().roundOver, 0);
    QCOMPARE(winsText(*form_), QStringLiteral("0"));
    QCOMPARE(lossesText(*form_), QStringLiteral("0"));
    // The card still answers an ordinary click afterwards.
    pickCard(1);
    QCOMPARE(form_->roundState().roundOver, 1);
}

void Form1PlayTest::replay_data() {
    QTest::addColumn<Replay>("how");
    QTest::newRow("click on the uncovered face") << Replay::FaceClick;
    QTest::newRow("Play Again button") << Replay::Button;
    QTest::newRow("Space on the focused button") << Replay::ButtonBySpace;
    QTest::newRow("menu entry clicked") << Replay::MenuClick;
    QTest::newRow("menu opened with Alt+O, entry by P") << Replay::MenuByKeys;
    QTest::newRow("Ctrl+P") << Replay::CtrlP;
}

void Form1PlayTest::replay() {
    QFETCH(Replay, how);
    const int card = 3;
    pickCard(card);
    QCOMPARE(form_->roundState().roundOver, 1);
    const QString wins = winsText(*form_);
    const QString losses = lossesText(*form_);
    const std::size_t draws = random_->draws();
    std::array<qint64, 4> pictures{};
    for (int c = 1; c <= 4; ++c) {
        // The cache key changes when a label gets a newly loaded pixmap, even one with the same
        // picture. A new deal may put the same face on a card, so comparing pixels could not prove
        // a reload. Card c is kept at index c - 1.
        pictures[c - 1] = face(*form_, c)->pixmap().cacheKey();
    }
    replayBy(how, card);
    QVERIFY2(random_->draws() > draws, "no new deal");
    // A deal loads every face afresh, with no cache.
    for (int c = 1; c <= 4; ++c) {
        QVERIFY(face(*form_, c)->pixmap().cacheKey() != pictures[c - 1]);
    }
    QVERIFY(allBacksShown(*form_));
    QCOMPARE(form_->roundState().roundOver, 0);
    QCOMPARE(leafFaces(*form_), 1);
    // A new deal leaves the score alone.
    QCOMPARE(winsText(*form_), wins);
    QCOMPARE(lossesText(*form_), losses);
    auto* status = control<QLabel>(*form_, "label6");
    QCOMPARE(status->text(), QStringLiteral("Play Now"));
    QCOMPARE(status->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

// There is no row for a click on the face: before a pick the back covers it, and the click would
// pick the card.
void Form1PlayTest::replayBeforePick_data() {
    QTest::addColumn<Replay>("how");
    QTest::newRow("Play Again button") << Replay::Button;
    QTest::newRow("menu entry clicked") << Replay::MenuClick;
    QTest::newRow("Ctrl+P") << Replay::CtrlP;
}

void Form1PlayTest::replayBeforePick() {
    QFETCH(Replay, how);
    // Dealing again and again without a pick must work each time and score nothing. The card
    // passed to replayBy() plays no part in these rows.
    for (int round = 1; round <= 3; ++round) {
        const std::size_t draws = random_->draws();
        replayBy(how, 1);
        QVERIFY(random_->draws() > draws);
        QVERIFY(allBacksShown(*form_));
        QCOMPARE(form_->roundState().roundOver, 0);
    }
    QCOMPARE(winsText(*form_), QStringLiteral("0"));
    QCOMPARE(lossesText(*form_), QStringLiteral("0"));
}

void Form1PlayTest::sameSpotPicksInTheNextRound() {
    pickCard(2);
    clickAt(*form_, back(*form_, 2));  // the back is hidden: this lands on the face and deals
    QVERIFY(allBacksShown(*form_));
    QCOMPARE(form_->roundState().roundOver, 0);
    clickAt(*form_, back(*form_, 2));  // and this picks card 2 of the new round
    QVERIFY(!back(*form_, 2)->isVisible());
    QCOMPARE(form_->roundState().roundOver, 1);
    // Each pick adds one to either wins or losses, so the sum counts the picks whatever was dealt:
    // one in the first round and one in the second make 2.
    QCOMPARE(winsText(*form_).toInt() + lossesText(*form_).toInt(), 2);
}

void Form1PlayTest::resetScore_data() {
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("Ctrl+R") << true;
    QTest::newRow("menu entry clicked") << false;
}

void Form1PlayTest::resetScore() {
    QFETCH(bool, byShortcut);
    // leaf1 is the number of a card that holds a leaf, so picking it is a sure win and the wins
    // counter has something to lose in the reset.
    const int leafCard = form_->roundState().leaf1;
    pickCard(leafCard);
    QCOMPARE(winsText(*form_), QStringLiteral("1"));
    // The click on the uncovered face deals the second round. The pick that follows may win or
    // lose, so only the sum is checked.
    clickAt(*form_, face(*form_, leafCard));
    pickCard(leafCard == 1 ? 2 : 1);
    QCOMPARE(winsText(*form_).toInt() + lossesText(*form_).toInt(), 2);
    // Counted after both rounds are played, so that only a draw made by the reset itself could
    // change it.
    const std::size_t draws = random_->draws();
    if (byShortcut) {
        pressKey(*form_, Qt::Key_R, Qt::ControlModifier);
    } else {
        chooseFromMenu(*form_, "mnuoptions", "mnureset");
    }
    QCOMPARE(winsText(*form_), QStringLiteral("0"));
    QCOMPARE(lossesText(*form_), QStringLiteral("0"));
    // The scored round stays as it was: no deal, the face still up, the other backs still deaf.
    QCOMPARE(random_->draws(), draws);
    const int picked = leafCard == 1 ? 2 : 1;
    QVERIFY(!back(*form_, picked)->isVisible());
    const int other = picked == 4 ? 3 : 4;
    // Clicking a card that is still covered shows that the round is still over. Had the reset
    // reopened it, the back would vanish and a counter would leave 0.
    pickCard(other);
    QVERIFY(back(*form_, other)->isVisible());
    QCOMPARE(winsText(*form_), QStringLiteral("0"));
    QCOMPARE(lossesText(*form_), QStringLiteral("0"));
}

void Form1PlayTest::ratio_data() {
    QTest::addColumn<int>("ratio");
    QTest::addColumn<bool>("afterPick");
    // The rows include ratio 1, which is already set at the start: choosing it again must still
    // deal.
    for (int ratio = 1; ratio <= 3; ++ratio) {
        QTest::addRow("%d chosen while a round waits", ratio) << ratio << false;
        QTest::addRow("%d chosen after a scored round", ratio) << ratio << true;
    }
}

void Form1PlayTest::ratio() {
    QFETCH(int, ratio);
    QFETCH(bool, afterPick);
    if (afterPick) {
        pickCard(4);
    }
    // The menu itself is named mnuRatio and its entries mnuRatio1 to mnuRatio3, so the entry's
    // name is the menu's plus the ratio.
    const QByteArray entry = "mnuRatio" + QByteArray::number(ratio);
    const std::size_t draws = random_->draws();
    chooseFromMenu(*form_, "mnuRatio", entry.constData());
    QVERIFY(random_->draws() > draws);
    for (int n = 1; n <= 3; ++n) {
        const QByteArray name = "mnuRatio" + QByteArray::number(n);
        // Exactly one entry may be checked, so the two others are tested for being unchecked as
        // well.
        QCOMPARE(menuEntry(*form_, name.constData())->isChecked(), n == ratio);
    }
    QCOMPARE(form_->roundState().ratio, ratio);
    QVERIFY(allBacksShown(*form_));
    QCOMPARE(form_->roundState().roundOver, 0);
    // In the rows with a pick first, one counter stood at 1. Choosing a ratio clears the score,
    // unlike an ordinary new deal.
    QCOMPARE(winsText(*form_), QStringLiteral("0"));
    QCOMPARE(lossesText(*form_), QStringLiteral("0"));
    // The ratio is the number of leaves among the four cards: ratio 3 leaves one card without a
    // leaf.
    QCOMPARE(leafFaces(*form_), ratio);
    // Every later deal keeps the chosen ratio.
    pressKey(*form_, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(leafFaces(*form_), ratio);
    QVERIFY(menuEntry(*form_, entry.constData())->isChecked());
}

// The ratio entries carry no access key; with the menu open, typing an entry's digit chooses it.
void Form1PlayTest::ratioByKeys_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("ratio");  // 0: the key chooses nothing and the menu stays open
    QTest::addRow("1") << Qt::Key_1 << 1;
    QTest::addRow("2") << Qt::Key_2 << 2;
    QTest::addRow("3") << Qt::Key_3 << 3;
    QTest::addRow("4 names no entry") << Qt::Key_4 << 0;
    QTest::addRow("a letter names no entry") << Qt::Key_Q << 0;
}

void Form1PlayTest::ratioByKeys() {
    QFETCH(Qt::Key, key);
    QFETCH(int, ratio);
    // Ends a round first, so that a new deal shows in roundOver going back to 0 and in the
    // counters being cleared.
    pickCard(2);
    // Taken before Alt+R, because the menu bar and the menu take over the keyboard. It is compared
    // once the menu has closed.
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    pressKey(*form_, Qt::Key_R, Qt::AltModifier);
    auto* menu = control<QMenu>(*form_, "mnuRatio");
    QTRY_VERIFY(menu->isVisible());
    const std::size_t draws = random_->draws();
    QTest::keyClick(menu, key);
    // A key that matches no entry must change nothing: the menu stays open, the ratio stays 1 and
    // the round stays over. Escape then closes the menu so that no popup is left open when the row
    // ends.
    if (ratio == 0) {
        QVERIFY(menu->isVisible());
        QCOMPARE(random_->draws(), draws);
        QCOMPARE(form_->roundState().ratio, 1);
        QCOMPARE(form_->roundState().roundOver, 1);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        return;
    }
    QTRY_VERIFY(!menu->isVisible());
    // As when an entry is clicked, the menu bar lets go and the keyboard goes back where it was.
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(form_->menuBar()->activeAction(), nullptr);
    QCOMPARE(form_->roundState().ratio, ratio);
    for (int n = 1; n <= 3; ++n) {
        const QByteArray name = "mnuRatio" + QByteArray::number(n);
        QCOMPARE(menuEntry(*form_, name.constData())->isChecked(), n == ratio);
    }
    QCOMPARE(form_->roundState().roundOver, 0);
    QCOMPARE(leafFaces(*form_), ratio);
    // This joins two strings and does not add numbers: a leftover win would read "10" and a
    // leftover loss "01".
    QCOMPARE(winsText(*form_) + lossesText(*form_), QStringLiteral("00"));
}

void Form1PlayTest::doubleClickOnBackPicksOnce_data() {
    QTest::addColumn<int>("card");
    for (int card = 1; card <= 4; ++card) {
        QTest::addRow("card %d", card) << card;
    }
}

// The second press of a double-click arrives as a double-click event on the face now uncovered;
// its release must not deal.
void Form1PlayTest::doubleClickOnBackPicksOnce() {
    QFETCH(int, card);
    const std::size_t draws = random_->draws();
    // The helper sends press, release, press and release at one fixed point. The first pair picks
    // the card and hides its back, so the second pair falls on the face.
    QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, {}, middleOf(*form_, back(*form_, card)));
    QCOMPARE(random_->draws(), draws);
    QVERIFY(!back(*form_, card)->isVisible());
    QCOMPARE(form_->roundState().roundOver, 1);
    // A total of 1 means that the second half of the double-click was not scored either.
    QCOMPARE(winsText(*form_).toInt() + lossesText(*form_).toInt(), 1);
}

// Its first click deals; the second lands on a back of the new round, and picks it.
void Form1PlayTest::doubleClickOnFaceDealsThenPicks() {
    pickCard(2);
    const int scored = winsText(*form_).toInt() + lossesText(*form_).toInt();
    const std::size_t draws = random_->draws();
    // Card 2's back is hidden here, so its middle is a point on the face. The deal brings the back
    // up again between the two clicks, and unlike a face, a back does act on the second half of a
    // double-click.
    QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, {}, middleOf(*form_, back(*form_, 2)));
    // One deal, and card 2 picked in it.
    QCOMPARE(random_->draws(), draws + 2);
    QVERIFY(!back(*form_, 2)->isVisible());
    QCOMPARE(form_->roundState().roundOver, 1);
    QCOMPARE(form_->roundState().pick, 2);
    QCOMPARE(winsText(*form_).toInt() + lossesText(*form_).toInt(), scored + 1);
}

void Form1PlayTest::keys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome");  // "deal", "none" or "close"
    QTest::newRow("Return on Play Again") << "Command1" << int(Qt::Key_Return) << "deal";
    QTest::newRow("Enter on Play Again") << "Command1" << int(Qt::Key_Enter) << "deal";
    QTest::newRow("Space on Play Again") << "Command1" << int(Qt::Key_Space) << "deal";
    QTest::newRow("Esc on Play Again") << "Command1" << int(Qt::Key_Escape) << "none";
    QTest::newRow("Return on Exit") << "Command2" << int(Qt::Key_Return) << "close";
    QTest::newRow("Esc on Exit") << "Command2" << int(Qt::Key_Escape) << "none";
    // Picture5 is the face of card 1, which keys() uncovers first. Picture2 to Picture4 are backs
    // still showing, as a hidden widget could not take the focus.
    QTest::newRow("Return on the uncovered face") << "Picture5" << int(Qt::Key_Return) << "none";
    QTest::newRow("Enter on a card") << "Picture4" << int(Qt::Key_Enter) << "none";
    QTest::newRow("Space on a card") << "Picture2" << int(Qt::Key_Space) << "none";
    QTest::newRow("Esc on a card") << "Picture3" << int(Qt::Key_Escape) << "none";
}

void Form1PlayTest::keys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    // With card 1 uncovered, a deal is easy to see: it brings the back up again, while a key that
    // does nothing leaves it hidden.
    pickCard(1);
    QWidget* target = control(*form_, focus.toLatin1().constData());
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const std::size_t draws = random_->draws();
    pressKey(*form_, Qt::Key(key));
    if (outcome == QLatin1String("deal")) {
        QVERIFY(random_->draws() > draws);
        QVERIFY(allBacksShown(*form_));
    } else {
        QCOMPARE(random_->draws(), draws);
        QVERIFY(!back(*form_, 1)->isVisible());
    }
    QCOMPARE(form_->isVisible(), outcome != QLatin1String("close"));
}

void Form1PlayTest::inertControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("offset");  // from the control's top-left; a null point means its middle
    // QPoint() is (0, 0), which inertControls() reads as "use the middle". A row can therefore not
    // ask for the exact top-left corner.
    for (const char* name : {"label6", "Label4", "Label5", "Label1", "Label2", "Label3", "Frame1", "Frame2"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QPoint();
    }
    QTest::newRow("Line1 stroke") << "Line1" << QPoint(100, 2);
    QTest::newRow("Line5 stroke") << "Line5" << QPoint(2, 10);
    QTest::newRow("arrow head") << "Line2" << QPoint(10, 12);
    QTest::newRow("background") << "client" << QPoint(460, 270);
}

void Form1PlayTest::inertControls() {
    QFETCH(QString, name);
    QFETCH(QPoint, offset);
    // With the round over and card 2 uncovered, a stray deal would cover card 2 again and a stray
    // pick would change the score or uncover another card.
    pickCard(2);
    // A copy, so the values from before the clicks survive whatever the clicks do to the form's
    // state.
    const tolpMod::RoundState before = form_->roundState();
    const std::size_t draws = random_->draws();
    QWidget* target = control(*form_, name.toLatin1().constData());
    const QPoint at = target->mapTo(form_.get(), offset.isNull() ? target->rect().center() : offset);
    QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, at);
    // The second press of a double-click arrives as a different event from a plain press, so a
    // control that ignores single clicks is tried with both.
    QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(random_->draws(), draws);
    const tolpMod::RoundState& after = form_->roundState();
    QCOMPARE(after.roundOver, before.roundOver);
    QCOMPARE(after.wins, before.wins);
    QCOMPARE(after.losses, before.losses);
    QCOMPARE(after.pick, before.pick);
    QVERIFY(!back(*form_, 2)->isVisible());
    QVERIFY(back(*form_, 1)->isVisible());
}

void Form1PlayTest::countersGrowToTheRight_data() {
    QTest::addColumn<bool>("wins");  // the wins counter, else the losses counter
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("wins after ten won rounds") << true << quint64(10) << "10";
    QTest::newRow("losses after ten lost rounds") << false << quint64(10) << "10";
    // Counts no test can play to; a locale's group separators would show in them.
    QTest::newRow("wins at 65536") << true << quint64(65536) << "65536";
    QTest::newRow("losses at 65536") << false << quint64(65536) << "65536";
    QTest::newRow("wins at 4294967296") << true << quint64(4294967296) << "4294967296";
    QTest::newRow("losses at 4294967296") << false << quint64(4294967296) << "4294967296";
}

void Form1PlayTest::countersGrowToTheRight() {
    QFETCH(bool, wins);
    QFETCH(quint64, count);
    QFETCH(QString, text);
    // A locale that groups digits, so that a count written for the locale would read 65,536.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale is shared by the whole process. The guard puts the old one back on every
    // way out, including the early return of a failed check.
    const auto restoreLocale = qScopeGuard([&before] { QLocale::setDefault(before); });
    auto* counter = control<QLabel>(*form_, wins ? "Label2" : "Label3");
    auto* other = control<QLabel>(*form_, wins ? "Label3" : "Label2");
    const QPoint corner = counter->pos();
    // Position and width are noted while the counter shows the single digit 0, as the base for the
    // growth checks.
    const int narrow = counter->width();
    if (count <= 10) {
        // Under ratio 1 only the card of the first slot holds a leaf.
        for (quint64 round = 0; round < count; ++round) {
            // Read anew in each round, because the click on the face at the end of the loop deals
            // again and may move the leaf.
            const int leafCard = form_->roundState().leaf1;
            // A losing card is the one after the leaf, with card 4 followed by card 1: leaf 2
            // gives 2 % 4 + 1 = 3, and leaf 4 gives 4 % 4 + 1 = 1.
            const int card = wins ? leafCard : leafCard % 4 + 1;
            pickCard(card);
            clickAt(*form_, face(*form_, card));
        }
    } else if (wins) {
        // Large counts are handed straight to the display, without playing any rounds.
        form_->showWins(count);
    } else {
        form_->showLosses(count);
    }
    QCOMPARE(counter->text(), text);
    QCOMPARE(counter->accessibleName(), (wins ? QStringLiteral("Wins: ") : QStringLiteral("Losses: ")) + text);
    QCOMPARE(counter->pos(), corner);
    // A wider label at an unchanged position has grown to the right. Matching the size hint as
    // well means that the text fits without being cut.
    QVERIFY(counter->width() > narrow);
    QCOMPARE(counter->size(), counter->sizeHint());
    QCOMPARE(other->text(), QStringLiteral("0"));
}

void Form1PlayTest::exitPaths_data() {
    QTest::addColumn<Exit>("how");
    QTest::newRow("Exit button") << Exit::Button;
    QTest::newRow("Return on the focused Exit button") << Exit::ButtonByReturn;
    QTest::newRow("Exit menu entry") << Exit::MenuClick;
    QTest::newRow("File menu opened with Alt+F, Exit chosen by E") << Exit::MenuByKeys;
    QTest::newRow("Ctrl+X") << Exit::CtrlX;
    QTest::newRow("close box") << Exit::CloseBox;
}

// Each way out ends the event loop at once with status 0, asking nothing and scoring nothing.
void Form1PlayTest::exitPaths() {
    QFETCH(Exit, how);
    // Declared to return nothing, because QTRY_VERIFY leaves the function with a plain return when
    // it fails. The chosen way out is captured by value.
    const std::function<void()> leave = [this, how] {
        switch (how) {
        case Exit::Button:
            clickAt(*form_, control(*form_, "Command2"));
            break;
        case Exit::ButtonByReturn:
            // Return is sent to the window, so it works the Exit button only if that button has
            // the focus.
            control(*form_, "Command2")->setFocus(Qt::TabFocusReason);
            pressKey(*form_, Qt::Key_Return);
            break;
        case Exit::MenuClick:
            chooseFromMenu(*form_, "mnuFile", "mnuExit");
            break;
        case Exit::MenuByKeys: {
            pressKey(*form_, Qt::Key_F, Qt::AltModifier);
            auto* menu = control<QMenu>(*form_, "mnuFile");
            QTRY_VERIFY(menu->isVisible());
            QTest::keyClick(menu, Qt::Key_E);
            break;
        }
        case Exit::CtrlX:
            pressKey(*form_, Qt::Key_X, Qt::ControlModifier);
            break;
        case Exit::CloseBox:
            // What the frame's close box does: the platform asks the window to close.
            form_->windowHandle()->close();
            break;
        }
    };
    // Queued before exec(), which does not return until the loop ends. The zero delay runs the
    // action as soon as the loop is turning, and the form as context drops the call if the form is
    // gone.
    QTimer::singleShot(0, form_.get(), leave);
    // Should the window stay, this ends the loop with a status the check below rejects.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    // Ten seconds, given in milliseconds. On a normal exit the loop has ended long before, and the
    // timer goes away with the function.
    guard.start(10000);
    const int status = QApplication::exec();
    QCOMPARE(status, 0);
    QVERIFY(!form_->isVisible());
    QCOMPARE(form_->roundState().wins + form_->roundState().losses, std::uint64_t{0});
    // A dialog asking for confirmation would still be the active modal widget here.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp file. Its
// meta-object code, which Qt Test uses to find the slots, has to be compiled where the class is
// visible.
TOLP_FORM_TEST_MAIN(Form1PlayTest)
#include "form1_play_test.moc"
