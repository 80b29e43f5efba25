// Dealing a round: the slot draw, worked deals with scripted draws, the display sequence, and a
// statistical sweep with the program's own random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <ostream>
#include <vector>

#include "displays.h"
#include "random_sources.h"
#include "rules.h"

using tolp::testing::CountingSource;
using tolp::testing::FacesOnlyDisplay;
using tolp::testing::RecordingDisplay;
using tolp::testing::ScriptedRandomSource;

namespace {

struct SlotCase {
    float u;
    int slot;
    // Keeps test names short: ctest shows whatever gtest prints for a parameter.
    friend void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.u << " -> " << c.slot; }
};

class DrawSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(DrawSlot, GivesOneCardForEachQuarterOfTheRange) {
    ScriptedRandomSource random{GetParam().u};
    EXPECT_EQ(tolp::drawSlot(random), GetParam().slot) << "u = " << GetParam().u;
    EXPECT_EQ(random.used(), 1u);
}

const float justBelowOne = std::nextafter(1.0f, 0.0f);

INSTANTIATE_TEST_SUITE_P(Boundaries, DrawSlot,
                         ::testing::Values(SlotCase{0.0f, 1}, SlotCase{std::nextafter(0.25f, 0.0f), 1},
                                           SlotCase{0.25f, 2}, SlotCase{0.49f, 2}, SlotCase{0.5f, 3},
                                           SlotCase{std::nextafter(0.75f, 0.0f), 3}, SlotCase{0.75f, 4},
                                           SlotCase{0.9999f, 4}, SlotCase{justBelowOne, 4}));

TEST(UnitFromBits, StaysBelowOneAndKeepsTwentyFourBits) {
    EXPECT_EQ(tolp::unitFromBits(0), 0.0f);
    EXPECT_LT(tolp::unitFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(tolp::unitFromBits(0xFFFFFFFFu), justBelowOne);
    EXPECT_EQ(tolp::unitFromBits(0x80000000u), 0.5f);
    // The low eight bits fall below a float's precision near 1 and are dropped, not rounded up.
    EXPECT_EQ(tolp::unitFromBits(0xFFFFFF00u), tolp::unitFromBits(0xFFFFFFFFu));
}

// A worked deal: the draws it is given, the slots it ends with, the faces it lays (1 miss, 2 leaf)
// and how many draws it takes.
struct WorkedDeal {
    const char* name;
    int ratio;
    std::vector<float> draws;
    std::array<int, 3> slots;
    std::array<int, 4> faces;
    std::size_t drawsUsed;
    friend void PrintTo(const WorkedDeal& d, std::ostream* os) { *os << d.name; }
};

class WorkedDeals : public ::testing::TestWithParam<WorkedDeal> {};

TEST_P(WorkedDeals, EndWithTheseSlotsAndFaces) {
    const WorkedDeal& deal = GetParam();
    tolpMod::RoundState state;
    state.ratio = deal.ratio;
    state.leaf2 = state.leaf3 = 4;  // left over from an earlier deal; the deal must not read them
    RecordingDisplay display;
    ScriptedRandomSource random(deal.draws);

    tolp::play(state, display, random);

    EXPECT_EQ((std::array{state.leaf1, state.leaf2, state.leaf3}), deal.slots);
    EXPECT_EQ((std::array{display.faces[1], display.faces[2], display.faces[3], display.faces[4]}), deal.faces);
    EXPECT_EQ(random.used(), deal.drawsUsed);
    EXPECT_EQ(display.leafFaceCount(), deal.ratio);
}

INSTANTIATE_TEST_SUITE_P(
    ScriptedDraws, WorkedDeals,
    ::testing::Values(
        // leaf1 3; leaf3 moves off 0 in one pass; the third draw is never needed.
        WorkedDeal{"ratio1_onePass", 1, {0.5f, 0.1f, 0.9f}, {3, 0, 1}, {1, 1, 2, 1}, 2},
        // leaf3 first lands on leaf1's card, so a second pass moves it again.
        WorkedDeal{"ratio1_twoPasses", 1, {0.5f, 0.6f, 0.9f}, {3, 0, 4}, {1, 1, 2, 1}, 3},
        // The draws already differ from each other and from the 0 outside play: no pass.
        WorkedDeal{"ratio2_noPass", 2, {0.7f, 0.1f, 0.5f}, {3, 1, 0}, {2, 1, 2, 1}, 2},
        WorkedDeal{"ratio2_cards2and4", 2, {0.3f, 0.9f}, {2, 4, 0}, {1, 2, 1, 2}, 2},
        // leaf2 equals leaf1 and is redrawn; leaf3 stays 0 out of play.
        WorkedDeal{"ratio2_redrawLeaf2", 2, {0.3f, 0.4f, 0.9f}, {2, 4, 0}, {1, 2, 1, 2}, 3},
        // All three equal: step 1 moves leaf2 to 3, step 2 moves leaf3 to 3, step 3 sees them
        // equal and moves leaf3 to 1.
        WorkedDeal{"ratio3_allEqual", 3, {0.3f, 0.3f, 0.3f, 0.7f, 0.7f, 0.1f}, {2, 3, 1}, {2, 2, 2, 1}, 6},
        // Step 3's redraw lands leaf3 on leaf1, which only the next pass's step 2 can see.
        WorkedDeal{"ratio3_twoPasses", 3, {0.1f, 0.1f, 0.6f, 0.6f, 0.1f, 0.9f}, {1, 3, 4}, {2, 1, 2, 2}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Deal, SendsItsDisplayOperationsInOrder) {
    tolpMod::RoundState state;
    state.ratio = 3;
    state.roundOver = 1;
    RecordingDisplay display;
    ScriptedRandomSource random{0.8f, 0.3f, 0.0f};  // slots 4, 2, 1: no redraw

    tolp::play(state, display, random);

    const std::vector<std::string> expected{
        "showStatus(Dont Play Yet, 0000FF)",
        "showStatus(Play Now, FF0000)",
        "showBack(1, shown)",
        "showBack(2, shown)",
        "showBack(3, shown)",
        "showBack(4, shown)",
        // leaf1 first, over all four cards; then leaf2's and leaf3's cards turned to the leaf.
        "showFace(1, 1)",
        "showFace(2, 1)",
        "showFace(3, 1)",
        "showFace(4, 2)",
        "showFace(2, 2)",
        "showFace(1, 2)",
    };
    EXPECT_EQ(display.calls, expected);
    EXPECT_EQ(state.roundOver, 0);
}

TEST(Deal, LeavesPickAndScoreAloneAndReopensTheRound) {
    tolpMod::RoundState state;
    state.pick = 2;
    state.roundOver = 1;
    state.wins = 7;
    state.losses = 9;
    RecordingDisplay display;
    ScriptedRandomSource random{0.1f, 0.9f};

    tolp::play(state, display, random);

    EXPECT_EQ(state.pick, 2);
    EXPECT_EQ(state.wins, 7u);
    EXPECT_EQ(state.losses, 9u);
    EXPECT_EQ(state.roundOver, 0);
    for (int card = 1; card <= 4; ++card) {
        EXPECT_TRUE(display.backShown[static_cast<std::size_t>(card)]) << "card " << card;
    }
}

TEST(ScriptedSource, RunningDryEndsTheDealWithAMessage) {
    tolpMod::RoundState state;
    state.ratio = 3;
    RecordingDisplay display;
    ScriptedRandomSource random{0.3f, 0.3f, 0.3f, 0.3f, 0.3f};  // never lets the slots differ
    try {
        tolp::play(state, display, random);
        FAIL() << "a deal whose draws never differ cannot end";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("ran dry after 5 draws"), std::string::npos) << e.what();
    }
}

// The sweep's seed: TOLP_SWEEP_SEED when it is set, so that a failing sweep can be replayed.
constexpr std::uint32_t defaultSweepSeed = 20261222;

std::uint32_t sweepSeed() {
    const char* text = std::getenv("TOLP_SWEEP_SEED");
    return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0)) : defaultSweepSeed;
}

