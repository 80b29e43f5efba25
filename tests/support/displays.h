// The displays the rules' tests and benchmarks show a round on: one that records every operation, and ones that show
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display.h"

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

// Shows nothing: every operation is an empty call through the interface, as cheap as a display
// can be while the rules still make each call.
class NullDisplay : public Display {
public:
    void showStatus(std::string_view, Colour) override {}
    void showBack(int, bool) override {}
    void showFace(int, int) override {}
    void showWins(std::uint64_t) override {}
    void showLosses(std::uint64_t) override {}
    void checkRatio(int) override {}
};

// Keeps only the faces, so a million deals stay quick even under the sanitizers.
class FacesOnlyDisplay final : public NullDisplay {
public:
    std::array<int, cardCount + 1> faces{};  // image per card, index 1..4
    void showFace(int card, int image) override { faces[static_cast<std::size_t>(card)] = image; }
};

}  // namespace tolp::testing
