#!/usr/bin/env bash
# The game as a screen reader sees it, over a real AT-SPI bus on a private session bus: its tree, a card pressed through the bus, no second score.
#
# The script runs itself again inside dbus-run-session, so the session bus, the accessibility bus
# and everything on them are this test's own.
if [ "${1:-}" != --on-private-bus ]; then
  if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "FAILED: dbus-run-session is not installed: it comes with the Debian package dbus-daemon (dbus)" >&2
    exit 1
  fi
  exec dbus-run-session -- bash "$0" --on-private-bus 2> >(grep -v 'Failed to set fd limit' >&2)
fi

DESKTOP_CASE=atspi
DESKTOP_KEEP_SESSION_BUS=1
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
readonly launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "$launcher is missing: it comes with the Debian package at-spi2-core"
# Debian's own Python, where python3-pyatspi installs; another python3 may come first on PATH.
readonly python=/usr/bin/python3
[ -x "$python" ] || fail "$python is missing: it comes with the Debian package python3"
"$python" -c 'import pyatspi' 2>/dev/null || fail "$python cannot import pyatspi: it comes with the Debian package python3-pyatspi"

start_xvfb
step "start the accessibility bus"
"$launcher" --launch-immediately >"$desk_tmp/at-spi-bus-launcher.log" 2>&1 &
keep $!
# Asked without activation: the session bus would otherwise start a second launcher of its own.
bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
wait_until 10 bus_up || fail "the accessibility bus did not answer within 10 s"
ok "the accessibility bus is up"

launch_game DISPLAY="$DISPLAY" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
step "read and play the game over the bus"
timeout 60 "$python" "$(dirname "$0")/atspi_check.py" || fail "the screen reader's view is wrong (see above)"
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"
echo "all steps passed"
