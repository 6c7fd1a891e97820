#!/usr/bin/python3
"""fenxview for real: the program under X (the display in DISPLAY, or a private Xvfb), driven with
xdotool, its window compared pixel for pixel with `fenxtool render --view` of the state it must be
in, its dialogs found by their titles and answered, and its exit status checked.

Usage: fenxview_e2e.py CASE --bin DIR --demo DEMO.FT1 --send-close PROGRAM --failures DIR
Exit status 0 when the case passed, 1 when it failed.

The arrow keys are read by a key-down query once a pass, and repeat after a pause of four passes
(one drawn frame and three sleeps of 50 ms, about 150 ms at the least). A hold of 100 ms, sent in
one xdotool command so that its length is exact, is seen by the next poll and released before the
first repeat: exactly one step. The zoom keys, TAB and ESC are read by key-hit queries, which count
presses, so taps do for them.
"""
import argparse
import os
import shutil
import sys
import time

from x11_session import DIALOG_TITLE, VIEWER_TITLE, WINDOW_SIZE, Failure, Session

# Scroll limits per zoom: 128 - visible columns and 90 - visible rows.
LIMITS = {1: (88, 60), 2: (108, 75), 3: (114, 80), 4: (118, 82)}
ZOOM_KEYS = {1: "F5", 2: "F6", 3: "F7", 4: "F8"}
TILE_FILES = ["BACK%d" % i for i in range(4)] + ["SOLID%d" % i for i in range(4)]


class View:
    """What the viewer must show: its zoom, its scroll position after the clamp, the number toggle."""

    def __init__(self, session, level, window):
        self.s, self.level, self.window = session, level, window
        self.zoom, self.column, self.row, self.numbers = 1, 0, 0, False

    def clamp(self):
        max_column, max_row = LIMITS[self.zoom]
        self.column = min(max(self.column, 0), max_column)
        self.row = min(max(self.row, 0), max_row)

    def expect(self, what):
        frame = self.s.render(self.level, self.zoom, (self.column, self.row), self.numbers)
        self.s.wait_frame(self.window, frame, "%s (zoom %d at %d,%d%s)" % (
            what, self.zoom, self.column, self.row, ", numbers" if self.numbers else ""))

    def set_zoom(self, z):
        self.s.key(self.window, ZOOM_KEYS[z])
        self.zoom = z
        self.clamp()
        self.expect(ZOOM_KEYS[z])

    def step(self, key, dc, dr):
        self.s.run(["xdotool", "keydown", "--window", str(self.window), key, "sleep", "0.1",
                    "keyup", "--window", str(self.window), key], check=True)
        self.column += dc
        self.row += dr
        self.clamp()
        self.expect(key)

    def hold_to_edge(self, key, seconds, dc, dr):
        """Held long enough to pass the scroll limit at 60 cells a second: the clamp decides where."""
        self.s.hold(self.window, key, seconds)
        self.column += dc * 1000
        self.row += dr * 1000
        self.clamp()
        self.expect(key + " held")

    def toggle_numbers(self):
        self.s.key(self.window, "Tab")
        self.numbers = not self.numbers
        self.expect("Tab")


def open_viewer(s, level):
    proc = s.start_viewer(level)
    title = VIEWER_TITLE + " - " + os.path.basename(level)
    window = s.wait_windows(title, proc=proc)[0]
    if s.size(window) != WINDOW_SIZE:
        raise Failure("the window is %dx%d, not 640x480" % s.size(window))
    view = View(s, level, window)
    view.expect("first frame")
    return proc, view, title


def expect_exit_0(s, proc, what):
    status = s.wait_exit(proc)
    if status != 0:
        raise Failure("%s: the viewer ended with status %d, not 0" % (what, status))


def expect_no_viewer_window(s):
    found = s.run(["xdotool", "search", "--onlyvisible", "--name", "^FENX TOLMAR"]).stdout.split()
    if found:
        raise Failure("a viewer window was opened: %s" % found)


# --- the cases ------------------------------------------------------------------------------------

def case_scroll_and_zoom(s, demo):
    """Arrows one step at a time at every zoom, the clamp at the edges and after a zoom change."""
    proc, view, _ = open_viewer(s, demo)
    view.set_zoom(4)
    view.step("Right", 1, 0)
    view.step("Down", 0, 1)
    view.set_zoom(3)
    view.step("Right", 1, 0)
    view.set_zoom(2)
    view.step("Left", -1, 0)
    view.step("Up", 0, -1)
    view.set_zoom(1)
    view.step("Left", -1, 0)  # at column 0: the frame is drawn again, the view stays
    view.step("Up", 0, -1)
    # Far right and down at zoom 4, then back to zoom 1: the same pass clamps to zoom 1's limits.
    view.set_zoom(4)
    view.hold_to_edge("Right", 3.5, 1, 0)
    view.hold_to_edge("Down", 3.0, 0, 1)
    view.set_zoom(1)
    view.set_zoom(3)
    view.set_zoom(2)
    view.step("Right", 1, 0)
    s.key(view.window, "Escape")
    expect_exit_0(s, proc, "ESC")


