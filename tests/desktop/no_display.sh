#!/usr/bin/env bash
# The game started where no display can be reached or a display never answers (one line naming the displays tried, status 1, nothing from Qt), where only the second one answers, with platform lists of no names, and with scales Qt cannot use.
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
  local status=0 started
  started=$(date +%s%N)
  (cd "$desk_tmp" && ulimit -c 0 && exec timeout "$within" env -i PATH="$PATH" HOME="$HOME" \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "${vars[@]}" "$TOLP" "${args[@]}" >"$desk_tmp/out.txt" 2>&1) || status=$?
  [ "$status" -ne 124 ] || fail "the game was still running after $within s: $(cat "$desk_tmp/out.txt")"
  [ "$status" -eq 1 ] || fail "the game ended with status $status, not 1: $(cat "$desk_tmp/out.txt")"
  local lines
  lines=$(wc -l <"$desk_tmp/out.txt")
  [ "$lines" -eq 1 ] || fail "the game printed $lines lines, not one: $(cat "$desk_tmp/out.txt")"
  [ "$(cat "$desk_tmp/out.txt")" = "$want" ] || fail "the game printed: $(cat "$desk_tmp/out.txt")"
  ok "$what: status 1 and \"$want\" in $(elapsed_since "$started")"
}
# elapsed_since NANOSECONDS: the time since then, as "1.23 s".
elapsed_since() {
  local ms=$((($(date +%s%N) - $1) / 1000000))
  printf '%d.%02d s' $((ms / 1000)) $((ms % 1000 / 10))
}
# The time the game may take to give up: 20 s where it gives up at once, 5 s where a display
# takes the connection and never answers (an X server is given up after 3 s, a compositor after 1 s).
within=20

# A display number no X server holds: neither its lock file nor its socket exists. Servers that
# pick their own number (Xvfb -displayfd, weston's XWayland) take the lowest free one, far below.
free_display() {
  local n
  for n in $(seq $((7000 + RANDOM % 2000)) 9999); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && [ ":$n" != "${dead_display:-}" ]; then
      echo ":$n"
      return
    fi
  done
}
dead_display=$(free_display)
[ -n "$dead_display" ] || fail "found no free X display number"

# start_mute_server NAME ADDRESS: a server that takes every connection on the Unix socket ADDRESS
# (a leading @ for Linux's abstract names, which libxcb tries first) and never sends a byte, as a
# hung display server does.
start_mute_server() {
  step "start a server that never answers, for $1"
  # Debian's own Python: another python3 may come first on PATH.
  [ -x /usr/bin/python3 ] || fail "/usr/bin/python3 is missing: it comes with the Debian package python3"
  /usr/bin/python3 -c '
import socket, sys
address = sys.argv[1].replace("@", "\0", 1)
server = socket.socket(socket.AF_UNIX)
server.bind(address)
server.listen(64)
print("listening", flush=True)
held = []
while True:
    held.append(server.accept()[0])
' "$2" >"$desk_tmp/mute-$1.log" 2>&1 &
  keep $!
  wait_until 5 grep -q listening "$desk_tmp/mute-$1.log" || fail "the server that never answers did not start"
}
mute_display=$(free_display)
[ -n "$mute_display" ] || fail "found no free X display number"
start_mute_server x11 "@/tmp/.X11-unix/X${mute_display#:}"
start_mute_server wayland "$XDG_RUNTIME_DIR/wayland-tolp-mute"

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
# Platform lists that name nothing are no platform named: the displays are tried as ever.
expect_one_line "-platform naming nothing" \
  "tolp: no display could be opened; tried X11 display \"$dead_display\"" DISPLAY="$dead_display" -- -platform ";;;"
expect_one_line "QT_QPA_PLATFORM naming nothing" \
  "tolp: no display could be opened; tried X11 display \"$dead_display\"" DISPLAY="$dead_display" QT_QPA_PLATFORM=";;;"
expect_one_line "control characters in DISPLAY" \
  "tolp: no display could be opened; tried X11 display \"$dead_display\\t\\r\\x1b[2K\"" \
  DISPLAY="$dead_display"$'\t\r\e[2K'

within=5
expect_one_line "an X server that never answers" \
  "tolp: no display could be opened; tried X11 display \"$mute_display\" (no answer within 3 s)" \
  DISPLAY="$mute_display"
expect_one_line "a compositor that never answers" \
  "tolp: no display could be opened; tried Wayland display \"wayland-tolp-mute\" (no answer within 1 s)" \
  WAYLAND_DISPLAY=wayland-tolp-mute
