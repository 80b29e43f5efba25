// The game rules, driven by the window's handlers and shown only through the display operations.
#include "rules.h"

namespace tolp {

namespace {

bool allDiffer(const tolpMod::RoundState& s) { return s.leaf1 != s.leaf2 && s.leaf1 != s.leaf3 && s.leaf2 != s.leaf3; }

void layLeaf(Display& display, int slot) {
    if (slot >= 1 && slot <= cardCount) {
        display.showFace(slot, leafFace);
    }
}

}  // namespace

int drawSlot(RandomSource& random) {
    const float u = random.next();
    // Whole part of 4u, plus one: 1..4. Every value names a card, so a deal always hides
    // exactly `ratio` leaves.
    // u is never negative, so truncation is the whole part and needs no call into the maths library.
    return static_cast<int>(u * 4.0f) + 1;
}

void play(tolpMod::RoundState& state, Display& display, RandomSource& random) {
    display.showStatus("Dont Play Yet", statusRed);
    state.roundOver = 0;

    state.leaf1 = drawSlot(random);
    state.leaf2 = state.ratio >= 2 ? drawSlot(random) : 0;
    state.leaf3 = state.ratio >= 3 ? drawSlot(random) : 0;

    // The loop looks at all three slots whatever the ratio, so the slots outside play
    // (which start at 0) are moved apart too; leaf1 is never redrawn.
    while (!allDiffer(state)) {
        if (state.leaf1 == state.leaf2) {
            state.leaf2 = drawSlot(random);
        }
        if (state.leaf1 == state.leaf3) {
            state.leaf3 = drawSlot(random);
        }
        if (state.leaf2 == state.leaf3) {
            state.leaf3 = drawSlot(random);
        }
    }

    display.showStatus("Play Now", statusBlue);
    // Every back goes up before any face changes, so no newly laid face is ever on view.
    for (int card = 1; card <= cardCount; ++card) {
        display.showBack(card, true);
    }
    for (int card = 1; card <= cardCount; ++card) {
        display.showFace(card, state.leaf1 == card ? leafFace : missFace);
    }
    // Each further slot in play turns its own card to the leaf. A slot names at most one card, so
    // this is the same as looking it up over all four cards, without a branch on every card.
    if (state.ratio >= 2) {
        layLeaf(display, state.leaf2);
    }
    if (state.ratio >= 3) {
        layLeaf(display, state.leaf3);
    }
}

bool takeCard(tolpMod::RoundState& state, Display& display, int card) {
    if (state.roundOver != 0) {
        return false;
    }
    state.pick = card;
    display.showBack(card, false);
    return true;
}

void play2(tolpMod::RoundState& state, Display& display) {
    if (state.roundOver != 0) {
        return;
    }
    const bool win = state.pick == state.leaf1 || (state.ratio >= 2 && state.pick == state.leaf2) ||
                     (state.ratio >= 3 && state.pick == state.leaf3);
    state.roundOver = 1;
    if (win) {
        ++state.wins;
        display.showWins(state.wins);
    } else {
        ++state.losses;
        display.showLosses(state.losses);
    }
}

void chooseRatio(tolpMod::RoundState& state, Display& display, RandomSource& random, int ratio) {
    state.ratio = ratio;
    display.checkRatio(ratio);
    play(state, display, random);
    resetScore(state, display);
}

void resetScore(tolpMod::RoundState& state, Display& display) {
    state.wins = 0;
    state.losses = 0;
    display.showLosses(state.losses);
    display.showWins(state.wins);
}

}  // namespace tolp
