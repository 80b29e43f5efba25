#!/usr/bin/env bash
# The game's window at start under a window manager that takes the window's own place (Openbox): at the layout's place where that fits, else moved on so the whole frame lies on the screen.
#
# On a 1024 x 768 screen the layout's place fits at scale 1 and reaches past the right and bottom
# edges at scale 2 (Qt's QT_SCALE_FACTOR), where the window is twice as large.
DESKTOP_CASE=on_screen
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=window_manager.sh
source "$(dirname "$0")/window_manager.sh"
need xdotool xdotool
need xprop x11-utils
need xwininfo x11-utils
need openbox openbox
export HOME="$desk_tmp/home" XDG_CONFIG_HOME="$desk_tmp/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

start_xvfb
step "start Openbox"
openbox --replace >"$desk_tmp/openbox.log" 2>&1 &
keep $!
wm_name=Openbox
wm_up() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}
wait_until 20 wm_up || fail "Openbox did not take the screen within 20 s"
read -r screen_width screen_height <<<"$(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')"

# start_at SCALE: starts the game at that scale, and sets place ("X Y WIDTH HEIGHT" of its own
# area) and frame (the same of its frame) once Openbox has framed it.
start_at() {
  launch_game DISPLAY="$DISPLAY" XDG_SESSION_TYPE=x11 QT_SCALE_FACTOR="$1"
  step "scale $1: find the game's window"
  window=$(x_window_named "$title")
  [ -n "$window" ] || fail "no window titled '$title' appeared"
  wait_until 10 sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q CARDINAL" || fail "Openbox did not frame the game"
  sleep 0.3
  place=$(place_of "$window")
  frame_of "$window"
  local h
  read -r _ _ _ h <<<"$place"
  frame="$((x - left)) $((y - top)) $((width + left + right)) $((h + top + $(bottom_extent "$window")))"
  echo "     scale $1: the window at $place, its frame at $frame, on a ${screen_width}x$screen_height screen"
}
# bottom_extent WINDOW: the frame's extent below the window, which frame_of leaves out.
bottom_extent() { xprop -id "$1" -notype _NET_FRAME_EXTENTS | sed -n 's/^_NET_FRAME_EXTENTS = [0-9]*, [0-9]*, [0-9]*, \([0-9]*\)$/\1/p'; }

start_at 1
[ "$place" = "108 97 469 296" ] || fail "at scale 1 the window is at $place, not at the layout's 108 97 469 296"
ok "at scale 1 the window keeps the layout's place"
kill "$game_pid"
game_status 5 >/dev/null
game_pid=""

start_at 2
read -r fx fy fw fh <<<"$frame"
[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$screen_width" ] && [ $((fy + fh)) -le "$screen_height" ] ||
  fail "at scale 2 the window's frame, at $frame, reaches off the ${screen_width}x$screen_height screen"
ok "at scale 2 the whole frame lies on the screen"
echo "all steps passed"
