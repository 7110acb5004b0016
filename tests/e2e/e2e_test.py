#!/usr/bin/env python3
"""The staged program end to end, as a learner uses it, under a virtual X
server (run by xvfb-run).

    e2e_test.py PROGRAM OUTPUT_DIR

A fresh HOME whose settings file accepts the terms and points the update
host at a stand-in server on loopback; stand-in xdg-open and aplay first on
PATH. The test plays the multiple-choice quiz "Dip your toes" and a
full-parsing quiz (the personal pronouns in the plural) to their
evaluation pages, steps back and forward in the history, runs a quiz cut to
ten questions by its drop-down list (which takes no typed text), switches the
sounds off in Options, looks at both pages of About, and last checks for an
update against served offers: the longest offer taken is confirmed in a box
that fits on the screen and that Enter declines; then the offer dialog shows
the served message, and confirming opens the offered address with xdg-open
and closes the program with status 0. Then it starts the program a few more times and
prints how long it takes until the home page is painted. Last, a copy of the
program starts beside a stale journal of its content database, which it
must leave alone.

The program is driven from outside only: keys and clicks through xdotool,
windows found by title, pages told apart by the colours the quiz pages
paint (answer and evaluation headers, the selected radio buttons, the blue
of links). Screenshots of every step go to OUTPUT_DIR.
"""

import contextlib
import datetime
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from screen import Screen, blobs  # noqa: E402
from update_server import DESCRIPTION_PATH, SilentServer, UpdateServer  # noqa: E402

LINK_BLUE = (0, 0, 255)
HEADING_BLUE = (0x24, 0x35, 0x6A)  # headings; the evaluation table's header
RIGHT_GREEN = (0x40, 0xA0, 0x33)  # the answer table's headers
WRONG_RED = (0xA0, 0x40, 0x33)  # "Your answer" when it was wrong
# The toolkit theme's selected radio button: its accent, its hover shade
# and the shades its fades pass through between them.
RADIO_ACCENT = ((0x35, 0x84, 0xE4), (0x4B, 0x92, 0xE7))
# The faces of the theme's push buttons: a gradient of warm light greys.
BUTTON_FACE = ((0xEB, 0xE9, 0xE7), (0xF5, 0xF4, 0xF3))
# The served message as dark text in the offer dialog's view.
OFFER_TEXT = ((0, 0, 0), (90, 90, 90))
OFFER_TEXT_PIXELS = 200
HEADER_AREA = 15000  # pixels of a table header's background; text never has this many

STARTUP_RUNS = 3
STARTUP_GOAL_MS = 300


TEST_START = time.monotonic()


def note(text):
    """A line of the test's log, with the seconds since the test began."""
    print("[%5.1f s] %s" % (time.monotonic() - TEST_START, text), flush=True)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def xdotool(*args):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True)
    return result.stdout.strip()


def key(*names):
    xdotool("key", "--delay", "30", *names)
    time.sleep(0.05)


def click(point):
    xdotool("mousemove", point[0], point[1], "click", "1")


# Every limit below only ends a test that has already failed: each leaves
# room for the sanitized build on a loaded two-core machine, where the first
# page can take a minute to paint.
SLOW = 5


def wait_for(what, predicate, timeout=30.0, interval=0.02):
    timeout *= SLOW
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


# A look counts as painted once it has stayed the same this long and shows
# what the caller expects of it: the toolkit draws a page's controls (and
# its scroll bars) a moment after the page, and a loaded machine can hold
# still in between for longer than a few looks take. Time in which the
# program or the X server waited for a processor (or the disk) does not
# count: the theme's fades run by the clock and jump to their end once the
# program runs again, so a stall in the middle of one is no rest.
REST = 0.5
# How long a page at rest may take to become the one expected, e.g. the
# same as when it was seen before.
EXPECT_WITHIN = 4.0
# How far a pixel may move between two looks at the same thing: farther
# than the theme's hover, pressed and focus shades and the fades between
# them take a control's pixel (a focus ring's dashes, grey C0 on white, are
# the farthest: 63), less far than one of the program's own colours in
# place of another (orange F07033 and red A04033 in the score boxes are 80
# apart, green 40A033 and red of "Your answer" 96). Ink on paper moves a
# pixel by more than 150.
SHADE = 72
# Between SHADE and the shades a hover or a fade's tail gives (less than
# 20): what a focus ring coming or going changes.
RING = 32

# The processes whose stalls do not count as rest: the program (set as it
# starts) and the X server.
WATCHED = types.SimpleNamespace(program=None, x_server=None)
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def x_server_pid():
    """The virtual X server of the test's display, or None."""
    display = os.environ.get("DISPLAY", "").split(".")[0]
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                args = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if entry.isdigit() and os.path.basename(args[0]) == "Xvfb" and display in args[1:]:
            return int(entry)
    return None


def kept_waiting():
    """Seconds in all that the main threads of the program and the X server
    have been ready to run without a processor, or blocked on the disk."""
    total = 0.0
    for pid in (WATCHED.program, WATCHED.x_server):
        if pid is None:
            continue
        try:
            with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
                total += int(f.read().split()[1]) / 1e9
            with open("/proc/%d/task/%d/stat" % (pid, pid)) as f:
                # Field 42, the disk waits (counted only where the kernel keeps them).
                total += int(f.read().rsplit(")", 1)[1].split()[39]) / CLOCK_TICKS
        except (OSError, IndexError, ValueError):
            pass
    return total


def at_rest(what, look, checks=lambda grab: None, timeout=30.0):
    """The grab that look() returns once it has stayed the same for REST
    seconds in which the program and the X server could run, and passes
    the checks (a function of the grab that fails through check()). Each
    new look at rest is checked again until the timeout; then the last
    one's failure is the test's."""
    state = types.SimpleNamespace(grab=None, since=0.0, waited=0.0, checked=False, failure=None)

    def rested():
        grab, now, waited = look(), time.monotonic(), kept_waiting()
        if state.grab is None or grab.data != state.grab.data:
            state.grab, state.since, state.waited, state.checked = grab, now, waited, False
        elif now - state.since - (waited - state.waited) >= REST and not state.checked:
            state.checked = True
            try:
                checks(grab)
                return grab
            except Failure as failure:
                state.failure = str(failure)
        return None

    try:
        return wait_for(what + " to come to rest", rested, timeout, 0.05)
    except Failure:
        if state.failure is None:
            raise
        raise Failure(state.failure)


def window(title, timeout=30.0):
    """The visible window of exactly that title."""
    def find():
        found = xdotool("search", "--onlyvisible", "--name", "^%s$" % title)
        return found.split()[0] if found else None
    return wait_for("the window " + repr(title), find, timeout, 0.05)


def window_gone(title, timeout=15.0):
    wait_for("the window %r to close" % title,
             lambda: not xdotool("search", "--onlyvisible", "--name", "^%s$" % title), timeout, 0.05)


def geometry(window_id):
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window_id).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def focus(window_id):
    xdotool("windowfocus", "--sync", window_id)


