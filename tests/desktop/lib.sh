# Shared steps of the desktop tests: weston and its views and screenshots, the game started as a desktop starts it; the rest comes from tests/support/lib.sh.
# shellcheck shell=bash disable=SC2034 # desk_name, desk_tmp and title are for the tests
#
# Sourced by each test. Needs TOLP (the built program) and ARTIFACTS (where screenshots and logs
# go) in the environment. Every server a test starts is its own and is stopped on exit, so the
# tests run side by side.

test_kind=desktop
test_verbose=${DESKTOP_VERBOSE:-}
# shellcheck source=../support/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/lib.sh"

desk_name=${DESKTOP_CASE:-desktop}
desk_tmp=$test_tmp

readonly title="The Davivev Game v. 1.1.4"

ok() { echo "ok   $*"; }

# A failure shows the last lines of every log worth reading: the game's and the servers'.
show_logs() {
  local log
  for log in "$desk_tmp"/*.log; do
    [ -s "$log" ] || continue
    echo "  -- $(basename "$log") (last lines):" >&2
    tail -n 15 "$log" | sed 's/^/    /' >&2
  done
}
on_failure show_logs

clean_environment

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
# variables added; arguments of its own follow the program's path. game_status SECONDS gives its
# exit status once it has ended.
launch_game() {
  step "start the game"
  local command=("$@")
  [[ " $* " == *" $TOLP "* ]] || command+=("$TOLP")
  start_game env "${command[@]}"
}

# x_window_named TITLE: the id of the first mapped X window with that title on DISPLAY.
x_window_named() {
  timeout "${2:-20}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}

# gpu_stack PID: the files of a GPU stack the process has mapped, one a line: Mesa's EGL driver,
# its DRI or Gallium drivers and the LLVM they are built on (the EGL dispatcher, libEGL.so.1, which
# Qt's libraries link, is no GPU stack until it loads a driver).
gpu_stack() {
  awk '$6 ~ /\/dri\/|libEGL_mesa|libgallium|libLLVM/ { print $6 }' "/proc/$1/maps" | sort -u
}
