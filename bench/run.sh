#!/usr/bin/env bash
# Runs every benchmark against a Release build folder and prints one summary table: bash bench/run.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: bash bench/run.sh BUILD_DIR   (a configured and built Release folder)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
runs=${TOLP_BENCH_RUNS:-20}

need() {
  if [ ! -x "$build/$1" ]; then
    echo "run.sh: $build/$1 is missing; build the tree first (./build.sh bench does)" >&2
    exit 1
  fi
}
need bench/tolp_rules_bench
need bench/tolp_startup_probe
need bench/tolp_floor
need window/tolp
need bench/tolp_window_bench
need bench/tolp_click_probe
need bench/tolp_click_floor
need bench/tolp_step_floor
need bench/tolp_peer_probe
need bench/tolp_long_game_probe
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is missing (Debian package xvfb)" >&2; exit 1; }

logs=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$logs" "$home"' EXIT

# Each program prints its details as it goes and its table rows as lines starting "| ". A row that
# cannot be measured here is still a row of the table, saying why.
not_measured() {
  echo "| $1 | not measured | $2 | - | - | - | $3 |" >>"$logs/not_measured"
}

section() {
  local title=$1 log=$2
  shift 2
  echo
  echo "== $title =="
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "run.sh: $title failed (exit $status)" >&2
    exit "$status"
  fi
}

section "rules: a deal against its random draws" "$logs/rules" "$build/bench/tolp_rules_bench"
section "a deal on the real window (offscreen)" "$logs/window" "$build/bench/tolp_window_bench"
probe=("$build/bench/tolp_startup_probe" --runs "$runs")
# A display of the caller's choosing; otherwise the probe starts an Xvfb of its own.
[ -n "${TOLP_BENCH_DISPLAY:-}" ] && probe+=(--display "$TOLP_BENCH_DISPLAY")
# Instruction counts under callgrind, when valgrind is installed; the profiles stay for callgrind_annotate.
if command -v valgrind >/dev/null; then
  probe+=(--callgrind "$build/bench/callgrind")
else
  echo "run.sh: valgrind is missing, so the instruction counts are left out (Debian package valgrind)" >&2
  not_measured "instructions to the first frame, and per pick and deal; X requests per click (callgrind)" "-" \
    "valgrind is missing (Debian package valgrind): not measured"
fi
section "start-up and memory: the game against a bare Qt window (Xvfb)" "$logs/startup" \
  "${probe[@]}" "$build/window/tolp" "$build/bench/tolp_floor"
# The same start-up on Wayland, under private compositors, against X11.
if command -v weston >/dev/null; then
  section "start-up and memory on Wayland (weston; sway where installed) against X11 (Xvfb)" "$logs/wayland" \
    python3 "$(dirname "$0")/wayland_startup.py" --runs "$runs" "$build/bench/tolp_startup_probe" \
    "$build/window/tolp" "$build/bench/tolp_floor"
else
  echo "run.sh: weston is missing, so Wayland is not measured (Debian package weston)" >&2
  not_measured "peak memory and first frame on Wayland against X11" "-" "weston is missing (Debian package weston): not measured"
fi
clicks=("$build/bench/tolp_click_probe")
[ -n "${TOLP_BENCH_DISPLAY:-}" ] && clicks+=(--display "$TOLP_BENCH_DISPLAY")
command -v valgrind >/dev/null && clicks+=(--callgrind "$build/bench/callgrind")
section "click to paint: a pick and a deal against the matched and the bare floor (Xvfb, XTest)" "$logs/clicks" \
  "${clicks[@]}" "$build/window/tolp" "$build/bench/tolp_step_floor" "$build/bench/tolp_click_floor"
section "a long game: resident memory over 20,000 rounds of clicks, accessibility off and on (Xvfb, XTest)" \
  "$logs/long" bash "$(dirname "$0")/long_game.sh" "$build"

# The desktops' own card games, where installed, measured beside the game in the same run. Each
# runs on a session bus of its own and from a fresh home, so it starts as on a first run, reads
# none of the caller's settings and leaves nothing behind.
peers=()
missing=()
if [ -x /usr/games/sol ]; then peers+=(aisleriot); else missing+=(aisleriot); fi
if [ -x /usr/games/kpat ]; then peers+=(kpat); else missing+=(kpat); fi
if [ ${#peers[@]} -gt 0 ]; then
  command -v dbus-run-session >/dev/null || { echo "run.sh: dbus-run-session is missing (Debian package dbus-daemon)" >&2; exit 1; }
  mkdir -m 700 "$home/run"
  peer_probe=("$build/bench/tolp_peer_probe")
  [ -n "${TOLP_BENCH_DISPLAY:-}" ] && peer_probe+=(--display "$TOLP_BENCH_DISPLAY")
  section "peers: first paint, memory and one click beside ${peers[*]} (Xvfb, XTest)" "$logs/peers" \
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/run" dbus-run-session -- "${peer_probe[@]}" "$build/window/tolp" "${peers[@]}"
fi
for peer in "${missing[@]}"; do
  not_measured "exec to first paint, peak memory and one click beside $peer" "$peer: not installed" \
    "no goal (another program with its own work): not installed"
done
if [ ${#missing[@]} -gt 0 ]; then
  echo
  echo "run.sh: the game is not measured beside ${missing[*]} (not installed); to add them to the table:"
  echo "    sudo apt-get install --no-install-recommends ${missing[*]}"
  echo "  (the game needs neither to build, test or run)"
fi

echo
echo "== summary =="
echo "| measure | value | floor | ratio | bare floor | ratio to bare | goal: verdict |"
echo "|---|---|---|---|---|---|---|"
tables=("$logs/startup" "$logs/clicks" "$logs/long" "$logs/rules" "$logs/window")
[ -f "$logs/wayland" ] && tables+=("$logs/wayland")
[ -f "$logs/peers" ] && tables+=("$logs/peers")
[ -f "$logs/not_measured" ] && tables+=("$logs/not_measured")
cat "${tables[@]}" | grep '^| '