class Home:
    """A fresh home folder: the settings file, stand-in xdg-open and aplay
    that note their arguments, one a line, each call ended by a line "--"."""

    def __init__(self, server_host):
        self.path = tempfile.mkdtemp(prefix="vormindel-e2e-")
        bin_dir = os.path.join(self.path, "bin")
        os.mkdir(bin_dir)
        for name in ("xdg-open", "aplay"):
            script = os.path.join(bin_dir, name)
            with open(script, "w") as out:
                out.write('#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done >> "%s"\n'
                          'echo -- >> "%s"\n' % (self.log(name), self.log(name)))
            os.chmod(script, 0o755)
        with open(self.settings_path, "w") as out:
            out.write("[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=%s\n" % server_host)
        self.env = dict(os.environ, HOME=self.path, PATH=bin_dir + os.pathsep + os.environ["PATH"])

    @property
    def settings_path(self):
        return os.path.join(self.path, ".VormindelLatinApp")

    def log(self, name):
        return os.path.join(self.path, name + ".log")

    def calls(self, name):
        """Each call's argument vector."""
        if not os.path.exists(self.log(name)):
            return []
        with open(self.log(name)) as log:
            text = log.read()
        return [call.split("\n")[:-1] for call in text.split("--\n")[:-1]]

    def settings(self):
        """The settings file as {group: {key: value}}."""
        groups, group = {}, ""
        with open(self.settings_path) as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    group = line[1:-1]
                elif "=" in line:
                    name, value = line.split("=", 1)
                    groups.setdefault(group, {})[name] = value
        return groups

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Program:
    def __init__(self, path, home, log_path):
        self.log_path = log_path
        self._log = open(log_path, "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen([path], env=home.env, stdout=self._log, stderr=subprocess.STDOUT,
                                        cwd=home.path)
        WATCHED.program = self.process.pid

    def wait(self, timeout):
        timeout *= SLOW
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("the program did not end")
        finally:
            self._log.close()
        return status

    def output(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def check_clean_exit(self, timeout=60):
        status = self.wait(timeout)
        output = self.output()
        for report in ("AddressSanitizer", "LeakSanitizer", "runtime error:"):
            check(report not in output, "sanitizer report:\n" + output)
        check(status == 0, "exit status %d; output:\n%s" % (status, output))

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class MainWindow:
    """The main window on the screen: its page area (below the toolbar) and
    the toolbar's tools, found in the pixels."""

    def __init__(self, screen, window_id):
        self.screen = screen
        self.id = window_id
        self.left, self.top, self.width, self.height = geometry(window_id)
        self._find_toolbar()

    def _find_toolbar(self):
        # The toolbar is the dark band under the menu bar; its tools are the
        # light shapes on it, from the left: back, forward, home, Latin.
        grab = self.screen.grab(self.left, self.top, self.width, self.height // 3)
        middle = self.left + self.width // 2
        dark = [y for y in range(grab.top, grab.top + grab.height) if sum(grab.pixel(middle, y)) < 3 * 110]
        check(dark, "no toolbar in the main window")
        self.toolbar_top, self.toolbar_bottom = dark[0], dark[0]
        while self.toolbar_bottom + 1 in dark:
            self.toolbar_bottom += 1
        row = (self.toolbar_top + self.toolbar_bottom) // 2
        # A tool is wherever the row differs from the bar's own colour (the
        # free middle of the bar shows it); greyed tools are dimmer, not gone.
        bar = grab.pixel(middle, row)
        marked = [x for x in range(self.left, middle)
                  if sum(abs(a - b) for a, b in zip(grab.pixel(x, row), bar)) > 40]
        tools = []
        for x in marked:
            if tools and x - tools[-1][1] <= 4:
                tools[-1][1] = x
            else:
                tools.append([x, x])
        check(len(tools) >= 2, "no history tools in the toolbar")
        self.tool_spans = [(a, b) for a, b in tools]
        self.tools = [((a + b) // 2, row) for a, b in tools]
        self.page_top = self.toolbar_bottom + 1
        # The status bar (about 25 pixels) stays out of the page area.
        self.page_height = self.top + self.height - 30 - self.page_top

    def page(self):
        return self.screen.grab(self.left, self.page_top, self.width, self.page_height)

    def back(self):
        click(self.tools[0])

    def forward(self):
        click(self.tools[1])

    def focus(self):
        focus(self.id)


def solid_band(grab, colour, width=150, rows=20):
    """Whether the colour fills a band of at least width x rows pixels: a
    table header's background, which no heading's text has."""
    by_row = {}
    for x, y in grab.points(colour):
        by_row.setdefault(y, []).append(x)
    full = 0
    for xs in by_row.values():
        xs.sort()
        run = longest = 1
        for a, b in zip(xs, xs[1:]):
            run = run + 1 if b == a + 1 else 1
            longest = max(longest, run)
        full += longest >= width
    return full >= rows


def page_kind(grab):
    # An evaluation table sized to short texts has a header smaller than
    # HEADER_AREA, but still a solid one.
    blue = grab.count(HEADING_BLUE)
    if blue > HEADER_AREA or (blue > HEADER_AREA // 4 and solid_band(grab, HEADING_BLUE)):
        return "evaluation"
    if grab.count(RIGHT_GREEN) > 2 * HEADER_AREA or grab.count(WRONG_RED) > HEADER_AREA:
        return "answer"
    if radio_buttons(grab):
        return "form"
    if len(grab.lines(LINK_BLUE)) >= 1:
        return "links"
    return "other"


def push_buttons(grab):
    """The centres of the push buttons, top to bottom."""
    # Warm: the text's grey edges have as much blue as red.
    points = [p for p in grab.points_between(*BUTTON_FACE) if grab.pixel(*p)[0] - grab.pixel(*p)[2] >= 2]
    boxes = [b for b in blobs(points, gap=2) if b[2] - b[0] >= 40 and b[3] - b[1] >= 12]
    return [((l + r) // 2, (t + b) // 2) for l, t, r, b in sorted(boxes, key=lambda b: b[1])]


def controls_drawn(grab, kind):
    """Fails unless the controls that a page of the kind always shows in
    view are drawn: the evaluation's button ("Choose another Latin quiz").
    A question's radio boxes make it one; its button, like an answer's, may
    lie below the view."""
    if kind == "evaluation":
        check(push_buttons(grab), "the evaluation page shows no button")


def whole_buttons(grab):
    """The centres of the push buttons that show whole, top to bottom: a
    click on one cut by the view's edge scrolls it into view under the
    pointer instead of pressing it."""
    bottom = grab.top + grab.height - 1
    return [((l + r) // 2, (t + b) // 2) for l, t, r, b in button_boxes(grab) if t > grab.top + 2 and b < bottom - 2]


def button_in_view(grab):
    check(whole_buttons(grab), "no whole button in view on the page")


def radio_buttons(grab):
    """The selected radio button of every radio box (and every ticked check
    box), left to right."""
    points = grab.points_between(*RADIO_ACCENT)
    return [((l + r) // 2, (t + b) // 2) for l, t, r, b in blobs(points, gap=12)]


# How far a selected radio button's middle moves with its shade: its rim
# pixels come into the accent's range or leave it.
NEAR = 2


def near(a, b):
    return abs(a[0] - b[0]) <= NEAR and abs(a[1] - b[1]) <= NEAR


def moved_choices(before, after):
    """The selected radio buttons of before that after has not, and those
    of after that before has not."""
    return ([p for p in before if not any(near(p, q) for q in after)],
            [q for q in after if not any(near(p, q) for p in before)])


def same_choices(before, after):
    return moved_choices(before, after) == ([], [])


def disabled_radio(grab, point):
    """Whether the selected radio button at the point is greyed: a disabled
    one is drawn on a pale blue ground instead of the accent's."""
    x, y = point
    pale = 0
    for dx in range(-4, 5):
        for dy in range(-4, 5):
            r, g, b = grab.pixel(x + dx, y + dy)
            if 185 <= r <= 215 and 210 <= g <= 232 and 240 <= b <= 252:
                pale += 1
    return pale >= 24  # an enabled one has a few at its rim


class Session:
    def __init__(self, main, out_dir):
        self.main = main
        self.out_dir = out_dir
        self.shots = 0
        self.last = at_rest("the page", main.page)

    def shot(self, name, grab=None):
        self.shots += 1
        (grab or self.main.page()).save_png(os.path.join(self.out_dir, "%02d-%s.png" % (self.shots, name)))

    def next_page(self, action, kinds, what, timeout=30.0, accept=lambda grab: True):
        """Does the action, waits until the page area has changed to a page
        of one of the kinds (that the accept test takes) and has come to
        rest with its controls drawn."""
        before = self.last
        action()

        def arrived(grab):
            check(grab.unlike(before, SHADE), what + ": the page stayed as it was")
            kind = page_kind(grab)
            check(kind in kinds, "%s: no page of kind %s came (the last was %s)" % (what, "/".join(kinds), kind))
            check(accept(grab), "%s: the page of kind %s is not the one awaited" % (what, kind))
            controls_drawn(grab, kind)
        try:
            self.last = at_rest(what, self.main.page, arrived, timeout)
        except Failure:
            self.shot("unexpected")
            raise
        return page_kind(self.last)

    def click_link(self, index, kinds, what):
        bands = self.last.lines(LINK_BLUE)
        check(bands, "no link on the page before " + what)
        band = bands[index]
        return self.next_page(lambda: click(band[len(band) // 2]), kinds, what)

    def scroll_to_end(self):
        """Scrolls the page to its end with the mouse wheel and waits until it
        has come to rest with the button at the end in view."""
        main = self.main
        xdotool("mousemove", main.left + main.width * 3 // 4, main.page_top + main.page_height // 2)
        xdotool("click", "--repeat", "10", "--delay", "5", "5")
        self.last = at_rest("the page's end", main.page, button_in_view)

    def press_button(self, kinds, what, accept=lambda grab: True):
        """Clicks the page's last push button, on the page at rest."""
        if self.main.page().data != self.last.data or not whole_buttons(self.last):
            self.last = at_rest("a button for " + what, self.main.page, button_in_view)
        button = whole_buttons(self.last)[-1]
        return self.next_page(lambda: click(button), kinds, what, accept=accept)

    def play_quiz(self, name, answer_keys):
        """Answers every question of the run that the current page starts
        until the evaluation page: each radio box focused by a click on its
        selected button, then the keys; returns (questions, right answers)."""
        questions = right = 0
        kind = "form"
        while kind != "evaluation":
            check(questions < 40, name + ": the quiz does not end")
            boxes = radio_buttons(self.last)
            check(boxes, name + ": a question page without answers to choose")
            if answer_keys:
                # One xdotool run for all boxes: a click on the box, then its keys.
                chain = []
                for x, y in boxes:
                    chain += ["mousemove", x, y, "click", "1", "key", "--delay", "30"] + answer_keys
                xdotool(*chain)
                self.last = at_rest("the answers chosen", self.main.page, button_in_view)
            if questions == 0:
                self.shot(name + "-question")
            kind = self.press_button(["answer"], name + ": the answer page")
            questions += 1
            if self.last.count(WRONG_RED) <= HEADER_AREA:
                right += 1
            if questions == 1:
                self.shot(name + "-answer")
            # "Next question" (or "On to evaluation") may lie below the window.
            self.scroll_to_end()
            kind = self.press_button(["form", "evaluation"], name + ": the next page")
        self.shot(name + "-evaluation")
        return questions, right


def link_bands_box(grab):
    bands = grab.lines(LINK_BLUE)
    if len(bands) < 2:
        return None
    points = [p for band in bands for p in band]
    return (min(p[0] for p in points), min(p[1] for p in points),
            max(p[0] for p in points), max(p[1] for p in points))


def wait_home_painted(screen, started, box=None, timeout=60.0):
    """Seconds from the start until both text links of the home page are on
    the screen, and where they are. With box, only that part of the screen
    is looked at (so the wait can look every few milliseconds)."""
    def painted():
        if box is None:
            grab = screen.grab()
        else:
            grab = screen.grab(box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1)
        found = link_bands_box(grab)
        return (time.monotonic(), found) if found else None
    seen, found = wait_for("the home page", painted, timeout, 0.002)
    return seen - started, found


def grab_when(what, screen, box, predicate, timeout=10.0):
    """A grab of the box once the predicate holds for it."""
    return wait_for(what, lambda: (lambda g: g if predicate(g) else None)(screen.grab(*box)), timeout)


def play_multiple_choice(session, home):
    """"Dip your toes", the home page's quiz of sum, with the first choice
    each time; a right answer asks for the sound (the stand-in aplay)."""
    session.click_link(0, ["form"], "Dip your toes")
    questions, right = session.play_quiz("multiple-choice", [])
    note("multiple choice: %d questions, %d right" % (questions, right))
    check(questions == 6, "Dip your toes asked %d questions" % questions)
    wait_for("a sound per right answer", lambda: len(home.calls("aplay")) >= right, 5)
    check(len(home.calls("aplay")) == right, "sounds: %r for %d right" % (home.calls("aplay"), right))


def play_full_parsing(session, home):
    """Latin, Pronouns, Personal pronouns: the plural forms (8: nos, nostrum,
    nostri, nobis and the same of vos) in full parsing, each open category
    answered with its first value."""
    session.next_page(lambda: key("ctrl+g"), ["links"], "the Latin quiz chooser")
    session.shot("chooser")
    session.click_link(-1, ["links"], "Pronouns")
    session.click_link(0, ["form"], "Personal pronouns")
    session.shot("start")
    forms, kind = radio_buttons(session.last)[:2]
    click(forms)
    key("Down", "space")
    click(kind)
    key("Down", "space")
    # Full parsing of a pronoun shows case, number and gender; the quiz fixes
    # the number (plural) and the gender (none), so only the case is open.
    session.press_button(["form"], "the first question", accept=lambda grab: len(radio_buttons(grab)) == 3)
    before = len(home.calls("aplay"))
    questions, right = session.play_quiz("full-parsing", ["Down", "space"])
    note("full parsing: %d questions, %d right" % (questions, right))
    check(questions == 8, "the plural personal pronouns asked %d questions" % questions)
    wait_for("a sound per right answer", lambda: len(home.calls("aplay")) >= before + right, 5)
    check(len(home.calls("aplay")) == before + right, "sounds after full parsing: %r" % home.calls("aplay"))


def limit_the_questions(session):
    """Latin, Nouns, the first declension: the drop-down "Maximum number of
    questions" takes no typed text (typing 3 leaves "All" on its face);
    picked from its list, "Up to 10" runs exactly ten questions."""
    main = session.main
    main.focus()
    session.next_page(lambda: key("ctrl+g"), ["links"], "the Latin quiz chooser")
    session.click_link(1, ["links"], "Nouns")
    session.click_link(0, ["form"], "the first declension")
    settle(session, lambda g: check(len(push_buttons(g)) >= 2, "the start page shows %d buttons, not the list "
                                    "and Start" % len(push_buttons(g))))
    dropdown = push_buttons(session.last)[-2]
    x, y = dropdown
    box = (x - 80, y - 20, 160, 40)

    def face():
        return main.screen.grab(*box)

    # The list's face is a button; its open list is not.
    closed = button_in_view
    # A click opens the list; Escape closes it and leaves the focus on it.
    click(dropdown)
    key("Escape")
    xdotool("mousemove", main.left + 6, main.page_top + 6)
    shown = at_rest("the drop-down's face", face, closed)
    session.shot("limit-all", shown)
    key("3")
    # The face is alike when its label is: the rest of it is shades.
    at_rest("the drop-down's face after typing 3", face,
            lambda g: check(not g.unlike(shown, SHADE), "typing 3 changed the drop-down's face"), EXPECT_WITHIN)
    # Opened again over "All": the entry below it, "Up to 10".
    click(dropdown)
    key("Down", "Return")
    xdotool("mousemove", main.left + 6, main.page_top + 6)
    chosen = at_rest("the drop-down's face after choosing", face,
                     lambda g: (closed(g), check(g.unlike(shown, SHADE), "the drop-down shows no other entry")))
    session.shot("limit-10", chosen)
    session.last = settle(session)
    # The question has one box to choose in; the start page has two.
    session.press_button(["form"], "the first of ten questions", accept=lambda grab: len(radio_buttons(grab)) == 1)
    questions, right = session.play_quiz("limited", [])
    note("Up to 10: %d questions, %d right" % (questions, right))
    check(questions == 10, "\"Up to 10\" asked %d questions" % questions)


def tool_look(main, index):
    """"enabled" or "greyed" by the whitest pixel of the toolbar's tool (the
    least of its red, green and blue): the history arrows are white (0xF4)
    when enabled and let the dark bar through when greyed."""
    a, b = main.tool_spans[index]
    top, bottom = main.toolbar_top, main.toolbar_bottom
    grab = main.screen.grab(a, top, b - a + 1, bottom - top + 1)
    white = max(min(grab.pixel(x, y)) for x in range(a, b + 1) for y in range(top, bottom + 1))
    return "enabled" if white >= 0xE0 else "greyed" if white <= 0xA0 else "unclear (%d)" % white


def history_tools_greyed_then_enabled(session, name):
    """A picture test of the back and forward tools: both greyed on the
    first page, back enabled after one page (the chooser), forward enabled
    after going back home. Ends on the home page."""
    main = session.main

    def looks(wanted, what):
        wait_for(what + ": back and forward " + " and ".join(wanted),
                 lambda: (tool_look(main, 0), tool_look(main, 1)) == wanted, 10)
        top, bottom = main.toolbar_top, main.toolbar_bottom
        session.shot("%s-toolbar-%s" % (name, what),
                     main.screen.grab(main.left, top, main.width // 2, bottom - top + 1))

    looks(("greyed", "greyed"), "home")
    main.focus()
    session.next_page(lambda: key("ctrl+g"), ["links"], "the Latin quiz chooser")
    looks(("enabled", "greyed"), "chooser")
    session.next_page(main.back, ["links"], "back to the home page")
    looks(("greyed", "enabled"), "home-again")


def pointer_off(main):
    """The pointer over the toolbar, where no control of the page is."""
    xdotool("mousemove", main.left + main.width // 2, (main.toolbar_top + main.toolbar_bottom) // 2)


def settle(session, checks=lambda grab: None, timeout=30.0):
    """The mouse moved off the page (no button under it looks hovered) and
    the page grabbed once it has come to rest with its controls drawn and
    passes the checks."""
    main = session.main
    pointer_off(main)

    def painted(grab):
        controls_drawn(grab, page_kind(grab))
        checks(grab)
    session.last = at_rest("the page", main.page, painted, timeout)
    return session.last


def looks_as(session, expected, message):
    """Checks for a page that must show the same as one seen before, its
    controls in any shade; a page that differs leaves the one expected
    beside the screenshots."""
    def same(grab):
        where = grab.unlike(expected, SHADE)
        if where:
            expected.save_png(os.path.join(session.out_dir, "expected.png"))
        check(not where, "%s (first at %r)" % (message, where))
    return same


def score_strip(grab):
    """The rows above the page's heading ("Question", "Answer"): the score
    boxes (right-aligned, away from the heading at the left). Boxes that
    grow or shrink move the heading, so two strips of different heights
    are unlike."""
    heading = [y for x, y in grab.points(HEADING_BLUE) if x < grab.left + 200]
    check(heading, "no heading on the page")
    return grab.band(grab.top, min(heading) - 2 - grab.top)


def answer_differently(session, what):
    """Moves the choice to another option and submits it."""
    box = radio_buttons(session.last)
    check(box, what + ": no choice on the page")

    def moved(grab):
        check(not same_choices(radio_buttons(grab), box), what + ": the choice did not move")

    for keys in (["Down", "space"], ["Up", "space"]):
        xdotool("mousemove", box[0][0], box[0][1], "click", "1", "key", "--delay", "30", *keys)
        try:
            session.last = at_rest("the choice", session.main.page, moved, EXPECT_WITHIN)
        except Failure:
            continue
        return session.press_button(["answer"], what)
    raise Failure(what + ": the choice did not move")


def answer_again_after_going_back(session):
    """"Dip your toes" anew, each question answered with the choice offered
    first. At the first wrong answer: Back, Forward, Back and a second
    answer; the score boxes stay as the wrong answer left them and the answer
    page comes back unchanged. At the last question, answered again after
    going back from the evaluation, the evaluation comes again unchanged."""
    main = session.main
    for run in range(3):  # a run whose every first answer is right has no wrong one
        main.focus()
        session.next_page(lambda: key("ctrl+a"), ["links"], "the home page")
        session.click_link(0, ["form"], "Dip your toes")
        detoured = False
        for question in range(1, 7):
            before = score_strip(session.last)
            session.press_button(["answer"], "answer %d" % question)
            # Seen at its end, where its button ("Next question") is drawn.
            session.scroll_to_end()
            answer = settle(session, button_in_view)
            if answer.count(WRONG_RED) > HEADER_AREA and not detoured:
                detoured = True
                session.next_page(main.back, ["form"], "back to the question")
                counted = score_strip(settle(session, lambda g: check(
                    score_strip(g).unlike(before, SHADE), "the wrong answer did not change the score boxes"),
                    EXPECT_WITHIN))

                def same_score(message):
                    return lambda g: check(not score_strip(g).unlike(counted, SHADE), message)
                session.next_page(main.forward, ["answer"], "forward to the answer")
                session.scroll_to_end()
                settle(session, looks_as(session, answer, "the answer page changed when shown again"), EXPECT_WITHIN)
                session.next_page(main.back, ["form"], "back to the question again")
                settle(session, same_score("showing the answer again changed the score"), EXPECT_WITHIN)
                answer_differently(session, "a second answer")
                session.shot("second-answer")
                session.next_page(main.back, ["form"], "back after the second answer")
                settle(session, same_score("the second answer changed the score"), EXPECT_WITHIN)
                session.next_page(main.forward, ["answer"], "forward to the second answer")
                note("question %d: wrong, then Back, Forward, Back and a second answer" % question)
            session.scroll_to_end()
            kind = session.press_button(["form", "evaluation"], "the page after answer %d" % question)
        check(kind == "evaluation", "Dip your toes did not end after six questions")
        evaluation = settle(session)
        session.shot("evaluation-first")
        session.next_page(main.back, ["answer"], "back from the evaluation")
        session.next_page(main.back, ["form"], "back to the last question")
        answer_differently(session, "the last question answered again")
        session.scroll_to_end()
        session.press_button(["evaluation"], "the evaluation again")
        settle(session, looks_as(session, evaluation, "answering the last question again changed the evaluation"),
               EXPECT_WITHIN)
        if detoured:
            return
        note("run %d: every first answer right" % (run + 1))
    raise Failure("no wrong first answer in three runs of Dip your toes")


@contextlib.contextmanager
def program_run(screen, out_dir, name, program_path, server=None, prepare=None, folder=None):
    """Starts the program in a fresh HOME against an update server (a new
    UpdateServer unless one is given), prepare(home) first. On a failure it
    keeps a screenshot and prints the program's output; at the end it
    releases held requests, closes the server, removes the HOME and the
    folder. The run's program may be replaced by a later start."""
    server = server or UpdateServer()
    home = Home(server.host)
    suffix = "-" + name if name else ""
    run = types.SimpleNamespace(server=server, home=home, program=None)
    try:
        if prepare is not None:
            prepare(home)
        run.program = Program(program_path, home, os.path.join(out_dir, "program-output%s.txt" % suffix))
        yield run
    except Exception:
        screen.grab().save_png(os.path.join(out_dir, "failure%s.png" % suffix))
        if run.program is not None:
            run.program.kill()
            print(run.program.output())
        raise
    finally:
        if getattr(server, "hold", None) is not None:
            server.hold.set()
        server.close()
        home.remove()
        if folder is not None:
            shutil.rmtree(folder, ignore_errors=True)


def history_tools_at_double_scale(program_path, out_dir, screen):
    """The program started with GDK_SCALE=2: the history tools' look on the
    home page and after one page."""
    def doubled(home):
        home.env["GDK_SCALE"] = "2"

    with program_run(screen, out_dir, "scale2", program_path, prepare=doubled) as run:
        program = run.program
        # The doubled home page shows its first link only.
        wait_for("the home page", lambda: screen.grab().lines(LINK_BLUE), 60)
        main = MainWindow(screen, window("Vormindel"))
        main.focus()
        history_tools_greyed_then_enabled(Session(main, out_dir), "scale2")
        main.focus()
        key("ctrl+q")
        program.check_clean_exit()


def switch_sounds_off(session, home):
    """Options: clear "Play sounds" and confirm; the settings file says so."""
    session.main.focus()
    key("ctrl+comma")
    box = geometry(window("Options"))
    grab = grab_when("the ticked box in Options", session.main.screen, box, radio_buttons)
    session.shot("options", grab)
    click(radio_buttons(grab)[0])
    grab = grab_when("the box to be cleared", session.main.screen, box, lambda g: not radio_buttons(g))
    # OK is the right-hand button of the row.
    click(max(push_buttons(grab), key=lambda p: (p[1], p[0])))
    window_gone("Options")
    wait_for("PlaySounds=0 in the settings file",
             lambda: home.settings().get("Options", {}).get("PlaySounds") == "0", 10)


def look_at_about(session):
    """About: the About page, then the License page; Escape closes it."""
    screen = session.main.screen
    session.main.focus()
    key("alt+h", "a")
    about = window("About the program")
    focus(about)
    box = geometry(about)

    def dialog():
        return screen.grab(*box)
    about_page = at_rest("the About page", dialog, lambda g: check(g.lines(LINK_BLUE), "no link on the About page"))
    session.shot("about", about_page)
    key("ctrl+Next")
    session.shot("about-license", at_rest("the License page", dialog, lambda g: check(
        g.unlike(about_page, SHADE), "the About page stayed after ctrl+Page Down")))
    key("Escape")
    window_gone("About the program")


def follow_update_offer(session, server, program):
    """"Check for update..." against a served offer: the offer dialog shows
    the served message; "Yes", "Yes" and "OK" open the offered address with
    xdg-open and close the program. Returns the address."""
    address = "http://127.0.0.1:%d/downloads/Vormindel-1.9.0.dmg" % server.port
    server.offer = {
        "uri": address,
        "version": "1.9.0",
        # Shown as text: the markup and the address stay as they are.
        "messages": {"en": 'Vormindel 1.9.0 is out, with <b>new drills</b> & fixes: '
                           'see http://127.0.0.1:1/news/ for more.'},
        "updatefrom": ["1.8.0", "1.8.1"],
    }
    screen = session.main.screen
    session.main.focus()
    key("alt+h", "c")
    offer = window("Update available")
    focus(offer)
    # The message's view: the dialog above its row of buttons.
    left, top, width, height = geometry(offer)
    grab_when("the served message in the offer dialog", screen, (left, top, width, height - 70),
              lambda g: len(g.points_between(*OFFER_TEXT)) > OFFER_TEXT_PIXELS)
    session.shot("update-offer", screen.grab(left, top, width, height))
    key("alt+y")
    confirm = window("Do you want to update\\?")
    focus(confirm)
    session.shot("update-confirm", screen.grab(*geometry(confirm)))
    # "Yes" is not the default: it is chosen by its key.
    key("alt+y")
    focus(window("Instructions"))
    key("Return")
    program.check_clean_exit()
    return address


def blind_enter_declines(session, server, home):
    """An offer with the longest address and version the program takes: the
    confirmation fits on the screen, and Enter pressed there declines."""
    address = "http://127.0.0.1:%d/downloads/" % server.port
    address += "v" * (2048 - len(address))
    server.offer = {"uri": address, "version": "9" * 64, "messages": {"en": "A long one."},
                    "updatefrom": ["1.8.1"]}
    screen = session.main.screen
    session.main.focus()
    key("alt+h", "c")
    focus(window("Update available"))
    key("alt+y")
    confirm = window("Do you want to update\\?")
    focus(confirm)
    left, top, width, height = geometry(confirm)
    check(left >= 0 and top >= 0 and left + width <= screen.width and top + height <= screen.height,
          "the confirmation does not fit on the screen: %r" % ((left, top, width, height),))
    session.shot("update-confirm-long", screen.grab(left, top, width, height))
    key("Return")
    window_gone("Do you want to update\\?")
    session.main.focus()
    check(home.calls("xdg-open") == [], "xdg-open calls: %r" % home.calls("xdg-open"))


def main_run(program_path, out_dir, screen):
    """The learner's session; returns where the home page's links are."""
    with program_run(screen, out_dir, "", program_path) as run:
        server, home, program = run.server, run.home, run.program
        startup, links = wait_home_painted(screen, program.started)
        note("first start: home page painted after %.0f ms (looked at every 100-200 ms)" % (startup * 1000))
        main = MainWindow(screen, window("Vormindel"))
        main.focus()
        session = Session(main, out_dir)
        session.shot("home")

        # The silent check at start-up asked once and offered nothing.
        wait_for("the silent update check", lambda: server.requests, 30)
        check([r[1] for r in server.requests] == [DESCRIPTION_PATH], "start-up requests: %r" % server.requests)
        user_agent = server.requests[0][2]
        check(" for VRM 1.8.1 on " in user_agent, "User-Agent: " + user_agent)

        history_tools_greyed_then_enabled(session, "scale1")
        note("history tools greyed on the home page, enabled after a page")
        play_multiple_choice(session, home)
        play_full_parsing(session, home)
        # Back to the last answer page and forward to the evaluation again.
        session.next_page(main.back, ["answer"], "back from the evaluation")
        session.shot("back")
        session.next_page(main.forward, ["evaluation"], "forward to the evaluation")
        note("back and forward")
        limit_the_questions(session)
        answer_again_after_going_back(session)
        note("answers shown again or given again counted once")
        switch_sounds_off(session, home)
        note("sounds switched off in Options")
        look_at_about(session)
        note("About and License")
        blind_enter_declines(session, server, home)
        note("the longest offer: its confirmation fits, Enter declines")
        address = follow_update_offer(session, server, program)
        note("update offered, confirmed, xdg-open called, program closed")

        check(home.calls("xdg-open") == [[address]], "xdg-open calls: %r" % home.calls("xdg-open"))
        # The silent check, and twice the interactive one and the offer's
        # second fetch.
        check(len(server.requests) == 5, "update requests: %r" % server.requests)
        settings = home.settings()
        today = datetime.datetime.now(datetime.timezone.utc).date()
        check(settings.get("LicenseAgreement", {}).get("HasBeenAgreedTo") == "1", "settings: %r" % settings)
        check(settings.get("Options", {}).get("PlaySounds") == "0", "settings: %r" % settings)
        check(settings.get("Update", {}).get("DateOfLastCheck") == "%d-%d-%d" % (today.year, today.month, today.day),
              "settings: %r" % settings)
        return links


NOTICE_RED = (0xA0, 0x40, 0x33)  # the home page's notice that the content is missing


def silent_update_server(program_path, out_dir, screen):
    """The update server accepts the connection and never answers: while
    the silent start-up check waits, the window answers (the statistics page
    comes); the check gives up within its time-out; the interactive check
    then says the server could not be reached. A second start is closed
    while its check waits, and exits normally."""
    with program_run(screen, out_dir, "silent", program_path, server=SilentServer()) as run:
        server, home, program = run.server, run.home, run.program
        wait_home_painted(screen, program.started)
        main = MainWindow(screen, window("Vormindel"))
        main.focus()
        session = Session(main, out_dir)
        wait_for("the silent check's connection", lambda: server.accepted == 1)
        asked = time.monotonic()
        session.click_link(-1, ["links"], "the statistics page while the check waits")
        check(server.open_connections() == 1, "the check ended before the window answered")
        session.shot("statistics-while-checking")
        wait_for("the check to give up", lambda: server.open_connections() == 0, 60)
        note("silent server: the start-up check gave up after %.0f s; the window answered meanwhile"
             % (time.monotonic() - asked))
        session.click_link(0, ["links"], "the home page after the check")
        main.focus()
        key("alt+h", "c")
        wait_for("the interactive check's connection", lambda: server.accepted == 2)
        failed = window("Check for update", 120)
        focus(failed)
        session.shot("update-unreachable", screen.grab(*geometry(failed)))
        key("Return")
        window_gone("Check for update")
        main.focus()
        key("ctrl+q")
        program.check_clean_exit()

        closing = Program(program_path, home, os.path.join(out_dir, "program-output-closing.txt"))
        run.program = closing
        wait_home_painted(screen, closing.started)
        wait_for("the silent check's connection", lambda: server.accepted == 3)
        focus(window("Vormindel"))
        key("ctrl+q")
        closing.check_clean_exit()
        wait_for("the check's connection to close", lambda: server.open_connections() == 0)
        note("closed while the check waited: exit status 0")


def joined_startup_check(program_path, out_dir, screen):
    """"Check for update..." while the start-up check waits for the server:
    the waiting check's progress dialog shows, then its outcome, and no
    second request is made."""
    server = UpdateServer()
    server.hold = threading.Event()
    with program_run(screen, out_dir, "joined", program_path, server=server) as run:
        program = run.program
        wait_home_painted(screen, program.started)
        main = MainWindow(screen, window("Vormindel"))
        session = Session(main, out_dir)
        wait_for("the start-up check's request", lambda: server.requests)
        main.focus()
        key("alt+h", "c")
        progress = window("Checking for update\\.\\.\\.")
        session.shot("update-joined-progress", screen.grab(*geometry(progress)))
        server.hold.set()
        outcome = window("No Update Available")
        session.shot("update-joined-outcome", screen.grab(*geometry(outcome)))
        window_gone("Checking for update\\.\\.\\.")
        focus(outcome)
        key("Return")
        window_gone("No Update Available")
        check(len(server.requests) == 1, "update requests: %r" % server.requests)
        main.focus()
        key("ctrl+q")
        program.check_clean_exit()


def without_content(program_path, out_dir, screen):
    """The program alone, without its content database (nor fonts, nor
    sound): the home page says the content could not be opened, and the
    toolbar's back, forward and home tools show and work."""
    folder = tempfile.mkdtemp(prefix="vormindel-bare-")
    os.mkdir(os.path.join(folder, "bin"))
    bare = os.path.join(folder, "bin", "vormindel")
    shutil.copy(program_path, bare)
    with program_run(screen, out_dir, "bare", bare, folder=folder) as run:
        program = run.program
        screen_box = (0, 0, screen.width, screen.height)
        grab_when("the notice on the home page", screen, screen_box,
                  lambda g: g.count(NOTICE_RED) > 200, 60)
        main = MainWindow(screen, window("Vormindel"))
        main.focus()
        session = Session(main, out_dir)
        check(len(main.tools) >= 3, "toolbar tools without content: %d" % len(main.tools))
        session.shot("without-content")
        for visit in range(3):
            session.click_link(0, ["links"], "statistics, visit %d" % (visit + 1))
            session.click_link(0, ["links"], "the front page, visit %d" % (visit + 1))
        session.next_page(main.back, ["links"], "back without content",
                          accept=lambda g: g.count(NOTICE_RED) == 0)
        session.next_page(main.forward, ["links"], "forward without content",
                          accept=lambda g: g.count(NOTICE_RED) > 200)
        session.next_page(main.back, ["links"], "back again without content",
                          accept=lambda g: g.count(NOTICE_RED) == 0)
        session.next_page(lambda: click(main.tools[2]), ["links"], "home without content",
                          accept=lambda g: g.count(NOTICE_RED) > 200)
        note("without content: the notice, statistics three times, back, forward and home")
        main.focus()
        key("ctrl+q")
        program.check_clean_exit()


def stale_journal(program_path, out_dir, screen):
    """A stale rollback journal beside the content database (8 KB, a valid
    journal header whose transaction began on an empty file): the program
    never rolls it back, which would empty the database. The home page says
    the content could not be opened, and both files stay byte for byte as
    they were."""
    folder = tempfile.mkdtemp(prefix="vormindel-journal-")
    os.mkdir(os.path.join(folder, "bin"))
    os.mkdir(os.path.join(folder, "Resources"))
    program_copy = os.path.join(folder, "bin", "vormindel")
    shutil.copy(program_path, program_copy)
    database = os.path.join(folder, "Resources", "latin")
    shutil.copy(os.path.join(os.path.dirname(os.path.dirname(program_path)), "Resources", "latin"), database)
    journal = database + "-journal"
    with open(database, "rb") as f:
        page_size = struct.unpack(">H", f.read(18)[16:18])[0]
    # Magic, record count, checksum nonce, page count before the
    # transaction, sector size, page size; the rest of the 8 KB zeros.
    header = bytes.fromhex("d9d505f920a163d7") + struct.pack(">IIIII", 0, 0x5EED, 0, 512, page_size)
    with open(journal, "wb") as f:
        f.write(header + bytes(8192 - len(header)))

    def digests():
        return [hashlib.sha256(open(p, "rb").read()).hexdigest() if os.path.exists(p) else None
                for p in (database, journal)]

    before = digests()
    with program_run(screen, out_dir, "journal", program_copy, folder=folder) as run:
        program = run.program
        screen_box = (0, 0, screen.width, screen.height)
        grab = grab_when("the notice on the home page", screen, screen_box,
                         lambda g: g.count(NOTICE_RED) > 200, 60)
        grab.save_png(os.path.join(out_dir, "stale-journal.png"))
        focus(window("Vormindel"))
        key("ctrl+q")
        program.check_clean_exit()
        after = digests()
        check(after == before, "the content database or its journal changed: sha256 %r, then %r"
              % (before, after))
        note("stale journal: the content was refused, both files unchanged (sha256 %s..., %s...)"
             % (before[0][:12], before[1][:12]))


def timed_start(program_path, out_dir, screen, box):
    """One more start with terms accepted and nothing offered: the time to
    the painted home page and to the silent update request that follows it."""
    with program_run(screen, out_dir, "timed", program_path) as run:
        server, program = run.server, run.program
        painted, _ = wait_home_painted(screen, program.started, box)
        wait_for("the silent update check", lambda: server.requests, 30)
        requested = server.requests[0][0] - program.started
        focus(window("Vormindel"))
        key("ctrl+q")
        program.check_clean_exit()
        return painted, requested


FIT_SIZES = ((800, 600), (1020, 730))
SCROLL_THUMB = (0x7E, 0x81, 0x82)  # the theme's scroll bar slider
# How far the wheel with shift must move a page that is wider than the view.
SIDEWAYS_MIN = 16


def resize_main(screen, window_id, width, height):
    """The main window at that size, its toolbar found again."""
    xdotool("windowsize", window_id, width, height)
    wait_for("the main window at %dx%d" % (width, height),
             lambda: geometry(window_id)[2:] == (width, height), 10, 0.05)
    # Laid out and painted at the new size before its toolbar is looked for.
    box = geometry(window_id)
    at_rest("the main window at %dx%d" % (width, height), lambda: screen.grab(*box))
    main = MainWindow(screen, window_id)
    main.focus()
    return main


def dark_box(grab, left=None):
    """The box round the black pixels of the grab (text and word images)
    right of x = left, or None."""
    points = [p for p in grab.points((0, 0, 0)) if left is None or p[0] >= left]
    if not points:
        return None
    return (min(p[0] for p in points), min(p[1] for p in points),
            max(p[0] for p in points), max(p[1] for p in points))


def shift_wheel(main, button):
    """Turns the wheel (button 4 up, 5 down) three notches with shift held,
    over the middle of the page."""
    xdotool("mousemove", main.left + main.width // 2, main.page_top + main.page_height // 2,
            "keydown", "shift", "click", "--repeat", "3", "--delay", "20", button, "keyup", "shift")


def settled(main, before=None, timeout=5.0, tolerance=SHADE):
    """The page at rest after a key or click: once it differs from before
    (when given) by more than the tolerance, or as it is when it has not
    changed within the timeout (the caller's checks tell whether it should
    have)."""
    if before is not None:
        try:
            wait_for("the page to change", lambda: main.page().unlike(before, tolerance), timeout, 0.05)
        except Failure:
            pass
    return at_rest("the page", main.page)


def scroll_down(session):
    """Scrolls to the page's end with the wheel over its left margin, away
    from the controls (a wheel over a drop-down list would change it); the
    page at rest shows the button at its end."""
    main = session.main
    xdotool("mousemove", main.left + 6, main.page_top + main.page_height // 2,
            "click", "--repeat", "10", "--delay", "5", "5")
    session.last = at_rest("the page's end", main.page, button_in_view)


def horizontal_thumb(main):
    """The left and right end of the horizontal scroll bar's slider at the
    foot of the page area, or None when no such bar shows."""
    band = main.screen.grab(main.left, main.page_top + main.page_height - 20, main.width, 30)
    rows = {}
    for x, y in band.points(SCROLL_THUMB):
        rows.setdefault(y, []).append(x)
    widest = max(rows.values(), key=len, default=[])
    return (min(widest), max(widest)) if len(widest) >= 40 else None


def stays_sideways(main, grab, message):
    """Turns the wheel down with shift held over a page that fits the
    window's width: fails with the message unless its text stays where it
    was. Returns the page at rest."""
    before = dark_box(grab)
    check(before is not None, "no text on the page")

    def unmoved(g):
        after = dark_box(g)
        check(after is not None, "no text on the page")
        check(after[0] == before[0], message)
    shift_wheel(main, 5)
    return at_rest("the page after the wheel with shift", main.page, unmoved, EXPECT_WITHIN)


def open_verb_full_parsing(session, verb_index):
    """Latin, Verbs, the first conjugation, one verb at a time: the verb of
    that place in the list, in full parsing; returns the question page's
    selected radio buttons (one per category box)."""
    session.next_page(lambda: key("ctrl+g"), ["links"], "the Latin quiz chooser")
    session.click_link(0, ["links"], "Verbs")
    session.click_link(0, ["links"], "the first conjugation")
    session.click_link(-1, ["form"], "one verb at a time")
    verbs, kind = radio_buttons(session.last)[:2]
    click(verbs)
    key(*(["Down"] * verb_index + ["space"]))
    click(kind)
    key("Down", "space")
    scroll_down(session)
    session.press_button(["form"], "a verb's full-parsing question",
                         accept=lambda grab: len(radio_buttons(grab)) >= 5)
    return radio_buttons(session.last)


def check_parsing_boxes(session, size):
    """Every category box of the question lies inside the window (nothing
    to scroll to sideways) and takes a tick: Down and space move its
    selected button."""
    main = session.main
    session.shot("fit-%dx%d-question" % size)
    # Boxes that do not fit beside each other go on below.
    scroll_down(session)
    boxes = radio_buttons(session.last)
    note("%dx%d: %d category boxes" % (size + (len(boxes),)))
    check(len(boxes) == 7, "%dx%d: %d category boxes on the verb's question" % (size + (len(boxes),)))
    right_edge = main.left + main.width - 1
    for x, y in boxes:
        check(main.left <= x < right_edge and main.page_top <= y < main.page_top + main.page_height,
              "%dx%d: a category box at %r lies outside the window" % (size + ((x, y),)))
    before = stays_sideways(main, session.last, "%dx%d: the question scrolls sideways" % size)
    # A category the quiz fixes comes greyed and keeps its answer.
    fixed = [disabled_radio(before, point) for point in boxes]
    check(not all(fixed), "%dx%d: every category box is fixed" % size)
    chain = []
    for (x, y), greyed in zip(boxes, fixed):
        if not greyed:
            chain += ["mousemove", x, y, "click", "1", "key", "--delay", "30", "Down", "space"]

    def ticks_taken(grab):
        ticked = radio_buttons(grab)
        check(len(ticked) == len(boxes), "%dx%d: %d boxes ticked of %d" % (size + (len(ticked), len(boxes))))
        for old, new, greyed in zip(boxes, ticked, fixed):
            if greyed:
                check(near(new, old), "%dx%d: the fixed box at %r changed" % (size + (old,)))
            else:
                check(new[1] > old[1] + NEAR, "%dx%d: the box at %r did not take the tick" % (size + (old,)))

    # The pointer off the boxes: a selected button under it looks paler.
    xdotool(*(chain + ["mousemove", main.left + 6, main.page_top + 6]))
    session.last = at_rest("the ticked boxes", main.page, ticks_taken, EXPECT_WITHIN)
    session.shot("fit-%dx%d-ticked" % size, session.last)


def check_answer_fits(session, size):
    """The answer page shows its whole lexical form and needs no sideways
    scrolling; it shows from its top, and the button that leads on has the
    focus."""
    main = session.main
    session.press_button(["answer"], "the verb's answer page")
    grab = session.last
    session.shot("fit-%dx%d-answer" % size, grab)
    right_edge = main.left + main.width - 1
    text = dark_box(grab)
    check(text is not None, "%dx%d: no text on the answer page" % size)
    # A word image keeps 6 white pixels round its word: a cut one runs to the edge.
    check(text[2] < right_edge - 6 - 15, "%dx%d: the answer page's text runs to the window's edge" % size)
    stays_sideways(main, grab, "%dx%d: the answer page scrolls sideways" % size)
    check(horizontal_thumb(main) is None, "%dx%d: a horizontal scroll bar on the answer page" % size)
    verdict_in_view(grab, size)
    # Enter presses the focused "Next question".
    session.next_page(lambda: key("Return"), ["form"], "Enter on the answer page")


def check_sideways(session):
    """A page wider than the window: a horizontal scroll bar shows, and the
    wheel with shift moves the page sideways and back."""
    main = session.main
    grab = at_rest("the narrow window's page", main.page)
    session.shot("fit-narrow", grab)
    start = dark_box(grab)
    thumb = horizontal_thumb(main)
    check(thumb is not None, "no horizontal scroll bar on a page wider than the window")

    def sideways(g):
        after = dark_box(g)
        check(after is not None and start is not None and after[0] <= start[0] - SIDEWAYS_MIN,
              "the wide page did not move sideways: %r, then %r" % (start, after))
        moved_thumb = horizontal_thumb(main)
        check(moved_thumb is not None and moved_thumb[0] > thumb[0],
              "the scroll bar's slider did not follow: %r, then %r" % (thumb, moved_thumb))
    shift_wheel(main, 5)
    moved = at_rest("the wide page moved sideways", main.page, sideways, EXPECT_WITHIN)
    session.shot("fit-narrow-sideways", moved)
    shift_wheel(main, 4)
    at_rest("the wide page moved back", main.page,
            lambda g: check(dark_box(g) == start, "the wheel with shift did not bring the page back"), EXPECT_WITHIN)


def fit_run(program_path, out_dir, screen):
    """The quiz pages fit their window at 800x600 and at 1020x730: the
    verb oppugno in full parsing, its question and its answer page; then a
    window too narrow for the page scrolls sideways."""
    with program_run(screen, out_dir, "fit", program_path) as run:
        program = run.program
        wait_home_painted(screen, program.started)
        window_id = window("Vormindel")
        for size in FIT_SIZES:
            main = resize_main(screen, window_id, *size)
            session = Session(main, out_dir)
            session.shots = 40 if size == FIT_SIZES[0] else 50
            open_verb_full_parsing(session, 6)  # oppugno
            check_parsing_boxes(session, size)
            check_answer_fits(session, size)
            note("%dx%d: question and answer fit" % size)
        main = resize_main(screen, window_id, 400, 600)
        session = Session(main, out_dir)
        session.shots = 60
        check_sideways(session)
        note("a page wider than the window scrolls sideways")
        main.focus()
        key("ctrl+q")
        program.check_clean_exit()


# The answer page as a learner reads it, at 800x600 and 1020x730: the quiz
# of the third conjugation in -io, one verb at a time, passive, with the
# verb of the longest lexical form (accipio, accipere, accepi, acceptum).
READING_SIZES = FIT_SIZES
CAPIO_VERB = 2  # accipio, in the start page's list of verbs
# Full parsing by keyboard alone: the question page comes with the focus in
# its first category box; in each open box Down to the value and space, Tab
# on to the next box: future perfect, indicative, second person, plural,
# masculine ("accepti eritis"). The last Tab goes on to "Check answer".
CAPIO_ANSWER = (6, 1, 2, 2, 1)
CAPIO_ANSWER_KEYS = [k for downs in CAPIO_ANSWER for k in ["Down"] * downs + ["space", "Tab"]]


def button_boxes(grab):
    """The boxes (left, top, right, bottom) of the push buttons, top to
    bottom."""
    points = [p for p in grab.points_between(*BUTTON_FACE) if grab.pixel(*p)[0] - grab.pixel(*p)[2] >= 2]
    return sorted((b for b in blobs(points, gap=2) if b[2] - b[0] >= 40 and b[3] - b[1] >= 12), key=lambda b: b[1])


def text_inside(main, grab, size, what):
    """The page's text and word images keep off the window's right edge
    (and its scroll bar), and nothing needs sideways scrolling."""
    text = dark_box(grab)
    check(text is not None, "%dx%d: no text on %s" % (size + (what,)))
    right_edge = main.left + main.width - 1
    # A word image keeps 6 white pixels round its word; the scroll bar is 15 wide.
    check(text[2] < right_edge - 6 - 15, "%dx%d: the text of %s runs to the window's edge (%d)"
          % (size + (what, text[2])))
    check(horizontal_thumb(main) is None, "%dx%d: a horizontal scroll bar on %s" % (size + (what,)))


def verdict_in_view(grab, size):
    """The page shows from its top: the heading "Answer", below it the
    verdict (in its colour) and the asked word, above the answer table."""
    blue = sorted({y for x, y in grab.points(HEADING_BLUE) if x < grab.left + 250})
    check(blue, "%dx%d: the heading is not in view on the answer page" % size)
    # The heading's rows: the first band of the colour (list bullets follow).
    heading = [blue[0]]
    for y in blue[1:]:
        if y - heading[-1] > 4:
            break
        heading.append(y)
    rows = {}
    for colour in (RIGHT_GREEN, WRONG_RED):
        for x, y in grab.points(colour):
            rows.setdefault(y, []).append(x)
    # The table's header is a band of full rows of the colour; the verdict's
    # letters lie above it.
    header = min((y for y, xs in rows.items() if len(xs) > 200 and y > max(heading)), default=grab.top + grab.height)
    verdict = [y for y, xs in rows.items() if max(heading) < y < header]
    check(len(verdict) >= 10, "%dx%d: the verdict is not in view on the answer page" % size)
    word = [p for p in grab.points((0, 0, 0)) if max(verdict) < p[1] < header and p[0] < grab.left + grab.width // 2]
    check(len(word) > 100, "%dx%d: the asked word is not in view on the answer page" % size)


def read_answer_page(session, size):
    """The capio example from its start page to its answer page and on."""
    main = session.main
    name = "reading-%dx%d" % size
    session.next_page(lambda: key("ctrl+g"), ["links"], "the Latin quiz chooser")
    session.click_link(0, ["links"], "Verbs")
    session.click_link(3, ["links"], "the third conjugation in -io")
    session.click_link(-1, ["form"], "one verb at a time, passive")
    start = settle(session)
    session.shot(name + "-start", start)
    text_inside(main, start, size, "the start page")
    verbs, kind = radio_buttons(start)[:2]
    click(verbs)
    key(*(["Down"] * CAPIO_VERB + ["space"]))
    click(kind)
    key("Down", "space")
    scroll_down(session)
    session.press_button(["form"], "accipio's question", accept=lambda grab: len(radio_buttons(grab)) >= 5)
    question = settle(session)
    session.shot(name + "-question", question)
    # "Check answer" lies below the view at 800x600; the last Tab brings it in.
    hidden = not push_buttons(question)
    check(hidden or size != (800, 600), "800x600: \"Check answer\" in view before scrolling")
    xdotool("key", "--delay", "60", *CAPIO_ANSWER_KEYS)

    def answered(grab):
        check(push_buttons(grab), "%dx%d: Tab to \"Check answer\" did not bring it into view" % size)
        check(not same_choices(radio_buttons(grab), radio_buttons(question)), "%dx%d: the keys moved no tick" % size)
    tabbed = settle(session, answered, EXPECT_WITHIN)
    session.shot(name + "-tabbed", tabbed)
    check(len(radio_buttons(tabbed)) >= 2, "%dx%d: no answer ticked" % size)
    session.next_page(lambda: key("Return"), ["answer"], "Enter on \"Check answer\"")
    arrival = settle(session)
    session.shot(name + "-answer", arrival)
    verdict_in_view(arrival, size)
    text_inside(main, arrival, size, "the answer page")
    # The button that leads on has the focus: the page keys still scroll.
    key("Next")
    at_rest("the answer page after Page Down", main.page, lambda g: check(
        size != (800, 600) or g.unlike(arrival, SHADE), "800x600: Page Down did not scroll the answer page"),
        EXPECT_WITHIN)
    key("Prior")
    at_rest("the answer page after Page Up", main.page, looks_as(
        session, arrival, "%dx%d: Page Up did not bring the answer page back to its top" % size), EXPECT_WITHIN)
    scroll_down(session)
    end = settle(session)
    session.shot(name + "-answer-end", end)
    text_inside(main, end, size, "the answer page's end")
    stays_sideways(main, end, "%dx%d: the answer page scrolls sideways" % size)
    session.next_page(lambda: key("Return"), ["form"], "Enter on the answer page")


def evaluation_button_inside(session, size):
    """"Dip your toes" to its evaluation: the button back to the chooser
    lies inside the page's margins."""
    main = session.main
    session.next_page(lambda: key("ctrl+a"), ["links"], "the home page")
    session.click_link(0, ["form"], "Dip your toes")
    session.play_quiz("reading-%dx%d" % size, [])
    grab = settle(session)
    session.shot("reading-%dx%d-evaluation" % size, grab)
    boxes = button_boxes(grab)
    check(boxes, "%dx%d: no button on the evaluation page" % size)
    check(boxes[-1][0] >= main.left + 20, "%dx%d: the evaluation's button stands left of the margin (%d)"
          % (size + (boxes[-1][0] - main.left,)))
    text_inside(main, grab, size, "the evaluation page")


def reading_run(program_path, out_dir, screen):
    """The answer page of the capio example at 800x600 and 1020x730, and the
    evaluation page at 800x600."""
    with program_run(screen, out_dir, "reading", program_path) as run:
        program = run.program
        wait_home_painted(screen, program.started)
        window_id = window("Vormindel")
        for number, size in enumerate(READING_SIZES):
            session = Session(resize_main(screen, window_id, *size), out_dir)
            session.shots = 70 + 10 * number
            read_answer_page(session, size)
            note("%dx%d: the answer page shows its verdict first and fits" % size)
        session = Session(resize_main(screen, window_id, 800, 600), out_dir)
        session.shots = 90
        evaluation_button_inside(session, (800, 600))
        note("800x600: the evaluation's button inside the margins")
        session.main.focus()
        key("ctrl+q")
        program.check_clean_exit()


def one_dot_moved(before, after, what):
    """The one selected radio button that the keys moved (it went down in
    its box), as (old, new)."""
    gone, came = moved_choices(before, after)
    check(len(gone) == 1 and len(came) == 1, "%s: %d selections moved" % (what, max(len(gone), len(came))))
    check(abs(came[0][0] - gone[0][0]) <= 2 and came[0][1] > gone[0][1] + NEAR,
          "%s: the selection at %r went to %r" % (what, gone[0], came[0]))
    return gone[0], came[0]


def perfect_passive_by_keys_and_clicks(session):
    """The first conjugation's indicative passive, its Perfect in full
    parsing (tense, voice and mood fixed), chosen on the start page with
    Down alone. The question arrives with the focus in Person (Down moves
    its selection); a click in Gender, which lies partly below the view,
    moves the page not at all; Tab goes on from Person to Number. Answered
    by mouse, the answer page takes Page Down and Enter at once."""
    main = session.main
    session.next_page(lambda: key("ctrl+g"), ["links"], "the Latin quiz chooser")
    session.click_link(0, ["links"], "Verbs")
    session.click_link(0, ["links"], "the first conjugation")
    session.click_link(3, ["form"], "the indicative passive")
    start = settle(session)
    exercises, kind = sorted(radio_buttons(start))[:2]
    click(exercises)
    key("Down", "Down", "Down")
    click(kind)
    key("Down")
    picked = settled(main, start)
    session.shot("focus-start-picked", picked)
    moved = sorted(radio_buttons(picked))[:2]
    check(moved[0][1] > exercises[1] + NEAR and moved[1][1] > kind[1] + NEAR,
          "Down did not move the start page's selections: %r, then %r" % ([exercises, kind], moved))
    scroll_down(session)
    session.press_button(["form"], "the perfect passive's question", accept=lambda grab: len(radio_buttons(grab)) >= 5)
    question = settle(session)
    session.shot("focus-question", question)
    # The selected buttons in view (the view may cut off Gender's and
    # Conjugation's, in the row below).
    bottom = question.top + question.height
    dots = [p for p in radio_buttons(question) if p[1] + 5 < bottom]
    fixed = [p for p in dots if disabled_radio(question, p)]
    open_boxes = sorted((p for p in dots if p not in fixed), key=lambda p: (p[1], p[0]))
    check(len(fixed) >= 3 and len(open_boxes) >= 2,
          "the perfect passive's question shows %d fixed and %d open boxes" % (len(fixed), len(open_boxes)))
    person, number = open_boxes[:2]
    # Gender stands first in the row below, where the view cuts it.
    gender = open_boxes[2] if len(open_boxes) > 2 else (min(x for x, y in dots), bottom - 2)

    key("Down")
    # The pointer off the page before each look: a radio button under it is
    # drawn in its hover shade, which reads as another selection.
    pointer_off(main)
    down = settled(main, question)
    check(one_dot_moved(radio_buttons(question), radio_buttons(down), "Down on arrival")[0] == person,
          "the question did not arrive with the focus in Person")

    # Gender's options lie below the view: a click on it scrolls nothing.
    above_boxes = min(y for x, y in dots) - 30 - down.top
    click(gender)
    pointer_off(main)
    clicked = settled(main, down, tolerance=RING)
    session.shot("focus-gender-clicked", clicked)
    # The focus ring round Gender's choice, in the row of boxes below Person's.
    ring_top = gender[1] - 15
    check(clicked.band(ring_top, bottom - ring_top).unlike(down.band(ring_top, bottom - ring_top), RING),
          "a click in Gender did not take the focus there")
    check(not clicked.band(clicked.top, above_boxes).unlike(down.band(down.top, above_boxes), SHADE),
          "a click in the partly hidden Gender box moved the page")
    check(same_choices(radio_buttons(clicked), radio_buttons(down)), "a click in Gender changed a selection")

    # From Person, Tab goes on to Number.
    click(one_dot_moved(radio_buttons(question), radio_buttons(down), "Down on arrival")[1])
    key("Tab", "Down")
    pointer_off(main)
    tabbed = settled(main, clicked)
    session.shot("focus-tab-down", tabbed)
    check(near(one_dot_moved(radio_buttons(clicked), radio_buttons(tabbed), "Tab and Down")[0], number),
          "Tab from Person did not go on to Number")

    scroll_down(session)
    session.press_button(["answer"], "the perfect passive's answer page")
    arrival = settle(session)
    session.shot("focus-answer", arrival)
    key("Next")
    check(settled(main, arrival).unlike(arrival, SHADE), "Page Down did not scroll the answer page on arrival")
    session.next_page(lambda: key("Return"), ["form"], "Enter on the answer page")


def multiple_choice_by_keys(session):
    """"Dip your toes": on arrival Down and Down move the selection to the
    third choice, which "Check answer" submits; Enter on the answer page
    goes on."""
    main = session.main
    session.next_page(lambda: key("ctrl+a"), ["links"], "the home page")
    session.click_link(0, ["form"], "Dip your toes")
    question = settle(session)
    first = radio_buttons(question)
    key("Down")
    once = settled(main, question)
    second = radio_buttons(once)
    key("Down")
    twice = settled(main, once)
    third = radio_buttons(twice)
    session.shot("focus-multiple-choice", twice)
    check(len(first) == len(second) == len(third) == 1, "the multiple-choice question's choice did not show")
    step = second[0][1] - first[0][1]
    check(step > NEAR and abs(third[0][1] - second[0][1] - step) <= NEAR,
          "Down twice did not select the third choice: %r, %r, %r" % (first, second, third))
    session.press_button(["answer"], "the third choice's answer page")
    session.next_page(lambda: key("Return"), ["form"], "Enter on the multiple-choice answer page")


def focus_run(program_path, out_dir, screen):
    """At 800x600 the quiz pages by keys and clicks: where the focus
    arrives, where Tab takes it, what the arrows select, and that a click
    leaves the page where it is."""
    with program_run(screen, out_dir, "focus", program_path) as run:
        program = run.program
        wait_home_painted(screen, program.started)
        session = Session(resize_main(screen, window("Vormindel"), 800, 600), out_dir)
        session.shots = 100
        perfect_passive_by_keys_and_clicks(session)
        note("800x600: the perfect passive by keys and clicks")
        multiple_choice_by_keys(session)
        note("800x600: a multiple-choice question by keys")
        session.main.focus()
        key("ctrl+q")
        program.check_clean_exit()


def terms_dialog(program_path, out_dir, screen):
    """A first start: the terms dialog's view shows every line of the terms
    without a horizontal scroll bar; Escape declines and ends the program."""
    server = UpdateServer()

    def terms_not_agreed(home):
        with open(home.settings_path, "w") as out:
            out.write("[Update]\nServer=%s\n" % server.host)

    with program_run(screen, out_dir, "terms", program_path, server=server, prepare=terms_not_agreed) as run:
        program = run.program
        dialog = window("License Agreement", 60)
        box = geometry(dialog)

        def shown(g):
            check(g.count((0, 0, 0)) > 500, "no terms in their dialog")
            button_in_view(g)
        grab = at_rest("the terms in their dialog", lambda: screen.grab(*box), shown, 60)
        grab.save_png(os.path.join(out_dir, "99-terms.png"))
        # The foot of the 500x400 view (10 pixels in from the dialog's
        # edges), where a horizontal scroll bar would show.
        left, top, width, height = box
        foot = screen.grab(left, top + 380, width, 32)
        rows = {}
        for x, y in foot.points(SCROLL_THUMB):
            rows.setdefault(y, []).append(x)
        widest = max((len(xs) for xs in rows.values()), default=0)
        check(widest < 40, "a horizontal scroll bar in the terms dialog (%d pixels)" % widest)
        focus(dialog)
        key("Escape")
        program.check_clean_exit()


def main():
    program_path, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out_dir, exist_ok=True)
    screen = Screen()
    WATCHED.x_server = x_server_pid()
    try:
        links = main_run(program_path, out_dir, screen)
        history_tools_at_double_scale(program_path, out_dir, screen)
        note("history tools at GDK_SCALE=2")
        fit_run(program_path, out_dir, screen)
        reading_run(program_path, out_dir, screen)
        focus_run(program_path, out_dir, screen)
        terms_dialog(program_path, out_dir, screen)
        margin = 20
        box = (links[0] - margin, links[1] - margin, links[2] + margin, links[3] + margin)
        times = [timed_start(program_path, out_dir, screen, box) for _ in range(STARTUP_RUNS)]
        silent_update_server(program_path, out_dir, screen)
        joined_startup_check(program_path, out_dir, screen)
        note("a check asked for while the start-up check waits shows its progress and outcome")
        without_content(program_path, out_dir, screen)
        stale_journal(program_path, out_dir, screen)
    except Failure as failure:
        print("FAIL: %s (screenshots in %s)" % (failure, out_dir))
        return 1
    painted = sorted(t[0] * 1000 for t in times)
    requested = sorted(t[1] * 1000 for t in times)
    median = painted[len(painted) // 2]
    note("start-up to the painted home page: median %.0f ms (runs: %s ms; goal %d ms)"
         % (median, ", ".join("%.0f" % t for t in painted), STARTUP_GOAL_MS))
    note("start-up to the silent update request: median %.0f ms" % requested[len(requested) // 2])
    print("screenshots in " + out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
