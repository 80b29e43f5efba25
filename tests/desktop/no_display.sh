#!/usr/bin/env bash
# The game started where no display can be reached (one line naming the displays tried, status 1, no core dump), and where only the second one answers.
DESKTOP_CASE=no_display
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# expect_one_line WHAT WANT [VAR=VALUE...] [-- ARG...]: the game, started with these variables
# only (and these arguments), must print exactly the line WANT and end with status 1.
expect_one_line() {
  local what=$1 want=$2 vars=() args=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift && args=("$@")
  step "start the game with $what"
  local status=0
  (cd "$desk_tmp" && ulimit -c 0 && exec timeout 20 env -i PATH="$PATH" HOME="$HOME" \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "${vars[@]}" "$TOLP" "${args[@]}" >"$desk_tmp/out.txt" 2>&1) || status=$?
  [ "$status" -ne 124 ] || fail "the game was still running after 20 s"
  [ "$status" -eq 1 ] || fail "the game ended with status $status, not 1: $(cat "$desk_tmp/out.txt")"
  local lines
  lines=$(wc -l <"$desk_tmp/out.txt")
  [ "$lines" -eq 1 ] || fail "the game printed $lines lines, not one: $(cat "$desk_tmp/out.txt")"
  [ "$(cat "$desk_tmp/out.txt")" = "$want" ] || fail "the game printed: $(cat "$desk_tmp/out.txt")"
  ok "$what: status 1 and \"$want\""
}

# A display number no X server holds: neither its lock file nor its socket exists. Servers that
# pick their own number (Xvfb -displayfd, weston's XWayland) take the lowest free one, far below.
dead_display=""
for n in $(seq $((7000 + RANDOM % 2000)) 9999); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    dead_display=":$n"
    break
  fi
done
[ -n "$dead_display" ] || fail "found no free X display number"

expect_one_line "neither DISPLAY nor WAYLAND_DISPLAY" \
  "tolp: no display could be opened; neither DISPLAY nor WAYLAND_DISPLAY is set"
expect_one_line "DISPLAY naming a server that does not answer" \
  "tolp: no display could be opened; tried X11 display \"$dead_display\"" DISPLAY="$dead_display"
expect_one_line "WAYLAND_DISPLAY naming a compositor that does not answer" \
  "tolp: no display could be opened; tried Wayland display \"wayland-tolp-none\"" WAYLAND_DISPLAY=wayland-tolp-none
expect_one_line "both, in a Wayland session, neither answering" \
  "tolp: no display could be opened; tried X11 display \"$dead_display\", then Wayland display \"wayland-tolp-none\"" \
  DISPLAY="$dead_display" WAYLAND_DISPLAY=wayland-tolp-none XDG_SESSION_TYPE=wayland
expect_one_line "QT_QPA_PLATFORM=xcb and no server" \
  "tolp: no display could be opened; tried X11 display \"$dead_display\"" DISPLAY="$dead_display" QT_QPA_PLATFORM=xcb
expect_one_line "-display naming a server that does not answer" \
  "tolp: no display could be opened; tried X11 display \"$dead_display\"" -- -display "$dead_display"
# The X server that does not answer beside a compositor that does: the start succeeds on Wayland,
# and the one line says which display did not answer instead of Qt's own lines about it.
start_weston
# expect_native_window WHAT VAR=VALUE...: the game, started with these variables, must become a
# native client of this weston, and print no more than WANT_LINE (empty for nothing).
expect_native_window() {
  local what=$1
  shift
  launch_game -i PATH="$PATH" HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "$@"
  step "find the game's window in weston's scene ($what)"
  on_weston() { weston_scene | grep -F "top-level window '$title'" | grep -q "role xdg_toplevel, PID $game_pid,"; }
  wait_until 10 on_weston || fail "the game is no native client of weston: $(cat "$desk_tmp/game.log")"
  # What it prints on opening is all printed by the time its window is up.
  [ "$(cat "$desk_tmp/game.log")" = "$want_line" ] ||
    fail "the game printed: '$(cat "$desk_tmp/game.log")', not '$want_line'"
  kill "$game_pid"
  game_status 10 >/dev/null || fail "the game did not end on SIGTERM"
  game_pid=""
  ok "$what: a native Wayland window${want_line:+, and \"$want_line\"}"
}
want_line="tolp: X11 display \"$dead_display\" did not answer; opened Wayland display \"$WAYLAND_DISPLAY\" instead"
expect_native_window "DISPLAY naming no server, WAYLAND_DISPLAY a live compositor" \
  DISPLAY="$dead_display" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland
# A compositor on the Wayland library's default socket, wayland-0, which Qt finds in a Wayland
# session without WAYLAND_DISPLAY. This weston's own socket, linked under that name in the test's
# private runtime folder, is such a compositor to any client.
ln -s "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/wayland-0"
want_line=""
expect_native_window "XDG_SESSION_TYPE=wayland and a compositor on wayland-0" XDG_SESSION_TYPE=wayland
unset WAYLAND_DISPLAY

# And the other way round: a server named by -display alone is found and opened.
start_xvfb
live_display=$DISPLAY
unset DISPLAY
launch_game -u DISPLAY -- "$TOLP" -display "$live_display"
step "find the game's window on the display named by -display"
window=$(DISPLAY=$live_display x_window_named "$title")
[ -n "$window" ] || fail "the game opened no window on $live_display, named by -display alone"
ok "-display $live_display alone opens the game there"
echo "all steps passed"
