"""Follows the real program through a block of five right answers with Orca,
the screen reader, and checks what Orca said: the exercise after Start; after
a wrong answer words that say so and the same exercise, not only "??"; after
each right answer "Richtig!" and then the next exercise, also where the draw
repeats the exercise before it; the reward on Weiter and the exercise after
it. Within each step the exercise and "Richtig!" are said once. What was said
after each answer must stand on Orca's braille line too.

The program's draw starts from SEED, from which the block holds a repeated
exercise; the test fails if it does not, rather than pass without one.

Orca runs with speech and braille on (but see braille_trusted). Its speech
goes to a speech server of its own whose only voice says nothing, so the
test is silent. No braille display is needed: Orca writes each braille line into its transcript whether
a display takes it or not, and its BrlAPI address leads nowhere, so that a
BRLTTY of the user's shows none of it. The transcript is the record of both.

This Orca has a session bus, an accessibility bus, an X display, a home and
a runtime folder of its own, so it neither hears nor disturbs an Orca the
user may be running; only Orca's start-up check for a second Orca of the same
user is left out.

Usage: orca.py PROGRAM PICTURES-DIR CLOSE-HELPER TRANSCRIPT (run by a11ybus.sh,
which provides the display and the accessibility bus). PROGRAM takes the
draw's start value as its argument (seeded_quorbel). TRANSCRIPT is where
Orca's whole transcript is left for a person to read."""

import datetime
import os
import pty
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tty

import pyatspi

# The helpers, without leaving compiled files in the sources.
sys.dont_write_bytecode = True
from accessible import (QUESTION, RIGHT, close_window, exercise, fail, focused, limit,  # noqa: E402
                        program_on_bus, text_of, wait_for, walk, x_window)

WRONG = "Noch nicht richtig."
# From 9 the draw brings, on table 2: 4 after Start, then 5, 5, 5 and 1 after
# right answers, 3 after Weiter.
SEED = "9"
SPOKEN = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'\s*(?:\[?\{.*)?$")
BRAILLED = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - BRAILLE LINE:\s+'(.*)'\s*$")
REWARD = "5 Richtige! Weiter geht es mit der nächsten Aufgabe."
# What Orca 48 writes each time its generators drop what they kept.
CLEARED = " - GENERATOR: Clearing cache."
# How long the test waits for Orca: generous, for a loaded machine. What Orca
# took is printed, not judged.
PATIENCE = 30

# Orca's own start, without its check for another Orca of the same user: that
# one, if any, lives on another bus and another display.
ORCA = """import runpy, sys
launcher = runpy.run_path("/usr/bin/orca")
launcher["main"].__globals__["otherOrcas"] = lambda: []
sys.argv[0] = "orca"
sys.exit(launcher["main"]())
"""

# A speech server of the test's own: one module whose voice runs `true`, and
# libao's null driver for any sound a module would still play.
SPEECHD_CONF = """AudioOutputMethod "libao"
AddModule "silent" "sd_generic" "silent.conf"
DefaultModule silent
"""
SILENT_CONF = """GenericExecuteSynth "true"
AddVoice "de" "MALE1" "silent"
AddVoice "en" "MALE1" "silent"
"""


