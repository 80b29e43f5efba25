// The game rules: dealing, picking and scoring, the ratio choice and the score reset.
#pragma once

#include "display.h"
#include "random_source.h"
#include "tolpMod.h"

namespace tolp {

// One slot value, 1..4, from one draw: one card for each quarter of the range of u.
int drawSlot(RandomSource& random);

// Deals a new round under the current ratio; may be called in any state.
void play(tolpMod::RoundState& state, Display& display, RandomSource& random);

// What a click on the back of card 1..4 does before the scoring: while the round waits for its
// pick, records the card as the pick and hides its back. Returns whether it did, that is whether
// play2 is to score the pick; a window's handler calls its own play2 then.
bool takeCard(tolpMod::RoundState& state, Display& display, int card);

// Scores state.pick against the slots in play.
void play2(tolpMod::RoundState& state, Display& display);

// Chooses ratio 1..3: sets the check marks, deals anew and clears the score.
void chooseRatio(tolpMod::RoundState& state, Display& display, RandomSource& random, int ratio);

// Zeroes both counters and shows them, losses first.
void resetScore(tolpMod::RoundState& state, Display& display);

}  // namespace tolp
