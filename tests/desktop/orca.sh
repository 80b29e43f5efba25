#!/usr/bin/env bash
# The game with the real Orca screen reader: what Orca speaks and brailles for the window's focus, Tab, flat review, its status bar, every pick, deal, reset and ratio choice, read from Orca's own log.
#
# Everything runs as a blind player's desktop runs it, but privately: Xvfb, metacity (Orca's
# mouse and review commands need a window manager), a session bus of its own with the
# accessibility bus on it (atspi_bus.sh), speech-dispatcher speaking through libao's null
# driver, and Orca with its default settings in a HOME of its own.
# The game is driven with real keys and clicks (xdotool), one press through the bus's Press
# action and one pick by Orca's own flat-review click. What Orca spoke comes from the
# "SPEECH OUTPUT" lines of its debug log; a pick must be heard with its card, its face and the
# counter that moved, and nothing may name a card's face before that card is picked. The
# utterances are kept in ARTIFACTS/orca-speech.txt, the whole debug log in ARTIFACTS/orca-debug.txt.
#
# "orca --replace" ends every other Orca of the same user it can see, and a second Orca started
# later would end this one: so the whole test runs in a PID namespace of its own (root may make
# one, as CI runs), where its Orca sees no other and no Orca outside sees it.
if [ "${ORCA_TEST_OWN_PIDS:-}" != 1 ]; then
  if ! why=$(unshare --pid --fork --mount-proc true 2>&1); then
    echo "FAILED: the Orca test runs in a PID namespace of its own (unshare --pid --fork --mount-proc, of the Debian package util-linux), which cannot be made here: $why" >&2
    exit 1
  fi
  # The namespace ends with the test, and everything in it: what the test writes on its standard
  # error passes through a filter outside it, so its last lines are not lost.
  ORCA_TEST_OWN_PIDS=1 ATSPI_BUS_QUIET_FILTERED=1 exec unshare --pid --fork --mount-proc bash "$0" "$@" \
    2> >(grep --line-buffered -v 'Failed to set fd limit' >&2)
fi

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

# Orca's whole debug log is kept, on a failure and after a pass.
keep_debug_log() { cp "${orca_log:-}" "$ARTIFACTS/orca-debug.txt" 2>/dev/null && echo "     Orca's debug log: $ARTIFACTS/orca-debug.txt" >&2; }
on_failure keep_debug_log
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
# gives it, and script copies each line to the log as it comes (-f). Braille stays on, with no
# display to write to: Orca still logs each braille line it would show.
step "start Orca"
orca_log=$desk_tmp/orca-debug.out
script -q -f -c "sh -c 'echo \$\$ >\"$desk_tmp/orca.pid\"; exec orca --replace --disable braille-monitor --debug-file /dev/tty'" \
  "$orca_log" </dev/null >/dev/null 2>&1 &
keep $!
wait_until 10 test -s "$desk_tmp/orca.pid" || fail "Orca did not start"
keep "$(cat "$desk_tmp/orca.pid")"

