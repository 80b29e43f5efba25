#!/usr/bin/env bash
# The game under a real sway, a compositor that draws its windows' frames: sway's frame around it, and no GPU stack loaded in the game for a frame of Qt's own.
#
# sway refuses to run as root, so it runs as nobody, in a runtime folder of its own; the game
# reaches its socket by the socket's full path.
DESKTOP_CASE=sway_wayland
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
: "${APP_ID:?APP_ID must name the desktop id}"
need sway sway
need swaymsg sway
need grim grim
need setpriv util-linux

step "start a private sway"
sway_dir=$(mktemp -d "${TMPDIR:-/tmp}/tolp-sway.XXXXXX")
remove_sway_dir() { rm -rf "$sway_dir"; }
on_cleanup remove_sway_dir
mkdir -m 700 "$sway_dir/runtime"
# A title bar in sway's own font and colours, and no XWayland: the game is a native Wayland client.
printf 'xwayland disable\ndefault_border normal\nfont monospace 10\n' >"$sway_dir/config"
chown -R nobody: "$sway_dir"
chmod 711 "$sway_dir"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH="$PATH" HOME="$sway_dir" XDG_RUNTIME_DIR="$sway_dir/runtime" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway --config "$sway_dir/config" >"$desk_tmp/sway.log" 2>&1 &
sway_pid=$!
keep "$sway_pid"
socket() { find "$sway_dir/runtime" -maxdepth 1 -type s -name "$1" | head -n1; }
sway_ready() { [ -n "$(socket 'wayland-*')" ] && [ -n "$(socket 'sway-ipc.*')" ] || ! kill -0 "$sway_pid" 2>/dev/null; }
wait_until 10 sway_ready || fail "sway made no sockets within 10 s"
kill -0 "$sway_pid" 2>/dev/null || fail "sway did not start"
wayland_socket=$(socket 'wayland-*')
ipc_socket=$(socket 'sway-ipc.*')
ok "sway is up, without XWayland"

launch_game WAYLAND_DISPLAY="$wayland_socket" XDG_SESSION_TYPE=wayland

# sway_view: "BORDER PID VISIBLE" of the game's view in sway's tree, by its app id. BORDER is
# "csd" where the client draws its own frame, otherwise the frame sway draws ("normal": title bar
# and edges).
sway_view() {
  swaymsg --socket "$ipc_socket" --type get_tree --raw 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
for node in walk(json.load(sys.stdin)):
    if node.get("app_id") == sys.argv[1]:
        print(node.get("border"), node.get("pid"), node.get("visible"))
        break' "$APP_ID"
}
step "find the game's window in sway"
shown() { [[ $(sway_view) == *" True" ]]; }
wait_until 20 shown || fail "sway shows no window of $APP_ID: $(sway_view)"
read -r border pid _ <<<"$(sway_view)"
[ "$pid" = "$game_pid" ] || fail "the window of $APP_ID is process $pid's, not the game's ($game_pid)"
[ "$border" = normal ] || fail "sway draws no frame of its own around the game (its border: $border)"
ok "sway shows the game's window in a frame of its own"

step "take a screenshot of sway's output"
# The first frame has reached sway by the time the screenshot holds it.
sleep 0.5
XDG_RUNTIME_DIR="$sway_dir/runtime" WAYLAND_DISPLAY="$wayland_socket" timeout 10 grim "$ARTIFACTS/sway_wayland.png" \
  >"$desk_tmp/grim.log" 2>&1 || fail "grim took no screenshot"
echo "     screenshot: $ARTIFACTS/sway_wayland.png"

step "read what the game has mapped"
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"
stack=$(gpu_stack "$game_pid")
[ -z "$stack" ] || fail "the game, which paints in shared memory, has a GPU stack mapped: $(echo $stack)"
ok "no GPU stack in the game: the frame is sway's"
echo "all steps passed"
