// Test stand-ins for the rules' two outlets: a display that records every operation and a scripted random source.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "display.h"
#include "random_source.h"

namespace tolp::testing {

// Records each display operation as one readable line, and keeps what a window would be showing.
class RecordingDisplay final : public Display {
public:
    std::vector<std::string> calls;
    std::array<int, cardCount + 1> faces{};       // image per card, index 1..4; 0 = never set
    std::array<bool, cardCount + 1> backShown{};  // index 1..4

    void showStatus(std::string_view text, Colour colour) override {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(colour));
        calls.push_back("showStatus(" + std::string(text) + ", " + hex + ")");
    }
    void showBack(int card, bool shown) override {
        backShown.at(static_cast<std::size_t>(card)) = shown;
        calls.push_back("showBack(" + std::to_string(card) + (shown ? ", shown)" : ", hidden)"));
    }
    void showFace(int card, int image) override {
        faces.at(static_cast<std::size_t>(card)) = image;
        calls.push_back("showFace(" + std::to_string(card) + ", " + std::to_string(image) + ")");
    }
    void showWins(std::uint64_t count) override { calls.push_back("showWins(" + std::to_string(count) + ")"); }
    void showLosses(std::uint64_t count) override { calls.push_back("showLosses(" + std::to_string(count) + ")"); }
    void checkRatio(int ratio) override { calls.push_back("checkRatio(" + std::to_string(ratio) + ")"); }

    int leafFaceCount() const {
        int n = 0;
        for (int card = 1; card <= cardCount; ++card) {
            n += faces[static_cast<std::size_t>(card)] == leafFace ? 1 : 0;
        }
        return n;
    }
};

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

}  // namespace tolp::testing
