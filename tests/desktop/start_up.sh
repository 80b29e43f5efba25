#!/usr/bin/env bash
# The start-up in a table of hostile environments, against real servers: each start ends within 5 s in the game's window or in one line beginning "tolp:" with status 1, prints nothing else, and leaves no process behind.
#
# With START_UP_REPORT=1 nothing fails: each row prints what the program printed, its status and
# its time, for any TOLP (an older build, say).
DESKTOP_CASE=start_up
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need xdotool xdotool
readonly python=/usr/bin/python3
[ -x "$python" ] || fail "$python is missing: it comes with the Debian package python3"
report=${START_UP_REPORT:-}

# A display number no X server holds: neither its lock file nor its socket exists.
free_display() {
  local n
  for n in $(seq $((7000 + RANDOM % 2000)) 9999); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && [ ":$n" != "${dead_x:-}" ]; then
      echo ":$n"
      return
    fi
  done
}

# start_silent NAME ADDRESS [hang-up]: a server that takes every connection on the Unix socket
# ADDRESS (a leading @ for Linux's abstract names, which libxcb tries first) and never sends a
# byte, as a hung X server, compositor or bus does; or, with hang-up, closes each at once.
start_silent() {
  step "start a $1 that never answers"
  "$python" -c '
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1].replace("@", "\0", 1))
server.listen(64)
print("listening", flush=True)
held = []
while True:
    held.append(server.accept()[0])
    if sys.argv[2:]:
        held.pop().close()
' "$2" "${@:3}" >"$desk_tmp/silent-${1// /-}.log" 2>&1 &
  keep $!
  wait_until 5 grep -q listening "$desk_tmp/silent-${1// /-}.log" || fail "the silent $1 did not start"
}

dead_x=$(free_display)
silent_x=$(free_display)
[ -n "$dead_x" ] && [ -n "$silent_x" ] || fail "found no free X display number"
start_silent x11 "@/tmp/.X11-unix/X${silent_x#:}"
start_silent compositor "$XDG_RUNTIME_DIR/wayland-tolp-silent"
start_silent bus "$desk_tmp/silent-bus"
start_silent "compositor that hangs up" "$XDG_RUNTIME_DIR/wayland-tolp-hangs-up" hang-up
start_weston
live_wayland=$WAYLAND_DISPLAY
unset WAYLAND_DISPLAY
start_xvfb
live_x=$DISPLAY
unset DISPLAY
# Runtime folders that are no folder, or not the user's alone.
: >"$desk_tmp/a-file"
mkdir -m 0777 "$desk_tmp/open-runtime"

