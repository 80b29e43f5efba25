// The random sources the tests and benchmarks deal from: scripted draws, the same draws round and round, and a counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "random_source.h"

namespace tolp::testing {

// Hands out a fixed list of draws in order. Running out throws, so a deal that would otherwise
// loop for ever ends the test with a message saying so.
class ScriptedRandomSource final : public RandomSource {
public:
    ScriptedRandomSource(std::initializer_list<float> draws) : draws_(draws) {}
    explicit ScriptedRandomSource(std::vector<float> draws) : draws_(std::move(draws)) {}

    float next() override {
        if (used_ == draws_.size()) {
            throw std::runtime_error("scripted random source ran dry after " + std::to_string(used_) +
                                     " draws: the deal wanted more draws than the test scripted");
        }
        return draws_[used_++];
    }
    std::size_t used() const { return used_; }

private:
    std::vector<float> draws_;
    std::size_t used_ = 0;
};

// Cards 1, 3, 2, 4 in turn: any three draws in a row differ, so every deal ends after the fewest
// draws its ratio allows, and every run deals the same rounds.
inline std::vector<float> cyclingCards() { return {0.1f, 0.6f, 0.35f, 0.85f}; }

// Hands out the given values in order, round and round, and counts the draws so a test can tell
// whether a deal took place. It never runs dry, so it suits a window, whose handlers must not throw.
class CyclingSource final : public RandomSource {
public:
    explicit CyclingSource(std::vector<float> values = cyclingCards()) : values_(std::move(values)) {}
    float next() override {
        const float u = values_[draws_ % values_.size()];
        ++draws_;
        return u;
    }
    std::size_t draws() const { return draws_; }

private:
    std::vector<float> values_;
    std::size_t draws_ = 0;
};

// Passes the draws of another source through and counts them.
class CountingSource final : public RandomSource {
public:
    explicit CountingSource(RandomSource& inner) : inner_(inner) {}
    float next() override {
        ++count_;
        return inner_.next();
    }
    std::uint64_t count() const { return count_; }

private:
    RandomSource& inner_;
    std::uint64_t count_ = 0;
};

}  // namespace tolp::testing
