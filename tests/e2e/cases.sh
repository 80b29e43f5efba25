#!/usr/bin/env bash
# Play-through tests of the built game on a private X server, driven with real pointer and key input: cases.sh CASE.
#
# Each case starts its own Xvfb, launches the program as a user would and watches the screen;
# a failure names the step and leaves a screenshot in ARTIFACTS.

E2E_CASE=${1:?usage: cases.sh CASE}
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# Both counters read "0": the hashes of the two counter areas at launch.
remember_zero_counters() {
  step "read both counters at launch"
  area_hash "$wins_area"
  wins_zero=$reply
  area_hash "$losses_area"
  losses_zero=$reply
}

all_backs() {
  local card
  for card in 1 2 3 4; do
    wait_card "$card" back
  done
}

# expect_counters_zero WHY: both counter areas look as they did at launch.
expect_counters_zero() {
  wait_area "$wins_area" eq "$wins_zero" || fail "the wins counter does not read 0 $1"
  wait_area "$losses_area" eq "$losses_zero" || fail "the losses counter does not read 0 $1"
}

case_title() {
  start_x
  launch
  step "read the title"
  local title
  title=$(xdotool getwindowname "$e2e_win")
  [ "$title" = "The Davivev Game v. 1.1.4" ] || fail "the title reads '$title'"
  step "measure the window"
  probe geometry
  local width height
  read -r width height <<<"$reply"
  [ "$width" = "$client_width" ] || fail "the window is $width pixels wide, not $client_width"
  [ $((height - e2e_top)) = "$client_height" ] ||
    fail "the area below the $e2e_top-pixel menu bar is $((height - e2e_top)) pixels high, not $client_height"
  [ "$e2e_top" -ge 10 ] && [ "$e2e_top" -le 60 ] || fail "the menu bar is $e2e_top pixels high"
  step "first showing: four card backs"
  all_backs
}

# A click on each card in turn uncovers it and moves the counter its face calls for; a replay
# between the picks covers it again.
case_pick_each_card() {
  start_x
  launch
  remember_zero_counters
  local card face wins=$wins_zero losses=$losses_zero other
  for card in 1 2 3 4; do
    step "card $card: all backs shown before the pick"
    all_backs
    step "card $card: click its back"
    click_card "$card"
    wait_card "$card" face
    face=$reply
    step "card $card: the other cards stay covered"
    for other in 1 2 3 4; do
      [ "$other" = "$card" ] && continue
      card_state "$other"
      [ "$reply" = back ] || fail "card $other shows '$reply' after card $card was picked"
    done
    step "card $card uncovered the $face face: the $([ "$face" = leaf ] && echo wins || echo losses) counter moves"
    if [ "$face" = leaf ]; then
      wait_area "$wins_area" ne "$wins" || fail "the wins counter did not change"
      wins=$reply
      area_hash "$losses_area"
      [ "$reply" = "$losses" ] || fail "the losses counter changed on a win"
    else
      wait_area "$losses_area" ne "$losses" || fail "the losses counter did not change"
      losses=$reply
      area_hash "$wins_area"
      [ "$reply" = "$wins" ] || fail "the wins counter changed on a loss"
    fi
    step "card $card: a second back in the same round is ignored"
    other=$((card % 4 + 1))
    click_card "$other"
    settle
    step "card $card: the second back, card $other, stays and neither counter moves"
    wait_card "$other" back
    wait_area "$wins_area" eq "$wins" || fail "the wins counter moved on a second pick"
    wait_area "$losses_area" eq "$losses" || fail "the losses counter moved on a second pick"
    step "card $card: Play Again covers it"
    click_at "$play_again_x" "$play_again_y"
    wait_card "$card" back
  done
}

# Ctrl+P and a click on the uncovered face each cover the card; Ctrl+R clears both counters
# and leaves the round as it is.
case_cover_and_reset() {
  start_x
  launch
  remember_zero_counters
  step "pick card 2"
  click_card 2
  wait_card 2 face
  step "Ctrl+P covers card 2"
  key ctrl+p
  wait_card 2 back
  step "pick card 3"
  click_card 3
  wait_card 3 face
  step "a click on the uncovered face of card 3 covers it"
  click_card 3
  wait_card 3 back
  step "the next click at the same place picks card 3 in the new round"
  click_card 3
  wait_card 3 face
  local face=$reply
  step "the counters have moved"
  area_hash "$wins_area"
  local wins=$reply
  area_hash "$losses_area"
  [ "$wins" != "$wins_zero" ] || [ "$reply" != "$losses_zero" ] || fail "two picks left both counters at 0"
  step "Ctrl+R clears both counters"
  key ctrl+r
  expect_counters_zero "after Ctrl+R"
  step "Ctrl+R leaves the uncovered face of card 3 showing"
  card_state 3
  [ "$reply" = "$face" ] || fail "card 3 shows '$reply' after Ctrl+R, not the $face face"
  step "after Ctrl+R the backs still ignore clicks until the next deal"
  click_card 1
  settle
  step "card 1 stays covered and both counters still read 0"
  wait_card 1 back
  expect_counters_zero "after a click on a back in a scored round"
}

