# Starts a private X server for a test, on a display number no other test uses.
# shellcheck shell=bash disable=SC2034 # xvfb_pid, xvfb_display and xvfb_error are for the caller
#
# Sourced by the play-through, desktop and package tests. Xvfb picks a free display number itself
# and reports it through -displayfd once it accepts clients, so tests running side by side never
# share a display.

# start_private_xvfb DIR: starts Xvfb with its log in DIR/xvfb.log and sets xvfb_pid; once the
# server is ready, sets xvfb_display (":N"). Returns 1, with xvfb_error saying why, when it is not.
start_private_xvfb() {
  local dir=$1 tries=0
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  until grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      xvfb_error="Xvfb did not start: $(cat "$dir/xvfb.log")"
      return 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 500 ]; then
      xvfb_error="Xvfb gave no display number within 10 s"
      return 1
    fi
    sleep 0.02
  done
  xvfb_display=":$(head -n1 "$dir/display")"
}
