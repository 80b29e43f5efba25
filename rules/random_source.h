// Where the deal's randomness comes from: handed in, so a test can script every draw.
#pragma once

#include <cstdint>
#include <random>

namespace tolp {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // The next value u of the sequence, 0 <= u < 1.
    virtual float next() = 0;
};

// Turns 32 random bits into u: only the top 24 are kept, since a float holds 24 significant
// bits and dividing all 32 by 2^32 would round values close to 1 up to exactly 1.0.
constexpr float unitFromBits(std::uint32_t bits) { return static_cast<float>(bits >> 8) * 0x1p-24f; }

// The program's own source: a Mersenne Twister started from the operating system's entropy,
// so every launch deals different rounds. It is never re-seeded after construction.
class SystemRandomSource final : public RandomSource {
public:
    SystemRandomSource();
    // Starts from the given seed instead, so that a test's run can be replayed; the game itself
    // never uses it.
    explicit SystemRandomSource(std::uint32_t seed);
    float next() override;

private:
    std::mt19937 generator_;
};

}  // namespace tolp
