// Random-event stress on the real window: a long run of clicks, double-clicks, shortcuts and ratio choices, with the
// game's invariants checked after every one.
//
// Mouse events go through the window's QWindow, so the toolkit finds the control under the
// pointer as it does for a player; the expected outcome of each event comes from the layout's
// own numbers, not from the window's widgets. One seed drives both the events and the deals, so
// a failure names the seed and the event and replays exactly with TOLP_STRESS_SEED.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "accessibility.h"
#include "display.h"
#include "form1.h"
#include "program_resources.h"
#include "qt_warnings.h"
#include "random_source.h"

namespace {

constexpr std::uint32_t defaultSeed = 20240611;
constexpr long defaultEvents = 100'000;

std::uint32_t seedFromEnvironment() {
    const char* text = std::getenv("TOLP_STRESS_SEED");
    return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0)) : defaultSeed;
}

long eventsFromEnvironment() {
    const char* text = std::getenv("TOLP_STRESS_EVENTS");
    return text ? std::strtol(text, nullptr, 0) : defaultEvents;
}

// The layout in pixels of the area below the menu bar, as the window is meant to be built.
struct Box {
    int left, top, width, height;
    bool contains(QPoint p, int margin = 0) const {
        return p.x() >= left - margin && p.x() < left + width + margin && p.y() >= top - margin &&
               p.y() < top + height + margin;
    }
};
constexpr Box clientArea{0, 0, 469, 277};
constexpr std::array<Box, 4> cardBoxes{
    {{16, 24, 104, 154}, {128, 24, 104, 154}, {240, 24, 104, 154}, {352, 24, 104, 154}}};
constexpr Box playAgainBox{120, 232, 97, 33};
constexpr Box exitBox{248, 232, 97, 33};

// Points this close to an edge of a control that reacts are not used: the toolkit and this
// table may round a twip differently, and the test must know for certain what was hit.
constexpr int edgeMargin = 2;

enum class Target { none, card, playAgain };
struct Hit {
    Target target = Target::none;
    int card = 0;
};

std::optional<Hit> hitAt(QPoint p) {
    if (exitBox.contains(p, edgeMargin))
        return std::nullopt;  // Exit would end the run.
    for (int card = 1; card <= 4; ++card) {
        const Box& box = cardBoxes[card - 1];
        if (box.contains(p, -edgeMargin))
            return Hit{Target::card, card};
        if (box.contains(p, edgeMargin))
            return std::nullopt;
    }
    if (playAgainBox.contains(p, -edgeMargin))
        return Hit{Target::playAgain, 0};
    if (playAgainBox.contains(p, edgeMargin))
        return std::nullopt;
    return Hit{};
}

enum class Face { miss, leaf };

// What the window shows, read from its widgets.
struct Shown {
    tolpMod::RoundState state;
    std::array<bool, 4> backShown{};
    std::array<Face, 4> faces{};
    QString wins, losses, status;
    std::array<bool, 3> checked{};
};

class RandomEventsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { tolp::testing::failOnQtWarnings(); }
    void randomEvents();

private:
    template <typename T>
    T* control(const char* name) {
        T* found = form_->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the window has no control named %s", name);
        return found;
    }

    Face faceOf(int card);
    Shown read();
    void fail(const std::string& what);

    std::uint32_t seed_ = defaultSeed;
    // The deals draw from the program's own source, seeded from the test's seed, so they replay too.
    std::unique_ptr<tolp::SystemRandomSource> random_;
    std::unique_ptr<Form1> form_;
    std::array<QLabel*, 4> backs_{}, faces_{};
    QLabel *wins_ = nullptr, *losses_ = nullptr, *status_ = nullptr;
    QPushButton *playAgain_ = nullptr, *exit_ = nullptr;
    std::array<QAction*, 3> ratios_{};
    QWidget* client_ = nullptr;
    QImage missImage_, leafImage_;
    // A face is compared with the bitmaps only when it holds a new pixmap: it gets one per deal.
    std::array<qint64, 4> faceKey_{};
    std::array<Face, 4> faceSeen_{};
    long event_ = 0;
    std::string eventText_;
    bool failed_ = false;
};

