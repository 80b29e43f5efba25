#!/usr/bin/env bash
# "./build.sh run" says in one line, before it installs or builds anything, that no display can be reached, and goes on where a real Xvfb or weston listens or when asked to.
#
# usage: run_display_check.sh SOURCE_DIR
# A copy of build.sh runs beside an empty package set and no sources: where it goes past its
# check, CMake's complaint about the missing CMakeLists.txt shows it, without installing or
# building anything.
src=${1:?usage: run_display_check.sh SOURCE_DIR}
DESKTOP_CASE=run_display_check
# shellcheck source=../desktop/lib.sh
source "$src/tests/desktop/lib.sh"

copy=$desk_tmp/copy
mkdir -p "$copy"
cp "$src/build.sh" "$copy/"
printf '[run]\n[test]\n' >"$copy/packages.txt"
readonly no_display_line="build.sh: no X or Wayland display can be reached here, so the game would have no window to open; build the package with ./build.sh package and install it where a desktop runs, or build here all the same with ./build.sh run --anyway"

# run_case WHAT stops|goes ENV... -- ARG...: build.sh run with only ENV set (and PATH, HOME).
run_case() {
  local what=$1 want=$2 environment=() output status
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    environment+=("$1")
    shift
  done
  shift
  step "$what"
  rm -rf "$copy/build"
  output=$(cd "$copy" && env -i PATH="$PATH" HOME="$desk_tmp" "${environment[@]}" bash ./build.sh run "$@" 2>&1)
  status=$?
  if [ "$want" = stops ]; then
    [ "$output" = "$no_display_line" ] || fail "$what: build.sh printed, instead of the one line:
$output"
    [ "$status" = 1 ] || fail "$what: build.sh ended with status $status, not 1"
    [ ! -e "$copy/build" ] || fail "$what: build.sh began a build before saying there is no display"
    ok "$what: stops at once with the one line, status 1"
  else
    grep -qF "$no_display_line" <<<"$output" && fail "$what: build.sh said there is no display"
    grep -q 'CMakeLists.txt' <<<"$output" || fail "$what: build.sh did not go on to configure:
$output"
    ok "$what: goes on to configure"
  fi
}

dead=":$((9000 + RANDOM % 900))"
[ -e "/tmp/.X11-unix/X${dead#:}" ] && dead=":$((9900 + RANDOM % 99))"
run_case "no display at all" stops --
run_case "DISPLAY naming a display no server holds" stops DISPLAY="$dead" --
run_case "WAYLAND_DISPLAY naming no compositor" stops XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY=wayland-none --
run_case "a Wayland session without WAYLAND_DISPLAY and nothing on wayland-0" stops \
  XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" XDG_SESSION_TYPE=wayland --
run_case "no display, --anyway" goes -- --anyway
run_case "no display, QT_QPA_PLATFORM=offscreen" goes QT_QPA_PLATFORM=offscreen --
run_case "no display, -platform offscreen" goes -- -platform offscreen
run_case "a Wayland connection handed down in WAYLAND_SOCKET" goes WAYLAND_SOCKET=3 --

start_xvfb
run_case "DISPLAY naming a live Xvfb" goes DISPLAY="$DISPLAY" --
run_case "-display naming a live Xvfb, no DISPLAY" goes -- -display "$DISPLAY"
run_case "-display naming no server, DISPLAY a live one" stops DISPLAY="$DISPLAY" -- -display "$dead"

start_weston
run_case "WAYLAND_DISPLAY naming a live weston" goes XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" --
run_case "WAYLAND_DISPLAY as the path of weston's socket" goes WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" --
# weston on the default socket name, as a desktop session starts it.
ln -s "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/wayland-0"
run_case "a Wayland session with weston on wayland-0 and no WAYLAND_DISPLAY" goes \
  XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" XDG_SESSION_TYPE=wayland --
run_case "weston on wayland-0, but no Wayland session said" stops XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" --
