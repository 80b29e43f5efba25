// Google Benchmark of the rules: a deal under each ratio against the bare draws and display calls it must make, and a
// pick.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench_table.h"
#include "displays.h"
#include "gbench_support.h"
#include "pick_card.h"
#include "random_sources.h"
#include "rules.h"

namespace {

using tolp::testing::CountingSource;
using tolp::testing::NullDisplay;

// One benchmark iteration deals this many rounds (or makes the matching number of draws), so the
// two sides of the comparison do the same whole number of draws on average.
constexpr int dealsPerBatch = 1000;

// The deal's redraw loop makes its draw count random; a million deals pin its mean to about 1e-3.
double averageDrawsPerDeal(int ratio) {
    constexpr int deals = 1'000'000;
    tolp::SystemRandomSource system;
    CountingSource counting(system);
    NullDisplay display;
    tolpMod::RoundState round;
    round.ratio = ratio;
    for (int i = 0; i < deals; ++i) {
        tolp::play(round, display, counting);
    }
    return static_cast<double>(counting.count()) / deals;
}

void dealBatch(benchmark::State& state, int ratio) {
    tolp::SystemRandomSource system;
    tolp::RandomSource& random = system;
    NullDisplay display;
    tolpMod::RoundState round;
    round.ratio = ratio;
    for (auto _ : state) {
        for (int i = 0; i < dealsPerBatch; ++i) {
            tolp::play(round, display, random);
        }
        benchmark::DoNotOptimize(round.leaf1);
    }
    state.SetItemsProcessed(state.iterations() * dealsPerBatch);
}

// `draws` draws through the interface, out of the optimiser's reach as the rules' own draws are:
// it cannot see which source is behind them.
[[gnu::noipa]] float makeDraws(tolp::RandomSource& random, long draws) {
    float sum = 0.0f;
    for (long i = 0; i < draws; ++i) {
        sum += random.next();
    }
    return sum;
}

void drawBatch(benchmark::State& state, long draws) {
    tolp::SystemRandomSource system;
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeDraws(system, draws));
    }
    state.SetItemsProcessed(state.iterations() * draws);
}

// The display operations a deal under `ratio` must make, in its order, with nothing else: the two
// statuses, the four backs, the four faces and one further leaf for each slot beyond the first.
// Kept out of the optimiser's reach, so every call goes through the interface as the rules' calls
// do, rather than being guessed to the do-nothing display and dropped.
[[gnu::noipa]] void makeDealCalls(tolp::Display& display, int ratio, int card) {
    display.showStatus("Dont Play Yet", tolp::statusRed);
    display.showStatus("Play Now", tolp::statusBlue);
    for (int c = 1; c <= tolp::cardCount; ++c) {
        display.showBack(c, true);
    }
    for (int c = 1; c <= tolp::cardCount; ++c) {
        display.showFace(c, c == card ? tolp::leafFace : tolp::missFace);
    }
    for (int slot = 2; slot <= ratio; ++slot) {
        display.showFace(card % tolp::cardCount + 1, tolp::leafFace);
    }
}

void displayBatch(benchmark::State& state, int ratio) {
    NullDisplay display;
    int card = 1;
    for (auto _ : state) {
        for (int i = 0; i < dealsPerBatch; ++i) {
            makeDealCalls(display, ratio, card);
            card = card % tolp::cardCount + 1;
        }
        benchmark::DoNotOptimize(card);
    }
    state.SetItemsProcessed(state.iterations() * dealsPerBatch);
}

constexpr int displayCallsPerDeal(int ratio) { return 2 + 2 * tolp::cardCount + (ratio - 1); }

// A pick on an open round, scored; the round is reopened by hand so that no deal is timed with it.
void pick(benchmark::State& state) {
    tolp::SystemRandomSource system;
    NullDisplay display;
    tolpMod::RoundState round;
    round.ratio = 2;
    tolp::play(round, display, system);
    int card = 1;
    for (auto _ : state) {
        round.roundOver = 0;
        tolp::testing::pickCard(round, display, card);
        card = card % tolp::cardCount + 1;
        benchmark::DoNotOptimize(round.wins);
    }
}

std::string dealName(int ratio) { return "deal/ratio:" + std::to_string(ratio); }
std::string drawsName(int ratio) { return "draws/ratio:" + std::to_string(ratio); }
std::string displayName(int ratio) { return "display_calls/ratio:" + std::to_string(ratio); }

}  // namespace

int main(int argc, char** argv) {
    if (!benchSupport::initialise(argc, argv)) {
        return 2;
    }

    std::array<double, 4> drawsPerDeal{};
    std::array<long, 4> drawsPerBatch{};
    for (int ratio = 1; ratio <= 3; ++ratio) {
        drawsPerDeal[ratio] = averageDrawsPerDeal(ratio);
        drawsPerBatch[ratio] = std::lround(drawsPerDeal[ratio] * dealsPerBatch);
        std::printf("ratio %d: %.4f draws per deal on average\n", ratio, drawsPerDeal[ratio]);
    }

    for (int ratio = 1; ratio <= 3; ++ratio) {
        benchmark::RegisterBenchmark(dealName(ratio).c_str(), dealBatch, ratio)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(drawsName(ratio).c_str(), drawBatch, drawsPerBatch[ratio])
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(displayName(ratio).c_str(), displayBatch, ratio)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("pick", pick)->Unit(benchmark::kNanosecond);

    benchSupport::MedianCollector collector;
    if (!benchSupport::runAll(collector)) {
        return 1;
    }

    // A deal's floor is what it cannot do without: its draws and its display calls, each made bare.
    for (int ratio = 1; ratio <= 3; ++ratio) {
        const double deal = collector.median(dealName(ratio)) / dealsPerBatch;
        const double draws = collector.median(drawsName(ratio)) / dealsPerBatch;
        const double calls = collector.median(displayName(ratio)) / dealsPerBatch;
        if (std::isnan(deal) || std::isnan(draws) || std::isnan(calls)) {
            continue;
        }
        const double ratioToFloor = deal / (draws + calls);
        // The floor leaves out the redraw loop's tests on random slots, which the rules must make
        // and no branch predictor can foresee; the figure is reported, not held to a goal.
        benchTable::row({.measure = "deal, ratio " + std::to_string(ratio) + " (do-nothing display)",
                         .value = benchTable::fixed(deal, 1) + " ns",
                         .floor = benchTable::fixed(drawsPerDeal[ratio], 3) + " bare draws " +
                                  benchTable::fixed(draws, 1) + " ns + " + std::to_string(displayCallsPerDeal(ratio)) +
                                  " bare display calls " + benchTable::fixed(calls, 1) + " ns",
                         .ratio = benchTable::times(ratioToFloor),
                         .goal = benchTable::reported("the loop's unforeseeable branches")});
    }
    // A pick's floor: its two display calls, the back hidden and the score shown, made bare.
    const double pickNs = collector.median("pick");
    const double callNs = collector.median(displayName(1)) / dealsPerBatch / displayCallsPerDeal(1);
    if (!std::isnan(pickNs) && !std::isnan(callNs)) {
        benchTable::row({.measure = "pick and score (do-nothing display)",
                         .value = benchTable::fixed(pickNs, 1) + " ns",
                         .floor = "2 bare display calls " + benchTable::fixed(2 * callNs, 1) + " ns",
                         .ratio = benchTable::times(pickNs / (2 * callNs)),
                         .goal = benchTable::reported("a few nanoseconds, far under any click")});
    }
    return 0;
}
