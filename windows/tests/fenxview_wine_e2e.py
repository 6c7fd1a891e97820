#!/usr/bin/python3
"""fenxview.exe end to end under Wine and X: the folder a Windows user unzips is run as they would run
it, driven with xdotool, and every frame it shows is compared, pixel for pixel, with what fenxtool.exe
render says the viewer must show in that state. One case more runs fenxtool.exe on folders whose names
go beyond ASCII, as a Windows user's folders often do.

Usage: fenxview_wine_e2e.py --package DIR [--failures DIR] [CASE ...]
  DIR holds fenxview.exe, fenxtool.exe, objects.png and demo/DEMO.FT1 with its tile files.
  The environment is windows/wine-env.sh's (WINEPREFIX and the rest exported, its wineserver up) and
  DISPLAY names a running X server (windows/build.sh starts an Xvfb when there is none).
  Without CASE names every case runs. Exit status 0 when all pass; a failing case leaves the screenshot,
  the expected frame and their difference in the failures folder.

Every wait polls with a deadline; the only fixed sleeps are the holds of keys (a held arrow must be
seen by the viewer's key-down query, which a quick tap can slip between).
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import traceback

from PIL import ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import x11_session  # noqa: E402
from x11_session import DIALOG_TITLE, VIEWER_TITLE as TITLE, Failure, ere_escape, wait_for  # noqa: E402

LEVEL_WORDS = 11520
TILE_FILES = ["BACK0", "BACK1", "BACK2", "BACK3", "SOLID0", "SOLID1", "SOLID2", "SOLID3"]
KEY_HOLD = 0.1  # seconds: more than one idle pass (50 ms), less than the repeat delay (about 170 ms)


def icon_in(shot):
    """The icon at the left of a message box's screenshot, told by its colours: 'information',
    'warning', or unknown."""
    width, height = shot.size
    blue = yellow = 0
    for y in range(20, max(21, height - 35)):
        for x in range(0, min(60, width)):
            r, g, b = shot.getpixel((x, y))
            if b > 150 and r < 120 and g < 170:
                blue += 1
            if r > 200 and g > 160 and b < 100:
                yellow += 1
    if yellow > 100:
        return "warning"
    if blue > 200 and blue > 4 * yellow:
        return "information"
    return "unknown (blue %d, yellow %d pixels)" % (blue, yellow)


class Session(x11_session.Session):
    """One case under Wine: the package's fenxview.exe and fenxtool.exe run through wine, and what
    Wine's windows need besides the X session's: their client areas, message-box icons, typing."""

    def __init__(self, package, failures, case):
        # Wine reads Unix paths and arguments in the locale's encoding: UTF-8 for the names beyond ASCII.
        super().__init__(package, failures, case, launcher=["wine"], suffix=".exe", env={"LANG": "C.UTF-8"})
        self.env.pop("LC_ALL", None)
        self.package = package
        self.visible_only = False  # every window of a title, mapped or not

    # --- programs ---------------------------------------------------------------------------

    def winepath(self, path):
        out = subprocess.run(["winepath", "-w", path], env=self.env, capture_output=True, text=True, check=True)
        return out.stdout.strip()

    def expect_exit(self, viewer, timeout=15.0):
        try:
            status = viewer.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("fenxview.exe did not end")
        viewer.log.seek(0)
        output = viewer.log.read()
        if "Unhandled exception" in output or "Unhandled page fault" in output:
            raise Failure("fenxview.exe crashed:\n" + output)
        if status != 0:
            raise Failure("fenxview.exe ended with status %d:\n%s" % (status, output))

    # --- windows ----------------------------------------------------------------------------

    def wait_window(self, title, timeout=20.0, besides=()):
        """The one window with this title that is not among `besides`."""
        def found():
            fresh = [w for w in self.windows(title) if w not in besides]
            return fresh[0] if len(fresh) == 1 else None
        return wait_for("a window titled %r" % title, found, timeout)

    def client_area(self, window):
        """Wine draws the frame itself; the GL pixels are in the window's X child."""
        def child():
            out = subprocess.run(["xwininfo", "-children", "-id", str(window)], env=self.env, capture_output=True,
                                 text=True).stdout
            match = re.search(r"^\s+(0x[0-9a-f]+) .*\b640x480\+", out, re.MULTILINE)
            return int(match.group(1), 16) if match else None
        return wait_for("the 640 by 480 client area of window %d" % window, child)

    def wait_settled(self, window):
        """Until the window is drawn and stays so: a dialog takes keys only once it is up."""
        previous = [None]

        def settled():
            shot = self.screenshot(window)
            same = shot is not None and previous[0] is not None and shot.size == previous[0].size and \
                ImageChops.difference(shot, previous[0]).getbbox() is None
            previous[0] = shot
            return same and len(shot.getcolors(1 << 16) or []) > 2
        wait_for("window %d to be drawn" % window, settled, interval=0.3)

    def focus(self, window):
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=self.env, capture_output=True)

    def key(self, window, name):
        """A key held briefly, so that the viewer's key-down query sees it once."""
        self.focus(window)
        subprocess.run(["xdotool", "keydown", name], env=self.env, capture_output=True)
        time.sleep(KEY_HOLD)
        subprocess.run(["xdotool", "keyup", name], env=self.env, capture_output=True)

    def type_text(self, window, text):
        self.focus(window)
        subprocess.run(["xdotool", "type", "--delay", "120", text], env=self.env, check=True)

    def keep_screenshot(self, window, name):
        shot = self.screenshot(window)
        if shot is not None:
            os.makedirs(self.failures_dir, exist_ok=True)
            shot.save(os.path.join(self.failures_dir, name + ".png"))

    def message_box_icon(self, box):
        """'information' or 'warning', told by the colours of the icon at the box's left. The box
        is mapped before Wine has drawn it, so it is looked at again until an icon shows (5 s)."""
        deadline = time.monotonic() + 5
        while True:
            icon = icon_in(wait_for("a screenshot of the message box", lambda: self.screenshot(box)))
            if not icon.startswith("unknown") or time.monotonic() > deadline:
                return icon
            time.sleep(0.1)

    # --- levels -----------------------------------------------------------------------------

    def level_set(self, folder, level_name, words=None):
        """The demo's tile files in folder (made, with its parents) and a level: the demo's, or words."""
        os.makedirs(folder, exist_ok=True)
        demo = os.path.join(self.package, "demo")
        for name in TILE_FILES:
            shutil.copy(os.path.join(demo, name + ".FT1"), os.path.join(folder, name + ".FT1"))
        level = os.path.join(folder, level_name)
        if words is None:
            shutil.copy(os.path.join(demo, "DEMO.FT1"), level)
        else:
            with open(level, "wb") as f:
                f.write(struct.pack("<%dH" % LEVEL_WORDS, *words))
        return level