# Every process the game starts carries the row's mark in its environment, whatever its parent.
marked() {
  local environ
  for environ in /proc/[0-9]*/environ; do
    if grep -qzx "TOLP_START_MARK=$1" "$environ" 2>/dev/null; then
      environ=${environ#/proc/}
      echo "${environ%/environ} $(cat "/proc/${environ%/environ}/comm" 2>/dev/null)"
    fi
  done
}

# The game's window on the live X server, if it shows one.
x11_window() { DISPLAY=$live_x xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1; }

# row NAME EXPECT [VAR=VALUE...] [-- ARG...]: starts the game with only these variables (and
# PATH, HOME, a UTF-8 locale and the test's runtime folder, unless a row sets its own or
# NO_RUNTIME=1) and these
# arguments. EXPECT is "x11" (its window on the live X server), "wayland" (its window on the live
# weston), or a pattern the one line it prints must match, with status 1. A window's start may
# print no more than $want_line (empty for nothing); the game is then closed (Ctrl+X on X11, which
# must end it with status 0; SIGTERM on the headless weston, which takes no keys). A pseudo-variable HANDED=closed|file|silent|live hands the game a
# descriptor in WAYLAND_SOCKET: a closed one, a file, a connection to the silent compositor or one
# to weston.
rows=0
row() {
  local name=$1 expect=$2 vars=() args=() wrap=() runtime=("XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR")
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case "$1" in
      HANDED=*)
        wrap=("$python" -c '
import os, socket, sys
how, command = sys.argv[1], sys.argv[2:]
if how == "file":
    os.dup2(os.open("/dev/null", os.O_RDONLY), 9)
elif how == "closed":
    try:
        os.close(9)
    except OSError:
        pass
else:
    peer = socket.socket(socket.AF_UNIX)
    peer.connect(os.environ["TOLP_HANDED_PATH"])
    os.dup2(peer.fileno(), 9)
os.execvp(command[0], command)' "${1#HANDED=}")
        vars+=(WAYLAND_SOCKET=9)
        export TOLP_HANDED_PATH="$XDG_RUNTIME_DIR/wayland-tolp-silent"
        [ "$1" != HANDED=live ] || TOLP_HANDED_PATH="$XDG_RUNTIME_DIR/$live_wayland"
        ;;
      NO_RUNTIME=1) runtime=() ;;
      *) vars+=("$1") ;;
    esac
    shift
  done
  [ $# -gt 0 ] && shift && args=("$@")
  rows=$((rows + 1))
  local mark="tolp-start-$$-$rows"
  step "$name"
  local started status="" ended_in window="" printed
  started=$(date +%s%N)
  start_game "${wrap[@]}" env -i PATH="$PATH" HOME="$HOME" LANG=C.UTF-8 "${runtime[@]}" \
    TOLP_START_MARK="$mark" "${vars[@]}" "$TOLP" "${args[@]}"
  # Within 5 s: the window (on either display), or the end.
  window_on() {
    if [ -n "$(x11_window)" ]; then
      echo x11
    elif WAYLAND_DISPLAY=$live_wayland weston_scene | grep -F "top-level window '$title'" | grep -q "PID $game_pid,"; then
      echo wayland
    fi
  }
  done_or_shown() { test -s "$desk_tmp/game.status" || [ -n "$(window_on)" ]; }
  wait_until 5 done_or_shown
  ended_in=$((($(date +%s%N) - started) / 1000000))
  if test -s "$desk_tmp/game.status"; then
    status=$(cat "$desk_tmp/game.status")
  else
    window=$(window_on)
  fi
  if [ -n "$window" ]; then
    # What it prints on opening is printed by the time its frame is up.
    sleep 0.2
    printed=$(cat "$desk_tmp/game.log")
  fi
  if [ -n "$window" ]; then
    if [ "$window" = x11 ]; then
      local id
      id=$(x11_window)
      DISPLAY=$live_x timeout 5 xdotool windowfocus --sync "$id" key --clearmodifiers ctrl+x
    else
      kill "$game_pid"
    fi
    status=$(game_status 3) || status="still running 3 s after it was closed"
  elif [ -z "$status" ]; then
    status="still running after 5 s, no window"
    kill -KILL "$game_pid" 2>/dev/null
    game_status 5 >/dev/null
  fi
  game_pid=""
  # A line the start-up's witness prints comes just after the end it saw.
  sleep 0.2
  [ -n "$window" ] || printed=$(cat "$desk_tmp/game.log")
  local left
  left=$(marked "$mark" | awk '{ print $2 }' | paste -sd ' ')
  stop_marked() { marked "$mark" | while read -r pid _; do kill -KILL "$pid"; done; }
  [ -z "$left" ] || stop_marked
  if [ -n "$report" ]; then
    printf '%-58s | %s | %5d ms | %s%s\n' "$name" "${window:+$window window, }status $status" "$ended_in" \
      "$(tr '\n' '|' <<<"$printed" | sed 's/|$//')" "${left:+ | left running: $left}"
    return
  fi
  [ -z "$left" ] || fail "left running after the game ended: $left"
  local lines
  lines=$(grep -c '' <<<"$printed")
  [ -n "$printed" ] || lines=0
  case "$expect" in
    x11 | wayland)
      [ "$window" = "$expect" ] || fail "no $expect window within 5 s (${window:+a window on $window, }status $status): $printed"
      [ "$printed" = "$want_line" ] || fail "the game printed '$printed', not '$want_line'"
      if [ "$window" = x11 ]; then
        [ "$status" = 0 ] || fail "closed with Ctrl+X, the game ended with status $status"
      else
        [ "$status" = 143 ] || fail "the game ended on SIGTERM with status $status"
      fi
      ok "$name: its window, then its end${want_line:+, after \"$want_line\"}"
      ;;
    *)
      [ -z "$window" ] || fail "the game opened a window, not the one line"
      [ "$status" = 1 ] || fail "the game ended with status $status, not 1: $printed"
      [ "$lines" -eq 1 ] || fail "the game printed $lines lines, not one: $printed"
      # shellcheck disable=SC2053 # a pattern
      [[ $printed == tolp:\ * && $printed == $expect ]] || fail "the game printed: $printed"
      ok "$name: status 1 in $ended_in ms, and \"$printed\""
      ;;
  esac
}
want_line=""
none="tolp: no display could be opened (*"
silent="tolp: no answer within 4 s while opening the display (*"
# A connection the compositor ends, in Qt's start or after it: either line, naming the display.
ended="tolp: * (QT_QPA_PLATFORM *"