class Transcript:
    """Orca's transcript, read line by line as Orca writes it.

    Orca writes it through a buffer that it does not flush; on a terminal the
    buffer ends at each line, so the transcript is written to one, and a
    thread copies it to the file."""

    def __init__(self, path):
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.device = os.ttyname(self.slave)
        self.lines = []
        self.lock = threading.Lock()
        self.file = open(path, "w")
        self.thread = threading.Thread(target=self._copy, daemon=True)
        self.thread.start()

    def _copy(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self.lock:
                for raw in complete:
                    line = raw.decode("utf-8", "replace")
                    self.lines.append(line)
                    self.file.write(line + "\n")
            self.file.flush()

    def close(self):
        os.close(self.slave)
        self.thread.join(10)
        os.close(self.master)
        self.file.close()

    def mark(self):
        with self.lock:
            return len(self.lines)

    def spoken(self, since=0, until=None, kind=SPOKEN):
        """(time, text) of each utterance in the lines from `since` to `until`;
        of each braille line with kind=BRAILLED."""
        with self.lock:
            lines = self.lines[since:until]
        today = datetime.date.today()
        said = []
        for line in lines:
            match = kind.match(line)
            if match:
                hours, minutes, seconds, text = match.groups()
                at = datetime.datetime.combine(today, datetime.time(int(hours), int(minutes))) \
                    + datetime.timedelta(seconds=float(seconds))
                said.append((at.timestamp(), text))
        return said

    def wait_said(self, what, probe, since, seconds=PATIENCE, kind=SPOKEN):
        """Waits for an utterance (or braille line) from line `since` on for
        which probe is true."""
        return wait_for(what, lambda: next(
            ((at, text) for at, text in self.spoken(since, kind=kind) if probe(text)), None), seconds)

    def wait_line(self, what, line, since, seconds=PATIENCE):
        """Waits for a line of Orca's own, from line `since` on, that ends
        with line."""
        def seen():
            with self.lock:
                return any(text.endswith(line) for text in self.lines[since:])
        return wait_for(what, seen, seconds)

    def wait_heard(self, what, words, since, seconds=PATIENCE, kind=SPOKEN):
        """Waits until the utterances (or braille lines) from line `since` on,
        one after the other, hold words; gives the time of the last one."""
        def heard():
            said = self.spoken(since, kind=kind)
            for end in range(1, len(said) + 1):
                if words in " ".join(text for _, text in said[:end]):
                    return said[end - 1]
            return None
        return wait_for(what, heard, seconds)


def braille_trusted():
    """Whether Orca with braille on still says what the program says.

    Orca 48's generators keep each control's description for up to two
    seconds and do not drop it when it changes; with braille on they build the
    answer box's braille line, description and all, at each key typed into
    it. So a Weiter pressed within two seconds of the last key brings the
    previous exercise back, in speech too. That Orca runs with speech only, as
    a child without a braille display has it."""
    # Orca's package, not this file, which has its name.
    here = os.path.dirname(os.path.realpath(__file__))
    for folder in sys.path:
        generator = os.path.join(folder, "orca", "generator.py")
        if folder and os.path.realpath(folder) != here and os.path.isfile(generator):
            with open(generator) as f:
                return "CACHED_DESCRIPTION" not in f.read()
    return True


def braille_nowhere():
    """A BrlAPI address where nothing answers, and the socket that keeps it so.

    Orca connects to BRLTTY whenever braille is on; a BRLTTY of the user's,
    with a real display, must not show the test's lines. BrlAPI's port n is
    TCP port 4101 + n: the test binds one and does not listen on it, so each
    connection is refused at once and no one else can take the port."""
    for number in range(50, 1000):
        holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            holder.bind(("127.0.0.1", 4101 + number))
        except OSError:
            holder.close()
            continue
        return f"127.0.0.1:{number}", holder
    fail("no free BrlAPI port on 127.0.0.1")


def silent_home(home, runtime):
    """A home and a runtime folder for Orca and its speech server, so that
    neither reads nor writes the settings of whoever runs the test, nor
    speaks through the speech server of the user's own Orca."""
    os.makedirs(runtime, mode=0o700)
    config = os.path.join(home, ".config")
    os.makedirs(os.path.join(config, "speech-dispatcher", "modules"))
    with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as f:
        f.write(SPEECHD_CONF)
    with open(os.path.join(config, "speech-dispatcher", "modules", "silent.conf"), "w") as f:
        f.write(SILENT_CONF)
    with open(os.path.join(home, ".libao"), "w") as f:
        f.write("default_driver=null\n")
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime,
               LC_ALL="C.UTF-8", LANGUAGE="",
               # Nor does it touch the desktop's settings of that user.
               GSETTINGS_BACKEND="memory")
    return env


