#!/usr/bin/env bash
# The game's resident memory over a long game of real clicks, with Qt's accessibility off and on: bash bench/long_game.sh BUILD_DIR [ROUNDS [AT]]
#
# Both runs share one private session bus with the accessibility bus on it, as a desktop with a
# screen reader has; the second sets QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, so the game serves its
# accessible tree as it does to a running screen reader. Each run prints the resident memory at
# the rounds AT names (1000,6000 by default) and at the last (20000 by default).
set -euo pipefail

if [ "${1:-}" != --on-private-bus ]; then
  if [ $# -lt 1 ] || [ ! -d "$1" ]; then
    echo "usage: bash bench/long_game.sh BUILD_DIR [ROUNDS [AT]]   (a folder built with -DTOLP_BUILD_BENCHMARKS=ON)" >&2
    exit 2
  fi
  command -v dbus-run-session >/dev/null || { echo "long_game.sh: dbus-run-session is missing (Debian package dbus-daemon)" >&2; exit 1; }
  exec dbus-run-session -- bash "$0" --on-private-bus "$@"
fi
shift
build=$(cd "$1" && pwd)
rounds=${2:-20000}
at=${3:-1000,6000}
game=${TOLP_LONG_GAME:-$build/window/tolp}
probe=$build/bench/tolp_long_game_probe
for program in "$game" "$probe"; do
  [ -x "$program" ] || { echo "long_game.sh: $program is missing; build the folder first" >&2; exit 1; }
done
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "long_game.sh: $launcher is missing (Debian package at-spi2-core)" >&2; exit 1; }

"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill "$bus" 2>/dev/null; wait "$bus" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done

off=$(mktemp)
on=$(mktemp)
trap 'rm -f "$off" "$on"; kill "$bus" 2>/dev/null; wait "$bus" 2>/dev/null || true' EXIT
echo "== accessibility off: $game =="
env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON "$probe" --rounds "$rounds" --at "$at" "$game" | tee "$off"
echo "== accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, accessibility bus up): $game =="
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$probe" --rounds "$rounds" --at "$at" "$game" | tee "$on"

# One table row a run: the growth from the first round of AT to the second, where a long game's
# memory must stay flat (at most 0.4 MB, a million bytes being an MB), and on to the last.
first=${at%%,*}
rest=${at#*,}
second=${rest%%,*}
row() {
  awk -v what="$1" -v a="$first" -v b="$second" -v last="$rounds" '
    $1 == "round" { sub(":", "", $2); rss[$2 + 0] = $4 }
    END {
      grow = (rss[b] - rss[a]) * 1.048576
      verdict = grow <= 0.4 ? "met" : "MISSED"
      printf "| resident memory growth, %s, round %d to %d (to round %d: %+.2f MB) | %+.2f MB | - | - | - | - | <= 0.4 MB: %s |\n", \
        what, a, b, last, (rss[last] - rss[a]) * 1.048576, grow, verdict
    }' "$2"
}
row "accessibility off" "$off"
row "accessibility on" "$on"