# --- the cases ------------------------------------------------------------------------------------

def case_keys_and_messages(s):
    """Started from another folder with a path relative to the program's own; keys, the letter check."""
    demo = os.path.join(s.package, "demo", "DEMO.FT1")
    viewer = s.start_viewer("demo\\DEMO.FT1", cwd="/")
    title = TITLE + " - DEMO.FT1"
    window = s.wait_window(title)
    client = s.client_area(window)
    s.wait_frame(client, s.render(demo), "the demo at zoom 1, cell 0,0")

    steps = [("Right", dict(view=(1, 0)), "one cell right"),
             ("Down", dict(view=(1, 1)), "one cell down"),
             ("F6", dict(zoom=2, view=(1, 1)), "zoom 2"),
             ("F8", dict(zoom=4, view=(1, 1)), "zoom 4"),
             ("Tab", dict(zoom=4, view=(1, 1), numbers=True), "object numbers at zoom 4"),
             ("Tab", dict(zoom=4, view=(1, 1)), "sprites again"),
             ("F7", dict(zoom=3, view=(1, 1)), "zoom 3"),
             ("F5", dict(view=(1, 1)), "zoom 1"),
             ("Left", dict(view=(0, 1)), "one cell left"),
             ("Up", dict(view=(0, 0)), "one cell up"),
             ("Up", dict(view=(0, 0)), "the top edge")]
    for key, state, what in steps:
        s.key(window, key)
        s.wait_frame(client, s.render(demo, **state), "%s after %s" % (what, key))

    # F1: the demo holds all four letters, an information box captioned with the title.
    s.key(window, "F1")
    box = s.wait_window(title, besides=[window])
    icon = s.message_box_icon(box)
    if icon != "information":
        raise Failure("the letter check's box shows the %s icon, not the information icon" % icon)
    if viewer.poll() is not None:
        raise Failure("fenxview.exe ended while its message box was up")
    s.focus(box)
    subprocess.run(["xdotool", "key", "Return"], env=s.env, capture_output=True)
    s.wait_gone(box, title)
    # The viewer has the keyboard again.
    s.key(window, "Right")
    s.wait_frame(client, s.render(demo, view=(1, 0)), "one cell right after the message")
    s.key(window, "Escape")
    s.expect_exit(viewer)


def case_warning_message(s):
    """A level with only the letters F and N: the warning box."""
    words = [0] * LEVEL_WORDS
    words[5 * 128 + 3] = 0x3037   # F
    words[6 * 128 + 9] = 0x3039   # N
    level = s.level_set(os.path.join(s.work, "fn"), "FN.FT1", words)
    viewer = s.start_viewer(s.winepath(level))
    title = TITLE + " - FN.FT1"
    window = s.wait_window(title)
    s.wait_frame(s.client_area(window), s.render(level), "the F-and-N level")
    s.key(window, "F1")
    box = s.wait_window(title, besides=[window])
    icon = s.message_box_icon(box)
    if icon != "warning":
        raise Failure("the incomplete letters box shows the %s icon, not the warning icon" % icon)
    s.focus(box)
    subprocess.run(["xdotool", "key", "Return"], env=s.env, capture_output=True)
    s.wait_gone(box, title)
    s.key(window, "Escape")
    s.expect_exit(viewer)


