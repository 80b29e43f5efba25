// Reads and plays the main window the way a screen reader does, through Qt's accessibility interfaces.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "display.h"
#include "form1_fixture.h"
#include "picture_box.h"

namespace {

QAccessibleInterface* interfaceOf(QObject* object) {
    QAccessibleInterface* iface = nullptr;
    if (auto* action = qobject_cast<QAction*>(object)) {
        // A menu entry's interface is a child of its menu's, as a screen reader finds it.
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(action->parent());
        for (int i = 0; menu != nullptr && i < menu->childCount(); ++i) {
            if (menu->child(i)->object() == action) {
                iface = menu->child(i);
            }
        }
    } else {
        iface = QAccessible::queryAccessibleInterface(object);
    }
    if (iface == nullptr) {
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    }
    return iface;
}

PictureBox* card(const Form1& form, int picture) {
    return control<PictureBox>(form, qPrintable(QStringLiteral("Picture%1").arg(picture)));
}

QString nameOf(QObject* object) { return interfaceOf(object)->text(QAccessible::Name); }

bool offersPress(QObject* object) {
    QAccessibleActionInterface* actions = interfaceOf(object)->actionInterface();
    return actions != nullptr && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Presses as assistive technology does, whether or not the control offers the action.
void pressThroughAccessibility(QObject* object) {
    QAccessibleActionInterface* actions = interfaceOf(object)->actionInterface();
    QVERIFY(actions != nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
}

// Every accessible object under `iface`, the window's own included.
void collect(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& into) {
    into.push_back(iface);
    for (int i = 0; i < iface->childCount(); ++i) {
        collect(iface->child(i), into);
    }
}

// The window's notifications, in the order they take turns telling the news: those that are never
// drawn and never focused, in the status bar, unnamed, each holding one label, as a screen reader
// needs them to speak their news and show it in braille.
std::vector<QAccessibleInterface*> notificationsOf(Form1& form) {
    std::vector<QAccessibleInterface*> all, notifications;
    collect(QAccessible::queryAccessibleInterface(&form), all);
    for (QAccessibleInterface* iface : all) {
        if (iface->role() == QAccessible::Notification) {
            const bool shaped = iface->state().invisible && !iface->state().focusable &&
                                iface->parent()->role() == QAccessible::StatusBar &&
                                iface->text(QAccessible::Name).isEmpty() && iface->childCount() == 1 &&
                                iface->child(0)->role() == QAccessible::StaticText;
            if (shaped) {
                notifications.push_back(iface);
            }
        }
    }
    return notifications;
}

// What each notification tells: the text of its label.
std::vector<QString> namesOf(const std::vector<QAccessibleInterface*>& notifications) {
    std::vector<QString> names;
    for (QAccessibleInterface* iface : notifications) {
        names.push_back(iface->child(0)->text(QAccessible::Name));
    }
    return names;
}

// The news a card's pick must tell: the card, its face and the counter that moved.
QString pickNews(const Form1& form, int card) {
    const tolpMod::RoundState& state = form.roundState();
    const bool won = form.findChild<PictureBox*>(QStringLiteral("Picture%1").arg(card + 4))->image() == tolp::leafFace;
    return won ? QStringLiteral("Card %1, maple leaf. Wins: %2.").arg(card).arg(state.wins)
               : QStringLiteral("Card %1, Sorry Try Again. Losses: %2.").arg(card).arg(state.losses);
}

}  // namespace

class Form1AccessibilityTest : public Form1Test {
    Q_OBJECT

private slots:
    void everyControlIsNamed();
    void namesAndRoles_data();
    void namesAndRoles();
    void cardNamesFollowTheRound_data();
    void cardNamesFollowTheRound();
    void countersCarryTheirValue();

    void pressDoesWhatAClickDoes_data();
    void pressDoesWhatAClickDoes();
    void noPressWhileAMenuIsOpen();
    void arrowOffersNothing();
    void arrowIsReadOnce();

    void everyCommandTellsItsNews_data();
    void everyCommandTellsItsNews();
    void newsWaitsItsTurn();
    void coveredFacesAreOutOfSight();
};

void Form1AccessibilityTest::everyControlIsNamed() {
    std::vector<QAccessibleInterface*> all;
    collect(interfaceOf(form_.get()), all);
    // 8 cards, 6 labels, 2 frames, 2 buttons, the arrow, the card table, the menu bar, its 3
    // titles, 3 menus, 6 entries and the window itself; the notifications, each with its label,
    // come with the first news.
    QCOMPARE(int(all.size()), 34);
    QTest::keyClick(form_.get(), Qt::Key_P, Qt::ControlModifier);
    all.clear();
    collect(interfaceOf(form_.get()), all);
    QCOMPARE(int(all.size()), 34 + 4 * 2);
    for (QAccessibleInterface* iface : all) {
        const QString what = iface->object()->objectName() + QLatin1Char(' ') +
                             QString::fromLatin1(iface->object()->metaObject()->className());
        // A notification is unnamed, and its label holds the news it told, none before the first.
        const bool news = iface->role() == QAccessible::Notification ||
                          (iface->parent() != nullptr && iface->parent()->role() == QAccessible::Notification);
        if (!news) {
            QVERIFY2(!iface->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what));
        }
    }
}

void Form1AccessibilityTest::namesAndRoles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    struct Row {
        const char* name;
        QAccessible::Role role;
        const char* accessibleName;
    };
    const Row rows[] = {
        {"client", QAccessible::Client, "Card table"},
        {"Picture1", QAccessible::Button, "Card 1, face down"},
        {"Picture2", QAccessible::Button, "Card 2, face down"},
        {"Picture3", QAccessible::Button, "Card 3, face down"},
        {"Picture4", QAccessible::Button, "Card 4, face down"},
        // The faces lie covered, and say no more than the backs over them.
        {"Picture5", QAccessible::Button, "Card 1, face down"},
        {"Picture6", QAccessible::Button, "Card 2, face down"},
        {"Picture7", QAccessible::Button, "Card 3, face down"},
        {"Picture8", QAccessible::Button, "Card 4, face down"},
        // The status line is the window's status bar for a screen reader.
        {"label6", QAccessible::StatusBar, "Play Now"},
        {"Label4", QAccessible::StaticText, "Goal:"},
        {"Label5", QAccessible::StaticText, "To find the maple leaf."},
        {"Label1", QAccessible::StaticText, "Click once to play click again to replay. Or click Play Again."},
        {"Label2", QAccessible::StaticText, "Wins: 0"},
        {"Label3", QAccessible::StaticText, "Losses: 0"},
        {"Frame1", QAccessible::Grouping, "Wins"},
        {"Frame2", QAccessible::Grouping, "Losses"},
        {"Command1", QAccessible::Button, "Play Again"},
        {"Command2", QAccessible::Button, "Exit"},
        {"Line5", QAccessible::Graphic, "Arrow to Play Again"},
        {"mnuFile", QAccessible::PopupMenu, "File"},
        {"mnuoptions", QAccessible::PopupMenu, "Options"},
        {"mnuRatio", QAccessible::PopupMenu, "Ratio"},
        {"mnuExit", QAccessible::MenuItem, "Exit"},
        {"mnuplayagain", QAccessible::MenuItem, "Play Again"},
        {"mnureset", QAccessible::MenuItem, "Reset Win/Lose"},
        {"mnuRatio1", QAccessible::MenuItem, "1"},
    };
    for (const Row& r : rows) {
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << int(r.role) << QString::fromLatin1(r.accessibleName);
    }
}

