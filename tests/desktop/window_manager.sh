# Shared steps of the X11 window-manager tests: a window's states, place and frame, a title-bar double-click, a reference window and a barrier.
# shellcheck shell=bash disable=SC2034 # left, right, top, x, y, width and reference are for the caller
#
# Sourced after lib.sh by metacity.sh and maximise_undone.sh. Needs wm_name, the window manager's
# name for messages.

states() { xprop -id "$1" -notype _NET_WM_STATE 2>/dev/null; }
# Maximised both ways, as Qt counts it; not_maximised: in neither direction.
maximised() { states "$1" | grep -q '_NET_WM_STATE_MAXIMIZED_VERT' && states "$1" | grep -q '_NET_WM_STATE_MAXIMIZED_HORZ'; }
not_maximised() { ! states "$1" | grep -q '_NET_WM_STATE_MAXIMIZED'; }

# place_of WINDOW: "X Y WIDTH HEIGHT" of the window's own area, in screen coordinates.
place_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# frame_of WINDOW: sets left, right and top (the frame's extents: its title bar is top high) and
# x, y and width (the window's own area).
frame_of() {
  read -r left right top _ <<<"$(xprop -id "$1" -notype _NET_FRAME_EXTENTS |
    sed -n 's/^_NET_FRAME_EXTENTS = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p')"
  [ -n "$top" ] && [ "$top" -gt 0 ] || fail "$wm_name gave the window $1 no title bar: $(xprop -id "$1" _NET_FRAME_EXTENTS)"
  read -r x y width _ <<<"$(place_of "$1")"
}

# double_click_title WINDOW: a double-click a third of the way along its title bar. (No --sync on
# the move: it would wait for ever where the pointer is there already; the server takes the move
# and the clicks in order all the same.)
double_click_title() {
  frame_of "$1"
  xdotool mousemove $((x + width / 3)) $((y - top / 2)) click --repeat 2 --delay 60 1
}

# start_reference COMMAND...: starts a plain window without frame hints, titled or named
# tolp-reference by COMMAND, and sets reference to its id once the window manager has framed it.
start_reference() {
  "$@" >/dev/null 2>&1 &
  keep $!
  reference=$(x_window_named tolp-reference)
  [ -n "$reference" ] || fail "the reference window ($1) did not appear"
  wait_until 10 sh -c "xprop -id $reference _NET_FRAME_EXTENTS | grep -q CARDINAL" ||
    fail "$wm_name did not frame the reference window"
}

# wm_barrier: returns once the window manager has handled every request and all input sent
# before it. Both reach it in order, so once the reference window has been maximised and put
# back, every earlier one has been handled too. With barrier_key set (a key that toggles
# maximise), the key does it, through the same input; else a _NET_WM_STATE request.
wm_barrier() {
  if [ -n "${barrier_key:-}" ]; then
    xdotool windowactivate --sync "$reference" key --clearmodifiers "$barrier_key"
  else
    wmctrl -i -r "$reference" -b add,maximized_vert,maximized_horz
  fi
  wait_until 10 maximised "$reference" || fail "$wm_name did not maximise the reference window"
  if [ -n "${barrier_key:-}" ]; then
    xdotool key --clearmodifiers "$barrier_key"
  else
    wmctrl -i -r "$reference" -b remove,maximized_vert,maximized_horz
  fi
  wait_until 10 not_maximised "$reference" || fail "$wm_name did not put the reference window back"
}
