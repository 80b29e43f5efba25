# Shared steps of the desktop tests: private servers (Xvfb, weston, a window manager), the game started as a user starts it, and clean stops.
# shellcheck shell=bash
#
# Sourced by each test. Needs TOLP (the built program) and ARTIFACTS (where screenshots and logs
# go) in the environment. Every server a test starts is its own and is stopped on exit, so the
# tests run side by side.

set -uo pipefail

: "${TOLP:?TOLP must name the built program}"
: "${ARTIFACTS:?ARTIFACTS must name a folder for screenshots and logs}"

desk_name=${DESKTOP_CASE:-desktop}
desk_step="starting"
desk_tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolp-desktop.XXXXXX")
desk_pids=()
game_pid=""
mkdir -p "$ARTIFACTS"

readonly title="The Davivev Game v. 1.1.4"

step() {
  desk_step=$*
  [ -n "${DESKTOP_VERBOSE:-}" ] && echo "step: $desk_step"
  return 0
}

ok() { echo "ok   $*"; }

# Ends the test: names the step that failed, shows the logs worth reading, and exits non-zero.
fail() {
  echo "FAILED at step: $desk_step" >&2
  echo "  $*" >&2
  local log
  for log in "$desk_tmp"/*.log; do
    [ -s "$log" ] || continue
    echo "  -- $(basename "$log") (last lines):" >&2
    tail -n 15 "$log" | sed 's/^/    /' >&2
  done
  exit 1
}

# Missing tools are a failure with the package to install, never a skip.
need() { # need COMMAND PACKAGE
  command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed: it comes with the Debian package $2 (listed in packages.txt)"
}

cleanup() {
  local i pid
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  # The servers stop in the reverse order of their start: clients before their compositor.
  for ((i = ${#desk_pids[@]} - 1; i >= 0; i--)); do
    pid=${desk_pids[i]}
    kill "$pid" 2>/dev/null
  done
  for pid in "${desk_pids[@]}" $game_pid; do
    wait "$pid" 2>/dev/null
  done
  rm -rf "$desk_tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# keep PID: a process this test started and must stop.
keep() { desk_pids+=("$1"); }

# wait_until SECONDS COMMAND...: retries the command every 50 ms until it succeeds.
wait_until() {
  local limit=$(($1 * 20)) tries=0
  shift
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -ge "$limit" ] && return 1
    sleep 0.05
  done
}

# Nothing of the caller's own session may reach the game or the servers.
clean_environment() {
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP QT_SCALE_FACTOR \
    QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_STYLE_OVERRIDE QT_WAYLAND_DECORATION
  mkdir -m 700 "$desk_tmp/runtime"
  export XDG_RUNTIME_DIR="$desk_tmp/runtime"
  # No session bus unless the test made its own: a shared one would let tests see each other.
  [ -n "${DESKTOP_KEEP_SESSION_BUS:-}" ] || export DBUS_SESSION_BUS_ADDRESS="unix:path=$desk_tmp/no-session-bus"
  export GSETTINGS_BACKEND=memory
}
clean_environment

# shellcheck source=../support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

# Starts a private Xvfb and sets DISPLAY.
start_xvfb() {
  step "start a private X server"
  need Xvfb xvfb
  start_private_xvfb "$desk_tmp"
  local started=$?
  keep "$xvfb_pid"
  [ "$started" -eq 0 ] || fail "$xvfb_error"
  export DISPLAY=$xvfb_display
}

# start_weston [--xwayland]: a private weston on its headless backend, drawing in memory (pixman)
# so that its screenshots hold what a screen would show. Sets WAYLAND_DISPLAY and, with XWayland,
# XWAYLAND_DISPLAY (the X display weston listens on for XWayland, named in its log). With
# WESTON_BACKEND=x11-backend.so, weston runs instead in a window of the X server on DISPLAY and
# takes that server's pointer and keyboard as its seat.
start_weston() {
  step "start a private weston${1:+ with XWayland}"
  need weston weston
  [ -z "${1:-}" ] || need Xwayland xwayland
  weston --backend="${WESTON_BACKEND:-headless-backend.so}" --use-pixman --width=1024 --height=768 \
    --socket=wayland-tolp \
    --shell=desktop-shell.so --no-config --idle-time=0 --debug --log="$desk_tmp/weston.log" "$@" \
    >"$desk_tmp/weston-output.log" 2>&1 &
  local pid=$!
  keep "$pid"
  weston_ready() { [ -S "$XDG_RUNTIME_DIR/wayland-tolp" ] || ! kill -0 "$pid" 2>/dev/null; }
  wait_until 10 weston_ready || fail "weston made no socket within 10 s"
  kill -0 "$pid" 2>/dev/null || fail "weston did not start"
  export WAYLAND_DISPLAY=wayland-tolp
  if [ -n "${1:-}" ]; then
    xwayland_named() { grep -q 'xserver listening on display :' "$desk_tmp/weston.log"; }
    wait_until 10 xwayland_named || fail "weston's log names no XWayland display within 10 s"
    XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$desk_tmp/weston.log" | head -n1)
  fi
  # The shell's own panel is the sign that the desktop is up.
  panel_up() { weston_scene | grep -q 'panel for output'; }
  wait_until 10 panel_up || fail "weston's desktop shell did not show its panel within 10 s"
}

# weston's scene graph: every view on screen, with its place and its window's title.
weston_scene() { timeout 5 weston-debug scene-graph 2>/dev/null; }
# weston_view TITLE: "LEFT TOP RIGHT BOTTOM" of the top-level view weston shows for that title,
# its frame or title bar included, in weston's coordinates.
weston_view() {
  weston_scene | awk -v want="top-level window '$1'" '
    index($0, want) { found = 1; next }
    found && /position:/ { gsub(/[(),>-]/, " "); print $2, $3, $4, $5; exit }'
}

# weston_shot NAME: a screenshot of weston's whole output into ARTIFACTS/NAME.png.
weston_shot() {
  step "take a screenshot of weston's output"
  need weston-screenshooter weston
  rm -f "$desk_tmp"/wayland-screenshot-*.png
  (cd "$desk_tmp" && timeout 10 weston-screenshooter) >"$desk_tmp/screenshooter.log" 2>&1 ||
    fail "weston-screenshooter failed"
  local shot
  shot=$(ls "$desk_tmp"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [ -n "$shot" ] || fail "weston-screenshooter wrote no file"
  mv "$shot" "$ARTIFACTS/$1.png"
  echo "     screenshot: $ARTIFACTS/$1.png"
}

# launch_game [VAR=VALUE...] [TOLP ARG...]: starts the game as a desktop would, with these
# variables added; arguments of its own follow the program's path.
launch_game() {
  step "start the game"
  rm -f "$desk_tmp/game.status" "$desk_tmp/game.pid"
  local command=("$@")
  [[ " $* " == *" $TOLP "* ]] || command+=("$TOLP")
  (
    env "${command[@]}" >"$desk_tmp/game.log" 2>&1 &
    echo $! >"$desk_tmp/game.pid"
    wait $!
    echo $? >"$desk_tmp/game.status"
  ) &
  keep $!
  wait_until 5 test -s "$desk_tmp/game.pid" || fail "the game did not start"
  game_pid=$(cat "$desk_tmp/game.pid")
}

# The game's exit status once it has ended, waiting up to SECONDS; empty while it still runs.
game_status() {
  wait_until "$1" test -s "$desk_tmp/game.status" || return 1
  cat "$desk_tmp/game.status"
}

# x_window_named TITLE: the id of the first mapped X window with that title on DISPLAY.
x_window_named() {
  timeout "${2:-20}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}
