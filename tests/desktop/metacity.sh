#!/usr/bin/env bash
# The game under a real X11 window manager (metacity) on its own Xvfb: no maximise offered, Alt+F10 and a title double-click change nothing, the close box ends it with status 0.
#
# A window without frame hints (xev) is maximised by the same key and double-click first, so input
# that never reached the window manager cannot pass for input it ignored.
DESKTOP_CASE=metacity
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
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

states() { xprop -id "$1" -notype _NET_WM_STATE 2>/dev/null; }
maximised() { states "$1" | grep -q '_NET_WM_STATE_MAXIMIZED'; }
size_of() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

# frame_of WINDOW: the window manager's frame around it, as frame_x frame_y frame_w (the frame
# window's place and width), top (the title bar's height) and right_extent.
frame_of() {
  local frame
  frame=$(xwininfo -id "$1" -tree | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$frame" ] || fail "the window $1 has no frame"
  read -r top right_extent <<<"$(xprop -id "$1" -notype _NET_FRAME_EXTENTS |
    sed -n 's/^_NET_FRAME_EXTENTS = [0-9]*, \([0-9]*\), \([0-9]*\), [0-9]*$/\2 \1/p')"
  [ -n "$top" ] && [ "$top" -gt 0 ] || fail "no title bar in the frame extents of $1"
  read -r frame_x frame_y frame_w <<<"$(xwininfo -id "$frame" |
    awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } END { print x, y, w }')"
}

# double_click_title WINDOW: a double-click a third of the way along its title bar.
double_click_title() {
  frame_of "$1"
  xdotool mousemove $((frame_x + frame_w / 3)) $((frame_y + top / 2)) click --repeat 2 --delay 60 1
}

not_maximised() { ! maximised "$1"; }

# wm_barrier: returns once metacity has handled all input sent before it. Input reaches the window
# manager in order, so once a key on the reference window has taken effect, every earlier key
# and click has been handled too; the reference is toggled twice, ending as it was.
wm_barrier() {
  xdotool windowactivate --sync "$reference" key --clearmodifiers alt+F10
  wait_until 10 maximised "$reference" || fail "metacity did not handle Alt+F10 on the reference window"
  xdotool key --clearmodifiers alt+F10
  wait_until 10 not_maximised "$reference" || fail "metacity did not put the reference window back"
}

step "maximise a window without hints with Alt+F10, and with a title-bar double-click"
xev -name tolp-reference -geometry 300x200+600+400 >/dev/null 2>&1 &
keep $!
reference=$(x_window_named tolp-reference)
[ -n "$reference" ] || fail "the reference window did not appear"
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

step "Alt+F10 on the game's window"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F10
wm_barrier
! maximised "$window" || fail "Alt+F10 maximised the game: $(states "$window")"
[ "$(size_of "$window")" = "$size" ] || fail "Alt+F10 changed the window from $size to $(size_of "$window")"
ok "Alt+F10 leaves it at $size, not maximised"

frame_of "$window"

step "double-click the title bar"
xdotool windowactivate --sync "$window"
double_click_title "$window"
wm_barrier
! maximised "$window" || fail "a title-bar double-click maximised the game: $(states "$window")"
[ "$(size_of "$window")" = "$size" ] || fail "a title-bar double-click changed the size to $(size_of "$window")"
ok "a title-bar double-click leaves it as it was"

step "read the states the game went through"
[ -s "$desk_tmp/game-states.log" ] || fail "xprop -spy recorded no state of the game"
! grep -q MAXIMIZED "$desk_tmp/game-states.log" ||
  fail "metacity maximised the game at some point: $(paste -sd ' ' "$desk_tmp/game-states.log")"
ok "the game was never maximised, not even for a moment"

shot="$ARTIFACTS/metacity.png"
printf 'window 0\nshot %s\n' "$shot" | "$XPROBE" >/dev/null 2>&1 && echo "     screenshot: $shot"

xdotool windowactivate --sync "$window"
step "click the close box"
# The close box sits in the title bar's right-hand corner, a square as high as the bar.
xdotool mousemove $((frame_x + frame_w - right_extent - top / 2)) $((frame_y + top / 2)) click 1
status=$(game_status 10) || fail "the game still runs 10 s after its close box was clicked"
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status after its close box was clicked"
ok "the close box ended the game with status 0"
echo "all steps passed"
