# Shared steps of the play-through tests: the game started as a user starts it, real pointer and key input, and the pixel probe; the rest comes from tests/support/lib.sh.
# shellcheck shell=bash disable=SC2034 # the layout constants are read by cases.sh
#
# Sourced by cases.sh. Needs TOLP (the built program), XPROBE (the pixel probe) and ARTIFACTS
# (where failure screenshots go) in the environment.

: "${XPROBE:?XPROBE must name the pixel probe}"
test_kind=e2e
test_verbose=${E2E_VERBOSE:-}
# shellcheck source=../support/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/lib.sh"

e2e_name=${E2E_CASE:-e2e}
e2e_win=""
e2e_top=0
rm -f "$ARTIFACTS/$e2e_name-failure.png"

# The window's layout in pixels, measured from the top-left corner of the area below the menu bar.
readonly client_width=469 client_height=277
card_left() { echo $((16 + 112 * ($1 - 1))); }
readonly card_top=24 card_width=104 card_height=154
readonly wins_area="24 216 81 49" losses_area="360 216 81 49"
readonly play_again_x=168 play_again_y=248 exit_x=296 exit_y=248

# A failure saves what the screen shows and prints the program's output.
show_screen_and_output() {
  if [ -n "${DISPLAY:-}" ] && [ -n "${PROBE_PID:-}" ]; then
    local shot="$ARTIFACTS/$e2e_name-failure.png"
    probe window 0 >/dev/null 2>&1
    if probe shot "$shot" >/dev/null 2>&1 && [ "$reply" = ok ]; then
      echo "  screenshot of the screen: $shot" >&2
    fi
  fi
  if [ -s "$test_tmp/game.log" ]; then
    echo "  the program's output:" >&2
    sed 's/^/    /' "$test_tmp/game.log" >&2
  fi
}
on_failure show_screen_and_output

stop_probe() {
  [ -n "${PROBE_PID:-}" ] && kill "$PROBE_PID" 2>/dev/null
  return 0
}
on_cleanup stop_probe

# Starts a private Xvfb and the pixel probe, with nothing of the user's session let through.
start_x() {
  clean_environment
  need xdotool xdotool
  start_xvfb
  export QT_QPA_PLATFORM=xcb
  coproc PROBE { exec "$XPROBE"; }
  probe ping
  [ "$reply" = ok ] || fail "the pixel probe did not answer: $reply"
}

# probe COMMAND...: one command to the pixel probe; its answer is left in $reply.
probe() {
  reply=""
  [ -n "${PROBE_PID:-}" ] || { reply="error probe not running"; return 1; }
  printf '%s\n' "$*" >&"${PROBE[1]}" || { reply="error probe gone"; return 1; }
  IFS= read -r -t $((e2e_wait_ms / 1000 + 20)) reply <&"${PROBE[0]}" || { reply="error probe did not answer"; return 1; }
}

# A command the game runs under (valgrind), and how long a wait for the screen may last.
e2e_launch_prefix=()
e2e_wait_ms=3000
e2e_start_s=20

# launch [ARG...]: starts the game as a user would and waits for its window; sets e2e_win.
launch() {
  step "start the game${*:+ with arguments $*}"
  start_game "${e2e_launch_prefix[@]}" "$TOLP" "$@"
  step "find the game's window"
  # Asked again until the deadline rather than once with --sync: a search gives up at once when a
  # window goes away while it reads the tree, as the menus of a game that just ended may.
  local deadline=$((SECONDS + e2e_start_s))
  e2e_win=""
  while :; do
    e2e_win=$(xdotool search --onlyvisible --name '^The Davivev Game' 2>/dev/null | head -n1)
    [ -z "$e2e_win" ] || break
    [ -e "$test_tmp/game.status" ] && fail "the game ended with status $(cat "$test_tmp/game.status") before its window appeared"
    [ "$SECONDS" -lt "$deadline" ] || fail "no visible window titled 'The Davivev Game...' appeared within $e2e_start_s s"
    sleep 0.05
  done
  probe window "$e2e_win"
  step "give the game's window the keyboard"
  # No window manager runs here, so the test hands the window the focus itself.
  xdotool mousemove --window "$e2e_win" 460 10
  timeout 5 xdotool windowfocus --sync "$e2e_win" || fail "the window did not take the keyboard focus"
  find_client_top
}

# The menu bar lies inside the window above the game's own area; its grey background starts
# where the menu bar ends. The first card back must then lie where the layout puts it.
find_client_top() {
  step "find the area below the menu bar"
  local tries=0
  while :; do
    probe clienttop 3
    e2e_top=$reply
    case "$e2e_top" in
      '' | *[!0-9]*) fail "cannot find the window's grey background: $reply" ;;
    esac
    probe card "$(card_image_x 1)" "$(card_image_y)"
    [ "${reply%% *}" = back ] && return 0
    tries=$((tries + 1))
    [ "$tries" -gt $((e2e_wait_ms / 30)) ] && fail "card 1's back is not at ($(card_image_x 1), $(card_image_y)) in the window: $reply"
    sleep 0.05
  done
}