# heard: every utterance of Orca's so far, one a line, without the voice it was spoken in (on the
# same line or the lines after) and without the full stop Orca may add at the end.
heard() {
  grep -a 'SPEECH OUTPUT' "$orca_log" | tr -d '\r' |
    sed -n -E "s/^.* - SPEECH OUTPUT: '(.*)' ?(\{.*|\[.*)?$/\1/p" | sed -E 's/ *\.? *$//'
}
# brailled: every line Orca put on the braille display so far, the same way.
brailled() {
  grep -a 'BRAILLE LINE:' "$orca_log" | tr -d '\r' | sed -n -E "s/^.* - BRAILLE LINE: *'(.*)'.*$/\1/p"
}
said_before=0 brailled_before=0
# mark: what Orca says and brailles from now on is the current step's.
mark() {
  said_before=$(heard | wc -l)
  brailled_before=$(brailled | wc -l)
}
since() { heard | tail -n +$((said_before + 1)); }
braille_since() { brailled | tail -n +$((brailled_before + 1)); }
# Orca echoes every key it hears ("tab", "left control"): utterances of small letters alone.
since_words() { since | grep -vE '^[a-z ]*$'; }
said() { since | grep -qF -- "$1"; }
said_line() { since | grep -qxE -- "$1"; }
# Waits are bounds on events, never pauses: a news may come late when a call between the game,
# the registry and Orca waits out D-Bus's 25 s reply timeout on a busy machine, so the bound is
# longer than that.
news_wait=30
# hear TEXT [SECONDS]: waits until Orca has said TEXT, within one utterance, since the mark.
hear() {
  wait_until "${2:-$news_wait}" said "$1" || fail_orca "Orca did not say '$1' within ${2:-$news_wait} s"
}
# quiet: waits until Orca has done with what it was given, its debug log unchanged for 0.3 s
# (within 20 s), so a step reads all that Orca made of it however busy the machine is.
quiet() {
  local size last=-1 still=0 tries
  for ((tries = 0; tries < 400 && still < 6; tries++)); do
    size=$(stat -c %s "$orca_log")
    if [ "$size" = "$last" ]; then still=$((still + 1)); else still=0 last=$size; fi
    sleep 0.05
  done
}
# only_reveals [NAME]: since the mark, no card's face was named, other than NAME's.
only_reveals() {
  local named
  named=$(since | grep -oE 'Card [1-4], (maple leaf|Sorry Try Again)' | sort -u | grep -vxF -- "${1:-none}")
  [ -z "$named" ] || fail_orca "Orca named a face not picked: $named"
}
# A push button's role, as Orca 43 ("push button") and later ones ("button") name it.
button='(push )?button'

mark
wait_until 30 said 'Screen reader on' || fail_orca "Orca did not say 'Screen reader on.' within 30 s"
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
# Where Orca clicks a card it reviews: a pixel left of its middle.
card_point() { echo "$(($(card_x "$1") + 51)) $((top + 101))"; }
click_card() { xdotool mousemove --window "$window" $(($(card_x "$1") + 52)) $((top + 101)) click 1; }
# The keypad's keys go by their keycodes, which Xvfb's evdev keyboard gives them on every release:
# asked for by name, xdotool may reach a keypad key through a level that needs Alt (as with
# Debian unstable's keymap for KP_Subtract and KP_Divide), and Orca then hears Alt+KP_Subtract.
keycode_of() {
  case "$1" in
  KP_Home) echo 79 ;; KP_Up) echo 80 ;; KP_Page_Up) echo 81 ;; KP_Subtract) echo 82 ;;
  KP_Left) echo 83 ;; KP_Right) echo 85 ;; KP_Enter) echo 104 ;; KP_Divide) echo 106 ;;
  *) echo "$1" ;;
  esac
}
key() {
  local sent=() one
  for one in "$@"; do sent+=("$(keycode_of "$one")"); done
  xdotool key --clearmodifiers "${sent[@]}"
}

# Qt hands every key to the screen reader first and waits 100 ms for its answer; when Orca answers
# later, Qt delivers the keys it holds and the late answer then swallows or sends on a later key,
# and the game says "QSpiApplication::keyEventError" on its standard error. A key that had no
# effect while that happened is Qt's loss, not the game's: it is sent once more, and said so.
bridge_errors() { grep -c 'keyEventError' "$desk_tmp/game.log" 2>/dev/null; }
# key_then KEY CHECK...: sends KEY and waits for CHECK to succeed, once more after a key the
# bridge lost.
key_then() {
  local sent=$1 errors
  shift
  errors=$(bridge_errors)
  key "$sent"
  # Qt reports a lost key only once its call has waited out D-Bus's reply timeout.
  done_or_lost() { "$@" || [ "$(bridge_errors)" -gt "$errors" ]; }
  wait_until "$news_wait" done_or_lost "$@" || return 1
  # The error may be an earlier key's: the key sent may still take effect.
  wait_until 5 "$@" && return 0
  echo "     Qt's bridge to the screen reader lost $sent (keyEventError); it is sent again"
  key "$sent"
  wait_until "$news_wait" "$@"
}

