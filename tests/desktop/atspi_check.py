# Reads and plays the running game over the AT-SPI bus with pyatspi, the library screen readers use: usage: atspi_check.py
"""Checks what a screen reader gets from the game: the tree, a card pressed through the bus with its
news told by a notification's showing, the face uncovered and covered again told by its showing,
each card in sight by its top control alone, each control the same object round after round,
what lies under the pointer, and a second press in the same round that scores and tells nothing.
Prints each check; exits 1 on the first failure."""

import sys
import time

import pyatspi
from gi.repository import GLib

PRESS = "Press"


def fail(message):
    print(f"FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def ok(message):
    print(f"ok   {message}")


def fresh(accessible):
    # The client library keeps what it has read; a screen reader is told of changes by events,
    # this script asks again.
    accessible.clear_cache()
    return accessible


def walk(accessible):
    fresh(accessible)
    yield accessible
    for child in accessible:
        if child is not None:
            yield from walk(child)


def find_game(timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "tolp":
                for child in app:
                    if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                        return app
        time.sleep(0.1)
    fail(f"no application named tolp with a window on the accessibility bus within {timeout} s")


def actions_of(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def press(accessible):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == PRESS:
            action.doAction(i)
            return
    fail(f"'{accessible.name}' offers no {PRESS} action")


def news_of(notification):
    """What a notification tells: the text of its one label; a screen reader speaks it and shows it
    in braille, which it does only for a label that is not the notification's own name."""
    fresh(notification)
    if notification.name or notification.childCount != 1 or notification[0].getRole() != pyatspi.ROLE_LABEL:
        fail(f"a notification should be unnamed and hold one label: '{notification.name}', {notification.childCount} children")
    return fresh(notification[0]).name


def notifications(app):
    """The window's notifications as (news, showing), in the order of the tree; each must lie in the
    status bar, where a screen reader reads its labels though they are not on screen."""
    found = []
    for accessible in walk(app):
        if accessible.getRole() == pyatspi.ROLE_NOTIFICATION:
            if accessible.parent is None or accessible.parent.getRole() != pyatspi.ROLE_STATUS_BAR:
                fail("a notification lies outside the status bar")
            found.append((news_of(accessible), accessible.getState().contains(pyatspi.STATE_SHOWING)))
    return found


class Events:
    """The showing events of the game, as a screen reader hears them: (role, name or news, shown);
    and the cards' renamings, by the object renamed."""

    def __init__(self):
        self.heard = []
        self.renamed = []
        pyatspi.Registry.registerEventListener(self._heard, "object:state-changed:showing")
        pyatspi.Registry.registerEventListener(self._renamed, "object:property-change:accessible-name")

    def _renamed(self, event):
        try:
            if event.source is not None and event.source.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                self.renamed.append(path_of(event.source))
        except GLib.GError:
            return

    def _heard(self, event):
        source = event.source
        try:
            role = source.getRole() if source is not None else None
            if role not in (pyatspi.ROLE_NOTIFICATION, pyatspi.ROLE_PUSH_BUTTON):
                return
            told = news_of(source) if role == pyatspi.ROLE_NOTIFICATION else source.name
        except GLib.GError:
            # An object gone by the time its event is read, as a screen reader may find too.
            return
        self.heard.append((role, told, bool(event.detail1)))

    def wait_for(self, wanted, seconds=10, match_news=True):
        """Waits until every event of `wanted` has come, in any order; returns those heard. Without
        match_news, an event's news or name is not compared."""
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        heard = lambda w: any(h[0] == w[0] and h[2] == w[2] and (not match_news or h[1] == w[1]) for h in self.heard)
        while not all(heard(w) for w in wanted):
            if time.monotonic() > deadline:
                fail(f"the bus did not tell {[w for w in wanted if not heard(w)]} within {seconds} s: heard {self.heard}")
            context.iteration(False) or time.sleep(0.01)
        return self.heard

    def settle(self, seconds=0.5):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            context.iteration(False) or time.sleep(0.01)

    def take(self):
        heard, self.heard = self.heard, []
        return heard

    def take_renamed(self):
        self.settle()
        renamed, self.renamed = self.renamed, []
        return renamed


def snapshot(app):
    """Everything the checks read: card controls by card, counter names, ratio entries, graphics."""
    cards = {n: [] for n in range(1, 5)}
    labels, ratio, graphics = [], {}, []
    ratio_menu = False
    for accessible in walk(app):
        role, name = accessible.getRole(), accessible.name
        if role == pyatspi.ROLE_PUSH_BUTTON and name.startswith("Card "):
            cards[int(name[5])].append(accessible)
        elif role == pyatspi.ROLE_LABEL and accessible.parent.getRole() != pyatspi.ROLE_NOTIFICATION:
            labels.append(name)
        elif role == pyatspi.ROLE_POPUP_MENU:
            ratio_menu = name == "Ratio"
        elif role == pyatspi.ROLE_MENU_ITEM and ratio_menu and name in ("1", "2", "3"):
            ratio[name] = accessible.getState().contains(pyatspi.STATE_CHECKED)
        elif role in (pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON):
            graphics.append(name)
    return cards, labels, ratio, graphics


def back_of(controls):
    """The control of a card that a player presses now: the one that offers Press."""
    pressable = [c for c in controls if PRESS in actions_of(c)]
    if len(pressable) != 1:
        fail(f"card controls {[c.name for c in controls]} offer Press {len(pressable)} times, not once")
    return pressable[0]


def path_of(accessible):
    """Where an object lives on the bus: a screen reader knows it, and keeps its copy of it, by this."""
    return accessible.path


def counters(labels):
    wins = [l for l in labels if l.startswith("Wins: ")]
    losses = [l for l in labels if l.startswith("Losses: ")]
    if len(wins) != 1 or len(losses) != 1:
        fail(f"expected one wins and one losses counter among the labels: {labels}")
    return wins[0], losses[0]


def under(app, control):
    """What lies under the middle of `control` on screen, as a screen reader's mouse review asks."""
    box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for child in app:
        if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
            found = child.queryComponent().getAccessibleAtPoint(
                box.x + box.width // 2, box.y + box.height // 2, pyatspi.DESKTOP_COORDS)
            return fresh(found) if found is not None else None
    return None


def in_sight(control):
    """What a screen reader's review reads: showing and visible, with a place on the screen."""
    states = fresh(control).getState()
    box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE) and \
        box.width > 0 and box.height > 0


def top_of(app, n):
    """Card n's one control in sight, as a screen reader's review meets it."""
    cards, _, _, _ = snapshot(app)
    shown = [c for c in cards[n] if in_sight(c)]
    if len(shown) != 1:
        fail(f"card {n} should have one control in sight, not {len(shown)}")
    return shown[0]


def main():
    app = find_game(20)
    ok("the game is on the accessibility bus")
    events = Events()

    cards, labels, ratio, graphics = snapshot(app)
    for n in range(1, 5):
        names = [c.name for c in cards[n]]
        if names != [f"Card {n}, face down"] * 2:
            fail(f"card {n}'s back and face should both read 'Card {n}, face down': {names}")
        back_of(cards[n])
    ok("four cards, each a back and a face named 'Card N, face down', the back alone pressable")
    if counters(labels) != ("Wins: 0", "Losses: 0"):
        fail(f"the counters read {counters(labels)}")
    ok("the counters read 'Wins: 0' and 'Losses: 0'")
    if ratio != {"1": True, "2": False, "3": False}:
        fail(f"the Ratio menu's entries and check marks are {ratio}, not 1 checked and 2, 3 not")
    ok("the Ratio menu holds 1 (checked), 2 and 3")
    if graphics != ["Arrow to Play Again"]:
        fail(f"the graphics on the bus are {graphics}, not the arrow once")
    ok("the arrow is one graphic, 'Arrow to Play Again'")
    if notifications(app):
        fail(f"the first deal, before the window showed, should have told no one: {notifications(app)}")
    ok("no notification before the first news")
    status = [a for a in walk(app) if a.getRole() == pyatspi.ROLE_STATUS_BAR]
    if [a.name for a in status] != ["Play Now"]:
        fail(f"the window's status bar should be the status line, 'Play Now': {[a.name for a in status]}")
    ok("the status line is the window's status bar, 'Play Now'")
    backs = {}
    for n in range(1, 5):
        back = back_of(cards[n])
        if top_of(app, n) != back:
            fail(f"card {n} should be in sight by its back alone")
        if under(app, back) != back:
            fail(f"under card {n}'s middle lies {under(app, back)}, not its back")
        backs[n] = path_of(back)
    ok("each card is in sight by its back alone, which lies under the pointer; the covered face has no place on screen")

    events.take()
    press(back_of(cards[2]))
    deadline = time.monotonic() + 10
    while True:
        cards, labels, _, _ = snapshot(app)
        shown = {c.name for c in cards[2]}
        if shown in ({"Card 2, maple leaf"}, {"Card 2, Sorry Try Again"}):
            break
        if time.monotonic() > deadline:
            fail(f"card 2 still reads {shown} 10 s after its back was pressed")
        time.sleep(0.05)
    leaf = shown == {"Card 2, maple leaf"}
    want = ("Wins: 1", "Losses: 0") if leaf else ("Wins: 0", "Losses: 1")
    deadline = time.monotonic() + 5
    while counters(labels) != want:
        if time.monotonic() > deadline:
            fail(f"card 2 reads {shown} but the counters read {counters(labels)}, not {want}")
        time.sleep(0.05)
        _, labels, _, _ = snapshot(app)
    shown_name = shown.pop()
    ok(f"pressing card 2's back over the bus uncovered it: '{shown_name}', and the counter reads {want}")
    for n in (1, 3, 4):
        names = {c.name for c in cards[n]}
        if names != {f"Card {n}, face down"}:
            fail(f"card {n} gives itself away: {names}")
    ok("cards 1, 3 and 4 still say only 'face down'")
    told = f"{shown_name}. {want[0] if leaf else want[1]}."
    news = notifications(app)
    if [name for name, _ in news] != [told, "", "", ""] or any(showing for _, showing in news):
        fail(f"four hidden notifications should hold the pick's news, '{told}', in the first: {news}")
    ok(f"four hidden notifications, the first telling the pick: '{told}'")
    # A screen reader speaks a notification when it is shown, and keeps what it knows of a
    # control's showing by these events alone: the pick must show the news, hide the back and show
    # the face it uncovered.
    heard = events.wait_for([(pyatspi.ROLE_NOTIFICATION, told, True),
                             (pyatspi.ROLE_PUSH_BUTTON, shown_name, False),
                             (pyatspi.ROLE_PUSH_BUTTON, shown_name, True)])
    told_events = [h for h in heard if h[0] == pyatspi.ROLE_NOTIFICATION]
    if told_events != [(pyatspi.ROLE_NOTIFICATION, told, True)]:
        fail(f"the pick should be told by one notification shown: {told_events}")
    ok(f"the bus told the pick by a notification shown, and the back hidden and the face shown: '{told}'")
    face = top_of(app, 2)
    if under(app, face) != face or face.name != shown_name or path_of(face) == backs[2]:
        fail(f"under card 2 lies {under(app, face)}, not its uncovered face")
    ok(f"the uncovered face alone is in sight, and lies under the pointer, named '{face.name}'")
    events.take()

    press(back_of(cards[3]))
    time.sleep(0.5)
    after, labels_after, _, _ = snapshot(app)
    if counters(labels_after) != want:
        fail(f"a second press in the round changed the counters to {counters(labels_after)}")
    names = {c.name for c in after[3]}
    if names != {"Card 3, face down"}:
        fail(f"a second press in the round uncovered card 3: {names}")
    news_after = notifications(app)
    if [name for name, _ in news_after] != [told, "", "", ""]:
        fail(f"a second press in the round told news: {news_after}")
    ok("a second press in the same round scores nothing and uncovers nothing")

    # The uncovered face deals when pressed: its back covers it again, and the bus says so.
    events.take()
    press(face)
    heard = events.wait_for([(pyatspi.ROLE_NOTIFICATION, "New round. Play Now.", True),
                             (pyatspi.ROLE_PUSH_BUTTON, "Card 2, face down", False),
                             (pyatspi.ROLE_PUSH_BUTTON, "Card 2, face down", True)])
    events.settle()
    face_events = [h for h in events.take() if h[0] == pyatspi.ROLE_PUSH_BUTTON and h[2] is False]
    back = top_of(app, 2)
    if back == face or under(app, back) != back or PRESS not in actions_of(back):
        fail("after the deal card 2's back should be in sight again, over its face")
    if not face_events:
        fail("the deal covered card 2's face and the bus did not tell it")
    ok("pressing the uncovered face deals: a notification 'New round. Play Now.' shown, the face told hidden under its back")
    # A screen reader keeps what it read of an object by its place on the bus: each control keeps
    # its place, round after round, so nothing new is made for a card that comes into sight again.
    if path_of(back) != backs[2]:
        fail(f"card 2's back came back as a new object: {path_of(back)}, first {backs[2]}")
    face_path = path_of(face)
    for _ in range(3):
        events.take()
        press(top_of(app, 2))
        events.wait_for([(pyatspi.ROLE_NOTIFICATION, None, True)], match_news=False)
        uncovered = top_of(app, 2)
        if path_of(uncovered) != face_path:
            fail(f"card 2's face came back as a new object: {path_of(uncovered)}, first {face_path}")
        events.take()
        press(uncovered)
        events.wait_for([(pyatspi.ROLE_NOTIFICATION, "New round. Play Now.", True)])
        if path_of(top_of(app, 2)) != backs[2]:
            fail(f"card 2's back came back as a new object: {path_of(top_of(app, 2))}, first {backs[2]}")
    ok("over four rounds card 2's back and face each stay the one object on the bus they were at the start")

    # Every renaming reaches every screen reader, so only a real change renames: a deal that leaves
    # every card face down renames none, a pick renames the picked card's back and face once each.
    play_again = [a for a in walk(app) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Play Again"]
    if len(play_again) != 1:
        fail(f"the window should have one Play Again button: {[a.name for a in play_again]}")
    events.take_renamed()
    for _ in range(3):
        events.take()
        press(play_again[0])
        events.wait_for([(pyatspi.ROLE_NOTIFICATION, "New round. Play Now.", True)])
    renamed = events.take_renamed()
    if renamed:
        fail(f"three deals that kept every card face down renamed cards: {renamed}")
    press(top_of(app, 3))
    events.wait_for([(pyatspi.ROLE_NOTIFICATION, None, True)], match_news=False)
    renamed = events.take_renamed()
    cards, _, _, _ = snapshot(app)
    if sorted(renamed) != sorted(path_of(c) for c in cards[3]):
        fail(f"a pick of card 3 should rename its back and face once each: {renamed}")
    ok("deals that keep the cards face down rename none; a pick renames the picked card's back and face once each")
    print("all checks passed")


if __name__ == "__main__":
    main()