# menu_open: whether a menu of the game's is open (it opens as a window of its own).
menu_open() {
  xdotool search --onlyvisible --class tolp 2>/dev/null | grep -vqx "$e2e_win"
}

# open_menu KEYS: presses KEYS (alt+r, say) and waits for a menu's popup to show.
open_menu() {
  key "$1"
  wait_until $((e2e_wait_ms / 1000)) menu_open || fail "$1 opened no menu"
}

# choose_ratio_by KEYS N: opens the Ratio menu with Alt+R, presses KEYS, and waits for the menu
# to close again.
choose_ratio_by() {
  local keys=$1
  step "choose ratio $2: Alt+R, then $keys"
  open_menu alt+r
  # shellcheck disable=SC2086 # KEYS is a list of key names
  key $keys
  wait_until $((e2e_wait_ms / 1000)) menu_closed || fail "the Ratio menu is still open after $keys"
}

# choose_ratio N: the Ratio menu by keyboard as a player uses it, Alt+R then the digit.
choose_ratio() {
  choose_ratio_by "$1" "$1"
}

# play_round R: round R picks card R mod 4 + 1, leaves the face it uncovers in $face_shown, then
# replays by Ctrl+P, by a click on that face or by the Play Again button, in turn.
play_round() {
  local round=$1 card=$(($1 % 4 + 1))
  step "round $round: pick card $card"
  click_card "$card"
  wait_card "$card" face
  face_shown=$reply
  step "round $round: replay"
  case $((round % 3)) in
    0) key ctrl+p ;;
    1) click_card "$card" ;;
    2) click_at "$play_again_x" "$play_again_y" ;;
  esac
  wait_card "$card" back
}

# play_rounds N: N rounds of pick and replay, the card and the way of replaying taken in turn;
# leaves the number of leaf faces uncovered in $leaves.
play_rounds() {
  local round
  leaves=0
  for ((round = 0; round < $1; round++)); do
    play_round "$round"
    [ "$face_shown" = leaf ] && leaves=$((leaves + 1))
  done
}

# expect_rate RATIO ROUNDS LOW HIGH: over ROUNDS rounds under RATIO the leaf shows between LOW
# and HIGH times. Bounds come from the binomial law (see CMakeLists.txt).
expect_rate() {
  play_rounds "$2"
  step "ratio $1: the leaf showed $leaves times in $2 rounds"
  echo "ratio $1: leaf in $leaves of $2 rounds (bounds $3..$4)"
  [ "$leaves" -ge "$3" ] && [ "$leaves" -le "$4" ] ||
    fail "ratio $1: the leaf showed $leaves times in $2 rounds, outside $3..$4"
}

case_ratio() {
  start_x
  launch
  remember_zero_counters
  step "score a pick before the ratio changes"
  click_card 1
  wait_card 1 face
  choose_ratio 3
  step "ratio 3 dealt anew and cleared the score"
  all_backs
  expect_counters_zero "after ratio 3 was chosen"
  expect_rate 3 "$RATIO3_ROUNDS" "$RATIO3_LOW" "$RATIO3_HIGH"
  choose_ratio 1
  all_backs
  expect_counters_zero "after ratio 1 was chosen"
  expect_rate 1 "$RATIO1_ROUNDS" "$RATIO1_LOW" "$RATIO1_HIGH"
}

# The hash of each counter reading "1", learnt from single picks each followed by Ctrl+R.
learn_counters_at_one() {
  wins_one="" losses_one=""
  local round=0
  while [ -z "$wins_one" ] || [ -z "$losses_one" ]; do
    round=$((round + 1))
    [ "$round" -gt 80 ] && fail "80 single picks gave no win or no loss"
    step "learn how a counter at 1 looks: pick $round"
    click_card 1
    wait_card 1 face
    if [ "$reply" = leaf ]; then
      wait_area "$wins_area" ne "$wins_zero" || fail "a win left the wins counter unchanged"
      wins_one=$reply
    else
      wait_area "$losses_area" ne "$losses_zero" || fail "a loss left the losses counter unchanged"
      losses_one=$reply
    fi
    key ctrl+r
    expect_counters_zero "after Ctrl+R"
    key ctrl+p
    wait_card 1 back
  done
}

