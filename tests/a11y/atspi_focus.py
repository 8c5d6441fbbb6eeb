"""Follows the keyboard focus of the real program through AT-SPI, as a screen
reader hears it: Start, a block of five right answers to the first reward,
Weiter, the blocks up to the final reward, Start once more, Tab to "Stop" and
Stop. A screen reader says each control the focus passes, so each key must
move the focus once, straight to its control, or not at all.

Usage: atspi_focus.py PROGRAM PICTURES-DIR CLOSE-HELPER (run by a11ybus.sh,
which provides the display and the accessibility bus)."""

import subprocess
import sys

import pyatspi

# The helpers, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
from accessible import (close_window, exercise, fail, find, focused, limit, program_on_bus,  # noqa: E402
                        run_program, text_of, wait_for, x_window)
from gi.repository import GLib  # noqa: E402

ANSWER = ("Antwort", pyatspi.ROLE_TEXT)
STOP = ("Stop", pyatspi.ROLE_PUSH_BUTTON)


def button(name):
    return (name, pyatspi.ROLE_PUSH_BUTTON)


def main():
    run_program(run)


def dispatch():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def run(process, closer):
    moves = []

    def listen(event):
        if event.detail1 and event.source is not None:
            moves.append((event.source.name, event.source.getRole(), event.source.getRoleName()))

    pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused")

    app, window = program_on_bus(process)
    wid = x_window()
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True, timeout=limit(20))

    def focused_is(control):
        node = focused(window)
        return node is not None and (node.name, node.getRole()) == control

    wait_for("the focus on 'Start'", lambda: focused_is(button("Start")))

    def key(*keys):
        subprocess.run(["xdotool", "key", "--window", wid, *keys], check=True, timeout=limit(20))

    def answer(number):
        subprocess.run(["xdotool", "type", "--window", wid, "--delay", "20", str(number)], check=True, timeout=limit(20))
        key("Return")

    def asked_product():
        """The product the focused answer box asks for, once it asks."""
        found = exercise(window)
        return found.factor * found.table if found else None

    def asks():
        """Whether the focused answer box asks for a product; 0 is one too."""
        return asked_product() is not None

    def step(name, act, settled, expected):
        """Does act, waits until settled, and checks that the focus moved as
        expected says: once, to that control, or not at all."""
        mark = len(moves)
        act()
        try:
            wait_for(f"the program after {name}", settled)
        except SystemExit:
            # What the program showed then, for the reader of the failure.
            node = focused(window)
            try:
                held = text_of(node) if node is not None else None
            except NotImplementedError:
                held = None
            print(f"  then: the focus on {node.name if node else None!r}, holding {held!r}, described "
                  f"{node.description if node else None!r}; its moves {[n for n, _, _ in moves[mark:]]}",
                  file=sys.stderr)
            raise
        # The program has handled the key once it answers; what it sent on the
        # way is then in the queue, ahead of that answer.
        window.getState()
        dispatch()
        seen = moves[mark:]
        if [(n, role) for n, role, _ in seen] != ([expected] if expected else []):
            went = ", then ".join(f"'{n}' ({role_name})" for n, _, role_name in seen) or "nowhere"
            fail(f"after {name} the focus went to {went}; it belongs "
                 + (f"on '{expected[0]}', in one move" if expected else "where it was"))
        print(f"ok: {name}: " + (f"the focus moved once, to '{expected[0]}'" if expected else "the focus stayed"))

    step("Start", lambda: key("space"), asks, ANSWER)
    product = asked_product()
    count = find(window, pyatspi.ROLE_TEXT, "Richtige")
    step("a wrong answer", lambda: answer(product + 1), lambda: text_of(focused(window)) == "??", None)

    for right in range(1, 26):
        reward = right % 5 == 0
        after = button("Start") if right == 25 else button("Weiter") if reward else None

        def settled(right=right, after=after):
            if right < 25 and text_of(count) != str(right):
                return False
            return focused_is(after) if after else asks()

        step(f"right answer {right}", lambda: answer(product), settled, after)
        if reward and right < 25:
            step(f"Weiter after {right}", lambda: key("space"), asks, ANSWER)
        if right < 25:
            product = asked_product()

    step("Start after the final reward", lambda: key("space"), asks, ANSWER)
    step("Tab", lambda: key("Tab"), lambda: focused_is(STOP), STOP)
    step("Stop", lambda: key("space"), lambda: focused_is(button("Start")), button("Start"))

    close_window(process, closer, wid)
    print("ok: closing the window ended the program with status 0")


if __name__ == "__main__":
    main()
