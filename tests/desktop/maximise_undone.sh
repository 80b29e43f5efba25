#!/usr/bin/env bash
# The game under an X11 window manager that offers maximise whatever the frame hints say (KWin, Openbox, fluxbox, fvwm3, Enlightenment): every maximise is undone, back to its size and place.
#
# usage: maximise_undone.sh kwin_x11|openbox|fluxbox|fvwm3|enlightenment
#
# Each window manager runs on an Xvfb of its own. For every way of maximising that it offers
# (wmctrl's _NET_WM_STATE request, a title-bar double-click, its maximise button, its key), a
# plain window without frame hints (xterm) is maximised that way first and must stay maximised, so
# the test knows the request reached the window manager; then the game must be maximised by it
# (its _NET_WM_STATE gains both maximised atoms) and come back, unmaximised, at its own size at its
# place. fvwm3 and Enlightenment delete _NET_WM_STATE when a window leaves the maximised state, where
# the others write it anew. A screenshot is taken after each attempt.
wm=${1:?name the window manager: kwin_x11, openbox, fluxbox, fvwm3 or enlightenment}
DESKTOP_CASE=$wm
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=window_manager.sh
source "$(dirname "$0")/window_manager.sh"
: "${XPROBE:?XPROBE must name the pixel probe}"
need xdotool xdotool
need xprop x11-utils
need xwininfo x11-utils
need wmctrl wmctrl
need xterm xterm
need xev x11-utils

start_window_manager "$wm"

# How far the maximise button's middle lies from the frame's right edge, in each frame's own
# theme (Breeze, Openbox's Clearlooks with its layout NLIMC, fvwm3's own and Enlightenment's
# standard theme); fluxbox shows none for the game.
case $wm in
  kwin_x11) maximise_button_from_right=55 ;;
  openbox) maximise_button_from_right=27 ;;
  fvwm3) maximise_button_from_right=32 ;;
  enlightenment) maximise_button_from_right=41 ;;
  *) maximise_button_from_right="" ;;
esac

# The ways of maximising this window manager offers, each done to WINDOW by maximise_by WAY WINDOW.
ways=(wmctrl)
case $wm in
  kwin_x11 | openbox | fvwm3) ways+=(double-click button) ;;
  # Enlightenment's title-bar double-click does not maximise.
  enlightenment) ways+=(button) ;;
  # fluxbox's title-bar double-click shades, and the frame shows the game no maximise button.
  fluxbox) ways+=(alt+F10) ;;
esac

maximise_by() {
  local way=$1 window=$2
  case $way in
    wmctrl) wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz ;;
    double-click) double_click_title "$window" ;;
    button)
      frame_of "$window"
      xdotool mousemove $((x + width + right - maximise_button_from_right)) $((y - top / 2)) click 1
      ;;
    alt+F10) xdotool windowactivate --sync "$window" key --clearmodifiers alt+F10 ;;
  esac
}

step "start a plain window without frame hints"
start_reference xterm -title tolp-reference -geometry 40x8+560+480
wm_barrier

for way in "${ways[@]}"; do
  step "maximise the reference window by $way"
  xdotool windowactivate --sync "$reference"
  maximise_by "$way" "$reference"
  wait_until 10 maximised "$reference" || fail "$way did not maximise a plain window under $wm_name: $(states "$reference")"
  wm_barrier
  ok "$way maximises a plain window, and it stays so until put back"
done