# Displays and compositors.
row "no display at all" "$none"
row "DISPLAY naming no server" "$none" DISPLAY="$dead_x"
row "DISPLAY naming a silent server" "$silent" DISPLAY="$silent_x"
# Shown escaped, each backslash matched by a "?".
row "DISPLAY of control characters" "tolp: no display could be opened (*DISPLAY \"$dead_x?t?r?x1b?2K\"*" \
  DISPLAY="$dead_x"$'\t\r\e[2K'
row "DISPLAY not UTF-8" "tolp: no display could be opened (*DISPLAY \"?xff?xfe:1\"*" DISPLAY=$'\xff\xfe:1'
row "DISPLAY of garbage" "$none" DISPLAY="::::no such display::"
row "DISPLAY naming a host that does not exist" "tolp: no display * (*" DISPLAY=no-such-host.invalid:0
row "-display naming no server" "$none" -- -display "$dead_x"
row "-display alone" x11 -- -display "$live_x"
row "QT_QPA_PLATFORM=xcb, no server" "$none" DISPLAY="$dead_x" QT_QPA_PLATFORM=xcb
row "-platform naming nothing" "$none" DISPLAY="$live_x" -- -platform ";;;"
row "WAYLAND_DISPLAY naming no compositor" "$none" WAYLAND_DISPLAY=wayland-tolp-none
row "WAYLAND_DISPLAY naming a silent compositor" "$silent" WAYLAND_DISPLAY=wayland-tolp-silent
row "WAYLAND_DISPLAY naming a compositor that hangs up" "$ended" WAYLAND_DISPLAY=wayland-tolp-hangs-up
row "WAYLAND_DISPLAY of 300 characters" "$none" WAYLAND_DISPLAY="$(printf 'w%.0s' {1..300})"
row "both dead, in a Wayland session" "$none" DISPLAY="$dead_x" WAYLAND_DISPLAY=wayland-tolp-none \
  XDG_SESSION_TYPE=wayland
row "both silent" "$silent" DISPLAY="$silent_x" WAYLAND_DISPLAY=wayland-tolp-silent
row "a dead X server beside a live compositor" wayland DISPLAY="$dead_x" WAYLAND_DISPLAY="$live_wayland"
row "a silent X server beside a live compositor" "$silent" DISPLAY="$silent_x" WAYLAND_DISPLAY="$live_wayland"
# A compositor on the Wayland library's default socket, wayland-0, as Qt finds it in a Wayland
# session without WAYLAND_DISPLAY; there for this row alone.
ln -s "$XDG_RUNTIME_DIR/$live_wayland" "$XDG_RUNTIME_DIR/wayland-0"
row "a Wayland session, the compositor on wayland-0" wayland XDG_SESSION_TYPE=wayland
rm "$XDG_RUNTIME_DIR/wayland-0"
row "a live X server" x11 DISPLAY="$live_x"
row "a live compositor" wayland WAYLAND_DISPLAY="$live_wayland"

