#!/usr/bin/env bash
# The game under a real X11 window manager (metacity) on its own Xvfb: no maximise offered, Alt+F10 and a title double-click change nothing, the close box ends it with status 0.
#
# A window without frame hints (xev) is maximised by the same key and double-click first, so input
# that never reached the window manager cannot pass for input it ignored.
DESKTOP_CASE=metacity
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=window_manager.sh
source "$(dirname "$0")/window_manager.sh"
: "${XPROBE:?XPROBE must name the pixel probe}"
need metacity metacity
need xdotool xdotool
need xprop x11-utils
need xwininfo x11-utils
need xev x11-utils

start_xvfb
step "start metacity"
metacity --replace --sm-disable --no-composite >"$desk_tmp/metacity.log" 2>&1 &
wm_pid=$!
keep "$wm_pid"
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 10 wm_up || fail "metacity did not take the screen within 10 s"
kill -0 "$wm_pid" 2>/dev/null || fail "metacity ended"
ok "metacity manages $DISPLAY"

wm_name=metacity
# Alt+F10 toggles maximise in metacity; the barrier uses it, so that keys and clicks are what it
# waits behind.
barrier_key=alt+F10
size_of() { read -r _ _ w h <<<"$(place_of "$1")" && echo "${w}x$h"; }

step "maximise a window without hints with Alt+F10, and with a title-bar double-click"
start_reference xev -name tolp-reference -geometry 300x200+600+400
wm_barrier
double_click_title "$reference"
wait_until 5 maximised "$reference" || fail "a title-bar double-click did not maximise the reference window"
double_click_title "$reference"
wait_until 5 not_maximised "$reference" || fail "a title-bar double-click did not put the reference window back"
ok "Alt+F10 and a title-bar double-click maximise a window without hints"

launch_game DISPLAY="$DISPLAY" XDG_SESSION_TYPE=x11
step "find the game's window"
window=$(x_window_named "$title")
[ -n "$window" ] || fail "no window titled '$title' appeared"
wait_until 5 sh -c "xprop -id $window _NET_WM_ALLOWED_ACTIONS | grep -q ATOM" ||
  fail "metacity set no _NET_WM_ALLOWED_ACTIONS on the game's window"
size=$(size_of "$window")
ok "the game's window is up at $size"

step "read _NET_WM_ALLOWED_ACTIONS"
allowed=$(xprop -id "$window" -notype _NET_WM_ALLOWED_ACTIONS)
echo "     $allowed"
for action in MOVE RESIZE MINIMIZE CLOSE; do
  [[ $allowed == *"_NET_WM_ACTION_$action"[,$'\n']* || $allowed == *"_NET_WM_ACTION_$action" ]] ||
    fail "metacity does not allow $action: $allowed"
done
[[ $allowed != *MAXIMIZE* ]] || fail "metacity allows maximise: $allowed"
ok "move, resize, minimise and close are allowed; maximise is not"

# Every state metacity gives the game from here on: with the hints honoured, never maximised, so
# the game's own guard against maximise never has anything to undo.
xprop -id "$window" -notype -spy _NET_WM_STATE >"$desk_tmp/game-states.log" 2>/dev/null &
keep $!
# And every size it gives the game, as the configure events carry it: a maximise too brief for
# xprop to read the property in time still shows there.
xev -id "$window" -event structure >"$desk_tmp/game-configures.log" 2>/dev/null &
keep $!
wait_until 5 test -s "$desk_tmp/game-states.log" || fail "xprop -spy did not start on the game's window"

step "Alt+F10 on the game's window"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F10
wm_barrier
not_maximised "$window" || fail "Alt+F10 maximised the game: $(states "$window")"
[ "$(size_of "$window")" = "$size" ] || fail "Alt+F10 changed the window from $size to $(size_of "$window")"
ok "Alt+F10 leaves it at $size, not maximised"

step "double-click the title bar"
xdotool windowactivate --sync "$window"
double_click_title "$window"
wm_barrier
not_maximised "$window" || fail "a title-bar double-click maximised the game: $(states "$window")"
[ "$(size_of "$window")" = "$size" ] || fail "a title-bar double-click changed the size to $(size_of "$window")"
ok "a title-bar double-click leaves it as it was"

step "read the states the game went through"
[ -s "$desk_tmp/game-states.log" ] || fail "xprop -spy recorded no state of the game"
! grep -q MAXIMIZED "$desk_tmp/game-states.log" ||
  fail "metacity maximised the game at some point: $(paste -sd ' ' "$desk_tmp/game-states.log")"
sizes=$(grep -o 'width [0-9]*, height [0-9]*' "$desk_tmp/game-configures.log" | sed 's/width \([0-9]*\), height \([0-9]*\)/\1x\2/' | sort -u | paste -sd ' ')
[ -z "$sizes" ] || [ "$sizes" = "$size" ] || fail "metacity gave the game other sizes than $size: $sizes"
ok "the game was never maximised, not even for a moment, nor given another size"

shot="$ARTIFACTS/metacity.png"
printf 'window 0\nshot %s\n' "$shot" | "$XPROBE" >/dev/null 2>&1 && echo "     screenshot: $shot"

xdotool windowactivate --sync "$window"
step "click the close box"
# The close box sits in the title bar's right-hand corner, a square as high as the bar.
xdotool mousemove $((x + width - top / 2)) $((y - top / 2)) click 1
status=$(game_status 10) || fail "the game still runs 10 s after its close box was clicked"
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status after its close box was clicked"
ok "the close box ended the game with status 0"
echo "all steps passed"
