# The private buses of the screen-reader tests: a session bus of the test's own, and the accessibility bus on it.
# shellcheck shell=bash disable=SC2034,SC2154 # DESKTOP_KEEP_SESSION_BUS is read by lib.sh, desk_tmp comes from it
#
# Sourced first, before lib.sh: the test runs itself again inside dbus-run-session, so the session
# bus, the accessibility bus and everything on them are its own. start_accessibility_bus needs
# lib.sh's helpers.
if [ "${1:-}" != --on-private-bus ]; then
  if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "FAILED: dbus-run-session is not installed: it comes with the Debian package dbus-daemon (dbus)" >&2
    exit 1
  fi
  # dbus-run-session warns when it cannot raise its file limit, which is no failure of the test's.
  # A test that runs in a PID namespace of its own filters that outside it (ATSPI_BUS_QUIET_FILTERED):
  # a filter inside would end with the namespace before it has passed on the last lines.
  if [ -n "${ATSPI_BUS_QUIET_FILTERED:-}" ]; then
    exec dbus-run-session -- bash "$0" --on-private-bus
  fi
  exec dbus-run-session -- bash "$0" --on-private-bus 2> >(grep -v 'Failed to set fd limit' >&2)
fi
DESKTOP_KEEP_SESSION_BUS=1

readonly launcher=/usr/libexec/at-spi-bus-launcher
# Debian's own Python, where python3-pyatspi installs; another python3 may come first on PATH.
readonly python=/usr/bin/python3

# Checks the bus launcher and pyatspi, then starts the accessibility bus and waits for it.
start_accessibility_bus() {
  [ -x "$launcher" ] || fail "$launcher is missing: it comes with the Debian package at-spi2-core"
  [ -x "$python" ] || fail "$python is missing: it comes with the Debian package python3"
  "$python" -c 'import pyatspi' 2>/dev/null || fail "$python cannot import pyatspi: it comes with the Debian package python3-pyatspi"
  step "start the accessibility bus"
  "$launcher" --launch-immediately >"$desk_tmp/at-spi-bus-launcher.log" 2>&1 &
  keep $!
  wait_until 10 accessibility_bus_up || fail "the accessibility bus did not answer within 10 s"
  ok "the accessibility bus is up"
}

# Asked without activation: the session bus would otherwise start a second launcher of its own.
accessibility_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