void RandomEventsTest::initTestCase() {
    tolp::testing::failOnQtWarnings();
    // The program's process-wide set-up, made once as main() makes it.
    accessibility::installInterfaces();
    seed_ = seedFromEnvironment();
    random_ = std::make_unique<tolp::SystemRandomSource>(seed_ ^ 0x5EEDu);
    form_ = std::make_unique<Form1>(*random_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    for (int card = 1; card <= 4; ++card) {
        backs_[card - 1] = control<QLabel>(("Picture" + std::to_string(card)).c_str());
        faces_[card - 1] = control<QLabel>(("Picture" + std::to_string(card + 4)).c_str());
    }
    wins_ = control<QLabel>("Label2");
    losses_ = control<QLabel>("Label3");
    status_ = control<QLabel>("label6");
    playAgain_ = control<QPushButton>("Command1");
    exit_ = control<QPushButton>("Command2");
    ratios_ = {control<QAction>("mnuRatio1"), control<QAction>("mnuRatio2"), control<QAction>("mnuRatio3")};
    client_ = form_->centralWidget();
    QVERIFY(client_);
    QCOMPARE(client_->size(), QSize(clientArea.width, clientArea.height));
    missImage_ = resources::cardBitmap(tolp::missFace).toImage().convertToFormat(QImage::Format_RGB32);
    leafImage_ = resources::cardBitmap(tolp::leafFace).toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(missImage_ != leafImage_);
}

Face RandomEventsTest::faceOf(int card) {
    const QPixmap pixmap = faces_[card - 1]->pixmap();
    const qint64 key = pixmap.cacheKey();
    if (key != faceKey_[card - 1]) {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        if (image == leafImage_) {
            faceSeen_[card - 1] = Face::leaf;
        } else if (image == missImage_) {
            faceSeen_[card - 1] = Face::miss;
        } else {
            fail("the face of card " + std::to_string(card) + " shows neither the leaf nor the miss bitmap");
        }
        faceKey_[card - 1] = key;
    }
    return faceSeen_[card - 1];
}

Shown RandomEventsTest::read() {
    Shown shown;
    shown.state = form_->roundState();
    for (int card = 1; card <= 4; ++card) {
        shown.backShown[card - 1] = !backs_[card - 1]->isHidden();
        shown.faces[card - 1] = faceOf(card);
    }
    shown.wins = wins_->text();
    shown.losses = losses_->text();
    shown.status = status_->text();
    for (int i = 0; i < 3; ++i)
        shown.checked[i] = ratios_[i]->isChecked();
    return shown;
}

void RandomEventsTest::fail(const std::string& what) {
    if (failed_)
        return;
    failed_ = true;
    const std::string message = "seed " + std::to_string(seed_) + ", event " + std::to_string(event_) + " (" +
                                eventText_ + "): " + what + "  [replay with TOLP_STRESS_SEED=" + std::to_string(seed_) +
                                "]";
    QTest::qFail(message.c_str(), __FILE__, __LINE__);
}

// The outcome an event must have, worked out from the state before it and from what it hit.
enum class Expect { nothing, pick, replay, replayAndPick, reset, ratio };

std::string describe(const Shown& s) {
    std::string text = "ratio " + std::to_string(s.state.ratio) + ", slots " + std::to_string(s.state.leaf1) + " " +
                       std::to_string(s.state.leaf2) + " " + std::to_string(s.state.leaf3) + ", pick " +
                       std::to_string(s.state.pick) + ", roundOver " + std::to_string(s.state.roundOver) + ", backs ";
    for (bool b : s.backShown)
        text += b ? 'B' : '-';
    text += ", faces ";
    for (Face f : s.faces)
        text += f == Face::leaf ? 'L' : 'm';
    return text + ", wins " + s.wins.toStdString() + ", losses " + s.losses.toStdString();
}

void RandomEventsTest::randomEvents() {
    const long events = eventsFromEnvironment();
    std::mt19937 rng(seed_);
    std::uniform_int_distribution<int> percent(0, 99);
    const auto uniform = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    QWindow* window = form_->windowHandle();
    QVERIFY(window);

    // Picks scored since the last reset or ratio choice, counted by the test itself.
    std::uint64_t scored = 0;
    Shown before = read();
    const auto started = std::chrono::steady_clock::now();
    long picks = 0, replays = 0, nothings = 0, doubleClicks = 0, keys = 0;

    for (event_ = 1; event_ <= events && !failed_; ++event_) {
        Expect expect = Expect::nothing;
        int card = 0;
        int chosenRatio = 0;
        // The mix in percent. A deal decodes four bitmaps afresh and repaints the cards, by far
        // the dearest thing an event can do, so the events that can deal are kept to about one in
        // ten; a pick needs a deal before it, so picks run at about the same rate.
        const int kind = percent(rng);
        if (kind < 58) {
            // A click or a double-click: a third of them at any point of the area below the menu bar
            // (about half of which is cards), the rest away from the cards (labels, frames, the arrow,
            // the background, the Play Again button), and a few aimed at Play Again.
            const bool twice = percent(rng) < 20;
            QPoint p;
            std::optional<Hit> hit;
            do {
                if (kind < 57) {
                    p = QPoint(uniform(0, clientArea.width - 1), uniform(0, clientArea.height - 1));
                } else {
                    p = QPoint(uniform(playAgainBox.left, playAgainBox.left + playAgainBox.width - 1),
                               uniform(playAgainBox.top, playAgainBox.top + playAgainBox.height - 1));
                }
                hit = hitAt(p);
                if (kind >= 20 && kind < 57 && hit && hit->target == Target::card)
                    hit.reset();
            } while (!hit);
            eventText_ = std::string(twice ? "double-click" : "click") + " at " + std::to_string(p.x()) + "," +
                         std::to_string(p.y());
            if (hit->target == Target::card) {
                card = hit->card;
                // The back lies over the face: a shown back takes the click, a hidden one lets the
                // face take it. The second press of a double-click counts too, except on the face its
                // first click uncovered: a double-click on a face deals, then picks that card.
                if (!before.backShown[card - 1]) {
                    expect = twice ? Expect::replayAndPick : Expect::replay;
                } else if (before.state.roundOver == 0) {
                    expect = Expect::pick;
                }
            } else if (hit->target == Target::playAgain) {
                expect = Expect::replay;
            }
            const QPoint at = client_->mapTo(form_.get(), p);
            if (twice) {
                ++doubleClicks;
                QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
            } else {
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
            }
        } else if (kind < 59) {
            eventText_ = "Ctrl+P";
            expect = Expect::replay;
            QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        } else if (kind < 76) {
            eventText_ = "Ctrl+R";
            expect = Expect::reset;
            QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
        } else if (kind < 98) {
            // Keys that are no command of their own: Esc presses no button, the shortcut letters
            // without Ctrl do nothing, and Return and Space press a button only while it has the
            // focus (Play Again takes it when clicked; Exit is never clicked here, so never has it).
            struct Key {
                Qt::Key key;
                const char* name;
            };
            static constexpr std::array<Key, 6> plainKeys{{{Qt::Key_Escape, "Esc"},
                                                           {Qt::Key_P, "P"},
                                                           {Qt::Key_R, "R"},
                                                           {Qt::Key_X, "X"},
                                                           {Qt::Key_Return, "Return"},
                                                           {Qt::Key_Space, "Space"}}};
            const Key& k = plainKeys[uniform(0, static_cast<int>(plainKeys.size()) - 1)];
            eventText_ = std::string("key ") + k.name;
            const bool pressesButton = k.key == Qt::Key_Return || k.key == Qt::Key_Space;
            if (pressesButton && QApplication::focusWidget() == playAgain_)
                expect = Expect::replay;
            if (QApplication::focusWidget() == exit_)
                fail("the Exit button has the focus, so a key could end the run");
            ++keys;
            QTest::keyClick(window, k.key);
        } else {
            chosenRatio = uniform(1, 3);
            eventText_ = "ratio entry " + std::to_string(chosenRatio);
            expect = Expect::ratio;
            ratios_[chosenRatio - 1]->trigger();
        }

        const Shown after = read();
        if (failed_)
            break;
        const auto& s = after.state;
        const auto check = [&](bool ok, const std::string& what) {
            if (!ok)
                fail(what + "\n  before: " + describe(before) + "\n  after:  " + describe(after));
        };

        // The event's own outcome.
        const std::uint64_t countBefore = before.state.wins + before.state.losses;
        const std::uint64_t countAfter = s.wins + s.losses;
        switch (expect) {
        case Expect::nothing:
            check(s.roundOver == before.state.roundOver && s.pick == before.state.pick &&
                      s.ratio == before.state.ratio && s.leaf1 == before.state.leaf1 && s.leaf2 == before.state.leaf2 &&
                      s.leaf3 == before.state.leaf3 && s.wins == before.state.wins && s.losses == before.state.losses,
                  "an event that hits nothing live changed the round");
            check(after.backShown == before.backShown && after.faces == before.faces,
                  "an event that hits nothing live changed the cards");
            ++nothings;
            break;
        case Expect::pick:
            check(s.roundOver == 1 && s.pick == card,
                  "a click on the back of card " + std::to_string(card) + " in an open round did not pick it");
            check(countAfter == countBefore + 1, "a pick did not raise the score by exactly one");
            check(after.faces[card - 1] == (s.wins > before.state.wins ? Face::leaf : Face::miss),
                  "the counter raised does not match the face uncovered");
            ++scored;
            ++picks;
            break;
        case Expect::replay:
            check(s.roundOver == 0 && after.backShown == std::array<bool, 4>{true, true, true, true},
                  "a replay did not deal an open round with every back shown");
            check(s.wins == before.state.wins && s.losses == before.state.losses && s.ratio == before.state.ratio,
                  "a replay changed the score or the ratio");
            ++replays;
            break;
        case Expect::replayAndPick:
            check(s.roundOver == 1 && s.pick == card,
                  "a double-click on the face of card " + std::to_string(card) + " did not pick it in the new round");
            check(s.ratio == before.state.ratio && countAfter == countBefore + 1,
                  "a double-click on a face did not raise the score by exactly one");
            check(after.faces[card - 1] == (s.wins > before.state.wins ? Face::leaf : Face::miss),
                  "the counter raised does not match the face uncovered");
            ++scored;
            ++replays;
            ++picks;
            break;
        case Expect::reset:
            check(s.wins == 0 && s.losses == 0, "Ctrl+R did not clear the score");
            check(s.roundOver == before.state.roundOver && s.pick == before.state.pick &&
                      after.backShown == before.backShown && after.faces == before.faces &&
                      s.leaf1 == before.state.leaf1,
                  "Ctrl+R changed the round");
            scored = 0;
            break;
        case Expect::ratio:
            check(s.ratio == chosenRatio && s.roundOver == 0 && s.wins == 0 && s.losses == 0 &&
                      after.backShown == std::array<bool, 4>{true, true, true, true},
                  "choosing a ratio did not set it, deal anew and clear the score");
            scored = 0;
            break;
        }

        // The invariants, whatever the event.
        int hidden = 0, hiddenCard = 0;
        for (int c = 1; c <= 4; ++c) {
            if (!after.backShown[c - 1]) {
                ++hidden;
                hiddenCard = c;
            }
        }
        check(hidden <= 1, "more than one face is uncovered");
        check((hidden == 1) == (s.roundOver == 1), "a face is uncovered exactly when this round's pick is scored");
        check(hidden == 0 || hiddenCard == s.pick, "the face uncovered is not the card picked");
        check(s.wins + s.losses == scored, "wins + losses is not the number of picks scored since the last reset");
        check(after.wins == QString::number(s.wins) && after.losses == QString::number(s.losses),
              "the counters' text does not match the counters");
        check(after.checked == std::array<bool, 3>{s.ratio == 1, s.ratio == 2, s.ratio == 3},
              "the check marks do not match the ratio");
        check(after.status == QStringLiteral("Play Now"), "the status line does not read Play Now");
        const std::array<int, 3> slotValues{s.leaf1, s.leaf2, s.leaf3};
        int leaves = 0;
        for (int c = 1; c <= 4; ++c) {
            bool named = false;
            for (int k = 0; k < s.ratio; ++k)
                named = named || slotValues[k] == c;
            check((after.faces[c - 1] == Face::leaf) == named,
                  "card " + std::to_string(c) + "'s face does not show the leaf exactly when a slot in play names it");
            leaves += named ? 1 : 0;
        }
        check(leaves == s.ratio,
              "the deal hides " + std::to_string(leaves) + " leaves, not " + std::to_string(s.ratio));
        before = after;
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "seed %u: %ld events in %.2f s (%.1f us each): %ld picks, %ld replays, %ld that hit nothing live, "
        "%ld double-clicks, %ld plain keys\n",
        seed_, event_ - 1, seconds, seconds * 1e6 / static_cast<double>(event_ - 1), picks, replays, nothings,
        doubleClicks, keys);
    QVERIFY2(!failed_, "see the failure above");
    QVERIFY2(event_ - 1 == events, "the run stopped early");
    // A run whose events never reach the game's paths would prove nothing.
    QVERIFY(picks > events / 50 && replays > events / 50 && nothings > events / 4);
}

}  // namespace

QTEST_MAIN(RandomEventsTest)
#include "random_events_test.moc"
