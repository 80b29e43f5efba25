#!/usr/bin/env bash
# The game's window at start under a window manager (Openbox, fluxbox, fvwm3, Enlightenment): at the layout's place where that fits and the window manager takes a window's own place, else moved on so the whole frame lies on the screen.
#
# usage: on_screen.sh openbox|fluxbox|fvwm3|enlightenment
#
# On a 1024 x 768 screen the layout's place fits at scale 1 and reaches past the right and bottom
# edges at scale 2 (Qt's QT_SCALE_FACTOR), where the window is twice as large. fluxbox tells the
# frame's size only after the window is first shown.
wm=${1:?name the window manager: openbox, fluxbox, fvwm3 or enlightenment}
DESKTOP_CASE=on_screen-$wm
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=window_manager.sh
source "$(dirname "$0")/window_manager.sh"
: "${XPROBE:?XPROBE must name the pixel probe}"
need xdotool xdotool
need xprop x11-utils
need xwininfo x11-utils

start_window_manager "$wm"
read -r screen_width screen_height <<<"$(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')"

# start_at SCALE: starts the game at that scale, and waits until the window manager has framed it.
start_at() {
  launch_game DISPLAY="$DISPLAY" XDG_SESSION_TYPE=x11 QT_SCALE_FACTOR="$1"
  step "scale $1: find the game's window"
  window=$(x_window_named "$title")
  [ -n "$window" ] || fail "no window titled '$title' appeared"
  wait_until 10 sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q CARDINAL" || fail "$wm_name did not frame the game"
  sleep 0.3
  measure
}
# measure: sets place ("X Y WIDTH HEIGHT" of the window's own area) and frame (the same of its
# frame, by the extents the window manager gives).
measure() {
  place=$(place_of "$window")
  frame_of "$window"
  local h
  read -r _ _ _ h <<<"$place"
  frame="$((x - left)) $((y - top)) $((width + left + right)) $((h + top + $(bottom_extent "$window")))"
}
frame_on_screen() {
  measure
  local fx fy fw fh
  read -r fx fy fw fh <<<"$frame"
  [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$screen_width" ] && [ $((fy + fh)) -le "$screen_height" ]
}
show_place() { echo "     scale $1: the window at $place, its frame at $frame, on a ${screen_width}x$screen_height screen"; }
# bottom_extent WINDOW: the frame's extent below the window, which frame_of leaves out.
bottom_extent() { xprop -id "$1" -notype _NET_FRAME_EXTENTS | sed -n 's/^_NET_FRAME_EXTENTS = [0-9]*, [0-9]*, [0-9]*, \([0-9]*\)$/\1/p'; }

start_at 1
show_place 1
# fvwm3 (with the configuration it ships) and Enlightenment do not keep a window's own place to the
# pixel (they put the game at 108 106 and 108 123), so only the other two are held to it.
case $wm in
  openbox | fluxbox)
    [ "$place" = "108 97 469 296" ] || fail "at scale 1 the window is at $place, not at the layout's 108 97 469 296"
    ok "at scale 1 the window keeps the layout's place"
    ;;
esac
kill "$game_pid"
game_status 5 >/dev/null
game_pid=""

start_at 2
# The game moves its window once the frame's size is known, which may be a moment after it is
# framed.
wait_until 5 frame_on_screen
show_place 2
frame_on_screen || fail "at scale 2 the window's frame, at $frame, reaches off the ${screen_width}x$screen_height screen"
shot="$ARTIFACTS/on_screen-$wm-2.png"
printf 'window 0\nshot %s\n' "$shot" | "$XPROBE" >/dev/null 2>&1 && echo "     screenshot: $shot"
ok "at scale 2 the whole frame lies on the screen"
echo "all steps passed"
