#!/usr/bin/env bash
# The game with the real Orca screen reader: what Orca speaks for the window's focus, Tab, every pick, deal, reset and ratio choice, read from Orca's own log.
#
# Everything runs as a blind player's desktop runs it, but privately: Xvfb, metacity (Orca's
# mouse and review commands need a window manager), a session bus of its own with the
# accessibility bus on it (atspi_bus.sh), speech-dispatcher speaking through libao's null
# driver, and Orca with its default settings in a HOME of its own.
# The game is driven with real keys and clicks (xdotool), one press through the bus's Press
# action and one pick by Orca's own flat-review click. What Orca spoke comes from the
# "SPEECH OUTPUT" lines of its debug log; a pick must be heard with its card, its face and the
# counter that moved, and nothing may name a card's face before that card is picked. The
# utterances are kept in ARTIFACTS/orca-speech.txt, the whole debug log on a failure.

# shellcheck source=atspi_bus.sh
source "$(dirname "$0")/atspi_bus.sh"

DESKTOP_CASE=orca
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
: "${XPROBE:?XPROBE must name the pixel probe}"
need orca orca
need speech-dispatcher speech-dispatcher
need script bsdutils
need metacity metacity
need xdotool xdotool
need xprop x11-utils
[ -x /usr/lib/speech-dispatcher-modules/sd_dummy ] ||
  fail "speech-dispatcher's dummy module is missing: it comes with the Debian package speech-dispatcher"
[ -e /usr/lib/x86_64-linux-gnu/speech-dispatcher/spd_libao.so ] || compgen -G "/usr/lib/*/speech-dispatcher/spd_libao.so" >/dev/null ||
  fail "speech-dispatcher's libao output is missing: it comes with the Debian package speech-dispatcher-audio-plugins"

# Orca keeps its settings under HOME and reads GNOME's through GSettings (lib.sh sets the memory
# backend); speech-dispatcher reads its configuration there too, and libao its driver.
export HOME=$desk_tmp/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# The dummy module plays a recorded message for every utterance; without a sound server it
# aborts, so its sound goes through libao to the null driver: heard by no one, and never failing.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "libao"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
CONF
echo default_driver=null >"$HOME/.libao"

# On any failure, Orca's whole debug log.
cp_artifacts() { cp "${orca_log:-}" "$ARTIFACTS/orca-debug.txt" 2>/dev/null && echo "     Orca's debug log: $ARTIFACTS/orca-debug.txt" >&2; }
on_failure cp_artifacts
# On a failure of what Orca says, also what it said since the step began.
fail_orca() {
  echo "  Orca said, since the step began:" >&2
  since | sed 's/^/    | /' >&2
  fail "$@"
}

start_xvfb
start_accessibility_bus

step "start metacity"
metacity --replace --sm-disable --no-composite >"$desk_tmp/metacity.log" 2>&1 &
keep $!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 10 wm_up || fail "metacity did not take the screen within 10 s"

step "start speech-dispatcher"
speech-dispatcher --run-single --timeout 0 --log-dir "$desk_tmp" >"$desk_tmp/speechd.log" 2>&1 &
keep $!
speechd_up() { [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]; }
wait_until 10 speechd_up || fail "speech-dispatcher made no socket within 10 s"

# Orca opens its debug file as a plain file, which Python fills in blocks and writes out only when
# Orca ends. A terminal is written line by line, so Orca's debug file is the terminal that script
# gives it, and script copies each line to the log as it comes (-f).
step "start Orca"
orca_log=$desk_tmp/orca-debug.out
script -q -f -c "sh -c 'echo \$\$ >\"$desk_tmp/orca.pid\"; exec orca --replace --disable braille --disable braille-monitor --debug-file /dev/tty'" \
  "$orca_log" </dev/null >/dev/null 2>&1 &
keep $!
wait_until 10 test -s "$desk_tmp/orca.pid" || fail "Orca did not start"
keep "$(cat "$desk_tmp/orca.pid")"

