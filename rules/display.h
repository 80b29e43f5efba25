// The short list of things the rules ask a front end to show; the only way out of the rules.
#pragma once

#include <cstdint>
#include <string_view>

namespace tolp {

// A 24-bit colour laid out as 0x00BBGGRR: blue in the high byte, red in the low byte.
using Colour = std::uint32_t;
inline constexpr Colour statusRed = 0x000000FF;
inline constexpr Colour statusBlue = 0x00FF0000;

constexpr int redOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

// Card image numbers, as the program's resources number its bitmaps.
inline constexpr int missFace = 1;
inline constexpr int leafFace = 2;
inline constexpr int cardBack = 3;

inline constexpr int cardCount = 4;

class Display {
public:
    virtual ~Display() = default;
    virtual void showStatus(std::string_view text, Colour colour) = 0;
    // A hidden back uncovers the face of the same card, which lies beneath it.
    virtual void showBack(int card, bool shown) = 0;
    virtual void showFace(int card, int image) = 0;
    virtual void showWins(std::uint64_t count) = 0;
    virtual void showLosses(std::uint64_t count) = 0;
    virtual void checkRatio(int ratio) = 0;
};

}  // namespace tolp