void Form1AccessibilityTest::namesAndRoles() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);
    QObject* object = control<QObject>(*form_, qPrintable(name));
    QAccessibleInterface* iface = interfaceOf(object);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), accessibleName);
}

void Form1AccessibilityTest::cardNamesFollowTheRound_data() {
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("picked");
    for (int ratio = 1; ratio <= 3; ++ratio) {
        for (int picked = 1; picked <= tolp::cardCount; ++picked) {
            QTest::addRow("ratio %d, card %d", ratio, picked) << ratio << picked;
        }
    }
}

void Form1AccessibilityTest::cardNamesFollowTheRound() {
    QFETCH(int, ratio);
    QFETCH(int, picked);
    menuEntry(*form_, qPrintable(QStringLiteral("mnuRatio%1").arg(ratio)))->trigger();
    auto expectAllFaceDown = [this](const char* when) {
        for (int c = 1; c <= tolp::cardCount; ++c) {
            const QString faceDown = QStringLiteral("Card %1, face down").arg(c);
            QVERIFY2(nameOf(card(*form_, c)) == faceDown, when);
            QVERIFY2(nameOf(card(*form_, c + 4)) == faceDown, when);
        }
    };
    expectAllFaceDown("after the deal");

    pressThroughAccessibility(card(*form_, picked));
    QCOMPARE(form_->roundState().roundOver, 1);
    // The score says what lay under the card: a win is a leaf.
    const bool won = form_->roundState().wins == 1;
    QCOMPARE(form_->roundState().wins + form_->roundState().losses, 1u);
    const QString uncovered = QStringLiteral("Card %1, %2")
                                  .arg(picked)
                                  .arg(won ? QStringLiteral("maple leaf") : QStringLiteral("Sorry Try Again"));
    for (int c = 1; c <= tolp::cardCount; ++c) {
        const QString expected = c == picked ? uncovered : QStringLiteral("Card %1, face down").arg(c);
        QCOMPARE(nameOf(card(*form_, c)), expected);
        QCOMPARE(nameOf(card(*form_, c + 4)), expected);
    }

    // The uncovered face deals again, and every card is face down once more.
    pressThroughAccessibility(card(*form_, picked + 4));
    QCOMPARE(form_->roundState().roundOver, 0);
    expectAllFaceDown("after the face dealt again");
}

