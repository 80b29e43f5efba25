// The program's default random source.
#include "random_source.h"

#include <array>

namespace tolp {

namespace {

// A full-width start state for the twister from the operating system's entropy source.
std::mt19937 seededFromSystem() {
    std::random_device entropy;
    std::array<std::uint32_t, std::mt19937::state_size> words{};
    for (auto& word : words) {
        word = entropy();
    }
    std::seed_seq seeds(words.begin(), words.end());
    return std::mt19937(seeds);
}

}  // namespace

SystemRandomSource::SystemRandomSource() : generator_(seededFromSystem()) {}

SystemRandomSource::SystemRandomSource(std::uint32_t seed) : generator_(seed) {}

float SystemRandomSource::next() { return unitFromBits(static_cast<std::uint32_t>(generator_())); }

}  // namespace tolp