def main():
    program = os.path.realpath(sys.argv[1])
    pictures = os.path.realpath(sys.argv[2])
    closer = os.path.realpath(sys.argv[3])
    kept = os.path.realpath(sys.argv[4])
    work = tempfile.mkdtemp()
    shutil.copytree(pictures, os.path.join(work, "bilder"))
    env = silent_home(os.path.join(work, "home"), os.path.join(work, "runtime"))
    env["BRLAPI_HOST"], braille_holder = braille_nowhere()
    transcript = Transcript(kept)
    braille = braille_trusted()
    if not braille:
        print("note: braille on would bring back old descriptions in this Orca (see braille_trusted); speech only")
    orca = subprocess.Popen(
        [sys.executable, "-c", ORCA, "--user-prefs", os.path.join(work, "orca"),
         "--enable" if braille else "--disable", "braille", "--debug-file", transcript.device],
        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(work, "orca-stderr.txt"), "w"))
    process = None
    stderr = open(os.path.join(work, "stderr.txt"), "w+")
    try:
        # Orca says that it is on once it listens.
        wait_for("Orca to speak", lambda: orca.poll() is not None or transcript.spoken(), 30)
        if orca.poll() is not None:
            fail(f"Orca ended at once, with status {orca.returncode}")
        process = subprocess.Popen([program, SEED], cwd=work, stderr=stderr)
        run(process, closer, transcript, braille)
    except SystemExit:
        stderr.seek(0)
        print("--- what the program wrote to stderr:\n" + stderr.read()[-4000:], file=sys.stderr)
        print("--- what Orca said:\n" + "\n".join(text for _, text in transcript.spoken()), file=sys.stderr)
        with open(os.path.join(work, "orca-stderr.txt")) as f:
            print("--- what Orca wrote to stderr:\n" + f.read()[-4000:], file=sys.stderr)
        raise
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait(10)
        stop_orca(orca, env)
        transcript.close()
        stderr.close()
        braille_holder.close()
        shutil.rmtree(work)


def stop_orca(orca, env):
    if orca.poll() is None:
        orca.terminate()
        try:
            orca.wait(20)
        except subprocess.TimeoutExpired:
            orca.kill()
            orca.wait(10)
    # Orca started its speech server; it would end by itself a few seconds
    # after Orca left, but the test ends it now, and waits until it has, as it
    # clears away its files in the test's folders on its way out.
    pid_file = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid", "speech-dispatcher.pid")
    try:
        with open(pid_file) as f:
            server = int(f.read().strip())
        os.kill(server, signal.SIGTERM)
    except (OSError, ValueError):
        return
    deadline = time.monotonic() + limit(20)
    while time.monotonic() < deadline:
        try:
            os.kill(server, 0)
        except OSError:
            return
        time.sleep(0.1)