void Form1AccessibilityTest::countersCarryTheirValue() {
    auto* wins = control<QLabel>(*form_, "Label2");
    auto* losses = control<QLabel>(*form_, "Label3");
    menuEntry(*form_, "mnuRatio2")->trigger();
    // Enough rounds for a counter to reach two digits, picking each card in turn.
    for (int round = 0; round < 40; ++round) {
        const int picked = round % tolp::cardCount + 1;
        pressThroughAccessibility(card(*form_, picked));
        const tolpMod::RoundState& state = form_->roundState();
        QCOMPARE(nameOf(wins), QStringLiteral("Wins: %1").arg(state.wins));
        QCOMPARE(nameOf(losses), QStringLiteral("Losses: %1").arg(state.losses));
        QCOMPARE(wins->text(), QString::number(state.wins));
        pressThroughAccessibility(card(*form_, picked + 4));
    }
    QCOMPARE(form_->roundState().wins + form_->roundState().losses, 40u);
    QVERIFY(std::max(form_->roundState().wins, form_->roundState().losses) >= 10);

    menuEntry(*form_, "mnureset")->trigger();
    QCOMPARE(nameOf(wins), QStringLiteral("Wins: 0"));
    QCOMPARE(nameOf(losses), QStringLiteral("Losses: 0"));
}

void Form1AccessibilityTest::pressDoesWhatAClickDoes_data() {
    // Steps name a control, PictureN; a negative number means no click could reach it there, so
    // it must not offer a press, and a press forced on it must do nothing.
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("a back in an open round") << QList<int>{1};
    QTest::newRow("every back in turn, each round replayed by its face") << QList<int>{1, 5, 2, 6, 3, 7, 4, 8};
    QTest::newRow("a second back after the pick") << QList<int>{2, 3, 4, 1};
    QTest::newRow("the hidden back of the picked card") << QList<int>{2, -2};
    QTest::newRow("a covered face") << QList<int>{-6};
    QTest::newRow("a covered face beside the picked card") << QList<int>{1, -6, -7, -8};
    QTest::newRow("the uncovered face, then the same spot again") << QList<int>{3, 7, 3, 7, 3};
    QTest::newRow("faces covered again after the replay") << QList<int>{4, 8, -8, -5};
}