launch_game DISPLAY="$DISPLAY" XDG_SESSION_TYPE=x11
step "find the game's window"
window=$(x_window_named "$title")
[ -n "$window" ] || fail "no window titled '$title' appeared"
wait_until 10 sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q CARDINAL" || fail "$wm_name did not frame the game"
place=$(place_of "$window")
read -r _ _ w h <<<"$place"
# Its own size is 469 wide; its height holds the menu bar, whose font follows the desktop's dots per
# inch (Enlightenment's 75 make it 3 pixels lower than the usual 96), so it is the height the game
# asked for.
asked=$(xprop -id "$window" WM_NORMAL_HINTS | sed -n 's/.*user specified size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
[ "$w $h" = "469 ${asked#* }" ] || fail "the game opened at ${w}x$h, not at 469 wide and the height it asked for ($asked)"
echo "     $(xprop -id "$window" -notype _NET_WM_ALLOWED_ACTIONS)"
ok "the game is up at $place (x y width height)"
# A maximised window is wider than the game's own 469 (nothing else widens it here). How much wider
# differs among window managers and releases: what each keeps of its frame at the sides, and the
# room kept for panels (120 pixels on the right in fvwm3's own configuration), which _NET_WORKAREA
# does not hold under every release.
full_width=$((w + 1))

# full_width_configures SERIES: how many times in the series the configure events gave the game
# a maximised window's width after its own (a window manager may send several for one maximise),
# each one a maximise.
full_width_configures() {
  grep -o 'width [0-9]*,' "$desk_tmp/configures-$1.log" | tr -d , |
    awk -v full="$full_width" 'BEGIN { n = 0; was = 0 } { is = ($2 >= full); if (is && !was) n++; was = is } END { print n }'
}

# maximise_game WAY COUNT GAP: COUNT maximises of the game by WAY, each GAP seconds after the one
# before, as quickly as a player repeats them; then the game must have been maximised each time,
# and must end unmaximised at its own size and place.
maximise_game() {
  local way=$1 count=$2 gap=$3 series="$1-$2-$3" i started next
  step "maximise the game by $way, $count times $gap s apart"
  # The states the window manager gives the game, for the record: xprop reads the property when
  # told of a change, so a state that lasts less than that read may show as the one after it. The
  # sizes it gives come in the configure events themselves, which xev prints as they arrive.
  xev -id "$window" -event structure >"$desk_tmp/configures-$series.log" 2>/dev/null &
  sizes=$!
  keep "$sizes"
  xprop -id "$window" -notype -spy _NET_WM_STATE >"$desk_tmp/states-$series.log" 2>/dev/null &
  spy=$!
  keep "$spy"
  wait_until 5 test -s "$desk_tmp/states-$series.log" || fail "xprop -spy did not start on the game's window"
  xdotool windowactivate --sync "$window"
  started=$(date +%s%N)
  for ((i = 0; i < count; i++)); do
    next=$((started + i * ${gap/./} * 100000000 - $(date +%s%N)))
    [ "$next" -le 0 ] || sleep "$((next / 1000000000)).$(printf '%09d' $((next % 1000000000)))"
    maximise_by "$way" "$window"
  done
  local took=$((($(date +%s%N) - started) / 1000000))
  # Maximised each time, as the plain window was: made wider than its own width.
  maximised_each_time() { [ "$(full_width_configures "$series")" -ge "$count" ]; }
  came_back() { not_maximised "$window" && [ "$(place_of "$window")" = "$place" ]; }
  wait_until 10 maximised_each_time ||
    fail "$wm_name maximised the game $(full_width_configures "$series") times of $count by $way: $(grep -o 'width [0-9]*, height [0-9]*' "$desk_tmp/configures-$series.log" | paste -sd ' ')"
  wait_until 10 came_back
  # Settled: the window manager has handled everything sent so far, and nothing maximised it again.
  wm_barrier
  kill "$spy" "$sizes"
  wait "$spy" "$sizes" 2>/dev/null
  shot="$ARTIFACTS/$wm-$series.png"
  printf 'window 0\nshot %s\n' "$shot" | "$XPROBE" >/dev/null 2>&1 && echo "     screenshot: $shot"
  echo "     $count maximises in $took ms; sizes, in order: $(grep -o 'width [0-9]*, height [0-9]*' "$desk_tmp/configures-$series.log" |
    sed 's/width \([0-9]*\), height \([0-9]*\)/\1x\2/' | paste -sd ' ')"
  echo "     states, in order: $(sed 's/^_NET_WM_STATE:.*not found.*/(none)/; s/^_NET_WM_STATE *= *$/(none)/; s/^_NET_WM_STATE *= *//; s/_NET_WM_STATE_//g' "$desk_tmp/states-$series.log" |
    paste -sd '|' | sed 's/|/ -> /g')"
  not_maximised "$window" || fail "the game stayed maximised after $count maximises by $way: $(states "$window")"
  [ "$(place_of "$window")" = "$place" ] ||
    fail "the game came back at $(place_of "$window"), not at $place, after $count maximises by $way"
  ok "$way maximised the game $count times $gap s apart, and it came back unmaximised at $place each time"
}

# Once; again 2.5 s later; twice 0.4 s apart, as a player who clicks again; ten times within five
# seconds.
for way in "${ways[@]}"; do
  maximise_game "$way" 1 0
  maximise_game "$way" 2 2.5
  maximise_game "$way" 2 0.4
  maximise_game "$way" 10 0.5
done

# A client that maximises the game again whenever it is not, as a window manager that insists
# does: the game gives in after a few undos instead of fighting it in a loop.
step "a client insists on the game being maximised"
: "${INSIST_MAXIMISED:?INSIST_MAXIMISED must name the insisting client}"
"$INSIST_MAXIMISED" "$window" >"$desk_tmp/insist.log" 2>&1 &
keep $!
asked() { grep -c '^asked' "$desk_tmp/insist.log"; }
wait_until 10 maximised "$window" || fail "the insisting client never got the game maximised"
# Left maximised: no more undos, so no more requests, for a second and a half.
settled() {
  local before
  before=$(asked)
  sleep 1.5
  maximised "$window" && [ "$(asked)" = "$before" ]
}
wait_until 20 settled || fail "the game is still fought over after $(asked) requests: $(states "$window")"
echo "     the insisting client asked $(asked) times before the game stayed maximised, at (ms): $(awk '/^asked/ { print $4 }' "$desk_tmp/insist.log" | paste -sd ' ')"
ok "the game gave in to a client that insists, after $(asked) requests"

step "the game still runs"
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"
echo "all steps passed"
