#!/usr/bin/env bash
# The game and D-Bus: with no session bus it starts none (nothing of it outlives the game); with one, a screen reader still reads it and nothing is left once the bus ends.
#
# Every process the game starts, and every one started for it, inherits a mark in its environment
# (a variable of this test's own), so the test finds them all in /proc whatever their parents.
DESKTOP_CASE=session_bus
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need xdotool xdotool
need dbus-daemon dbus-daemon
need dbus-send dbus-bin
# dbus-launch is what libdbus runs to autolaunch a bus; without it nothing could be started, and
# the first half would prove nothing.
need dbus-launch dbus-x11
readonly python=/usr/bin/python3
[ -x "$python" ] || fail "$python is missing: it comes with the Debian package python3"
"$python" -c 'import pyatspi' 2>/dev/null || fail "$python cannot import pyatspi: it comes with the Debian package python3-pyatspi"

mark="tolp-bus-$$-$RANDOM"
# marked: "PID NAME" of every process that carries the mark.
marked() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    if grep -qzx "TOLP_BUS_MARK=$mark" "$environ" 2>/dev/null; then
      echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null)"
    fi
  done
}
stop_marked() {
  local pid _
  while read -r pid _; do kill "$pid" 2>/dev/null; done < <(marked)
}
on_cleanup stop_marked

# play_and_leave: finds the game's window, gives it the keyboard and ends it with Ctrl+X, which
# must end it with status 0.
play_and_leave() {
  step "find the game's window"
  local window
  window=$(x_window_named "$title")
  [ -n "$window" ] || fail "no window titled '$title' appeared"
  # The screen-reader bridge starts with the window; a second is ample for it to reach for a bus.
  sleep 1
  echo "     while the game runs: $(marked | awk '{ print $2 }' | paste -sd ' ')"
  step "end the game with Ctrl+X"
  timeout 5 xdotool windowfocus --sync "$window" || fail "the window did not take the keyboard focus"
  xdotool key --clearmodifiers ctrl+x
  reply=$(game_status 10) || fail "the game still runs 10 s after Ctrl+X"
  [ "$reply" = 0 ] || fail "the game ended with exit status $reply"
  game_pid=""
}

start_xvfb

step "no session bus: the game starts none"
# No address, and a runtime folder without a bus socket: libdbus would autolaunch.
unset DBUS_SESSION_BUS_ADDRESS
launch_game TOLP_BUS_MARK="$mark" DISPLAY="$DISPLAY"
play_and_leave
step "no session bus: nothing the game started still runs"
sleep 0.5
left=$(marked)
[ -z "$left" ] || fail "the game ended, and left running: $(awk '{ print $2 }' <<<"$left" | paste -sd ' ')"
ok "with no session bus the game started no bus, and nothing outlived it"

# listed: whether the screen reader's view of the desktop, on the accessibility bus, lists the game.
listed() {
  timeout 10 "$python" -c '
import pyatspi, sys
desktop = pyatspi.Registry.getDesktop(0)
sys.exit(0 if any(app is not None and app.name == "tolp" for app in desktop) else 1)' 2>/dev/null
}

# with_session_bus named|found: a session bus of the test's own, named to the game by
# DBUS_SESSION_BUS_ADDRESS, or found by it at the user's usual socket, $XDG_RUNTIME_DIR/bus, with
# the variable unset (as under a systemd user session).
with_session_bus() {
  local how=$1 socket="$desk_tmp/session-bus" bus_pid pid name
  [ "$how" = named ] || socket="$XDG_RUNTIME_DIR/bus"
  step "a session bus ($how)"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$socket"
  TOLP_BUS_MARK="$mark" dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile \
    >"$desk_tmp/session-bus.log" 2>&1 &
  bus_pid=$!
  keep "$bus_pid"
  bus_up() { dbus-send --session --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId 2>/dev/null; }
  wait_until 10 bus_up || fail "the session bus did not answer within 10 s"
  # What a screen reader does as it starts: it sets the accessibility bus's status, which starts
  # that bus (by activation, as a desktop session does) and tells every program to offer itself.
  # IsEnabled is the status every at-spi2-core keeps; ScreenReaderEnabled went with 2.62.
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
    fail "the session bus could not start the accessibility bus (at-spi2-core)"
  if [ "$how" = named ]; then
    launch_game TOLP_BUS_MARK="$mark" DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
  else
    launch_game -u DBUS_SESSION_BUS_ADDRESS TOLP_BUS_MARK="$mark" DISPLAY="$DISPLAY"
  fi
  step "a session bus ($how): the screen reader's view of the desktop lists the game"
  wait_until 10 listed || fail "the game did not offer itself on the accessibility bus"
  ok "the game is on the accessibility bus"
  play_and_leave
  step "a session bus ($how): whatever still runs is the session's own"
  # Everything marked now must be the session bus, or a service a bus started: dbus-daemon hands
  # DBUS_STARTER_BUS_TYPE to what it activates (the accessibility bus and what runs on it), and
  # nothing the game itself starts has it.
  while read -r pid name; do
    [ -n "$pid" ] || continue
    [ "$pid" = "$bus_pid" ] || grep -qz '^DBUS_STARTER_BUS_TYPE=' "/proc/$pid/environ" 2>/dev/null ||
      fail "the game ended, and left running outside the session: $name ($pid)"
  done < <(marked)
  step "a session bus ($how): once the session bus ends, nothing is left"
  kill "$bus_pid"
  wait "$bus_pid" 2>/dev/null
  nothing_marked() { [ -z "$(marked)" ]; }
  wait_until 10 nothing_marked || fail "the session bus ended, and left running: $(marked | awk '{ print $2 }' | paste -sd ' ')"
  ok "with a session bus ($how) the game was read over it, and nothing outlived the session"
  rm -f "$socket"
  unset DBUS_SESSION_BUS_ADDRESS
}

with_session_bus named
with_session_bus found
echo "all steps passed"