# A Wayland connection handed down in WAYLAND_SOCKET.
row "WAYLAND_SOCKET closed" "$none" HANDED=closed QT_QPA_PLATFORM=wayland
row "WAYLAND_SOCKET not a socket" "$ended" HANDED=file QT_QPA_PLATFORM=wayland
row "WAYLAND_SOCKET a silent peer" "$silent" HANDED=silent QT_QPA_PLATFORM=wayland
row "WAYLAND_SOCKET of garbage" "$none" WAYLAND_SOCKET=nonsense QT_QPA_PLATFORM=wayland
row "WAYLAND_SOCKET a live compositor" wayland HANDED=live QT_QPA_PLATFORM=wayland

# Session buses, beside a live X server. Without one, or with one that fails at once, the window
# opens without the screen-reader bridge; none is ever started for the game.
row "no session bus" x11 DISPLAY="$live_x"
row "a dead session bus" x11 DISPLAY="$live_x" DBUS_SESSION_BUS_ADDRESS="unix:path=$desk_tmp/no-bus"
row "a session bus address of garbage" x11 DISPLAY="$live_x" DBUS_SESSION_BUS_ADDRESS="nonsense"
row "autolaunch:" x11 DISPLAY="$live_x" DBUS_SESSION_BUS_ADDRESS="autolaunch:"
# Qt reaches the bus as it starts from 6.8 on, as it makes the window before.
row "a silent session bus" "tolp: no answer within 4 s while * (*DBUS_SESSION_BUS_ADDRESS \"unix:path=*" DISPLAY="$live_x" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$desk_tmp/silent-bus"
row "a bus address that runs a program that never answers" "tolp: no answer within 4 s while * (*\"unixexec:*" \
  DISPLAY="$live_x" DBUS_SESSION_BUS_ADDRESS="unixexec:path=/bin/sleep,argv0=sleep,argv1=600"
row "autolaunch: beside a silent X server and a live compositor" "$silent" DISPLAY="$silent_x" \
  WAYLAND_DISPLAY="$live_wayland" DBUS_SESSION_BUS_ADDRESS="autolaunch:"
row "autolaunch: on Wayland beside a silent X server" wayland DISPLAY="$silent_x" WAYLAND_DISPLAY="$live_wayland" \
  QT_QPA_PLATFORM=wayland DBUS_SESSION_BUS_ADDRESS="autolaunch:"

# Platform names and options Qt does not know; Qt's own list and fall-back.
row "QT_QPA_PLATFORM=nosuchplatform" "tolp: no display could be opened (QT_QPA_PLATFORM \"nosuchplatform\"*" \
  DISPLAY="$live_x" QT_QPA_PLATFORM=nosuchplatform
row "-platform nosuchplatform" "tolp: no display could be opened (*argument \"nosuchplatform\")" \
  DISPLAY="$live_x" -- -platform nosuchplatform
row "QT_QPA_PLATFORM naming nothing" "$none" DISPLAY="$live_x" QT_QPA_PLATFORM=";;;"
row "QT_QPA_PLATFORM=\"nosuchplatform;xcb\"" x11 DISPLAY="$live_x" QT_QPA_PLATFORM="nosuchplatform;xcb"
row "QT_QPA_PLATFORM=\"wayland;xcb\", no compositor" x11 DISPLAY="$live_x" QT_QPA_PLATFORM="wayland;xcb"
row "QT_QPA_PLATFORM with an unknown option" x11 DISPLAY="$live_x" QT_QPA_PLATFORM=xcb:nosuchoption=1
row "an empty QT_QPA_PLATFORM" x11 DISPLAY="$live_x" QT_QPA_PLATFORM=
row "QT_QPA_PLATFORM_PLUGIN_PATH naming nothing" x11 DISPLAY="$live_x" QT_QPA_PLATFORM_PLUGIN_PATH=/nonexistent
row "unknown options" x11 DISPLAY="$live_x" -- -nosuchoption --style nosuchstyle -qwindowgeometry garbage
row "-display without its value" x11 DISPLAY="$live_x" -- -display

