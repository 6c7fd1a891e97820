#!/usr/bin/python3
"""fenxview for real: the program under X (the display in DISPLAY, or a private Xvfb), driven with
xdotool, its window compared pixel for pixel with `fenxtool render --view` of the state it must be
in, its dialogs found by their titles and answered, and its exit status checked.

Usage: fenxview_e2e.py CASE --bin DIR --demo DEMO.FT1 --send-close PROGRAM --failures DIR --version V
Exit status 0 when the case passed, 1 when it failed.

The arrow keys are read by a key-down query once a pass, and repeat after a pause of four passes
(one drawn frame and three sleeps of 50 ms, about 150 ms at the least). A hold of 100 ms, sent in
one xdotool command so that its length is exact, is seen by the next poll and released before the
first repeat: exactly one step. The zoom keys, TAB and ESC are read by key-hit queries, which count
presses, so taps do for them.
"""
import argparse
import os
import re
import shutil
import subprocess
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


def expect_quiet(s, proc, what):
    """The user's own ways out (ESC, the close box, a cancelled dialog) say nothing on stderr."""
    said = s.stderr(proc)
    if said:
        raise Failure("%s: the viewer wrote on stderr: %r" % (what, said))


def expect_said(s, proc, line, what):
    """The one line on stderr that tells a terminal user why the viewer ended."""
    said = s.stderr(proc)
    if said != line + "\n":
        raise Failure("%s: stderr is %r, not %r" % (what, said, line + "\n"))


def copy_level_set(demo, folder, name_of=lambda name: name):
    """The demo level and its tile files in folder, each file named name_of(its name)."""
    os.makedirs(folder, exist_ok=True)
    for name in [os.path.basename(demo)] + [tile + ".FT1" for tile in TILE_FILES]:
        shutil.copy(os.path.join(os.path.dirname(demo), name), os.path.join(folder, name_of(name)))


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
    expect_quiet(s, proc, "ESC")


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
    expect_quiet(s, proc, "close box")


def case_open_dialog(s, demo):
    """Without an argument the GTK file chooser asks; a typed path opens that level. Ctrl+L is
    pressed and released at once, twice over: the keys that follow it must reach the chooser's
    location entry without a word from GTK. The only file written is GTK's record of the chosen
    file in the desktop's recently used list: Mesa keeps no shader cache for the viewer."""
    for attempt in (1, 2):
        proc = s.start_viewer()
        dialog = s.wait_windows(DIALOG_TITLE, proc=proc)[0]
        s.answer_dialog(dialog, "ctrl+l", text=demo, fast=True)
        window = s.wait_windows(VIEWER_TITLE + " - " + os.path.basename(demo), proc=proc)[0]
        if window == dialog:
            raise Failure("the dialog took the viewer's title")
        view = View(s, demo, window)
        view.expect("level chosen in the dialog")
        view.set_zoom(2)
        s.key(view.window, "Escape")
        expect_exit_0(s, proc, "ESC")
        expect_quiet(s, proc, "the dialog's path, attempt %d" % attempt)
    left = s.files_left_in_user_dirs()
    if left != [os.path.join("user", "xdg_data_home", "recently-used.xbel")]:
        raise Failure("files written in the user's folders: %s" % left)


def case_dialog_starts_in_start_folder(s, demo):
    """Without an argument the dialog opens in the folder the viewer was started from (not on GTK's
    "Recent", and not in the program's own folder, where the viewer then moves): a bare file name
    typed into it is a file of that folder."""
    start = os.path.join(s.work, "mod")
    copy_level_set(demo, start, lambda name: "START.FT1" if name == os.path.basename(demo) else name)
    proc = s.start_viewer(cwd=start)
    dialog = s.wait_windows(DIALOG_TITLE, proc=proc)[0]
    s.answer_dialog(dialog, "ctrl+l", text="START.FT1", fast=True)
    try:
        window = s.wait_windows(VIEWER_TITLE + " - START.FT1", proc=proc)[0]
    except Failure:
        s.answer_dialog(dialog, "Escape")
        raise Failure("START.FT1 typed into the dialog was not the file of the folder the viewer was started from")
    View(s, os.path.join(start, "START.FT1"), window).expect("the level of the starting folder")
    s.key(window, "Escape")
    expect_exit_0(s, proc, "ESC")
    expect_quiet(s, proc, "the dialog in the starting folder")


def case_cancelled_dialog(s, demo):
    """The dialog for no argument, two arguments, a directory, a missing file and a FIFO; cancelling it
    ends the program. An argument that was not taken is named with why, once, before the dialog."""
    missing = os.path.join(s.work, "no-such-level.FT1")
    pipe = os.path.join(s.work, "pipe")
    os.mkfifo(pipe)
    asks = "; the open-file dialog asks for a level\n"
    for args, why in (([], None), ([demo, demo], "fenxview: one level file is taken, not 2 arguments"),
                      ([os.path.dirname(demo)], "fenxview: %s: is a folder" % os.path.dirname(demo)),
                      ([missing], "fenxview: %s: not found" % missing),
                      ([pipe], "fenxview: %s: is a FIFO (named pipe), not a file" % pipe)):
        proc = s.start_viewer(*args)
        dialog = s.wait_windows(DIALOG_TITLE, proc=proc)[0]
        s.answer_dialog(dialog, "Escape")
        expect_exit_0(s, proc, "cancelled dialog for %r" % args)
        if why is None:
            expect_quiet(s, proc, "cancelled dialog for %r" % args)
        else:
            said = s.stderr(proc)
            if not (said.startswith(why) and said.endswith(asks) and said.count("\n") == 1):
                raise Failure("cancelled dialog for %r: stderr is %r, not one line %r...%r" % (args, said, why, asks))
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
        expect_said(s, proc, "fenxview: %s: %d bytes, where a level file has exactly 23040: not a level"
                    % (path, len(data)), name)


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
    expect_said(s, proc, "fenxview: %s: tile file not found" % os.path.join(folder, "SOLID3.FT1"), "missing SOLID3")