step "the window gets the focus"
focus_line="Card 1, face down $button"
wait_until 20 said_line "$focus_line" || fail_orca "Orca did not say 'Card 1, face down push button.' within 20 s"
first=$(since_words | head -n 1)
case "$first" in "$title" | "$title "*) ;; *) fail_orca "Orca should say the title first, then the focused card: $first" ;; esac
[[ "$(since_words | sed -n 2p)" =~ ^$focus_line$ ]] || fail_orca "Orca should say the focused card right after the title"
ok "the window gets the focus: '$first', then '$(since_words | sed -n 2p)'"

# The cards' line of flat review, as a player hears it when a deal has just covered every card.
cards_line='Card 1, face down Card 2, face down Card 3, face down Card 4, face down'
# last_said: the last thing Orca said since the mark, once it has said something and is done.
said_anything() { [ -n "$(since)" ]; }
last_said() {
  wait_until 5 said_anything || fail_orca "Orca said nothing on $1"
  quiet
  since | tail -n 1
}
# enter_review: enters flat review at the focus. Orca leaves review when the focus moves, as after
# a pick by its own click, and stays in it otherwise: a KP_Subtract that leaves it is followed by
# another.
entered_or_left() { said 'Entering flat review' || said 'Leaving flat review'; }
enter_review() {
  mark
  key_then KP_Subtract entered_or_left || fail_orca "KP_Subtract neither entered nor left flat review"
  if ! said 'Entering flat review'; then
    mark
    key_then KP_Subtract said 'Entering flat review' || fail_orca "KP_Subtract did not enter flat review"
  fi
  quiet
}
# focus_card C: Tab to card C's back: on to the Exit button, which comes just before the cards.
spoke() { [ -n "$(since_words)" ]; }
focus_card() {
  local tries stop
  on_exit() { since_words | tail -n 2 | grep -qxE "Exit $button"; }
  for tries in $(seq 1 12); do
    on_exit && break
    mark
    key_then Tab spoke || fail_orca "Tab was not spoken"
    quiet
  done
  on_exit || fail_orca "Tab did not come to the Exit button"
  for stop in $(seq 1 "$1"); do
    mark
    want="Card $stop, face down $button"
    key_then Tab said_line "$want" || fail_orca "Tab to card $stop was not spoken"
  done
}
# to_cards_line: puts the focus on card 1's back, enters flat review there and reads the line it
# is on, the cards' line, which is left in cards_heard. Each review command reads from the focus:
# Orca 51 builds its review afresh, at the focus, for a command that follows another quickly.
to_cards_line() {
  local line
  mark
  focus_card 1
  enter_review
  mark
  key KP_Up
  line=$(last_said KP_Up)
  [[ "$line" == 'Card 1,'* ]] || fail_orca "flat review from card 1 did not read the cards' line"
  cards_heard=$line
}
leave_review() {
  mark
  key_then KP_Subtract said 'Leaving flat review' || fail_orca "KP_Subtract did not leave flat review"
}
review_cards_line() {
  to_cards_line
  leave_review
}
# each_card_once LINE: the cards' line names cards 1 to 4 once each, in order, each as face down
# or by its face.
each_card_once() {
  [[ "$1" =~ ^Card\ 1,\ [a-zA-Z\ ]+\ Card\ 2,\ [a-zA-Z\ ]+\ Card\ 3,\ [a-zA-Z\ ]+\ Card\ 4,\ [a-zA-Z\ ]+$ ]] &&
    [ "$(grep -o 'Card [1-4],' <<<"$1" | wc -l)" -eq 4 ]
}