void Form1AccessibilityTest::pressDoesWhatAClickDoes() {
    QFETCH(QList<int>, steps);
    // Twin windows dealt from the same script: one pressed through accessibility, one clicked.
    tolp::testing::CyclingSource clickedRandom;
    Form1 clicked(clickedRandom);
    QVERIFY(showAndActivate(clicked));
    Form1& pressed = *form_;
    pressed.move(clicked.x() + clicked.width() + 20, clicked.y());

    for (const int step : steps) {
        const int picture = std::abs(step);
        const bool reachable = step > 0;
        const QString where = QStringLiteral("Picture%1").arg(picture);
        PictureBox* target = card(pressed, picture);
        QCOMPARE(offersPress(target), reachable);

        QSignalSpy clicks(target, &PictureBox::clicked);
        pressThroughAccessibility(target);
        QCOMPARE(clicks.count(), reachable ? 1 : 0);
        if (reachable) {
            clickAt(clicked, card(clicked, picture));
        }

        const tolpMod::RoundState& a = pressed.roundState();
        const tolpMod::RoundState& b = clicked.roundState();
        QVERIFY2(a.ratio == b.ratio && a.leaf1 == b.leaf1 && a.leaf2 == b.leaf2 && a.leaf3 == b.leaf3 &&
                     a.pick == b.pick && a.roundOver == b.roundOver && a.wins == b.wins && a.losses == b.losses,
                 qPrintable(where));
        QCOMPARE(random_->draws(), clickedRandom.draws());
        for (int p = 1; p <= 8; ++p) {
            QCOMPARE(card(pressed, p)->isHidden(), card(clicked, p)->isHidden());
            QCOMPARE(card(pressed, p)->image(), card(clicked, p)->image());
            QCOMPARE(nameOf(card(pressed, p)), nameOf(card(clicked, p)));
            QCOMPARE(offersPress(card(pressed, p)), offersPress(card(clicked, p)));
        }
        for (const char* label : {"label6", "Label2", "Label3"}) {
            QCOMPARE(control<QLabel>(pressed, label)->text(), control<QLabel>(clicked, label)->text());
        }
    }
}

void Form1AccessibilityTest::noPressWhileAMenuIsOpen() {
    // A click on a card while a menu is open only closes the menu, so a press then does nothing.
    auto* menu = control<QMenu>(*form_, "mnuRatio");
    QMenuBar* bar = form_->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(!offersPress(card(*form_, 1)));
    const std::size_t draws = random_->draws();
    pressThroughAccessibility(card(*form_, 1));
    QCOMPARE(form_->roundState().roundOver, 0);
    QVERIFY(!card(*form_, 1)->isHidden());
    QCOMPARE(random_->draws(), draws);

    menu->close();
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(offersPress(card(*form_, 1)));
    pressThroughAccessibility(card(*form_, 1));
    QCOMPARE(form_->roundState().pick, 1);
}

void Form1AccessibilityTest::arrowOffersNothing() {
    for (const char* line : {"Line1", "Line2", "Line3", "Line4", "Line5"}) {
        QAccessibleInterface* iface = interfaceOf(control(*form_, line));
        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY2(actions == nullptr || actions->actionNames().isEmpty(), line);
        QVERIFY(!iface->state().focusable);
    }
}