def case_numbers_and_letter_check(s, demo):
    """TAB writes the object numbers; F1's message box is found by its title and dismissed."""
    proc, view, title = open_viewer(s, demo)
    view.toggle_numbers()
    view.step("Right", 1, 0)
    s.key(view.window, "F1")
    windows = s.wait_windows(title, count=2, proc=proc)
    box = next(w for w in windows if w != view.window)
    s.answer_dialog(box, "Return")
    s.wait_gone(box, title)
    view.expect("after the letter check")
    view.toggle_numbers()
    view.set_zoom(3)
    view.toggle_numbers()
    s.key(view.window, "Escape")
    expect_exit_0(s, proc, "ESC")


def case_close_box(s, demo):
    """The window's close request ends the program with status 0."""
    proc, view, _ = open_viewer(s, demo)
    s.send_close(view.window)
    expect_exit_0(s, proc, "close box")


def case_open_dialog(s, demo):
    """Without an argument the GTK file chooser asks; a typed path opens that level."""
    proc = s.start_viewer()
    dialog = s.wait_windows(DIALOG_TITLE, proc=proc)[0]
    s.answer_dialog(dialog, "ctrl+l", text=demo)
    window = s.wait_windows(VIEWER_TITLE + " - " + os.path.basename(demo), proc=proc)[0]
    if window == dialog:
        raise Failure("the dialog took the viewer's title")
    view = View(s, demo, window)
    view.expect("level chosen in the dialog")
    view.set_zoom(2)
    s.key(view.window, "Escape")
    expect_exit_0(s, proc, "ESC")


def case_cancelled_dialog(s, demo):
    """The dialog for no argument, two arguments and a directory; cancelling it ends the program."""
    for args in ([], [demo, demo], [os.path.dirname(demo)], [os.path.join(s.work, "no-such-level.FT1")]):
        proc = s.start_viewer(*args)
        dialog = s.wait_windows(DIALOG_TITLE, proc=proc)[0]
        s.answer_dialog(dialog, "Escape")
        expect_exit_0(s, proc, "cancelled dialog for %r" % args)
        expect_no_viewer_window(s)


def case_rejected_files(s, demo):
    """A file of any size but 23040 bytes ends the program at once, without a window or a message."""
    with open(demo, "rb") as f:
        level = f.read()
    for name, data in (("short.FT1", level[:-1]), ("long.FT1", level + b"\0"), ("empty.FT1", b"")):
        path = os.path.join(s.work, name)
        with open(path, "wb") as f:
            f.write(data)
        for tile in TILE_FILES:
            shutil.copy(os.path.join(os.path.dirname(demo), tile + ".FT1"), s.work)
        proc = s.start_viewer(path)
        expect_exit_0(s, proc, name)
        expect_no_viewer_window(s)
        if s.windows(VIEWER_TITLE) or s.windows(DIALOG_TITLE):
            raise Failure("%s: a message or dialog was shown" % name)


def case_missing_tile_file(s, demo):
    """A missing tile file: the window opens, a message box names the file, dismissing it ends."""
    folder = os.path.join(s.work, "set")
    os.makedirs(folder)
    shutil.copy(demo, folder)
    for tile in TILE_FILES[:-1]:  # SOLID3 is missing
        shutil.copy(os.path.join(os.path.dirname(demo), tile + ".FT1"), folder)
    level = os.path.join(folder, os.path.basename(demo))
    proc = s.start_viewer(level)
    title = VIEWER_TITLE + " - " + os.path.basename(demo)
    windows = s.wait_windows(title, count=2, proc=proc)
    boxes = [w for w in windows if s.size(w) != WINDOW_SIZE]
    if len(boxes) != 1:
        raise Failure("expected the viewer's window and one message box titled %r, found %s" % (title, windows))
    s.answer_dialog(boxes[0], "Return")
    expect_exit_0(s, proc, "missing SOLID3")


CASES = {
    "scroll_and_zoom": case_scroll_and_zoom,
    "numbers_and_letter_check": case_numbers_and_letter_check,
    "close_box": case_close_box,
    "open_dialog": case_open_dialog,
    "cancelled_dialog": case_cancelled_dialog,
    "rejected_files": case_rejected_files,
    "missing_tile_file": case_missing_tile_file,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--bin", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--failures", required=True)
    args = parser.parse_args()
    session = Session(args.bin, args.failures, args.case, send_close=args.send_close)
    started = time.time()
    try:
        CASES[args.case](session, os.path.abspath(args.demo))
    except Failure as failure:
        print("FAILED %s: %s" % (args.case, failure))
        return 1
    finally:
        session.close()
    print("passed %s in %.1f s" % (args.case, time.time() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
