"""Reads the real program through AT-SPI, as a screen reader does, and works it
with the keyboard and the accessibility actions.

Usage: atspi.py PROGRAM PICTURES-DIR CLOSE-HELPER (run by a11ybus.sh, which
provides the display and the accessibility bus)."""

import subprocess
import sys

import pyatspi

# The helpers, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
from accessible import (close_window, exercise, fail, find, focused, limit, picture_name, press,  # noqa: E402
                        program_on_bus, run_program, showing, text_of, wait_for, walk, x_window)


def main():
    run_program(run)


def run(process, closer):
    heard = []

    announced = []

    def listen(event):
        if event.source is not None:
            heard.append((event.type, event.source.getRoleName(), event.source.name))
        if event.type.startswith("object:announcement") and isinstance(event.any_data, str):
            announced.append(event.any_data)

    pyatspi.Registry.registerEventListener(
        listen, "object:property-change:accessible-description", "object:property-change:accessible-name",
        "object:announcement")

    app, window = program_on_bus(process)
    print("ok: the program is on the accessibility bus with its window ' Quorbel'")

    image = wait_for("the start picture", lambda: next(
        (n for n in walk(window) if n.getRole() == pyatspi.ROLE_IMAGE and showing(n)), None))
    if image.name != "Hallo! Wähle eine Reihe und drücke Start.":
        fail(f"the start picture is named '{image.name}'")
    print(f"ok: the start picture is named '{image.name}'")

    wid = x_window()
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True, timeout=limit(20))

    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "Start"))

    def asked():
        """The focused answer box and the exercise it asks."""
        found = exercise(window)
        return (found.box, found.factor, found.table) if found else None

    def check_screen(factor, table):
        lb3 = find(window, pyatspi.ROLE_LABEL, str(factor))
        if lb3 is None or not showing(lb3):
            fail(f"no label reads the factor {factor}")
        images = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_IMAGE and showing(n)]
        if [n.name for n in images] != [picture_name(factor, table)]:
            fail(f"the exercise {factor} mal {table} shows pictures named {[n.name for n in images]}")

    box, factor, table = wait_for("the focused answer box with an exercise", asked)
    if table != 2:
        fail(f"the run is of table {table}, but 1x2 was chosen")
    check_screen(factor, table)
    print(f"ok: Start focused the answer box, which says '{box.description}'; "
          f"the picture says '{picture_name(factor, table)}'")

    count = find(window, pyatspi.ROLE_TEXT, "Richtige")
    if count is None or text_of(count) != "0":
        fail("the count box named 'Richtige' does not read 0")

    subprocess.run(["xdotool", "type", "--window", wid, "--delay", "20", str(factor * table + 1)], check=True)
    subprocess.run(["xdotool", "key", "--window", wid, "Return"], check=True)
    wait_for("'??' after a wrong answer", lambda: text_of(box) == "??")
    if box.description != f"Noch nicht richtig. Wie viel ist {factor} mal {table}?":
        fail(f"after a wrong answer the description says '{box.description}'")
    print(f"ok: a wrong answer reads '??', the exercise stays and the box says '{box.description}'")

    for right in range(1, 4):
        heard.clear()
        said_before = box.description
        subprocess.run(["xdotool", "type", "--window", wid, "--delay", "20", str(factor * table)], check=True)
        subprocess.run(["xdotool", "key", "--window", wid, "Return"], check=True)
        wait_for(f"the count {right}", lambda: text_of(count) == str(right))
        box, factor, table = wait_for("the next exercise", asked)
        check_screen(factor, table)
        # A right answer that brings the same exercise again leaves the same
        # words in the description: the program sends no change for it then.
        if box.description != said_before:
            wait_for("the event that the answer box's description changed", lambda: any(
                e[0] == "object:property-change:accessible-description" and e[2] == "Antwort" for e in heard))
        wait_for("the event that the picture's name changed", lambda: any(
            e[0] == "object:property-change:accessible-name" and e[1] == "image"
            and e[2] == picture_name(factor, table) for e in heard))
        print(f"ok: right answer {right}: the count reads {right}, the answer box says "
              f"'{box.description}' and the picture '{picture_name(factor, table)}'; "
              + ("both sent their events" if box.description != said_before
                 else "the same exercise again, so only the picture sent its event"))

    footer = find(window, pyatspi.ROLE_LINK)
    if footer is None or "Quorbel-Team" not in footer.name:
        fail("no link for the footer line")
    press(footer)

    def licence():
        for w in app:
            if w is not None and w.name == "Lizenzbedingungen" and showing(w):
                return w
        return None

    dialog = wait_for("the dialog 'Lizenzbedingungen'", licence)
    # Shown on the bus is shown on the screen: the window is there at once.
    x_window("Lizenzbedingungen", 2)
    memo = find(dialog, pyatspi.ROLE_TEXT, "Lizenzbedingungen")
    if memo is None:
        fail("the licence text is not named 'Lizenzbedingungen'")
    lines = text_of(memo).split("\n")
    if len(lines) != 17 or lines[0] != "Lizenz":
        fail(f"the licence text has {len(lines)} lines, starting '{lines[0]}'")
    print("ok: the footer's press action opened 'Lizenzbedingungen' with its 17 lines")

    press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Schließen"))
    wait_for("the dialog to close", lambda: licence() is None)
    box, factor2, table2 = wait_for("the exercise after the dialog", asked)
    if (factor2, table2) != (factor, table):
        fail("the exercise changed while the licence dialog was open")
    if process.poll() is not None:
        fail("the program ended")
    print("ok: 'Schließen' closed the dialog and the answer box has the focus again")

    for right in range(4, 6):
        announced.clear()
        subprocess.run(["xdotool", "type", "--window", wid, "--delay", "20", str(factor * table)], check=True)
        subprocess.run(["xdotool", "key", "--window", wid, "Return"], check=True)
        wait_for(f"the count {right}", lambda: text_of(count) == str(right))
        if right < 5:
            box, factor, table = wait_for("the next exercise", asked)

    def weiter_focused():
        node = focused(window)
        if node is not None and node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == "Weiter":
            return node
        return None

    weiter = wait_for("the focus on 'Weiter'", weiter_focused)
    # Its description says the reward, or (Qt 6.8) an announcement does, not both.
    reward = "5 Richtige! Weiter geht es mit der nächsten Aufgabe."
    if weiter.description:
        said = [weiter.description] + [text for text in announced if text == reward]
    else:
        said = wait_for("the reward announced", lambda: announced)
    if said != [reward]:
        fail(f"'Weiter' says {said} with its description and announcements")
    images = [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_IMAGE and showing(n)]
    if images != ["5 Richtige: Super!"]:
        fail(f"the reward screen shows pictures named {images}")
    print(f"ok: the fifth right answer focused 'Weiter', which says '{reward}' "
          f"{'in its description' if weiter.description else 'in an announcement'}, "
          f"beside the picture '{images[0]}'")

    close_window(process, closer, wid)
    print("ok: closing the window ended the program with status 0")


if __name__ == "__main__":
    main()