def case_game_folder(s, demo):
    """A level set as a game folder's copy gives it: names in any letter case, and a path relative
    to the folder the viewer is started from (not found beside the program, so looked up there)."""
    cases = (
        ("lower case", lambda name: name.lower()),
        ("mixed case", lambda name: name[0] + name[1:].lower() if name.startswith(("BACK", "SOLID")) else name),
    )
    for what, name_of in cases:
        start = os.path.join(s.work, what.replace(" ", "-"))
        copy_level_set(demo, os.path.join(start, "set"), name_of)
        level_name = name_of(os.path.basename(demo))
        proc = s.start_viewer(os.path.join("set", level_name), cwd=start)
        window = s.wait_windows(VIEWER_TITLE + " - " + level_name, proc=proc)[0]
        view = View(s, demo, window)
        view.expect(what)
        view.set_zoom(3)
        s.key(view.window, "Escape")
        expect_exit_0(s, proc, what)
        expect_quiet(s, proc, what)


def case_without_dialogs_module(s, demo):
    """fenxview copied alone to a folder of its own (with the object sheet, named in other letter
    case): its message boxes are SDL's, captioned with the application title; with no dialog to
    ask for a level it says so and ends with status 0."""
    alone = os.path.join(s.work, "alone")
    os.makedirs(alone)
    program = os.path.join(alone, "fenxview")
    shutil.copy(s.fenxview, program)
    shutil.copy(os.path.join(s.bin_dir, "objects.png"), os.path.join(alone, "OBJECTS.png"))

    proc = s.start_viewer(program=program)
    expect_exit_0(s, proc, "no argument")
    if "fenxview: no level file given, and no open-file dialog could be shown\n" not in s.stderr(proc):
        raise Failure("no argument and no dialog: stderr is %r" % s.stderr(proc))

    proc = s.start_viewer(demo, program=program)
    title = VIEWER_TITLE + " - " + os.path.basename(demo)
    window = s.wait_windows(title, proc=proc)[0]
    view = View(s, demo, window)
    view.expect("first frame, the sheet found as OBJECTS.png")
    s.key(view.window, "F1")
    box = s.wait_message_box(title, proc)
    s.answer_dialog(box, "Return")
    deadline = time.time() + 10
    while any(w == box for w, _ in s.unmanaged_windows(title)):
        if time.time() > deadline:
            raise Failure("the message box did not go on Return")
        time.sleep(0.05)
    view.expect("after the letter check")
    s.key(view.window, "Escape")
    expect_exit_0(s, proc, "ESC")


def case_help_and_version(s, demo, version):
    """--help, -h and --version are answered with status 0 and no window; a level file of that
    name, beside the program or in the starting folder, is still the level."""
    for option in ("--help", "-h", "--version"):
        try:
            r = s.run([s.fenxview, option], cwd=s.work, timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("%s: no answer within 20 s (a dialog or a window instead?)" % option)
        if r.returncode != 0 or r.stderr:
            raise Failure("%s: status %d, stderr %r" % (option, r.returncode, r.stderr))
        if option == "--version":
            if r.stdout != "fenxview %s\n" % version:
                raise Failure("--version printed %r, not the project's version %s" % (r.stdout, version))
        elif not (r.stdout.startswith("fenxview %s" % version) and "Usage: fenxview [LEVEL]" in r.stdout
                  and re.search(r"F5, F6, F7, F8: +zoom", r.stdout) and "ESC" in r.stdout):
            raise Failure("%s printed %r" % (option, r.stdout))
    expect_no_viewer_window(s)
    start = os.path.join(s.work, "start")
    copy_level_set(demo, start)
    shutil.copy(demo, os.path.join(start, "--help"))
    for tile in TILE_FILES:  # a level without extension: tile files named BACK0. and so on
        shutil.copy(os.path.join(start, tile + ".FT1"), os.path.join(start, tile + "."))
    proc = s.start_viewer("--help", cwd=start)
    window = s.wait_windows(VIEWER_TITLE + " - --help", proc=proc)[0]
    View(s, demo, window).expect("a level named --help")
    s.key(window, "Escape")
    expect_exit_0(s, proc, "ESC")


CASES = {
    "scroll_and_zoom": case_scroll_and_zoom,
    "numbers_and_letter_check": case_numbers_and_letter_check,
    "close_box": case_close_box,
    "open_dialog": case_open_dialog,
    "dialog_starts_in_start_folder": case_dialog_starts_in_start_folder,
    "cancelled_dialog": case_cancelled_dialog,
    "rejected_files": case_rejected_files,
    "missing_tile_file": case_missing_tile_file,
    "game_folder": case_game_folder,
    "without_dialogs_module": case_without_dialogs_module,
    "help_and_version": case_help_and_version,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--bin", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--failures", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    session = Session(args.bin, args.failures, args.case, send_close=args.send_close, fresh_user_dirs=True)
    started = time.time()
    try:
        case = CASES[args.case]
        if case is case_help_and_version:
            case(session, os.path.abspath(args.demo), args.version)
        else:
            case(session, os.path.abspath(args.demo))
    except Failure as failure:
        print("FAILED %s: %s" % (args.case, failure))
        return 1
    finally:
        session.close()
    print("passed %s in %.1f s" % (args.case, time.time() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
