# Reads and plays the running game over the AT-SPI bus with pyatspi, the library screen readers use: usage: atspi_check.py
"""Checks what a screen reader gets from the game: the tree, a card pressed through the bus with its
news in a notification, and a second press in the same round that scores and tells nothing.
Prints each check; exits 1 on the first failure."""

import sys
import time

import pyatspi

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


def notifications(app):
    """The window's notifications as (name, showing), in the order of the tree."""
    found = []
    for accessible in walk(app):
        if accessible.getRole() == pyatspi.ROLE_NOTIFICATION:
            found.append((accessible.name, accessible.getState().contains(pyatspi.STATE_SHOWING)))
    return found


def snapshot(app):
    """Everything the checks read: card controls by card, counter names, ratio entries, graphics."""
    cards = {n: [] for n in range(1, 5)}
    labels, ratio, graphics = [], {}, []
    ratio_menu = False
    for accessible in walk(app):
        role, name = accessible.getRole(), accessible.name
        if role == pyatspi.ROLE_PUSH_BUTTON and name.startswith("Card "):
            cards[int(name[5])].append(accessible)
        elif role == pyatspi.ROLE_LABEL:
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


def counters(labels):
    wins = [l for l in labels if l.startswith("Wins: ")]
    losses = [l for l in labels if l.startswith("Losses: ")]
    if len(wins) != 1 or len(losses) != 1:
        fail(f"expected one wins and one losses counter among the labels: {labels}")
    return wins[0], losses[0]


def main():
    app = find_game(20)
    ok("the game is on the accessibility bus")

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
    print("all checks passed")


if __name__ == "__main__":
    main()