// Chi-square critical values at p = 1e-6, so the sweep never fails by chance but a skewed draw
// (say one that gives 0 a fifth of the time) fails by orders of magnitude.
double criticalChiSquare(std::size_t degreesOfFreedom) {
    return degreesOfFreedom == 3 ? 30.66 : degreesOfFreedom == 5 ? 35.89 : 0.0;
}

class Sweep : public ::testing::TestWithParam<int> {};

TEST_P(Sweep, EveryDealHidesRatioLeavesAndEachCardSetIsEquallyLikely) {
    const int ratio = GetParam();
    constexpr int deals = 1'000'000;
    const std::uint32_t seed = sweepSeed();
    const std::string replay = "  [replay with TOLP_SWEEP_SEED=" + std::to_string(seed) + "]";
    tolpMod::RoundState state;
    state.ratio = ratio;
    FacesOnlyDisplay display;
    tolp::SystemRandomSource seeded(seed);
    CountingSource random(seeded);
    std::map<unsigned, std::uint64_t> leafSets;  // bit mask of leaf cards -> deals
    std::uint64_t longestDeal = 0;

    for (int i = 0; i < deals; ++i) {
        const std::uint64_t before = random.count();
        tolp::play(state, display, random);
        longestDeal = std::max(longestDeal, random.count() - before);

        unsigned mask = 0;
        for (int card = 1; card <= 4; ++card) {
            if (display.faces[static_cast<std::size_t>(card)] == tolp::leafFace) {
                mask |= 1u << (card - 1);
            }
        }
        ASSERT_EQ(std::popcount(mask), ratio)
            << "deal " << i << " slots " << state.leaf1 << state.leaf2 << state.leaf3 << replay;
        ++leafSets[mask];
    }

    // Ratio 1 has 4 possible leaf cards, ratio 2 has 6 pairs, ratio 3 has 4 triples.
    const std::size_t categories = ratio == 2 ? 6 : 4;
    ASSERT_EQ(leafSets.size(), categories) << replay;
    const double expected = static_cast<double>(deals) / static_cast<double>(categories);
    double chiSquare = 0;
    for (const auto& [mask, count] : leafSets) {
        chiSquare += (static_cast<double>(count) - expected) * (static_cast<double>(count) - expected) / expected;
    }
    const double average = static_cast<double>(random.count()) / deals;
    std::cout << "seed " << seed << ", ratio " << ratio << ": " << deals << " deals, chi-square " << chiSquare
              << " over " << categories << " leaf sets (limit " << criticalChiSquare(categories - 1) << "), " << average
              << " draws a deal on average, longest deal " << longestDeal << " draws\n";
    RecordProperty("seed", std::to_string(seed));
    RecordProperty("chi_square", std::to_string(chiSquare));
    RecordProperty("longest_deal_draws", std::to_string(longestDeal));
    EXPECT_LT(chiSquare, criticalChiSquare(categories - 1)) << replay;
}

INSTANTIATE_TEST_SUITE_P(Ratios, Sweep, ::testing::Values(1, 2, 3));

}  // namespace
