#!/usr/bin/env bash
# The game in a Wayland session that has XWayland, under a real weston: it runs as an X11 client, and weston's frame offers no maximise.
#
# weston's window manager for X11 windows draws each frame's buttons from the window's Motif hints.
# A window without hints (xev) is drawn first, to find where the maximise button sits; the game's
# frame must then carry its close button there and nothing where maximise would be.
DESKTOP_CASE=weston_xwayland
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
: "${FRAME_BUTTONS:?FRAME_BUTTONS must name the frame button finder}"
need xdotool xdotool
need xprop x11-utils
need xev x11-utils
need weston-debug weston

start_weston --xwayland
ok "weston is up, with XWayland on $XWAYLAND_DISPLAY"

# buttons_of TITLE SHOT: the button spans of that window's frame in the screenshot.
buttons_of() {
  local view
  view=$(weston_view "$1")
  [ -n "$view" ] || fail "weston shows no window titled '$1'"
  # shellcheck disable=SC2086 # the view is four numbers
  "$FRAME_BUTTONS" "$ARTIFACTS/$2.png" $view | sed 's/^buttons *//'
}

# shot_buttons TITLE NAME MIN: screenshots into ARTIFACTS/NAME.png until that window's frame shows
# MIN buttons at least (weston may not have drawn it yet), for up to 10 s; the spans are left in
# the array `buttons`.
shot_buttons() {
  local tries=0
  while :; do
    weston_shot "$2" >/dev/null
    read -r -a buttons <<<"$(buttons_of "$1" "$2")"
    [ "${#buttons[@]}" -ge "$3" ] && break
    tries=$((tries + 1))
    [ "$tries" -ge 40 ] && break
    sleep 0.25
  done
  echo "     screenshot: $ARTIFACTS/$2.png"
}

step "a window without frame hints, for reference"
DISPLAY=$XWAYLAND_DISPLAY xev -name tolp-reference -geometry 300x200 >/dev/null 2>&1 &
reference_pid=$!
keep "$reference_pid"
has_view() { [ -n "$(weston_view "$1")" ]; }
wait_until 20 has_view tolp-reference || fail "the reference window did not appear in weston"
shot_buttons tolp-reference weston_xwayland_reference 2
reference=("${buttons[@]}")
[ "${#reference[@]}" -ge 2 ] ||
  fail "the reference frame should show close and maximise buttons, found: ${reference[*]:-none}"
close=${reference[0]}
maximise=${reference[1]}
ok "weston frames a window without hints with close ($close) and maximise ($maximise) buttons"
kill "$reference_pid"
no_view() { [ -z "$(weston_view "$1")" ]; }
wait_until 10 no_view tolp-reference || fail "the reference window stayed in weston after it ended"

# As a GNOME or KDE session starts a program: both displays named, the session type set, no platform chosen.
launch_game DISPLAY="$XWAYLAND_DISPLAY" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland
step "find the game's window on XWayland"
window=$(DISPLAY=$XWAYLAND_DISPLAY x_window_named "$title")
[ -n "$window" ] || fail "no X11 window titled '$title' appeared on $XWAYLAND_DISPLAY: the game did not choose X11"
ok "the game runs as an X11 client on $XWAYLAND_DISPLAY"

step "read its title and icon as the window manager does"
name=$(DISPLAY=$XWAYLAND_DISPLAY xprop -id "$window" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
[ "$name" = "$title" ] || fail "_NET_WM_NAME is '$name'"
icon=$(DISPLAY=$XWAYLAND_DISPLAY xprop -id "$window" -notype _NET_WM_ICON | head -n 1)
case "$icon" in *"Icon (32 x 32)"* | *"Icon (16 x 16)"* | *"Icon (64 x 64)"*) ;; *) fail "the window has no icon: $icon" ;; esac
ok "title '$name' and an icon"

wait_until 10 has_view "$title" || fail "weston shows no window titled '$title'"
shot_buttons "$title" weston_xwayland 1
game=("${buttons[@]}")
step "the game's frame has a close button and no maximise button"
overlaps() { # overlaps A-B C-D: the two spans of columns share one at least
  local a=${1%-*} b=${1#*-} c=${2%-*} d=${2#*-}
  [ "$a" -le "$d" ] && [ "$c" -le "$b" ]
}
[ -n "${game[0]:-}" ] && overlaps "${game[0]}" "$close" ||
  fail "the game's frame has no close button where weston puts it ($close): ${game[*]:-none}"
for span in "${game[@]:1}"; do
  ! overlaps "$span" "$maximise" || fail "the game's frame shows a button where maximise sits ($maximise): ${game[*]}"
done
ok "the game's frame shows close (${game[0]}) and nothing where maximise sits ($maximise)"

step "the game still runs"
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"

# stop_game: ends the running game and waits until weston no longer shows it.
stop_game() {
  kill "$game_pid"
  game_status 10 >/dev/null || fail "the game did not end"
  game_pid=""
  gone() { ! weston_scene | grep -qF "top-level window '$title'"; }
  wait_until 10 gone || fail "weston still shows the game after it ended"
}

# The user's own choice wins over the game's: asked for Wayland, it is a native client, its
# view belonging to its own process rather than to XWayland.
native_view() { weston_scene | grep -F "PID $game_pid," | grep -qF "top-level window '$title'"; }
for choice in "QT_QPA_PLATFORM=wayland" "-platform wayland"; do
  stop_game
  if [ "$choice" = "QT_QPA_PLATFORM=wayland" ]; then
    launch_game DISPLAY="$XWAYLAND_DISPLAY" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland "$choice"
  else
    launch_game DISPLAY="$XWAYLAND_DISPLAY" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland \
      "$TOLP" -platform wayland
  fi
  step "started with $choice, the game is a native Wayland client"
  wait_until 20 native_view || fail "weston shows no native window of the game's own process"
  ok "with $choice the game is a native Wayland client"
done
echo "all steps passed"
