#!/usr/bin/env bash
# The game in a Wayland session that has XWayland, under a real weston: it runs as an X11 client, and weston's frame offers no maximise.
#
# weston's window manager for X11 windows draws each frame's buttons from the window's Motif hints,
# each button with one of weston's own sign images. A window without hints (xev) is drawn first, to
# see that its frame shows the close and maximise signs; the game's frame must then show the close
# sign in the same place and the maximise sign nowhere. The buttons are known by their signs, not by
# their order: weston 10 draws no minimise button, later versions draw one, in the place maximise
# takes when it is there.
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

# weston's close and maximise signs, as its package installed them.
close_sign=$(dpkg-query -L weston 2>/dev/null | grep -m1 '/sign_close\.png$')
maximise_sign=$(dpkg-query -L weston 2>/dev/null | grep -m1 '/sign_maximize\.png$')
[ -f "$close_sign" ] && [ -f "$maximise_sign" ] ||
  fail "weston's button signs (sign_close.png, sign_maximize.png) are not installed: they come with the Debian package weston"

# frame_of TITLE SHOT: what frame_buttons reads in that window's frame in the screenshot.
frame_of() {
  local view
  view=$(weston_view "$1")
  [ -n "$view" ] || fail "weston shows no window titled '$1'"
  # shellcheck disable=SC2086 # the view is four numbers
  "$FRAME_BUTTONS" --signs "$close_sign" "$maximise_sign" -- "$ARTIFACTS/$2.png" $view
}

# shot_buttons TITLE NAME MIN: screenshots into ARTIFACTS/NAME.png until that window's frame shows
# MIN buttons at least (weston may not have drawn it yet), for up to 10 s; the spans of the buttons
# are left in the array `buttons`, those of the close and maximise signs in `closes` and `maximises`.
shot_buttons() {
  local tries=0 frame
  while :; do
    weston_shot "$2" >/dev/null
    frame=$(frame_of "$1" "$2")
    read -r -a buttons <<<"$(sed -n 's/^buttons *//p' <<<"$frame")"
    read -r -a closes <<<"$(sed -n "s/^sign $(basename "$close_sign") //p" <<<"$frame" | paste -sd ' ')"
    read -r -a maximises <<<"$(sed -n "s/^sign $(basename "$maximise_sign") //p" <<<"$frame" | paste -sd ' ')"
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
[ "${#closes[@]}" -eq 1 ] && [ "${#maximises[@]}" -eq 1 ] ||
  fail "the reference frame should show one close and one maximise sign, found close at ${closes[*]:-none}, maximise at ${maximises[*]:-none} (buttons ${buttons[*]:-none})"
close=${closes[0]}
maximise=${maximises[0]}
ok "weston frames a window without hints with close ($close) and maximise ($maximise) signs, among buttons ${buttons[*]}"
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
step "the game's frame has a close button and no maximise button"
[ "${closes[*]:-}" = "$close" ] ||
  fail "the game's frame does not show the close sign where weston puts it ($close): close at ${closes[*]:-none} (buttons ${buttons[*]:-none})"
[ "${#maximises[@]}" -eq 0 ] ||
  fail "the game's frame shows the maximise sign at ${maximises[*]} (buttons ${buttons[*]})"
ok "the game's frame shows close ($close) and no maximise sign (buttons ${buttons[*]})"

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
