#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root and starts the installed game under a private X
# server, once in an X11 session and once in a Wayland session that has no compositor: each time the
# window must appear with its title and the class the desktop entry names, and Exit must end it cleanly.
# usage: installed_starts.sh DEB_DIR APP_ID VERSION GAMES_DIR
set -uo pipefail
here=$(dirname "$0")
. "$here/deb_common.sh"
# shellcheck source=../support/xvfb.sh
. "$here/../support/xvfb.sh"
open_deb "$1"
app_id=$2 version=$3 games_dir=$4

xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/game.log" ] && { echo "-- the game's output:" >&2; cat "$work/game.log" >&2; }
  exit 1
}

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x $deb"
game=$work/root/usr/$games_dir/tolp
desktop=$work/root/usr/share/applications/$app_id.desktop
[ -x "$game" ] || fail "the package has no usr/$games_dir/tolp"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop" | head -n 1)
[ -n "$wm_class" ] || fail "$desktop names no StartupWMClass"
# The title shows major.minor.revision of the four-part version.
IFS=. read -r major minor _ revision <<<"$version"
title="The Davivev Game v. $major.$minor.$revision"

start_private_xvfb "$work" || fail "$xvfb_error"
display=$xvfb_display
mkdir -m 700 "$work/runtime"

# start_and_exit SESSION_TYPE [VAR=VALUE...]: one run of the installed game in the given session.
start_and_exit() {
  local session=$1
  shift
  echo "== $session session"
  # The library path is left as it is: the game must run on the system's Qt.
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR \
    DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" XDG_SESSION_TYPE="$session" "$@" \
    "$game" >"$work/game.log" 2>&1 &
  game_pid=$!

  local window
  window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name "The Davivev Game" | head -n 1)
  [ -n "$window" ] || fail "no window named \"The Davivev Game\" appeared within 20 s"
  echo "ok   the window appeared"

  local name
  name=$(DISPLAY=$display xdotool getwindowname "$window")
  [ "$name" = "$title" ] || fail "the window is titled \"$name\", not \"$title\""
  echo "ok   it is titled \"$name\""

  # WM_CLASS(STRING) = "instance", "class": the class is what the desktop matches StartupWMClass with.
  local class
  class=$(DISPLAY=$display xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
  [ "$class" = "$wm_class" ] || fail "the window's class is \"$class\", the desktop entry expects \"$wm_class\""
  echo "ok   its class \"$class\" is the desktop entry's StartupWMClass"

  # Ctrl+X is the game's Exit command.
  DISPLAY=$display xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+x ||
    fail "could not send Ctrl+X to the window"
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game was still running 10 s after Ctrl+X"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq 0 ] || fail "the game exited with status $status after Ctrl+X"
  echo "ok   Ctrl+X ended it with status 0"
}

start_and_exit x11
# With the Wayland plugin installed Qt tries Wayland first in a Wayland session; with no compositor
# to reach it must fall back to X11 rather than fail.
start_and_exit wayland WAYLAND_DISPLAY=tolp-test-no-compositor
echo "all runs passed"