expect_one_line "an X server and a compositor that never answer" \
  "tolp: no display could be opened; tried X11 display \"$mute_display\" (no answer within 3 s), then Wayland display \"wayland-tolp-mute\" (no answer within 1 s)" \
  DISPLAY="$mute_display" WAYLAND_DISPLAY=wayland-tolp-mute
within=20

# The X server that does not answer beside a compositor that does: the start succeeds on Wayland,
# and the one line says which display did not answer, and Qt, handed Wayland alone, prints nothing.
# The game runs in a UTF-8 locale, as in any desktop session.
start_weston
# expect_native_window WHAT VAR=VALUE...: the game, started with these variables, must become a
# native client of this weston, and print no more than WANT_LINE (empty for nothing).
expect_native_window() {
  local what=$1
  shift
  launch_game -i PATH="$PATH" HOME="$HOME" LANG=C.UTF-8 XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "$@"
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
want_line="tolp: could not open X11 display \"$dead_display\"; opened Wayland display \"$WAYLAND_DISPLAY\" instead"
expect_native_window "DISPLAY naming no server, WAYLAND_DISPLAY a live compositor" \
  DISPLAY="$dead_display" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland
want_line="tolp: could not open X11 display \"$mute_display\" (no answer within 3 s); opened Wayland display \"$WAYLAND_DISPLAY\" instead"
expect_native_window "DISPLAY naming a server that never answers, WAYLAND_DISPLAY a live compositor" \
  DISPLAY="$mute_display" WAYLAND_DISPLAY="$WAYLAND_DISPLAY"
# A compositor on the Wayland library's default socket, wayland-0, which Qt finds in a Wayland
# session without WAYLAND_DISPLAY. This weston's own socket, linked under that name in the test's
# private runtime folder, is such a compositor to any client.
ln -s "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/wayland-0"
want_line=""
expect_native_window "XDG_SESSION_TYPE=wayland and a compositor on wayland-0" XDG_SESSION_TYPE=wayland
unset WAYLAND_DISPLAY

start_xvfb
live_display=$DISPLAY
unset DISPLAY
# expect_x_window WHAT WANT_LINE VAR=VALUE... [TOLP ARG...]: the game, started with these variables
# (and arguments), must open its window on the live X server at WANT_SIZE (its own size, 469 x
# 296, unless set), and print no more than WANT_LINE (empty for nothing).
want_size=469x296
expect_x_window() {
  local what=$1 want=$2
  shift 2
  launch_game -i PATH="$PATH" HOME="$HOME" LANG=C.UTF-8 XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "$@"
  step "find the game's window on $live_display ($what)"
  local window size
  window=$(DISPLAY=$live_display x_window_named "$title")
  [ -n "$window" ] || fail "the game opened no window on $live_display: $(cat "$desk_tmp/game.log")"
  size=$(DISPLAY=$live_display xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd x)
  [ "$size" = "$want_size" ] || fail "the window is $size, not $want_size"
  [ "$(cat "$desk_tmp/game.log")" = "$want" ] || fail "the game printed: '$(cat "$desk_tmp/game.log")', not '$want'"
  kill "$game_pid"
  game_status 10 >/dev/null || fail "the game did not end on SIGTERM"
  game_pid=""
  ok "$what: its window at $want_size${want:+, and \"$want\"}"
}
# A server named by -display alone is found and opened; a -platform or QT_QPA_PLATFORM that names
# nothing leaves the choice to the game.
expect_x_window "-display $live_display alone" "" "$TOLP" -display "$live_display"
expect_x_window "-platform \"\" beside a live DISPLAY" "" DISPLAY="$live_display" "$TOLP" -platform ""
expect_x_window "-platform \";;;\" beside a live DISPLAY" "" DISPLAY="$live_display" "$TOLP" -platform ";;;"
expect_x_window "QT_QPA_PLATFORM=\";;;\" beside a live DISPLAY" "" DISPLAY="$live_display" QT_QPA_PLATFORM=";;;"
# A QT_SCALE_FACTOR Qt cannot use is ignored, in one line, and the window shown at its own size.
for factor in 0 -1 nan inf 1e6; do
  expect_x_window "QT_SCALE_FACTOR=$factor" \
    "tolp: ignored QT_SCALE_FACTOR \"$factor\": not a scale from 0.5 to 16" \
    DISPLAY="$live_display" QT_SCALE_FACTOR="$factor"
done
# And one it can use is left to Qt.
want_size=704x444
expect_x_window "QT_SCALE_FACTOR=1.5" "" DISPLAY="$live_display" QT_SCALE_FACTOR=1.5
echo "all steps passed"