# heard: every utterance of Orca's so far, one a line, without the voice it was spoken in.
heard() {
  grep -a 'SPEECH OUTPUT' "$orca_log" | tr -d '\r' |
    sed -n -E "s/^.* - SPEECH OUTPUT: '(.*)' ?(\{.*\}|\[.*\])? *$/\1/p"
}
said_before=0
# mark: what Orca says from now on is the current step's.
mark() { said_before=$(heard | wc -l); }
since() { heard | tail -n +$((said_before + 1)); }
# Orca echoes every key it hears ("tab ", "left control "); those end in a space.
since_words() { since | grep -v ' $'; }
said() { since | grep -qF -- "$1"; }
said_line() { since | grep -qxE -- "$1"; }
# hear TEXT [SECONDS]: waits until Orca has said TEXT, within one utterance, since the mark.
hear() {
  wait_until "${2:-10}" said "$1" || fail_orca "Orca did not say '$1' within ${2:-10} s"
}
# Orca speaks each event's news within some 100 ms of it; a step waits this long for anything
# more to be said before it reads what was.
quiet() { sleep 0.8; }
# only_reveals [NAME]: since the mark, no card's face was named, other than NAME's.
only_reveals() {
  local named
  named=$(since | grep -oE 'Card [1-4], (maple leaf|Sorry Try Again)' | sort -u | grep -vxF -- "${1:-none}")
  [ -z "$named" ] || fail_orca "Orca named a face not picked: $named"
}

mark
wait_until 30 said 'Screen reader on.' || fail_orca "Orca did not say 'Screen reader on.' within 30 s"
ok "Orca speaks through speech-dispatcher"

# The pixel probe names what each card shows, so the test knows a pick's face as the player sees it.
coproc PROBE { exec "$XPROBE"; }
keep "$PROBE_PID"
probe() {
  reply=""
  printf '%s\n' "$*" >&"${PROBE[1]}" || { reply="error probe gone"; return 1; }
  IFS= read -r -t 20 reply <&"${PROBE[0]}" || { reply="error probe did not answer"; return 1; }
}

mark
launch_game DISPLAY="$DISPLAY" XDG_SESSION_TYPE=x11
step "find the game's window"
window=$(x_window_named "$title")
[ -n "$window" ] || fail "no window titled '$title' appeared"
probe window "$window"
probe clienttop 3
top=$reply
case "$top" in '' | *[!0-9]*) fail "cannot find the window's grey background: $top" ;; esac

card_x() { echo $((16 + 112 * ($1 - 1))); }
# A card's picture, as the probe reads it: "back", "leaf" or "miss".
face_of() {
  probe waitcard $(($(card_x "$1") + 2)) $((top + 26)) "$2" 5000
  case "$reply" in timeout* | error*) fail_orca "card $1 should show $2 but shows: $reply" ;; esac
  reply=${reply%% *}
}
click_card() { xdotool mousemove --window "$window" $(($(card_x "$1") + 52)) $((top + 101)) click 1; }
key() { xdotool key --clearmodifiers "$@"; }

# Qt hands every key to the screen reader first and waits 100 ms for its answer; when Orca answers
# later, Qt delivers the keys it holds and the late answer then swallows or sends on a later key,
# and the game says "QSpiApplication::keyEventError" on its standard error. A key that had no
# effect while that happened is Qt's loss, not the game's: it is sent once more, and said so.
bridge_errors() { grep -c 'keyEventError' "$desk_tmp/game.log" 2>/dev/null; }
# key_then KEY CHECK...: sends KEY and waits up to 5 s for CHECK to succeed, once more after a key
# the bridge lost.
key_then() {
  local sent=$1 errors
  shift
  errors=$(bridge_errors)
  key "$sent"
  wait_until 5 "$@" && return 0
  [ "$(bridge_errors)" -gt "$errors" ] || return 1
  echo "     Qt's bridge to the screen reader lost $sent (keyEventError); it is sent again"
  key "$sent"
  wait_until 5 "$@"
}

step "the window gets the focus"
hear 'Card 1, face down push button.' 20
first=$(since_words | head -n 2 | paste -sd '|')
[ "$first" = "$title frame.|Card 1, face down push button." ] ||
  fail_orca "Orca should say the title, then the focused card: $first"