# Window coordinates of the top-left corner of card c's 100 x 150 picture, inside its border.
card_image_x() { echo $(($(card_left "$1") + 2)); }
card_image_y() { echo $((e2e_top + card_top + 2)); }

# click_at X Y: a real left click at client coordinates X Y, sent by the pixel probe through XTest
# as xdotool sends it. A process started for each click or key costs little time on an idle
# machine and a lot on a busy one, and the ratio case clicks and types some 2,800 times.
click_at() {
  probe click "$1" $(($2 + e2e_top))
  [ "$reply" = ok ] || fail "cannot click at ($1, $2): $reply"
}

# click_card C: a click on card C. Successive clicks take turns over five points of the card, far
# enough apart that two quick clicks on one card are two clicks, not a double-click (which the
# toolkit reports only for presses close together in place as well as in time).
e2e_clicks=0
readonly click_dx=(52 26 78 26 78) click_dy=(77 35 119 119 35)
click_card() {
  local i=$((e2e_clicks % 5))
  e2e_clicks=$((e2e_clicks + 1))
  click_at $(($(card_left "$1") + click_dx[i])) $((card_top + click_dy[i]))
}

# key KEY...: real key presses (ctrl+p, alt+r, Escape), sent by the pixel probe as click_at's are.
key() {
  probe key "$@"
  [ "$reply" = ok ] || fail "cannot press $*: $reply"
}

# card_state C: "back", "miss", "leaf" or "unknown" for card C as it shows now.
card_state() {
  probe card "$(card_image_x "$1")" "$(card_image_y)"
  reply=${reply%% *}
}

# wait_card C WANT [MS]: waits until card C shows WANT (back, miss, leaf or face); the state
# reached is left in $reply, and a timeout fails the test.
wait_card() {
  probe waitcard "$(card_image_x "$1")" "$(card_image_y)" "$2" "${3:-$e2e_wait_ms}"
  case "$reply" in
    timeout* | error*) fail "card $1 should show $2 but shows: $reply" ;;
  esac
  reply=${reply%% *}
}

# area_hash "X Y W H": hash of an area given in client coordinates, left in $reply.
area_hash() {
  local x y w h
  read -r x y w h <<<"$1"
  probe hash "$x" $((y + e2e_top)) "$w" "$h"
  case "$reply" in error*) fail "cannot read the area $1: $reply" ;; esac
}

# The menu bar as an area in client coordinates: the rows above the area below it.
menu_bar_area() {
  echo "0 $((-e2e_top)) $client_width $e2e_top"
}

# wait_area "X Y W H" eq|ne HASH [MS]: waits for the area to match (eq) or leave (ne) HASH.
wait_area() {
  local x y w h
  read -r x y w h <<<"$1"
  probe waithash "$x" $((y + e2e_top)) "$w" "$h" "$2" "$3" "${4:-$e2e_wait_ms}"
  case "$reply" in
    timeout* | error*) return 1 ;;
  esac
  return 0
}

# menu_closed: whether the game shows no window but its own, so no menu is open.
menu_closed() {
  ! xdotool search --onlyvisible --class tolp 2>/dev/null | grep -vqx "$e2e_win"
}

# settle: returns once the game has handled, and drawn, all the input sent before it, so that a
# step can check that an input changed nothing without merely waiting a while. X delivers input
# in order, so once the menu bar shows the menu that a later Alt+R opens, every earlier click and
# key has been handled; the menu bar is drawn in the same window as the cards and counters, so
# whatever those inputs changed there is on the screen by then. Esc closes the menu and a second
# Esc leaves the menu bar. The menu lies over the top of the cards while it is open, so a card is
# checked afterwards with wait_card, which also waits for the area under the menu to be redrawn.
settle() {
  step "settle: open the Ratio menu with Alt+R, which follows every earlier input"
  area_hash "$(menu_bar_area)"
  local bar=$reply
  key alt+r
  wait_area "$(menu_bar_area)" ne "$bar" || fail "Alt+R left the menu bar as it was"
  step "settle: Esc, Esc closes the Ratio menu and leaves the menu bar"
  # The second Esc waits for the menu to be gone: sent while the menu still holds the keyboard,
  # it reaches the closing menu instead of the menu bar.
  key Escape
  wait_until $((e2e_wait_ms / 1000)) menu_closed || fail "Esc left the Ratio menu open"
  key Escape
  wait_area "$(menu_bar_area)" eq "$bar" || fail "the menu bar did not return to how it looked before Alt+R"
}

# wait_exit [any]: waits as long as any other wait for the game to end; fails unless it ended
# with status 0, or with "any" leaves the status in $reply.
wait_exit() {
  local deadline=$(($(date +%s%N) / 1000000 + e2e_wait_ms))
  until reply=$(game_status 0); do
    [ $(($(date +%s%N) / 1000000)) -gt "$deadline" ] && fail "the game still runs $e2e_wait_ms ms later"
    sleep 0.01
  done
  [ "${1:-}" = any ] || [ "$reply" = 0 ] || fail "the game ended with exit status $reply, not 0"
  # Ended: the clean-up has no game left to stop.
  game_pid=""
}
