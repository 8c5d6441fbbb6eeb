"""The real program as a screen reader meets it through AT-SPI: started in a
folder of its own, found on the accessibility bus, its controls read and
worked. The helpers of the tests in this folder."""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

RIGHT = "Richtig!"
# How the answer box asks, and how a screen reader says it.
QUESTION = re.compile(r"Wie viel ist (\d+) mal (\d+)\?")
# The answer box describes its exercise, after a right answer with "Richtig!" first.
DESCRIPTION = re.compile(rf"(?:({RIGHT}) )?({QUESTION.pattern})")

# What the focused answer box asks: lead is "Richtig!" after a right answer, else "".
Exercise = collections.namedtuple("Exercise", "box lead question factor table")


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def limit(seconds):
    """A wait's limit, what it needs on a quiet machine stretched by
    QUORBEL_TEST_TIME_SCALE, which CTest sets for a busy one; it ends a hang
    and judges no speed."""
    return seconds * max(1, int(os.environ.get("QUORBEL_TEST_TIME_SCALE", "1")))


def wait_for(what, probe, seconds=10):
    """Polls probe until it gives something true; fails the test after seconds, stretched."""
    deadline = time.monotonic() + limit(seconds)
    while True:
        # Let libatspi see the change events, so no stale value is read.
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        try:
            value = probe()
        except GLib.Error:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"gave up waiting for {what}")
        time.sleep(0.1)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    for node in walk(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    lowered = [n.lower() for n in names]
    if "press" not in lowered:
        fail(f"'{node.name}' offers no press action, only {names}")
    action.doAction(lowered.index("press"))


def picture_name(factor, table):
    if factor == 0:
        return "Eine leere Schale, keine Kugeln"
    rows = "Reihe" if factor == 1 else "Reihen"
    return f"{factor} {rows} mit je {table} Kugeln"


def run_program(run):
    """Starts the program given on the command line (PROGRAM PICTURES CLOSER)
    in a folder of its own with its pictures, and runs run(process, closer)."""
    program = os.path.realpath(sys.argv[1])
    pictures = os.path.realpath(sys.argv[2])
    closer = os.path.realpath(sys.argv[3])
    work = tempfile.mkdtemp()
    shutil.copytree(pictures, os.path.join(work, "bilder"))
    with open(os.path.join(work, "stderr.txt"), "w+") as stderr:
        process = subprocess.Popen([program], cwd=work, stderr=stderr)
        try:
            run(process, closer)
        except SystemExit:
            stderr.seek(0)
            print("--- what the program wrote to stderr:\n" + stderr.read()[-4000:], file=sys.stderr)
            raise
        finally:
            if process.poll() is None:
                process.kill()
            process.wait(limit(10))
            shutil.rmtree(work)


def close_window(process, closer, wid):
    """Closes the window as a desktop does; the program must end, with status 0."""
    subprocess.run([closer, wid], check=True, timeout=limit(20))
    try:
        status = process.wait(limit(20))
    except subprocess.TimeoutExpired:
        fail(f"the program is still running {limit(20)} s after its window was closed")
    if status != 0:
        fail(f"the program ended with status {status}")


def program_on_bus(process, seconds=10, cached=False):
    """The program's application on the accessibility bus and its window ' Quorbel'.
    Uncached, what the test reads comes from the program, not from libatspi's
    cache, which hears of changes only through events the test may not listen to."""
    desktop = pyatspi.Registry.getDesktop(0)

    def application():
        for app in desktop:
            if app is not None and app.name == "quorbel" and app.get_process_id() == process.pid:
                return app
        return None

    app = wait_for("the program on the accessibility bus", application, seconds)
    if not cached:
        app.set_cache_mask(Atspi.Cache.NONE)
    window = wait_for("the window ' Quorbel'", lambda: next((w for w in app if w.name == " Quorbel"), None))
    return app, window


def x_window(title=" Quorbel", seconds=20):
    """The visible X window titled title, as xdotool finds it within seconds.
    xdotool ends on an X error when a window goes while it walks the tree,
    and --sync does not survive that: so it is asked again."""
    def found():
        wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                             capture_output=True, text=True, timeout=limit(20)).stdout.split()
        return wid[0] if wid else None
    return wait_for(f"an X window titled '{title}'", found, seconds)


def focused(window):
    """The control of window that holds the keyboard focus, if one does."""
    for node in walk(window):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def exercise(window):
    """The Exercise that the focused answer box of window asks, once it asks:
    None while the focus is elsewhere or the box still shows an answer."""
    node = focused(window)
    if node is None or node.name != "Antwort" or text_of(node) != "?":
        return None
    match = DESCRIPTION.fullmatch(node.description)
    if not match:
        return None
    return Exercise(node, match.group(1) or "", match.group(2), int(match.group(3)), int(match.group(4)))
