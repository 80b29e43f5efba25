// A whole click on a card back for the tests and benchmarks that play the rules without a window.
#pragma once

#include "display.h"
#include "rules.h"
#include "tolpMod.h"

namespace tolp::testing {

// What Form1's back handlers do: takeCard, then play2 when the pick was taken; once per round.
inline void pickCard(tolpMod::RoundState& state, Display& display, int card) {
    if (takeCard(state, display, card)) {
        play2(state, display);
    }
}

}  // namespace tolp::testing
