# What every script that runs the real program shares: the step it is at, a failure that names it, tools named by their package, processes stopped on exit, a clean environment, a private Xvfb, and the game started as a user starts it.
# shellcheck shell=bash disable=SC2034 # test_tmp and game_pid are for the suites and their scripts
#
# Sourced by tests/e2e/lib.sh and tests/desktop/lib.sh, which the scripts themselves source. Needs
# TOLP (the built program) and ARTIFACTS (where screenshots and logs go) in the environment. Before
# sourcing, a suite may set test_kind (names the temporary folder) and test_verbose (non-empty:
# print each step). A suite adds what a failure should show with on_failure FUNCTION, and what its
# clean-up must stop with on_cleanup FUNCTION.

set -uo pipefail

: "${TOLP:?TOLP must name the built program}"
: "${ARTIFACTS:?ARTIFACTS must name a folder for screenshots and logs}"
mkdir -p "$ARTIFACTS"

test_step="starting"
test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolp-${test_kind:-test}.XXXXXX")
test_pids=()
test_failure_reports=()
test_cleanups=()
test_failing=""
game_pid=""

step() {
  test_step=$*
  [ -n "${test_verbose:-}" ] && echo "step: $test_step"
  return 0
}

# Ends the test: names the step that failed and what went wrong, adds the suite's reports, and
# exits non-zero. A failure inside a report ends the test without the remaining reports.
fail() {
  echo "FAILED at step: $test_step" >&2
  echo "  $*" >&2
  if [ -z "$test_failing" ]; then
    test_failing=1
    local report
    for report in "${test_failure_reports[@]}"; do
      "$report"
    done
  fi
  exit 1
}

on_failure() { test_failure_reports+=("$1"); }
on_cleanup() { test_cleanups+=("$1"); }

# need COMMAND PACKAGE: a missing tool is a failure that names the package to install, never a skip.
need() {
  command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed: it comes with the Debian package $2 (listed in packages.txt)"
}

# keep PID: a process this test started and must stop.
keep() { test_pids+=("$1"); }

# ended PID: the process is gone, or has ended and waits only for its parent to collect it.
ended() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  stat=${stat##*) }
  [ "${stat%% *}" = Z ]
}

# what_runs PID: the process's command line and where it waits, for a failure that names it.
what_runs() {
  local args wchan
  args=$(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)
  wchan=$(cat "/proc/$1/wchan" 2>/dev/null)
  echo "${args% } (pid $1${wchan:+, waiting in $wchan})"
}

# Stops the game, then what the suite asked for, then every kept process in the reverse order of
# their start (clients before their servers), and removes the temporary folder. Each is given 5 s
# to end; one that does not fails the test, named, and is killed so that nothing outlives it.
cleanup() {
  local i pid stop stuck=()
  # The game is the waiter's child, not ours: its end is seen in the status the waiter writes, and
  # it must come before the servers go away beneath it.
  if [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; then
    if ! wait_until 5 test -s "$test_tmp/game.status"; then
      stuck+=("the game: $(what_runs "$game_pid")")
      kill -KILL "$game_pid" 2>/dev/null
    fi
  fi
  for stop in "${test_cleanups[@]}"; do
    "$stop"
  done
  for ((i = ${#test_pids[@]} - 1; i >= 0; i--)); do
    kill "${test_pids[i]}" 2>/dev/null
  done
  for pid in "${test_pids[@]}"; do
    if ! wait_until 5 ended "$pid"; then
      stuck+=("$(what_runs "$pid")")
      kill -KILL "$pid" 2>/dev/null
      wait_until 5 ended "$pid" || continue
    fi
    wait "$pid" 2>/dev/null
  done
  if [ ${#stuck[@]} -gt 0 ]; then
    test_step="stop what the test started"
    # fail would come back here through the exit trap: this one reports and sets the status.
    echo "FAILED at step: $test_step" >&2
    printf '  did not end within 5 s of SIGTERM: %s\n' "${stuck[@]}" >&2
    if [ -z "$test_failing" ]; then
      test_failing=1
      for stop in "${test_failure_reports[@]}"; do
        "$stop"
      done
    fi
    rm -rf "$test_tmp"
    exit 1
  fi
  rm -rf "$test_tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# wait_until SECONDS COMMAND...: retries the command every 50 ms until it succeeds; fails once
# SECONDS have gone by, however long each try takes.
wait_until() {
  local deadline=$((${EPOCHREALTIME//[!0-9]/} + $1 * 1000000))
  shift
  until "$@"; do
    [ "${EPOCHREALTIME//[!0-9]/}" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# Nothing of the caller's own session may reach the game or the servers: no display, theme,
# scaling or platform of its own, a private runtime folder, and no session bus unless the test
# keeps one it made itself (DESKTOP_KEEP_SESSION_BUS): a shared one would let tests see each other,
# and without any the toolkit's D-Bus library would fork to start one.
clean_environment() {
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP QT_SCALE_FACTOR \
    QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_STYLE_OVERRIDE QT_WAYLAND_DECORATION \
    QT_WAYLAND_DISABLE_WINDOWDECORATION
  [ -d "$test_tmp/runtime" ] || mkdir -m 700 "$test_tmp/runtime"
  export XDG_RUNTIME_DIR="$test_tmp/runtime"
  [ -n "${DESKTOP_KEEP_SESSION_BUS:-}" ] || export DBUS_SESSION_BUS_ADDRESS="unix:path=$test_tmp/no-session-bus"
  export GSETTINGS_BACKEND=memory
}

# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# Starts a private Xvfb and sets DISPLAY.
start_xvfb() {
  step "start a private X server"
  need Xvfb xvfb
  start_private_xvfb "$test_tmp"
  local started=$?
  keep "$xvfb_pid"
  [ "$started" -eq 0 ] || fail "$xvfb_error"
  export DISPLAY=$xvfb_display
}

# start_game COMMAND...: runs the command in the background, as a desktop starts a program, with
# its output in $test_tmp/game.log, and sets game_pid; game_status tells when it has ended.
start_game() {
  rm -f "$test_tmp/game.status" "$test_tmp/game.pid"
  (
    "$@" >"$test_tmp/game.log" 2>&1 &
    echo $! >"$test_tmp/game.pid"
    wait $!
    echo $? >"$test_tmp/game.status"
  ) &
  keep $!
  wait_until 5 test -s "$test_tmp/game.pid" || fail "the game did not start"
  game_pid=$(cat "$test_tmp/game.pid")
}

# game_status SECONDS: the game's exit status once it has ended, waiting up to SECONDS; returns 1,
# printing nothing, while it still runs.
game_status() {
  wait_until "$1" test -s "$test_tmp/game.status" || return 1
  cat "$test_tmp/game.status"
}
