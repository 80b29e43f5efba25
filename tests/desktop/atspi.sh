#!/usr/bin/env bash
# The game as a screen reader sees it, over a real AT-SPI bus on a private session bus: its tree, a card pressed through the bus, no second score.
# shellcheck source=atspi_bus.sh
source "$(dirname "$0")/atspi_bus.sh"

DESKTOP_CASE=atspi
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

start_xvfb
start_accessibility_bus

launch_game DISPLAY="$DISPLAY" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
step "read and play the game over the bus"
timeout 60 "$python" "$(dirname "$0")/atspi_check.py" || fail "the screen reader's view is wrong (see above)"
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"
echo "all steps passed"
