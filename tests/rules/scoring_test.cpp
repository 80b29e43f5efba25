// Picking a card and scoring it, the ratio choice and the score reset.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <tuple>

#include "displays.h"
#include "pick_card.h"
#include "random_sources.h"
#include "rules.h"

using tolp::testing::pickCard;
using tolp::testing::RecordingDisplay;
using tolp::testing::ScriptedRandomSource;

namespace {

// Plays picks, ratio choices and score resets against small rounds, then compares the recorded
// display calls and the round state. Most tests begin with a round whose slots are set directly;
// no deal runs, so the display's faces stay 0 and only calls and state can be checked. Tests that
// need faces deal with scripted draws instead. A pick has two steps, takeCard hiding the back and
// play2 scoring, and the recorded calls are often cleared between set-up and the step under test.
tolpMod::RoundState openRound(int ratio, int leaf1, int leaf2, int leaf3) {
    tolpMod::RoundState state;
    state.ratio = ratio;
    state.leaf1 = leaf1;
    state.leaf2 = leaf2;
    state.leaf3 = leaf3;
    state.roundOver = 0;
    return state;
}

// Slots beyond the ratio may still hold real card numbers. That is deliberate: it shows whether
// scoring wrongly reads a slot that is out of play.
struct PickCase {
    const char* name;
    int ratio, leaf1, leaf2, leaf3;
    int card;
    bool wins;
    // Keeps test names short: ctest shows whatever gtest prints for a parameter.
    friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

class Pick : public ::testing::TestWithParam<PickCase> {};

TEST_P(Pick, ScoresAgainstTheSlotsInPlayOnly) {
    const PickCase& c = GetParam();
    tolpMod::RoundState state = openRound(c.ratio, c.leaf1, c.leaf2, c.leaf3);
    RecordingDisplay display;

    pickCard(state, display, c.card);

    const std::string counter = c.wins ? "showWins(1)" : "showLosses(1)";
    // Comparing the whole list fixes the order, back first and counter second, and rules out extra
    // calls such as laying a face or updating the other counter.
    EXPECT_EQ(display.calls, (std::vector<std::string>{"showBack(" + std::to_string(c.card) + ", hidden)", counter}));
    EXPECT_EQ(state.wins, c.wins ? 1u : 0u);
    EXPECT_EQ(state.losses, c.wins ? 0u : 1u);
    EXPECT_EQ(state.pick, c.card);
    EXPECT_EQ(state.roundOver, 1);
}

// In ratio1_ignoresLeaf2 the pick is card 2 and leaf2 is 2, yet it loses, because at ratio 1 only
// leaf1, here 3, counts.
INSTANTIATE_TEST_SUITE_P(Cases, Pick,
                         ::testing::Values(PickCase{"ratio1_leaf1", 1, 3, 0, 1, 3, true},
                                           PickCase{"ratio1_ignoresLeaf2", 1, 3, 2, 1, 2, false},
                                           PickCase{"ratio1_ignoresLeaf3", 1, 3, 0, 1, 1, false},
                                           PickCase{"ratio2_leaf2", 2, 3, 2, 1, 2, true},
                                           PickCase{"ratio2_ignoresLeaf3", 2, 3, 2, 1, 1, false},
                                           PickCase{"ratio2_miss", 2, 3, 2, 1, 4, false},
                                           PickCase{"ratio3_leaf3", 3, 2, 1, 4, 4, true},
                                           PickCase{"ratio3_leaf1", 3, 2, 1, 4, 2, true},
                                           PickCase{"ratio3_miss", 3, 2, 1, 4, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pick, IsScoredOncePerRoundAndASecondBackIsIgnored) {
    tolpMod::RoundState state = openRound(1, 2, 0, 1);
    RecordingDisplay display;

    // The leaf is on card 2, so this pick loses and closes the round. A wrongly accepted second
    // pick would therefore show up as a win.
    pickCard(state, display, 4);
    display.calls.clear();
    pickCard(state, display, 2);  // the leaf, but too late
    tolp::play2(state, display);  // scoring again on its own changes nothing either

    EXPECT_TRUE(display.calls.empty());
    EXPECT_EQ(state.pick, 4);
    EXPECT_EQ(state.wins, 0u);
    EXPECT_EQ(state.losses, 1u);
}

TEST(Pick, TakingACardHidesItsBackAndLeavesTheScoreToPlay2) {
    tolpMod::RoundState state = openRound(2, 1, 3, 0);
    RecordingDisplay display;

    // The return value tells the caller whether the card was taken. At ratio 2 the slots in play
    // are 1 and 3, so card 3 is a win once play2 scores it.
    EXPECT_TRUE(tolp::takeCard(state, display, 3));
    EXPECT_EQ(display.calls, (std::vector<std::string>{"showBack(3, hidden)"}));
    EXPECT_EQ(state.pick, 3);
    EXPECT_EQ(state.roundOver, 0);
    EXPECT_EQ(state.wins + state.losses, 0u);

    tolp::play2(state, display);
    EXPECT_EQ(display.calls.back(), "showWins(1)");
    EXPECT_EQ(state.roundOver, 1);

    // Once the round is scored nothing more is taken, and there is nothing for play2 to score.
    display.calls.clear();
    // A refused card must not overwrite the pick, which stays 3 rather than becoming 1.
    EXPECT_FALSE(tolp::takeCard(state, display, 1));
    EXPECT_TRUE(display.calls.empty());
    EXPECT_EQ(state.pick, 3);
}

TEST(Pick, DealtCardsMatchTheScore) {
    // Whatever card is picked, it wins exactly when the face it uncovers is the leaf.
    for (int ratio = 1; ratio <= 3; ++ratio) {
        for (int card = 1; card <= 4; ++card) {
            tolpMod::RoundState state;
            state.ratio = ratio;
            RecordingDisplay display;
            // The draws differ, so nothing is redrawn: ratio 1 puts the leaf on card 3, ratio 2 on
            // cards 3 and 1, and ratio 3 on every card but 2. State and source are fresh for each
            // card because a pick closes the round and a deal uses up draws.
            ScriptedRandomSource random{0.6f, 0.1f, 0.9f};  // slots 3, 1, 4
            tolp::play(state, display, random);
            pickCard(state, display, card);
            const bool leafUncovered = display.faces[static_cast<std::size_t>(card)] == tolp::leafFace;
            EXPECT_EQ(state.wins == 1, leafUncovered) << "ratio " << ratio << " card " << card;
            EXPECT_FALSE(display.backShown[static_cast<std::size_t>(card)]);
        }
    }
}

struct CounterCase {
    std::uint64_t before;
    const char* shown;
    friend void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.before; }
};

// A pick in openRound(1, 1, 0, 2): card 1 holds the leaf and wins, card 4 loses.
struct Outcome {
    const char* name;
    int card;
    const char* call;
    // A pointer to member lets one test body seed and read either counter. The type comes from
    // wins, so losses must have the same type to fit the table.
    decltype(&tolpMod::RoundState::wins) counter;
    friend void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }
};

const Outcome outcomes[] = {
    {"win", 1, "showWins(", &tolpMod::RoundState::wins},
    {"loss", 4, "showLosses(", &tolpMod::RoundState::losses},
};

class Counters : public ::testing::TestWithParam<std::tuple<CounterCase, Outcome>> {};

TEST_P(Counters, GoOnPastSixteenAndThirtyTwoBits) {
    const auto& [c, outcome] = GetParam();
    tolpMod::RoundState state = openRound(1, 1, 0, 2);
    // Seeding the counter reaches the limits without billions of picks. From 4294967295 one more
    // pick must show 4294967296, where a 32-bit counter would wrap to 0.
    state.*outcome.counter = c.before;
    RecordingDisplay display;
    pickCard(state, display, outcome.card);
    EXPECT_EQ(display.calls.back(), std::string(outcome.call) + c.shown + ")");
    EXPECT_EQ(state.*outcome.counter, c.before + 1);
}

// Combine pairs every starting value with both outcomes: five times two gives ten tests.
INSTANTIATE_TEST_SUITE_P(Limits, Counters,
                         ::testing::Combine(::testing::Values(CounterCase{0, "1"}, CounterCase{9, "10"},
                                                              CounterCase{124, "125"}, CounterCase{65'535, "65536"},
                                                              CounterCase{std::numeric_limits<std::uint32_t>::max(),
                                                                          "4294967296"}),
                                            ::testing::ValuesIn(outcomes)));

class RatioChoice : public ::testing::TestWithParam<int> {};

TEST_P(RatioChoice, ChecksTheEntryDealsAndThenClearsTheScore) {
    const int ratio = GetParam();
    tolpMod::RoundState state = openRound(1, 2, 0, 1);
    RecordingDisplay display;
    // Card 2 is the leaf, so this leaves one win and a closed round. With the losses set below,
    // the zeros and the open round checked at the end must come from chooseRatio.
    pickCard(state, display, 2);
    state.losses = 5;
    display.calls.clear();
    ScriptedRandomSource random{0.0f, 0.3f, 0.6f};  // slots 1, 2, 3: no redraw whatever the ratio

    tolp::chooseRatio(state, display, random, ratio);

    // This has to be an ASSERT: with fewer calls the test must stop before it indexes the list and
    // steps back two from its end.
    ASSERT_GE(display.calls.size(), 4u);
    EXPECT_EQ(display.calls.front(), "checkRatio(" + std::to_string(ratio) + ")");
    EXPECT_EQ(display.calls[1], "showStatus(Dont Play Yet, 0000FF)");
    const std::vector<std::string> tail(display.calls.end() - 2, display.calls.end());
    // The score is cleared after the deal, losses first, so these two calls come last.
    EXPECT_EQ(tail, (std::vector<std::string>{"showLosses(0)", "showWins(0)"}));
    EXPECT_EQ(display.leafFaceCount(), ratio);
    EXPECT_EQ(state.ratio, ratio);
    EXPECT_EQ(state.roundOver, 0);
    EXPECT_EQ(state.wins, 0u);
    EXPECT_EQ(state.losses, 0u);
}

INSTANTIATE_TEST_SUITE_P(Entries, RatioChoice, ::testing::Values(1, 2, 3));

TEST(ResetScore, ClearsLossesThenWinsAndLeavesTheRoundAlone) {
    tolpMod::RoundState state = openRound(2, 1, 3, 0);
    RecordingDisplay display;
    pickCard(state, display, 3);
    state.losses = 4;
    // The snapshot is taken after the pick, so it holds a closed round with pick 3. The reset has
    // to preserve both while clearing one win and four losses.
    const tolpMod::RoundState before = state;
    display.calls.clear();

    tolp::resetScore(state, display);

    EXPECT_EQ(display.calls, (std::vector<std::string>{"showLosses(0)", "showWins(0)"}));
    EXPECT_EQ(state.wins, 0u);
    EXPECT_EQ(state.losses, 0u);
    EXPECT_EQ(state.roundOver, before.roundOver);
    EXPECT_EQ(state.pick, before.pick);
    EXPECT_EQ((std::array{state.leaf1, state.leaf2, state.leaf3}),
              (std::array{before.leaf1, before.leaf2, before.leaf3}));
    EXPECT_EQ(state.ratio, before.ratio);

    // The scored round stays closed: the backs still ignore clicks until the next deal.
    pickCard(state, display, 1);
    // The calls were not cleared after the reset, so the two left are its own; an accepted pick
    // would have added a hidden back and a counter, making four.
    EXPECT_EQ(display.calls.size(), 2u);
}

// A reset must not close an open round. Card 4 is leaf1, so the pick still scores and counts up
// from zero.
TEST(ResetScore, BeforeAnyPickTheRoundCanStillBeScored) {
    tolpMod::RoundState state = openRound(1, 4, 0, 1);
    RecordingDisplay display;
    tolp::resetScore(state, display);
    pickCard(state, display, 4);
    EXPECT_EQ(display.calls.back(), "showWins(1)");
}

}  // namespace