def run(process, closer, transcript, braille):

    app, window = program_on_bus(process, 20, cached=True)
    wid = x_window()

    def said_exercise(lead=""):
        """The exercise the focused answer box asks after lead, as Orca would
        say it, and its product."""
        found = exercise(window)
        return (found.question, found.factor * found.table) if found and found.lead == lead else None

    count = None

    def counted(number):
        return lambda: text_of(count) == str(number)

    def key(*keys):
        subprocess.run(["xdotool", "key", "--window", wid, *keys], check=True, timeout=limit(20))

    def answer(number):
        subprocess.run(["xdotool", "type", "--window", wid, "--delay", "20", str(number)], check=True, timeout=limit(20))
        key("Return")

    # Each step's name and the line of the transcript at its key.
    steps = []

    def step(name, act, settled, expected, brailled=False, asked=None):
        """Does act, waits until the program shows what settled finds and Orca
        says what expected makes of it, and with brailled until its braille
        line shows that too; gives what settled found. asked is the exercise
        the program asks after it, where settled does not find one."""
        mark = transcript.mark()
        pressed = time.time()
        act()
        shown = wait_for(f"the program after {name}", settled, PATIENCE)
        words = expected(shown)
        at, _ = transcript.wait_heard(f"Orca to say '{words}' after {name}", words, mark)
        took = f"said {at - pressed:.2f} s after the key"
        if brailled:
            at, _ = transcript.wait_heard(f"Orca's braille line to show '{words}' after {name}", words, mark,
                                          kind=BRAILLED)
            took += f", on the braille line after {at - pressed:.2f} s"
        steps.append((name, mark, took, shown[0] if isinstance(shown, tuple) else asked,
                      name.startswith("right")))
        return shown

    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True, timeout=limit(20))
    transcript.wait_said("Orca to present the button 'Start'", lambda text: text.startswith("Start"), 0)

    exercises = []
    said, right = step("Start", lambda: key("space"), said_exercise, lambda shown: shown[0])
    exercises.append(said)
    count = next(n for n in walk(window) if n.getRole() == pyatspi.ROLE_TEXT and n.name == "Richtige")

    def questioned():
        node = focused(window)
        return node is not None and text_of(node) == "??"

    # The words, not the "??" that Orca leaves unsaid, nor its "selected".
    step("a wrong answer", lambda: answer(right + 1), questioned, lambda shown: f"{WRONG} {said}",
         brailled=braille, asked=said)

    for number in range(1, 5):
        def settled(number=number):
            return counted(number)() and said_exercise(RIGHT)
        said, right = step(f"right answer {number}", lambda: answer(right), settled,
                           lambda shown: f"{RIGHT} {shown[0]}", brailled=braille)
        exercises.append(said)

    def weiter():
        node = focused(window)
        return node if node is not None and node.name == "Weiter" else None

    step("right answer 5", lambda: answer(right), weiter, lambda shown: REWARD)
    # The block above takes the test less than two seconds, which no child's
    # five answers do, and Orca 48 would read the answer box's description
    # from Start again (see braille_trusted). So Weiter waits, as a child
    # would, until that Orca has let go of the descriptions it kept.
    if not braille_trusted():
        transcript.wait_line("Orca to clear the descriptions it kept", CLEARED, transcript.mark())
    said, right = step("Weiter", lambda: key("space"), said_exercise, lambda shown: shown[0])
    exercises.append(said)

    # Time for a second saying of the last exercise to arrive, if one would.
    time.sleep(2)
    marks = [mark for _, mark, *_ in steps] + [None]
    for (name, mark, took, asked, after_right), end in zip(steps, marks[1:]):
        utterances = [text for _, text in transcript.spoken(mark, end)]
        said = " | ".join(f"'{text}'" for text in utterances)
        brailled = " | ".join(f"'{text}'" for _, text in transcript.spoken(mark, end, BRAILLED))
        print(f"ok: after {name} Orca said: {said}; its braille line showed: {brailled or 'nothing'} ({took})")
        heard = [m.group(0) for text in utterances for m in QUESTION.finditer(text)]
        if asked is not None and heard != [asked]:
            fail(f"after {name} Orca said the exercises {heard}; the program asked '{asked}', once")
        rights = sum(text.count(RIGHT) for text in utterances)
        if rights != (1 if after_right and asked is not None else 0):
            fail(f"after {name} Orca said '{RIGHT}' {rights} times")

    repeated = [name for (name, _, _, asked, after_right), before in zip(steps[1:], steps)
                if after_right and asked is not None and asked == before[3]]
    if not repeated:
        fail(f"no exercise came twice in a row from {SEED}: {exercises}; choose another start value")
    print(f"ok: each step said its exercise once; {', '.join(repeated)} repeated the exercise before it, "
          f"and Orca said '{RIGHT}' before it as after every right answer")

    close_window(process, closer, wid)


if __name__ == "__main__":
    main()