def case_open_dialog(s):
    """No argument: the open-file dialog, answered with a typed Windows path in a non-ASCII folder."""
    # Lower-case letters only: xdotool types an upper-case letter beyond ASCII as its lower case.
    level = s.level_set(os.path.join(s.work, "dialog", "ölfarbe ελληνικά"), "DEMO.FT1")
    viewer = s.start_viewer()
    dialog = s.wait_window(DIALOG_TITLE)
    s.wait_settled(dialog)
    s.type_text(dialog, s.winepath(level))
    s.focus(dialog)
    subprocess.run(["xdotool", "key", "Return"], env=s.env, capture_output=True)
    try:
        window = s.wait_window(TITLE + " - DEMO.FT1")
    except Failure:
        s.keep_screenshot(dialog, "dialog")
        raise
    # The sprites show: the dialog left the current directory (where objects.png is) alone.
    s.wait_frame(s.client_area(window), s.render(level), "the chosen level")
    s.key(window, "Escape")
    s.expect_exit(viewer)


def case_cancelled_dialog(s):
    """The dialog cancelled: the program ends with status 0 and never opens its window."""
    viewer = s.start_viewer()
    dialog = s.wait_window(DIALOG_TITLE)
    s.wait_settled(dialog)
    s.focus(dialog)
    subprocess.run(["xdotool", "key", "Escape"], env=s.env, capture_output=True)
    s.expect_exit(viewer)
    if s.windows_titled_like("^" + ere_escape(TITLE)):
        raise Failure("a viewer window opened after the cancelled dialog")


def case_non_ascii_argument(s):
    """A level named and placed beyond ASCII (Latin, Greek, Japanese), given on the command line."""
    level = s.level_set(os.path.join(s.work, "Zwölf Äpfel", "Ελληνικά 日本"), "Été.FT1")
    viewer = s.start_viewer(s.winepath(level))
    window = s.wait_window(TITLE + " - Été.FT1")
    s.wait_frame(s.client_area(window), s.render(level), "the level in the non-ASCII folder")
    s.key(window, "Escape")
    s.expect_exit(viewer)


def case_fenxtool_non_ascii_folders(s):
    """fenxtool.exe makes, reads and fills folders named in Latin, Greek and Japanese letters."""
    levels = os.path.join("Zwölf Äpfel", "Ελληνικά 日本")
    s.fenxtool("demo", levels, "--force")
    s.fenxtool("tmx", os.path.join(levels, "DEMO.FT1"), "-o", "Kartë")
    s.fenxtool("render", levels, "-o", "Bilder Ω" + os.sep)
    s.fenxtool("render", os.path.join(levels, "DEMO.FT1"), "-o", os.path.join("Bilder Ω", "Été.png"))
    for path in [os.path.join(levels, "DEMO.FT1"), os.path.join(levels, "SOLID3.FT1"),
                 os.path.join("Kartë", "DEMO_FT1.tmx"), os.path.join("Bilder Ω", "DEMO_FT1.png"),
                 os.path.join("Bilder Ω", "Été.png")]:
        if not os.path.isfile(os.path.join(s.work, path)):
            raise Failure("fenxtool.exe did not write %s; the scratch folder holds %s"
                          % (path, sorted(os.listdir(s.work))))


def case_rejected_file(s):
    """A file one byte short of a level: status 0, no window, no message."""
    level = s.level_set(os.path.join(s.work, "short"), "SHORT.FT1", [0] * LEVEL_WORDS)
    with open(level, "r+b") as f:
        f.truncate(LEVEL_WORDS * 2 - 1)
    viewer = s.start_viewer(s.winepath(level))
    s.expect_exit(viewer)
    if s.windows_titled_like("^" + ere_escape(TITLE)):
        raise Failure("a window opened for a file that is no level")


CASES = {
    "keys_and_messages": case_keys_and_messages,
    "warning_message": case_warning_message,
    "open_dialog": case_open_dialog,
    "cancelled_dialog": case_cancelled_dialog,
    "non_ascii_argument": case_non_ascii_argument,
    "rejected_file": case_rejected_file,
    "fenxtool_non_ascii_folders": case_fenxtool_non_ascii_folders,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--package", required=True)
    parser.add_argument("--failures", default=None)
    parser.add_argument("cases", nargs="*", metavar="CASE", help="one of: " + ", ".join(CASES))
    args = parser.parse_args()
    unknown = [name for name in args.cases if name not in CASES]
    if unknown:
        parser.error("unknown case %s (the cases: %s)" % (", ".join(unknown), ", ".join(CASES)))
    package = os.path.abspath(args.package)
    failures = os.path.abspath(args.failures or os.path.join(package, "..", "e2e-failures"))
    if not os.environ.get("DISPLAY"):
        print("fenxview_wine_e2e: DISPLAY is not set", file=sys.stderr)
        return 2
    failed = []
    for name in args.cases or list(CASES):
        session = Session(package, failures, name)
        start = time.monotonic()
        try:
            CASES[name](session)
            print("PASS %-20s %5.1f s" % (name, time.monotonic() - start), flush=True)
        except Exception as error:  # a failing case must not stop the others
            failed.append(name)
            detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
            print("FAIL %-20s %5.1f s: %s" % (name, time.monotonic() - start, detail), flush=True)
        finally:
            session.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
