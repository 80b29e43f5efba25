#!/usr/bin/env bash
# The native Wayland client ended by Ctrl+X, round after round with every core busy: each end is status 0 within 3 s.
#
# weston runs in a window of a private Xvfb (its X11 backend) and takes that server's keyboard as
# its seat, so a real key reaches the game through the compositor. WAYLAND_EXIT_ROUNDS sets the
# number of rounds (10 unless set); the count of good ends is printed.
DESKTOP_CASE=wayland_exit
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need xdotool xdotool
rounds=${WAYLAND_EXIT_ROUNDS:-10}

start_xvfb
WESTON_BACKEND=x11-backend.so start_weston
step "find weston's own window on the X server"
weston_window=$(timeout 10 xdotool search --sync --onlyvisible --class weston 2>/dev/null | head -n1)
[ -n "$weston_window" ] || fail "weston showed no window on $DISPLAY"

step "keep every core busy"
busy() { while :; do :; done; }
for _ in $(seq "$(nproc)"); do
  busy &
  keep $!
done

good=0
failures=()
for round in $(seq "$rounds"); do
  step "round $round: start the game on weston"
  launch_game -u DISPLAY WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland
  shown() { weston_scene | grep -F "top-level window '$title'" | grep -q "PID $game_pid,"; }
  wait_until 20 shown || fail "round $round: weston shows no window of the game: $(cat "$desk_tmp/game.log")"
  step "round $round: Ctrl+X"
  xdotool windowfocus --sync "$weston_window" mousemove --window "$weston_window" 20 20 key --clearmodifiers ctrl+x
  if status=$(game_status 3); then
    if [ "$status" = 0 ]; then
      good=$((good + 1))
    else
      failures+=("round $round: status $status")
    fi
  else
    # A window still shown never had the key; one gone is a program that does not end.
    if shown; then
      failures+=("round $round: the window is still shown 3 s after Ctrl+X: $(what_runs "$game_pid")")
    else
      failures+=("round $round: the window closed, and the program still runs 3 s later: $(what_runs "$game_pid")")
    fi
    kill -KILL "$game_pid"
    game_status 5 >/dev/null
  fi
  game_pid=""
done
ok "$good of $rounds rounds ended with status 0 within 3 s of Ctrl+X, with $(nproc) cores busy"
[ ${#failures[@]} -eq 0 ] || fail "$(printf '%s; ' "${failures[@]}")"
echo "all steps passed"