step "flat review from the focused card: the status line above it, then the cards, each once"
enter_review
mark
key_then KP_Home said 'Play Now' || fail_orca "KP_Home read no line with 'Play Now'"
said 'Goal: To find the maple leaf' || fail_orca "the line above the cards does not hold the goal"
leave_review
to_cards_line
leave_review
[ "$cards_heard" = "$cards_line" ] || fail_orca "flat review should read the cards line as '$cards_line'"
ok "flat review reads '... Play Now Goal: To find the maple leaf.' above the cards, and '$cards_line'"

# read_status_bar: Orca's "read status bar" (Orca+KP_Enter, twice), its answer left in status_heard.
read_status_bar() {
  mark
  xdotool keydown Insert key --delay 80 "$(keycode_of KP_Enter)" "$(keycode_of KP_Enter)" keyup Insert
  wait_until 10 said_line '.* status ?bar' || fail_orca "Orca's 'read status bar' found no status bar"
  quiet
  status_heard=$(since | grep -E ' status ?bar$' | tail -n 1)
}
step "Orca's 'read status bar' reads the status line, and names no default button"
read_status_bar
[[ "$status_heard" =~ ^Play\ Now\ status\ ?bar$ ]] || fail_orca "'read status bar' should read 'Play Now status bar': $status_heard"
# The focus is on card 1 and has passed both buttons on its way there (focus_card): Orca names a
# default button after the status bar where one says it is, and keeps what a button said once.
! since | grep -qi 'default button' || fail_orca "'read status bar' names a default button, which the window has none of"
ok "'read status bar' says: '$status_heard', and names no default button"

step "Tab through the window"
stops=(2 3 4 1 2 3 4 'Play Again' Exit 1)
stop_line() { case "$1" in [1-4]) echo "Card $1, face down $button" ;; *) echo "$1 $button" ;; esac; }
mark
for stop in "${stops[@]}"; do
  want=$(stop_line "$stop")
  before=$(since_words | grep -cxE -- "$want")
  now_said() { [ "$(since_words | grep -cxE -- "$want")" -gt "$before" ]; }
  key_then Tab now_said || fail_orca "Tab to '$want' was not spoken"
done
quiet
# The stops as Orca names them; Orca 51 adds the key that presses a button ("Enter") after it.
spoken=$(since_words | grep -E " $button$")
[ "$(wc -l <<<"$spoken")" -eq "${#stops[@]}" ] || fail_orca "Tab should speak each stop once, in order"
i=0
while IFS= read -r line; do
  [[ "$line" =~ ^$(stop_line "${stops[$i]}")$ ]] || fail_orca "Tab stop $((i + 1)) should be '${stops[$i]}': $line"
  i=$((i + 1))
done <<<"$spoken"
only_reveals
ok "Tab speaks each of the ten stops once, in order"

