#!/usr/bin/env bash
# The game in a Wayland-only session under a real weston: a native Wayland client with its title and app id, which a maximise does not keep.
#
# What the game tells the compositor is read on weston's side: its protocol log (the "proto"
# debug scope) and its scene graph, not the game's own output.
DESKTOP_CASE=weston_wayland
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
: "${MAXIMISE_PROBE:?MAXIMISE_PROBE must name the maximise probe}"
: "${APP_ID:?APP_ID must name the desktop id}"
need weston-debug weston

start_weston
ok "weston is up, without XWayland"
step "listen to weston's protocol log"
weston-debug proto >"$desk_tmp/proto.log" 2>&1 &
keep $!
wait_until 5 test -s "$desk_tmp/proto.log" || true

# As a Wayland-only session starts a program: no X display at all.
launch_game WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland
step "find the game's window in weston"
shows_game() { weston_scene | grep -qF "top-level window '$title'"; }
wait_until 20 shows_game || fail "weston shows no window titled '$title'"
ok "weston shows the game's window"

step "read the title and app id the game gave weston"
# Only the game is a client with a title; the shell's panel and background have none. A line of
# the log names the client by its address, may add its process, then gives the request and its
# arguments; what follows the request's closing parenthesis varies between weston's versions.
set_title=$(grep -F '.set_title(' "$desk_tmp/proto.log" | head -n1)
set_app_id=$(grep -F '.set_app_id(' "$desk_tmp/proto.log" | head -n1)
[[ $set_title == *" rq xdg_toplevel@"*".set_title(\"$title\")"* ]] ||
  fail "the game set no xdg_toplevel title '$title': ${set_title:-nothing}"
[[ $set_app_id == *" rq xdg_toplevel@"*".set_app_id(\"$APP_ID\")"* ]] ||
  fail "the game set no xdg_toplevel app id '$APP_ID': ${set_app_id:-nothing}"
client_of() { sed -n 's/.* client \(0x[0-9a-f]*\)[ (].*/\1/p' <<<"$1"; }
client=$(client_of "$set_title")
[ -n "$client" ] || fail "no client named in weston's line: $set_title"
[ "$(client_of "$set_app_id")" = "$client" ] || fail "the title and the app id came from two clients"
view=$(weston_scene | grep -F "top-level window '$title'")
# The view's description names its role, process, title and app id; what closes it varies.
[[ $view == *"role xdg_toplevel, PID $game_pid,"*"top-level window '$title' of $APP_ID"[^A-Za-z0-9._-]* ]] ||
  fail "weston's scene shows the window otherwise: $view"
ok "a native xdg_toplevel of the game's own process, titled '$title', app id '$APP_ID'"
sleep 0.3
weston_shot weston_wayland

step "the game still runs"
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"

step "ask for maximise, as the title bar's button does"
lines_before=$(wc -l <"$desk_tmp/proto.log")
env WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_SESSION_TYPE=wayland timeout 30 "$MAXIMISE_PROBE" >"$desk_tmp/probe.log" 2>&1
status=$?
sed 's/^/     probe: /' "$desk_tmp/probe.log" | grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR
[ "$status" -eq 0 ] || fail "the maximised window did not come back to its normal state (status $status)"
grep -q '^platform wayland' "$desk_tmp/probe.log" || fail "the probe did not run as a Wayland client"
# weston's side of it: the window maximised to the output's work area, then asked to be unmaximised.
tail -n +"$((lines_before + 1))" "$desk_tmp/proto.log" >"$desk_tmp/probe-proto.log"
grep -q 'rq xdg_toplevel@[0-9]*\.set_maximized()' "$desk_tmp/probe-proto.log" ||
  fail "weston's log shows no set_maximized request"
grep -q 'ev xdg_toplevel@[0-9]*\.configure(1024, [0-9]*, array' "$desk_tmp/probe-proto.log" ||
  fail "weston's log shows no maximised configure"
grep -q 'rq xdg_toplevel@[0-9]*\.unset_maximized()' "$desk_tmp/probe-proto.log" ||
  fail "weston's log shows no unset_maximized request"
ok "weston maximised the window and the window put itself back at its own size"
echo "all steps passed"