ok "the window gets the focus: '$title frame.', then 'Card 1, face down push button.'"

step "flat review from the focused card: the status line above it, then the cards, each once"
mark
key_then KP_Home said 'Play Now' || fail_orca "KP_Home read no line with 'Play Now'"
said 'Goal: To find the maple leaf.' || fail_orca "the line above the cards does not hold the goal"
mark
key_then KP_Page_Up said 'Card 1' || fail_orca "KP_Page_Up read no line with 'Card 1'"
quiet
cards_line='Card 1, face down Card 2, face down Card 3, face down Card 4, face down'
said_line "$cards_line" || fail_orca "flat review should read the cards line as '$cards_line'"
mark
key_then KP_Subtract said 'Leaving flat review.' || fail_orca "KP_Subtract did not leave flat review"
ok "flat review reads '... Play Now Goal: To find the maple leaf.' above the cards, and '$cards_line'"

step "Tab through the window"
stops=(2 3 4 1 2 3 4 'Play Again' Exit 1)
mark
for stop in "${stops[@]}"; do
  case "$stop" in [1-4]) want="Card $stop, face down push button." ;; *) want="$stop push button." ;; esac
  before=$(since_words | grep -cxF -- "$want")
  now_said() { [ "$(since_words | grep -cxF -- "$want")" -gt "$before" ]; }
  key_then Tab now_said || fail_orca "Tab to '$want' was not spoken"
done
quiet
expected=$(for stop in "${stops[@]}"; do
  case "$stop" in [1-4]) echo "Card $stop, face down push button." ;; *) echo "$stop push button." ;; esac
done)
[ "$(since_words)" = "$expected" ] || fail_orca "Tab should speak each stop once, in order"
only_reveals
ok "Tab speaks each of the ten stops once, in order"

wins=0 losses=0
# expect_pick C HOW: card C was just picked by HOW; its face is read from the window, and Orca must
# have said which card, what it holds and the counter that moved, with its new count.
expect_pick() {
  local want
  face_of "$1" face
  if [ "$reply" = leaf ]; then
    wins=$((wins + 1))
    want="Card $1, maple leaf. Wins: $wins."
  else
    losses=$((losses + 1))
    want="Card $1, Sorry Try Again. Losses: $losses."
  fi
  wait_until 10 said "$want" || fail_orca "the pick of card $1 ($2, a $reply) was not spoken as '$want'"
  quiet
  only_reveals "Card $1, $([ "$reply" = leaf ] && echo maple leaf || echo Sorry Try Again)"
  ok "a pick of card $1 by $2: '$(since | grep -F -- "$want" | head -n1)'"
}
# expect_news TEXT WHAT: Orca must have said TEXT for WHAT, and named no face.
expect_news() {
  hear "$1"
  quiet
  only_reveals
  ok "$2: '$(since | grep -F -- "$1" | head -n1)'"
}
# menu_command KEY TITLE FIRST ENTRY: opens a menu with Alt+KEY, waits until Orca has read its
# first entry (an utterance matching FIRST), then chooses ENTRY by its key. With Orca busy the
# menu often closes again as it opens (Orca's log shows it taking the focus and losing it within
# some 20 ms), as Qt's bridge delivers Alt and the title's key out of turn (see key_then). Such a
# menu is opened again, and after three tries with a click on its TITLE, where the bus says it lies.
menu_command() {
  local tries point
  for tries in 1 2 3; do
    mark
    key "alt+$1"
    if wait_until 3 said_line "$3"; then
      key "$4"
      [ "$tries" -eq 1 ] || echo "     the menu stayed open at try $tries"
      return 0
    fi
    key Escape
  done
  point=$(timeout 30 "$python" "$(dirname "$0")/atspi_point.py" "$2") || fail "the bus gives no place for the menu title $2"
  popup_open() { xdotool search --onlyvisible --class tolp 2>/dev/null | grep -vqx "$window"; }
  for tries in 1 2 3; do
    mark
    # shellcheck disable=SC2086 # the point is "X Y"
    xdotool mousemove $point click 1
    if wait_until 3 popup_open; then
      sleep 0.3
      if popup_open; then
        key "$4"
        echo "     Alt+$1 left no menu open three times; the title $2 was clicked at try $tries"
        return 0
      fi
    fi
    popup_open && key Escape
  done
  fail_orca "neither Alt+$1 nor a click on $2 opened the menu"
}
step "choose ratio 3 from the menu"
menu_command r Ratio '1 checked\.' 3
expect_news 'Ratio 3. New round. Play Now. Wins: 0. Losses: 0.' "ratio 3"

