# Presses one card of the running game through the AT-SPI bus, as switch or voice control does: usage: atspi_press.py CARD
"""Finds card CARD (1 to 4) of the game on the accessibility bus and runs the Press action of the
control that offers it, the one a click would reach. Exits 1 when there is none."""

import sys

import atspi_check


def main():
    card = int(sys.argv[1])
    app = atspi_check.find_game(20)
    cards, _, _, _ = atspi_check.snapshot(app)
    atspi_check.press(atspi_check.back_of(cards[card]))


if __name__ == "__main__":
    main()