# A fast double-click on a back picks the card once and leaves its face showing.
case_double_click() {
  start_x
  launch
  remember_zero_counters
  learn_counters_at_one
  local card face
  for card in 2 4; do
    step "double-click the back of card $card"
    xdotool mousemove --window "$e2e_win" $(($(card_left "$card") + card_width / 2)) \
      $((e2e_top + card_top + card_height / 2)) click --repeat 2 --delay 60 1
    wait_card "$card" face
    face=$reply
    # The second click has been handled by now: had it counted as a click on the face, it would
    # have dealt anew and covered the card.
    settle
    step "card $card still shows its $face face after the double-click"
    wait_card "$card" "$face"
    step "the double-click on card $card counted once"
    if [ "$face" = leaf ]; then
      wait_area "$wins_area" eq "$wins_one" || fail "the wins counter does not read 1"
      wait_area "$losses_area" eq "$losses_zero" || fail "the losses counter does not read 0"
    else
      wait_area "$losses_area" eq "$losses_one" || fail "the losses counter does not read 1"
      wait_area "$wins_area" eq "$wins_zero" || fail "the wins counter does not read 0"
    fi
    key ctrl+r
    expect_counters_zero "after Ctrl+R"
    key ctrl+p
    wait_card "$card" back
  done
}