wins=0 losses=0 last_outcome=none won=0 lost=0
# expect_pick C HOW: card C was just picked by HOW; its face is read from the window, and Orca must
# have said which card, what it holds and the counter that moved, with its new count, and put the
# same on the braille display.
expect_pick() {
  local want
  face_of "$1" face
  if [ "$reply" = leaf ]; then
    wins=$((wins + 1)) won=1 last_outcome=win
    want="Card $1, maple leaf. Wins: $wins."
  else
    losses=$((losses + 1)) lost=1 last_outcome=loss
    want="Card $1, Sorry Try Again. Losses: $losses."
  fi
  wait_until "$news_wait" said "${want%.}" || fail_orca "the pick of card $1 ($2, a $reply) was not spoken as '$want'"
  quiet
  only_reveals "Card $1, $([ "$reply" = leaf ] && echo maple leaf || echo Sorry Try Again)"
  braille_since | grep -qxF -- "$want" || fail_orca "the pick of card $1 was not brailled as '$want': $(braille_since | paste -sd '|')"
  ok "a pick of card $1 by $2: '$(since | grep -F -- "${want%.}" | head -n1)', brailled '$want'"
}
# expect_news TEXT WHAT: Orca must have said and brailled TEXT for WHAT, and named no face.
expect_news() {
  hear "${1%.}"
  quiet
  only_reveals
  braille_since | grep -qxF -- "$1" || fail_orca "$2 was not brailled as '$1': $(braille_since | paste -sd '|')"
  ok "$2: '$(since | grep -F -- "${1%.}" | head -n1)', brailled '$1'"
}
# menu_command KEY TITLE FIRST ENTRY: opens a menu with Alt+KEY, waits until Orca has read its
# first entry (an utterance matching FIRST), then chooses ENTRY by its key. With Orca busy the
# menu often closes again as it opens (Orca's log shows it taking the focus and losing it within
# some 20 ms), or just after Orca has read its first entry, as Qt's bridge delivers Alt and the
# title's key out of turn (see key_then). Such a menu is opened again, and after three tries with a
# click on its TITLE, where the bus says it lies.
menu_command() {
  local tries point
  popup_open() { xdotool search --onlyvisible --class tolp 2>/dev/null | grep -vqx "$window"; }
  for tries in 1 2 3; do
    mark
    key "alt+$1"
    if wait_until 3 said_line "$3"; then
      # It may close again just after Orca read its first entry.
      quiet
      if popup_open; then
        key "$4"
        [ "$tries" -eq 1 ] || echo "     the menu stayed open at try $tries"
        return 0
      fi
      continue
    fi
    key Escape
  done
  point=$(timeout 30 "$python" "$(dirname "$0")/atspi_point.py" "$2") || fail "the bus gives no place for the menu title $2"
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
# The first entries of the menus, as Orca reads them: "1 checked." or "1, checked", "Play Again."
# or "Play Again Ctrl+P".
ratio_one_checked='1,? checked'
ratio_one='1([ ,].*)?'
play_again_entry='Play Again([ ,][^b]*)?'

# Deals and picks by every route a player has, over eight rounds; the faces fall as they may. A
# ratio choice deals and sets both counters to 0.
ratio_news() { echo "Ratio $1. New round. Play Now. Wins: 0. Losses: 0."; }
deal_news='New round. Play Now.'
deal_by() {
  mark
  case "$1" in
  ctrl+p) key_then ctrl+p said "${deal_news%.}" || fail_orca "Ctrl+P was not heard to deal" ;;
  button) xdotool mousemove --window "$window" 168 $((top + 248)) click 1 ;;
  face) click_card "$2" ;;
  menu) menu_command o Options "$play_again_entry" p ;;
  esac
  [ -z "${2:-}" ] || face_of "$2" back
  expect_news "$deal_news" "a deal by $1"
}
pick_by() {
  mark
  case "$1" in
  click) click_card "$2" ;;
  press) timeout 30 "$python" "$(dirname "$0")/atspi_press.py" "$2" || fail "pressing card $2 over the bus failed" ;;
  review) review_pick "$2" ;;
  esac
  expect_pick "$2" "$1"
}
# review_pick C: picks card C by Orca's own flat-review click: the focus goes to card C by Tab,
# flat review starts there, on card C, and KP_Divide clicks it. Orca clicks a pixel left of the
# reviewed card's middle and then checks that the pointer moved; on Xvfb it may read the pointer
# before it moved, take its click for a failure and click twice more, which deals again. So the
# pointer waits there already, as a player's may.
review_pick() {
  mark
  focus_card "$1"
  enter_review
  # shellcheck disable=SC2046 # the point is "X Y"
  xdotool mousemove --window "$window" $(card_point "$1")
  mark
  key KP_Divide
  card_picked() { probe card $(($(card_x "$1") + 2)) $((top + 26)) && [ "${reply%% *}" != back ]; }
  wait_until 6 card_picked "$1" || fail_orca "Orca's flat-review click did not pick card $1 within 6 s"
  for other in 1 2 3 4; do
    [ "$other" = "$1" ] || face_of "$other" back
  done
}

step "choose ratio 3 from the menu"
menu_command r Ratio "$ratio_one_checked" 3
expect_news "$(ratio_news 3)" "ratio 3"