step "pick card 1 with a click"
mark
click_card 1
expect_pick 1 "a click"

step "deal with Ctrl+P"
mark
key_then ctrl+p said 'New round. Play Now.' || fail_orca "Ctrl+P was not heard to deal"
face_of 1 back
expect_news 'New round. Play Now.' "a deal by Ctrl+P"

step "pick card 2 with Orca's flat-review click"
# The pick gave the focus to card 2's back; flat review starts there, and KP_Divide clicks it.
# Orca clicks the middle of the reviewed card (a pixel left of it) and then checks that the pointer
# moved; on Xvfb it reads the pointer where it was, takes its click for a failure and clicks
# twice more, which deals again. So the pointer waits there already, as a player's may.
xdotool mousemove --window "$window" $(($(card_x 2) + 51)) $((top + 101))
mark
key_then KP_Subtract said 'Entering flat review.' || fail_orca "KP_Subtract did not enter flat review"
key KP_Divide
card_two_picked() { probe card $(($(card_x 2) + 2)) $((top + 26)) && [ "${reply%% *}" != back ]; }
if ! wait_until 6 card_two_picked; then
  # At-spi's synthesized click may get no answer on a headless server.
  echo "     Orca's click on the reviewed card had no effect within 6 s; clicking it with the pointer"
  click_card 2
fi
expect_pick 2 "Orca's flat-review click"
# The focus moved on to card 3, and Orca left flat review with it.

step "deal with the Play Again button"
mark
xdotool mousemove --window "$window" 168 $((top + 248)) click 1
face_of 2 back
expect_news 'New round. Play Now.' "a deal by the Play Again button"

step "pick card 3 through the bus's Press action"
mark
timeout 30 "$python" "$(dirname "$0")/atspi_press.py" 3 || fail "pressing card 3 over the bus failed"
expect_pick 3 "the bus's Press"

step "deal with a click on the uncovered face"
mark
click_card 3
face_of 3 back
expect_news 'New round. Play Now.' "a deal by the uncovered face"

step "deal from the menu"
menu_command o Options 'Play Again\.' p
expect_news 'New round. Play Now.' "a deal by Options, Play Again"

step "play until a pick has won and one has lost"
for ((round = 0; round < 16 && (wins == 0 || losses == 0); round++)); do
  card=$((round % 4 + 1))
  mark
  click_card "$card"
  expect_pick "$card" "a click"
  mark
  key_then ctrl+p said 'New round. Play Now.' || fail_orca "Ctrl+P was not heard to deal"
  face_of "$card" back
  quiet
done
{ [ "$wins" -gt 0 ] && [ "$losses" -gt 0 ]; } || fail "16 rounds under ratio 3 gave $wins wins and $losses losses"

step "reset with Ctrl+R"
mark
key_then ctrl+r said 'Wins: 0. Losses: 0.' || fail_orca "Ctrl+R was not heard to reset"
expect_news 'Wins: 0. Losses: 0.' "a reset by Ctrl+R"
wins=0 losses=0

step "pick card 4, then reset from the menu"
mark
click_card 4
expect_pick 4 "a click"
menu_command o Options 'Play Again\.' r
expect_news 'Wins: 0. Losses: 0.' "a reset by Options, Reset Win/Lose"

step "choose ratio 1 from the menu"
menu_command r Ratio '1\.' 1
expect_news 'Ratio 1. New round. Play Now. Wins: 0. Losses: 0.' "ratio 1"

heard >"$ARTIFACTS/orca-speech.txt"
echo "     Orca's utterances: $ARTIFACTS/orca-speech.txt"
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"
echo "all steps passed"