# A click on a back right after another input, quick enough for the toolkit to pair the two
# clicks as a double-click, or after a pause. A double-click counts as one pick only when its first
# click picked that card in this round; after any deal, the next click on a back picks it. Each row:
# what comes first (card 2 is picked by a click before it, except in the "face" rows, where its face
# already shows), the pace, and what card 2 must show at the end.
readonly quick_pick_rows=(
  "click fast face" # a double-click on a back: one pick, its face stays
  "click slow back" # two clicks: a pick, then the click on its face deals
  "ctrl+p fast face"
  "ctrl+p slow face"
  "button fast face"
  "button slow face"
  "menu fast face"
  "menu slow face"
  "face fast face" # the click on the face deals; the next, on the back, picks
  "face slow face"
)
case_quick_pick() {
  start_x
  launch
  local row first pace want x y bx by between wrong=()
  x=$(($(card_left 2) + card_width / 2))
  y=$((e2e_top + card_top + card_height / 2))
  bx=$play_again_x
  by=$((e2e_top + play_again_y))
  for row in "${quick_pick_rows[@]}"; do
    read -r first pace want <<<"$row"
    step "$first, $pace: a new round"
    key ctrl+p
    all_backs
    # Apart from the row before it, which the toolkit would otherwise pair with this one.
    sleep 0.6
    between=(sleep 0)
    [ "$pace" = slow ] && between=(sleep 0.6)
    step "$first, $pace: then a click on card 2"
    case $first in
      click) xdotool mousemove --window "$e2e_win" "$x" "$y" click --delay 0 1 ;;
      ctrl+p) xdotool mousemove --window "$e2e_win" "$x" "$y" click --delay 0 1 key --delay 0 ctrl+p ;;
      button) xdotool mousemove --window "$e2e_win" "$x" "$y" click --delay 0 1 \
        mousemove --window "$e2e_win" "$bx" "$by" click --delay 0 1 ;;
      menu)
        xdotool mousemove --window "$e2e_win" "$x" "$y" click --delay 0 1 key --delay 0 alt+o p
        # Once the menu has dealt and gone: a click sent while it still holds the pointer is the
        # menu's, not the card's, however quick the player.
        wait_card 2 back
        wait_until 5 menu_closed || fail "the Options menu stayed open after P"
        ;;
      face)
        xdotool mousemove --window "$e2e_win" "$x" "$y" click --delay 0 1
        wait_card 2 face
        sleep 0.6
        xdotool click --delay 0 1
        ;;
    esac
    "${between[@]}"
    xdotool mousemove --window "$e2e_win" "$x" "$y" click --delay 0 1
    settle
    step "$first, $pace: card 2 shows its $want"
    probe waitcard "$(card_image_x 2)" "$(card_image_y)" "$want" "$e2e_wait_ms"
    case "$reply" in
      error*) fail "cannot read card 2: $reply" ;;
      timeout*)
        reply=${reply#timeout }
        echo "$first, $pace: card 2 shows ${reply%% *}, not its $want"
        wrong+=("$first $pace")
        ;;
      *) echo "$first, $pace: card 2 shows its $want" ;;
    esac
  done
  [ ${#wrong[@]} -eq 0 ] || fail "a click on card 2 went wrong after: $(printf '%s\n' "${wrong[@]}" | paste -sd ',' | sed 's/,/, /g')"
}

case_exit_ctrl_x() {
  start_x
  launch
  step "Ctrl+X ends the game"
  key ctrl+x
  wait_exit
}

# Exit has no access key: with the File menu open, E, its first character, chooses it.
case_exit_menu_keys() {
  start_x
  launch
  step "Alt+F opens the File menu"
  open_menu alt+f
  game_status 0 >/dev/null && fail "Alt+F alone ended the game"
  step "E chooses Exit, which ends the game"
  key e
  wait_exit
}

case_exit_button() {
  start_x
  launch
  step "the Exit button ends the game"
  click_at "$exit_x" "$exit_y"
  wait_exit
}

case_exit_close_request() {
  start_x
  launch
  step "a close request from the window system ends the game"
  probe close
  [ "$reply" = ok ] || fail "cannot send the close request: $reply"
  wait_exit
}

# menu_left KEY: the left edge, in window coordinates, of the menu that KEY opens (alt+f, alt+r):
# a menu opens beneath its title, so its left edge is the title's. Left in $reply.
menu_left() {
  step "find the title that $1 opens"
  key "$1"
  local popup="" tries=0
  until popup=$(xdotool search --onlyvisible --class tolp 2>/dev/null | grep -vx "$e2e_win" | head -n1) && [ -n "$popup" ]; do
    tries=$((tries + 1))
    [ "$tries" -gt $((e2e_wait_ms / 10)) ] && fail "$1 opened no menu"
    sleep 0.01
  done
  local popup_x window_x
  popup_x=$(xdotool getwindowgeometry --shell "$popup" | sed -n 's/^X=//p')
  window_x=$(xdotool getwindowgeometry --shell "$e2e_win" | sed -n 's/^X=//p')
  key Escape Escape
  while xdotool search --onlyvisible --class tolp 2>/dev/null | grep -vqx "$e2e_win"; do sleep 0.01; done
  reply=$((popup_x - window_x))
}

# Exit chosen from a menu opened by a press on its title dragged out of the window, with a click
# on another title, a shortcut and a click on the table queued behind it: the window's end is the
# program's end, whatever those open on the way out. Each run is a game of its own.
case_exit_with_input_queued() {
  start_x
  local run runs=${EXIT_RUNS:-10} file_x ratio_x win_x win_y bar_y alive=0
  for ((run = 1; run <= runs; run++)); do
    launch
    menu_left alt+f
    file_x=$((reply + 12))
    menu_left alt+r
    ratio_x=$((reply + 12))
    # Screen coordinates: the window may be gone before the last of these reach the server.
    read -r win_x win_y <<<"$(xdotool getwindowgeometry --shell "$e2e_win" | sed -n 's/^[XY]=//p' | paste -sd ' ')"
    bar_y=$((win_y + e2e_top / 2))
    step "run $run: press on File, drag out of the window and release there; then E, a click on Ratio, Ctrl+A and a click on the table"
    xdotool mousemove $((win_x + file_x)) "$bar_y" mousedown 1 mousemove $((win_x + 600)) $((win_y + 500)) mouseup 1 \
      key --delay 0 e mousemove $((win_x + ratio_x)) "$bar_y" click --delay 0 1 key --delay 0 ctrl+a \
      mousemove $((win_x + 200)) $((win_y + e2e_top + 200)) click --delay 0 1
    step "run $run: the game ends"
    if ! reply=$(game_status 3); then
      xdotool search --onlyvisible --name '^The Davivev Game' >/dev/null 2>&1 &&
        fail "run $run: the window is still shown: Exit was not chosen"
      alive=$((alive + 1))
      echo "run $run: the window is gone and the program still runs"
      kill "$game_pid"
      game_status 5 >/dev/null
    elif [ "$reply" != 0 ]; then
      fail "run $run: the game ended with exit status $reply, not 0"
    fi
    game_pid=""
  done
  echo "$alive of $runs runs left the program running"
  [ "$alive" = 0 ] || fail "$alive of $runs runs left the program running after its window closed"
}

# The frame offers minimise and close but no maximise, read from the Motif hints the window
# sets for the window manager.
case_frame_hints() {
  start_x
  launch
  step "read the window's Motif hints"
  local line
  line=$(xprop -id "$e2e_win" _MOTIF_WM_HINTS)
  echo "$line"
  local values
  values=$(sed -n 's/^_MOTIF_WM_HINTS([^)]*) = //p' <<<"$line" | tr -d ' ')
  [ -n "$values" ] || fail "the window sets no Motif hints, so a window manager would offer maximise: $line"
  local flags functions decorations
  IFS=, read -r flags functions decorations _ <<<"$values"
  flags=$((flags)) functions=$((functions)) decorations=$((decorations))
  # A hint word with its "all" bit set lists what is taken away instead of what is offered.
  offered() { # offered WORD ALLBIT BIT
    if (($1 & $2)); then ((!($1 & $3))); else (($1 & $3)); fi
  }
  local func_all=1 func_minimise=8 func_maximise=16 func_close=32
  local decor_all=1 decor_minimise=32 decor_maximise=64
  step "the hints take maximise away"
  ((flags & 1)) || ((flags & 2)) || fail "the Motif hints restrict neither functions nor decorations: $values"
  if ((flags & 1)); then
    ! offered "$functions" "$func_all" "$func_maximise" || fail "the window offers the maximise function: $values"
    offered "$functions" "$func_all" "$func_minimise" || fail "the window does not offer minimise: $values"
    offered "$functions" "$func_all" "$func_close" || fail "the window does not offer close: $values"
  fi
  if ((flags & 2)); then
    ! offered "$decorations" "$decor_all" "$decor_maximise" || fail "the frame carries a maximise button: $values"
    offered "$decorations" "$decor_all" "$decor_minimise" || fail "the frame carries no minimise button: $values"
  fi
}

# Arguments that are not the toolkit's own change nothing: the game starts and plays as usual.
case_foreign_arguments() {
  start_x
  launch --frobnicate -x 42 --ratio=3 some-file.txt
  step "the title is the usual one"
  local title
  title=$(xdotool getwindowname "$e2e_win")
  [ "$title" = "The Davivev Game v. 1.1.4" ] || fail "the title reads '$title'"
  all_backs
  remember_zero_counters
  step "a pick plays as usual"
  click_card 4
  wait_card 4 face
  if [ "$reply" = leaf ]; then
    wait_area "$wins_area" ne "$wins_zero" || fail "the wins counter did not move"
  else
    wait_area "$losses_area" ne "$losses_zero" || fail "the losses counter did not move"
  fi
  step "Ctrl+X still ends it"
  key ctrl+x
  wait_exit
}

# A scripted session under valgrind's memcheck: start, a dozen picks and replays, ratio
# changes, a reset and Ctrl+X. It passes only with no memory error and no byte definitely
# lost; valgrind.supp holds the few reports from inside system libraries, each explained.
case_valgrind_session() {
  local log="$ARTIFACTS/valgrind-session.log"
  rm -f "$log"
  e2e_launch_prefix=(valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite
    --error-exitcode=99 --child-silent-after-fork=yes --num-callers=40
    --suppressions="$(dirname "$0")/valgrind.supp" --log-file="$log")
  # Under memcheck the game runs some twenty times slower.
  e2e_wait_ms=30000 e2e_start_s=120
  start_x
  launch
  remember_zero_counters
  local round
  for ((round = 0; round < 12; round++)); do
    play_round "$round"
    if [ "$round" = 5 ]; then
      choose_ratio_by "Down Down Return" 3
      expect_counters_zero "after ratio 3 was chosen"
    fi
  done
  choose_ratio_by "Down Return" 2
  click_card 2
  wait_card 2 face
  step "Ctrl+R"
  key ctrl+r
  expect_counters_zero "after Ctrl+R"
  step "Ctrl+X ends the session"
  key ctrl+x
  wait_exit any
  local status=$reply
  step "read valgrind's report"
  grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|All heap blocks' "$log"
  [ "$status" = 0 ] || fail "the session under valgrind ended with exit status $status (99: memcheck found errors); see $log"
  grep -q 'ERROR SUMMARY: 0 errors' "$log" || fail "valgrind found memory errors; see $log"
  grep -qE 'definitely lost: 0 bytes|All heap blocks were freed' "$log" || fail "memory was definitely lost; see $log"
}

declare -F "case_$E2E_CASE" >/dev/null || { echo "cases.sh: no case '$E2E_CASE'" >&2; exit 2; }
"case_$E2E_CASE"
echo "passed: $E2E_CASE"
