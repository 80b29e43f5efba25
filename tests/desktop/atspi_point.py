# Where a menu title of the running game lies on the screen, as the AT-SPI bus gives it: usage: atspi_point.py TITLE
"""Prints "X Y", the middle of the menu bar's title TITLE in screen coordinates, from the extents
the game gives the accessibility bus. Exits 1 when there is no such title."""

import sys

import pyatspi

import atspi_check


def main():
    title = sys.argv[1]
    app = atspi_check.find_game(20)
    for accessible in atspi_check.walk(app):
        parent = accessible.parent
        if accessible.name == title and parent is not None and parent.getRole() == pyatspi.ROLE_MENU_BAR:
            box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(box.x + box.width // 2, box.y + box.height // 2)
            return
    atspi_check.fail(f"the menu bar has no title '{title}'")


if __name__ == "__main__":
    main()
