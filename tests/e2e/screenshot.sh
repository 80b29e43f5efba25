#!/usr/bin/env bash
# The README's screenshot against the game drawn now: card 2 picked and found to hide the leaf, one win, under ratio 1.
#
# usage: screenshot.sh COMMITTED_PNG
# The real program on a private Xvfb, played with real input until a pick of card 2 wins, its
# window saved and compared with COMMITTED_PNG: the cards exactly, the rest as the toolkit may draw it. With
# TOLP_UPDATE_SCREENSHOT=1 the new picture replaces the committed one instead.

committed=${1:?usage: screenshot.sh COMMITTED_PNG}
: "${PICTURE_COMPARE:?PICTURE_COMPARE must name the picture comparer}"
E2E_CASE=screenshot
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

start_x
launch
# Each try clears the counters first, so the winning pick leaves one win and no loss.
for try in $(seq 1 40); do
  step "try $try: clear the counters, then pick card 2"
  key ctrl+r
  click_card 2
  wait_card 2 face
  [ "$reply" = leaf ] && break
  step "try $try: card 2 hid no leaf; deal again from its face"
  click_card 2
  wait_card 2 back
done
[ "$reply" = leaf ] || fail "40 picks of card 2 found no leaf"
# Every input has been handled and drawn once a later Alt+R has opened its menu.
settle
wait_card 2 leaf
shot=$ARTIFACTS/screenshot.png
step "save the window as $shot"
probe shot "$shot"
[ "$reply" = ok ] || fail "could not save the window: $reply"

if [ "${TOLP_UPDATE_SCREENSHOT:-}" = 1 ]; then
  cp "$shot" "$committed" || fail "could not write $committed"
  echo "ok   $committed written anew"
  exit 0
fi
step "compare the window with $committed"
# The cards are the program's own bitmaps, copied pixel for pixel: they must match exactly. The rest
# is the toolkit's drawing, compared as such (picture_compare's rule for a drawn window).
cards=()
for c in 1 2 3 4; do
  cards+=("$(card_image_x "$c"),$(card_image_y),100,150")
done
verdict=$("$PICTURE_COMPARE" "$shot" "$committed" "${cards[@]}") ||
  fail "the window drawn now is not the committed screenshot ($verdict); if the change is meant, run the test again with TOLP_UPDATE_SCREENSHOT=1 and commit $committed"
echo "ok   the window drawn now matches $committed: $verdict"
