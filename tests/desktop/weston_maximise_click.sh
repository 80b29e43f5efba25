#!/usr/bin/env bash
# A player's clicks on the maximise button and the close box of the game's own Wayland title bar, under a real weston: the window comes straight back to its size, then closes.
#
# weston's headless backend has no seat, so this weston runs in a window of a private Xvfb (its X11
# backend) and takes real pointer input from it, sent with xdotool. The game is a native Wayland
# client, as in a Wayland-only session, and draws its own title bar.
DESKTOP_CASE=weston_maximise_click
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need weston-debug weston
need xdotool xdotool

start_xvfb
WESTON_BACKEND=x11-backend.so start_weston
ok "weston is up in a window of $DISPLAY"
# weston's window on the X server, as "+X+Y" at the end of its line in the window tree.
compositor=$(xwininfo -root -tree | grep -F '"Weston Compositor' | head -n1)
[ -n "$compositor" ] || fail "weston's window is not on $DISPLAY"
read -r origin_x origin_y <<<"$(sed -n 's/.* +\(-*[0-9]*\)+\(-*[0-9]*\)$/\1 \2/p' <<<"$compositor")"
[ -n "$origin_y" ] || fail "cannot read where weston's window lies: $compositor"

step "listen to weston's protocol log"
weston-debug proto >"$desk_tmp/proto.log" 2>&1 &
keep $!

# Wayland only: the X server here is weston's screen, not the game's.
launch_game -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland

# view: "LEFT TOP RIGHT BOTTOM" of the game's view, its title bar included.
view() { weston_view "$title"; }
step "find the game's window in weston"
has_view() { [ -n "$(view)" ]; }
wait_until 20 has_view || fail "weston shows no window titled '$title'"
read -r left top right bottom <<<"$(view)"
ok "the game's window lies at ($left, $top)-($right, $bottom), its title bar drawn by Qt"

# pointer: where weston has the pointer, "X Y" in its coordinates: its cursor's view, plus the hot
# spot the client under the pointer last gave its cursor image.
pointer() {
  local hot_x hot_y
  read -r hot_x hot_y <<<"$(sed -n 's/.*rq wl_pointer@[0-9]*\.set_cursor([0-9]*, wl_surface@[0-9]*, \([0-9]*\), \([0-9]*\)).*/\1 \2/p' \
    "$desk_tmp/proto.log" | tail -n1)"
  weston_scene | awk -v hx="${hot_x:-0}" -v hy="${hot_y:-0}" '
    /role wl_pointer-cursor/ { found = 1; next }
    found && /position:/ { gsub(/[(),>]/, " "); print $2 + hx, $3 + hy; exit }'
}

# lead_pointer X Y: brings weston's pointer to X Y of its own coordinates. weston moves its pointer
# by the distance each X motion covers, keeping it on its output, but it need not start where the
# X pointer is; both stop at the top-left corner, so the pointer goes there first, then to X Y.
lead_pointer() {
  local tries
  for tries in 1 2 3 4 5; do
    xdotool mousemove "$origin_x" "$origin_y" sleep 0.15 mousemove $((origin_x + $1)) $((origin_y + $2)) sleep 0.15
    [ "$(pointer)" = "$1 $2" ] && return 0
  done
  return 1
}

# Qt's title bar puts minimise, maximise and close at its right end, 23 pixels apart; maximise's
# middle lies 40 pixels in from the view's right edge and 15 down from its top.
step "click the title bar's maximise button"
want_x=$((right - 40)) want_y=$((top + 15))
set_maximized() { grep -q 'rq xdg_toplevel@[0-9]*\.set_maximized()' "$desk_tmp/proto.log"; }
# A click that comes before the title bar is ready for it is lost, and the player clicks again.
for attempt in 1 2 3; do
  lead_pointer "$want_x" "$want_y" || fail "weston's pointer did not come to ($want_x, $want_y): it is at $(pointer)"
  xdotool click 1
  wait_until 2 set_maximized && break
done
set_maximized || {
  cp "$desk_tmp/proto.log" "$ARTIFACTS/weston_maximise_click-proto.log"
  fail "$attempt clicks at ($want_x, $want_y) in weston asked for no maximise (its log: $ARTIFACTS/weston_maximise_click-proto.log)"
}
unset_maximized() { grep -q 'rq xdg_toplevel@[0-9]*\.unset_maximized()' "$desk_tmp/proto.log"; }
wait_until 10 unset_maximized || fail "the maximised window did not ask to be put back"
back() { [ "$(view)" = "$left $top $right $bottom" ]; }
wait_until 10 back || fail "the window did not come back to ($left, $top)-($right, $bottom): it lies at $(view)"
sleep 0.3
back || fail "the window did not stay at ($left, $top)-($right, $bottom): it lies at $(view)"
ok "a click at ($want_x, $want_y) asked for maximise, and the window put itself back at once, at its own size and place"

# click_maximise COUNT GAP: COUNT clicks on the maximise button, GAP seconds apart, as a player
# repeats them; weston must have been asked to maximise, and the window to be put back, once for
# each, and the window must end at its own size and place.
requests() { grep -c "rq xdg_toplevel@[0-9]*\.$1()" "$desk_tmp/proto.log"; }
click_maximise() {
  local count=$1 gap=$2 asked put i
  step "click the maximise button $count times $gap s apart"
  asked=$(requests set_maximized) put=$(requests unset_maximized)
  for ((i = 1; i <= count; i++)); do
    xdotool click 1
    [ "$i" = "$count" ] || sleep "$gap"
  done
  each() { [ "$(requests set_maximized)" -ge $((asked + count)) ] && [ "$(requests unset_maximized)" -ge $((put + count)) ]; }
  wait_until 10 each ||
    fail "$count clicks asked weston for $(($(requests set_maximized) - asked)) maximises and the window for $(($(requests unset_maximized) - put)) returns"
  wait_until 10 back || fail "the window did not come back to ($left, $top)-($right, $bottom) after $count clicks: it lies at $(view)"
  sleep 0.3
  back || fail "the window did not stay at ($left, $top)-($right, $bottom) after $count clicks: it lies at $(view)"
  ok "$count clicks $gap s apart each maximised the window, and it put itself back each time, at its own size and place"
}
click_maximise 2 0.4
click_maximise 10 0.5

step "the game still runs"
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"

# The close box is the title bar's last button, 17 pixels in from the view's right edge: a click on
# it closes the window, as the player expects of a frame weston leaves to the game.
step "click the title bar's close box"
want_x=$((right - 17))
lead_pointer "$want_x" "$want_y" || fail "weston's pointer did not come to ($want_x, $want_y): it is at $(pointer)"
xdotool click 1
closed() { [ -z "$(view)" ]; }
wait_until 10 closed || fail "a click at ($want_x, $want_y) left the window open: it lies at $(view)"
ok "a click on the close box at ($want_x, $want_y) closed the window"
echo "all steps passed"