# Scale factors: one Qt cannot use is ignored, in one line.
for factor in 0 -1 nan inf 1e6 abc; do
  want_line="tolp: ignored QT_SCALE_FACTOR \"$factor\": not a scale from 0.5 to 16"
  row "QT_SCALE_FACTOR=$factor" x11 DISPLAY="$live_x" QT_SCALE_FACTOR="$factor"
done
want_line=""
row "QT_SCALE_FACTOR=1.5" x11 DISPLAY="$live_x" QT_SCALE_FACTOR=1.5
row "QT_SCREEN_SCALE_FACTORS=0" x11 DISPLAY="$live_x" QT_SCREEN_SCALE_FACTORS=0
row "QT_SCREEN_SCALE_FACTORS of garbage" x11 DISPLAY="$live_x" QT_SCREEN_SCALE_FACTORS="a;b=;=c"
row "QT_FONT_DPI=0" x11 DISPLAY="$live_x" QT_FONT_DPI=0

# The runtime folder.
row "no XDG_RUNTIME_DIR on X11" x11 NO_RUNTIME=1 DISPLAY="$live_x"
row "XDG_RUNTIME_DIR naming nothing" x11 XDG_RUNTIME_DIR=/nonexistent DISPLAY="$live_x"
row "XDG_RUNTIME_DIR a file" x11 XDG_RUNTIME_DIR="$desk_tmp/a-file" DISPLAY="$live_x"
row "XDG_RUNTIME_DIR open to all" x11 XDG_RUNTIME_DIR="$desk_tmp/open-runtime" DISPLAY="$live_x"
row "no XDG_RUNTIME_DIR, WAYLAND_DISPLAY a name" "$none" NO_RUNTIME=1 WAYLAND_DISPLAY="$live_wayland"
row "no XDG_RUNTIME_DIR, WAYLAND_DISPLAY a path" wayland NO_RUNTIME=1 \
  WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$live_wayland"
if [ -n "$report" ]; then echo "all $rows rows reported"; else echo "all $rows rows passed"; fi
[ -z "$report" ] || exit 0

# A processor busy with other work slows the start-up, though no server fails to answer: the
# game shares one processor with three busy loops, at the lowest priority, so that it stands
# ready to run about twice as long as the deadline, and must still open its window and say nothing.
step "a start on a processor busy with other work"
[ -r /proc/self/task/$$/schedstat ] ||
  fail "the kernel keeps no scheduler counts (/proc/PID/task/TID/schedstat), which the deadline reads on a busy machine"
cpu=$(taskset -pc $$ | sed -e 's/.*: //' -e 's/[,-].*//')
hogs=()
for _ in 1 2 3; do
  taskset -c "$cpu" bash -c 'while :; do :; done' &
  keep $!
  hogs+=($!)
done
started=$(date +%s%N)
start_game taskset -c "$cpu" nice -n 19 env -i PATH="$PATH" HOME="$HOME" LANG=C.UTF-8 \
  XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" DISPLAY="$live_x" "$TOLP"
shown_or_ended() { test -s "$desk_tmp/game.status" || [ -n "$(x11_window)" ]; }
wait_until 60 shown_or_ended
took=$((($(date +%s%N) - started) / 1000000))
kill "${hogs[@]}"
id=$(x11_window)
[ -n "$id" ] || fail "no window on the busy processor after $took ms: $(cat "$desk_tmp/game.log")"
[ ! -s "$desk_tmp/game.log" ] || fail "the game printed on the busy processor: $(cat "$desk_tmp/game.log")"
DISPLAY=$live_x timeout 5 xdotool windowfocus --sync "$id" key --clearmodifiers ctrl+x
status=$(game_status 3) || fail "still running 3 s after Ctrl+X"
[ "$status" = 0 ] || fail "closed with Ctrl+X, the game ended with status $status"
ok "a start on a busy processor: its window after $took ms, nothing printed"