// Five strokes draw one arrow: the tree holds one graphic for it, the named stroke, in the card
// table; the other four strokes are found neither among its children nor at their own places.
void Form1AccessibilityTest::arrowIsReadOnce() {
    std::vector<QAccessibleInterface*> all;
    collect(interfaceOf(form_.get()), all);
    std::vector<QObject*> graphics;
    for (QAccessibleInterface* iface : all) {
        if (iface->role() == QAccessible::Graphic) {
            graphics.push_back(iface->object());
        }
    }
    QCOMPARE(graphics.size(), std::size_t(1));
    QCOMPARE(graphics.front(), control<QObject>(*form_, "Line5"));
    QCOMPARE(nameOf(graphics.front()), QStringLiteral("Arrow to Play Again"));

    QAccessibleInterface* table = interfaceOf(control(*form_, "client"));
    const int arrowIndex = table->indexOfChild(interfaceOf(control(*form_, "Line5")));
    QVERIFY(arrowIndex >= 0);
    QCOMPARE(table->child(arrowIndex)->object(), control<QObject>(*form_, "Line5"));
    for (const char* stroke : {"Line1", "Line2", "Line3", "Line4"}) {
        QWidget* line = control(*form_, stroke);
        QCOMPARE(table->indexOfChild(interfaceOf(line)), -1);
        // A screen reader's pointer review asks the table what lies under the pointer.
        const QPoint middle = line->mapToGlobal(line->rect().center());
        QAccessibleInterface* under = table->childAt(middle.x(), middle.y());
        QVERIFY2(under == nullptr || under->object() != line, stroke);
    }
}

void Form1AccessibilityTest::everyCommandTellsItsNews_data() {
    // A command, as a player gives it: "pick N" clicks the back of card N, "face N" its face,
    // "press N" presses its back through accessibility; the rest are the menu entries, the button
    // and the shortcuts. An empty news means nothing may be told.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("news");
    const QString deal = QStringLiteral("New round. Play Now.");
    const QString zero = QStringLiteral("Wins: 0. Losses: 0.");
    QTest::newRow("a pick by click, then a deal by its face")
        << QStringList{"pick 3", "face 3"} << QStringList{"pick 3", deal};
    QTest::newRow("a pick by press, a second pick in the same round")
        << QStringList{"press 2", "pick 4", "press 1"} << QStringList{"pick 2", "", ""};
    QTest::newRow("deals by the button, the menu and Ctrl+P")
        << QStringList{"Command1", "mnuplayagain", "ctrl+p"} << QStringList{deal, deal, deal};
    QTest::newRow("resets by the menu and Ctrl+R, after picks")
        << QStringList{"pick 1", "mnureset", "Command1", "pick 2", "ctrl+r"}
        << QStringList{"pick 1", zero, deal, "pick 2", zero};
    QTest::newRow("ratio choices") << QStringList{"mnuRatio2", "pick 1", "mnuRatio3", "mnuRatio1"}
                                   << QStringList{"Ratio 2. New round. Play Now. Wins: 0. Losses: 0.", "pick 1",
                                                  "Ratio 3. New round. Play Now. Wins: 0. Losses: 0.",
                                                  "Ratio 1. New round. Play Now. Wins: 0. Losses: 0."};
}

void Form1AccessibilityTest::everyCommandTellsItsNews() {
    QFETCH(QStringList, commands);
    QFETCH(QStringList, news);
    // The first deal, before the window was shown, told no one.
    QVERIFY(notificationsOf(*form_).empty());
    std::vector<QString> before;
    std::size_t latest = 3;
    for (int i = 0; i < commands.size(); ++i) {
        const QStringList words = commands[i].split(QLatin1Char(' '));
        if (words[0] == QLatin1String("pick")) {
            clickAt(*form_, card(*form_, words[1].toInt()));
        } else if (words[0] == QLatin1String("face")) {
            clickAt(*form_, card(*form_, words[1].toInt() + 4));
        } else if (words[0] == QLatin1String("press")) {
            pressThroughAccessibility(card(*form_, words[1].toInt()));
        } else if (words[0] == QLatin1String("ctrl+p")) {
            QTest::keyClick(form_.get(), Qt::Key_P, Qt::ControlModifier);
        } else if (words[0] == QLatin1String("ctrl+r")) {
            QTest::keyClick(form_.get(), Qt::Key_R, Qt::ControlModifier);
        } else if (words[0] == QLatin1String("Command1")) {
            clickAt(*form_, control(*form_, "Command1"));
        } else {
            menuEntry(*form_, qPrintable(words[0]))->trigger();
        }
        std::vector<QString> expected = before;
        QString want = news[i];
        if (want.startsWith(QLatin1String("pick "))) {
            want = pickNews(*form_, want.mid(5).toInt());
        }
        // One command, one news, in the next notification; nothing at all when it changed nothing.
        if (!want.isEmpty()) {
            expected.resize(4);
            latest = (latest + 1) % expected.size();
            expected[latest] = want;
        }
        const std::vector<QString> got = namesOf(notificationsOf(*form_));
        QVERIFY2(got == expected, qPrintable(commands[i] + QLatin1String(": ") +
                                             QStringList(got.begin(), got.end()).join(QLatin1Char('|'))));
        before = got;
    }
}