# Eight rounds, each picked and dealt another way; after the eighth deal flat review must still
# read every card once.
rounds=("click 1" "ctrl+p" "review 2" "button" "press 3" "face 3" "click 4" "menu"
  "review 1" "ctrl+p" "press 2" "face 2" "review 3" "button" "click 2" "ctrl+p")
round=0
for route in "${rounds[@]}"; do
  # shellcheck disable=SC2086 # the route is "HOW [CARD]"
  set -- $route
  case "$1" in
  click | press | review)
    step "round $((round + 1)): pick card $2 by $1"
    pick_by "$1" "$2"
    ;;
  *)
    step "round $((round + 1)): deal by $1"
    deal_by "$1" ${2:-}
    round=$((round + 1))
    ;;
  esac
done
step "flat review after eight rounds: the cards' line reads each card once, face down"
review_cards_line
[ "$cards_heard" = "$cards_line" ] || fail_orca "after eight rounds flat review reads the cards' line as '$cards_heard', not '$cards_line'"
ok "after eight rounds flat review reads '$cards_heard'"

step "a pick, then flat review: the picked card by its face, the others face down"
pick_by click 4
review_cards_line
each_card_once "$cards_heard" && [[ "$cards_heard" == *"Card 4, $([ "$last_outcome" = win ] && echo maple leaf || echo Sorry Try Again) "* || "$cards_heard" == *"Card 4, $([ "$last_outcome" = win ] && echo maple leaf || echo Sorry Try Again)" ]] ||
  fail_orca "after a pick of card 4 flat review reads the cards' line as '$cards_heard'"
ok "after the pick flat review reads '$cards_heard'"

step "Orca's 'read status bar' after the rounds"
read_status_bar
[[ "$status_heard" =~ ^Play\ Now\ status\ ?bar$ ]] || fail_orca "'read status bar' should read 'Play Now status bar': $status_heard"
ok "'read status bar' says: '$status_heard'"
deal_by ctrl+p 4

# A pick can win or lose, as the game deals. Under ratio 3 three cards of four win, under ratio 1
# one: so the ratio is set against the outcome still missing, and each round brings it with
# chance 3/4; the test fails only if 40 rounds in a row go the other way, a chance of 4^-40.
step "play until a pick has won and one has lost"
ratio=3
for ((round = 0; round < 40 && (won == 0 || lost == 0); round++)); do
  want_ratio=$([ "$won" -eq 0 ] && echo 3 || echo 1)
  if [ "$want_ratio" != "$ratio" ]; then
    menu_command r Ratio "$ratio_one" "$want_ratio"
    wins=0 losses=0
    expect_news "$(ratio_news "$want_ratio")" "ratio $want_ratio"
    ratio=$want_ratio
  fi
  card=$((round % 4 + 1))
  pick_by click "$card"
  deal_by ctrl+p "$card"
done
{ [ "$won" -eq 1 ] && [ "$lost" -eq 1 ]; } || fail "40 rounds gave no $([ "$won" -eq 1 ] && echo loss || echo win)"

step "reset with Ctrl+R"
mark
key_then ctrl+r said 'Wins: 0. Losses: 0' || fail_orca "Ctrl+R was not heard to reset"
expect_news 'Wins: 0. Losses: 0.' "a reset by Ctrl+R"
wins=0 losses=0

step "pick card 4, then reset from the menu"
pick_by click 4
menu_command o Options "$play_again_entry" r
expect_news 'Wins: 0. Losses: 0.' "a reset by Options, Reset Win/Lose"
wins=0 losses=0

step "choose ratio 1 from the menu"
wins=0 losses=0
menu_command r Ratio "$ratio_one" 1
expect_news "$(ratio_news 1)" "ratio 1"

grep -aq 'Could not find current location' "$orca_log" && echo "     Orca said 'Could not find current location.' (see its debug log)"
heard >"$ARTIFACTS/orca-speech.txt"
echo "     Orca's utterances: $ARTIFACTS/orca-speech.txt"
keep_debug_log
kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"
echo "all steps passed"
