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
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is missing (Debian package xvfb)" >&2; exit 1; }

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Each program prints its details as it goes and its table rows as lines starting "| ".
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
fi
section "start-up and memory: the game against a bare Qt window (Xvfb)" "$logs/startup" \
  "${probe[@]}" "$build/window/tolp" "$build/bench/tolp_floor"
clicks=("$build/bench/tolp_click_probe")
[ -n "${TOLP_BENCH_DISPLAY:-}" ] && clicks+=(--display "$TOLP_BENCH_DISPLAY")
command -v valgrind >/dev/null && clicks+=(--callgrind "$build/bench/callgrind")
section "click to paint: a pick and a deal against the matched and the bare floor (Xvfb, XTest)" "$logs/clicks" \
  "${clicks[@]}" "$build/window/tolp" "$build/bench/tolp_step_floor" "$build/bench/tolp_click_floor"

echo
echo "== summary =="
echo "| measure | value | floor | ratio | bare floor | ratio to bare | goal: verdict |"
echo "|---|---|---|---|---|---|---|"
cat "$logs/startup" "$logs/clicks" "$logs/rules" "$logs/window" | grep '^| '