// News stays in its own notification while later news comes, so a screen reader that reads the
// names late still reads each news as it was told.
void Form1AccessibilityTest::newsWaitsItsTurn() {
    clickAt(*form_, card(*form_, 2));
    const QString pick = pickNews(*form_, 2);
    QTest::keyClick(form_.get(), Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(form_.get(), Qt::Key_R, Qt::ControlModifier);
    const std::vector<QAccessibleInterface*> notifications = notificationsOf(*form_);
    const std::vector<QString> expected = {pick, QStringLiteral("New round. Play Now."),
                                           QStringLiteral("Wins: 0. Losses: 0."), QString()};
    QCOMPARE(namesOf(notifications), expected);
    // The fifth news takes the first notification's turn again.
    clickAt(*form_, card(*form_, 3));
    const QString secondPick = pickNews(*form_, 3);
    clickAt(*form_, card(*form_, 7));
    QCOMPARE(namesOf(notifications)[3], secondPick);
    QCOMPARE(namesOf(notifications)[0], QStringLiteral("New round. Play Now."));
    QCOMPARE(namesOf(notifications)[1], QStringLiteral("New round. Play Now."));
    QCOMPARE(namesOf(notifications)[2], QStringLiteral("Wins: 0. Losses: 0."));
}

// A screen reader's review reads what lies on screen, and its mouse review what lies under the
// pointer: the top control of each card, once. Both controls of a card keep the states of one on
// view, since a screen reader would keep an "invisible" read once for good; the one out of sight
// has no place on screen.
void Form1AccessibilityTest::coveredFacesAreOutOfSight() {
    QAccessibleInterface* table = interfaceOf(control(*form_, "client"));
    auto seen = [this](int picture) {
        QAccessibleInterface* iface = interfaceOf(card(*form_, picture));
        if (iface->state().invisible) {
            qFatal("Picture%d reads invisible, which a screen reader would keep after it came into sight", picture);
        }
        return !iface->rect().isEmpty();
    };
    auto onTop = [&](int c) {
        const QPoint middle = card(*form_, c)->mapToGlobal(card(*form_, c)->rect().center());
        QAccessibleInterface* under = table->childAt(middle.x(), middle.y());
        return under == nullptr ? QString() : under->object()->objectName();
    };
    auto check = [&](const std::vector<int>& shown) {
        for (int picture = 1; picture <= 2 * tolp::cardCount; ++picture) {
            const bool want = std::find(shown.begin(), shown.end(), picture) != shown.end();
            QVERIFY2(seen(picture) == want, qPrintable(QStringLiteral("Picture%1").arg(picture)));
        }
        for (int c = 1; c <= tolp::cardCount; ++c) {
            const int top = std::find(shown.begin(), shown.end(), c) != shown.end() ? c : c + 4;
            QCOMPARE(onTop(c), QStringLiteral("Picture%1").arg(top));
        }
    };
    check({1, 2, 3, 4});
    // The focus on a covered face leaves it covered.
    card(*form_, 6)->setFocus();
    check({1, 2, 3, 4});
    clickAt(*form_, card(*form_, 3));
    check({1, 2, 7, 4});
    QCOMPARE(nameOf(control(*form_, qPrintable(onTop(3)))).left(8), QStringLiteral("Card 3, "));
    QVERIFY(nameOf(control(*form_, qPrintable(onTop(3)))) != QStringLiteral("Card 3, face down"));
    clickAt(*form_, card(*form_, 7));
    check({1, 2, 3, 4});
}

TOLP_FORM_TEST_MAIN(Form1AccessibilityTest)
#include "form1_accessibility_test.moc"
