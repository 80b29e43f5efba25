// The game's whole memory: the round state record shared by the rules and the window.
#pragma once

#include <cstdint>

namespace tolpMod {

// One instance lives for the life of the process (the window owns it); nothing of it is saved.
struct RoundState {
    int ratio = 1;      // leaf slots a deal puts in play: 1, 2 or 3
    int leaf1 = 0;      // slot 1, always in play: the card (1..4) holding a leaf
    int leaf2 = 0;      // slot 2, in play when ratio >= 2
    int leaf3 = 0;      // slot 3, in play when ratio == 3
    int pick = 0;       // the card last picked, kept across deals; 0 until the first pick
    int roundOver = 0;  // 0 while the round waits for a pick, 1 once it is scored
    std::uint64_t wins = 0;
    std::uint64_t losses = 0;
};

}  // namespace tolpMod
