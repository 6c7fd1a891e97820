"""An X session for the end-to-end tests of the viewer, on Linux and (windows/tests) under Wine:
the display (the one in DISPLAY, or a private Xvfb from tests/start_xvfb.sh when there is none),
the programs as processes (through a launcher such as wine), windows found by title, keys sent
with xdotool, screenshots taken with xwd, and the frames fenxtool render says the viewer must show.

Every wait polls with a deadline; nothing sleeps blindly except the holds of a key, whose length
is the point of the test.
"""
import io
import os
import shutil
import signal
import subprocess
import tempfile
import time

from PIL import Image, ImageChops

VIEWER_TITLE = "FENX TOLMAR Level Viewer v1.0"
DIALOG_TITLE = "Fenx Level File"
WINDOW_SIZE = (640, 480)


class Failure(Exception):
    pass


def ere_escape(text):
    """The text as a POSIX extended regular expression that matches only itself (xdotool's --name)."""
    return "".join("\\" + ch if ch in ".^$*+?()[]{}|\\" else ch for ch in text)


def wait_for(what, predicate, timeout=15.0, interval=0.1):
    """predicate's first true value, asked every interval seconds; Failure after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def process_gone(pid):
    """Whether the process has ended (a zombie that nobody has reaped yet counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class Session:
    """One case: its scratch folder, the display, the viewer processes it started, the renders it made.

    bin_dir holds fenxview and fenxtool (each name + suffix), run through launcher (a list of
    words, such as ["wine"]); send_close is the program that asks a window to close, when the
    case needs it."""

    def __init__(self, bin_dir, failures_dir, case, send_close=None, launcher=(), suffix="", env=None,
                 fresh_user_dirs=False):
        self.bin_dir = bin_dir
        self.fenxview = os.path.join(bin_dir, "fenxview" + suffix)
        self.fenxtool_program = os.path.join(bin_dir, "fenxtool" + suffix)
        self.launcher = list(launcher)
        self.send_close_program = send_close
        self.failures_dir = os.path.join(failures_dir, case)
        self.work = tempfile.mkdtemp(prefix="fenx-e2e-")
        self.xvfb_pid = None
        self.processes = []
        self.shots = 0
        self.visible_only = True
        self.env = dict(os.environ)
        # GTK without a session bus or accessibility bus, Mesa's software rasteriser.
        self.env.update(GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1", LIBGL_ALWAYS_SOFTWARE="1")
        # fresh_user_dirs: the user's folders of the session's own, empty at first, so that what the
        # programs leave there can be told (and nothing lands in the real ones).
        self.user_dirs = {}
        for name in ("HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME") if fresh_user_dirs else ():
            path = os.path.join(self.work, "user", name.lower())
            os.makedirs(path)
            self.user_dirs[name] = path
        self.env.update(self.user_dirs)
        # In the sanitizer build, the leak check at exit would report what libdbus (under SDL) and
        # Mesa's unloaded drivers keep, which no suppression can name; the viewer's own code is
        # leak-checked by the unit tests on the scripted backend. Everything else stays checked.
        asan = self.env.get("ASAN_OPTIONS", "")
        self.env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"
        self.env.update(env or {})
        if not self.env.get("DISPLAY"):
            self._start_xvfb()
        self.renders = {}

    # --- the display --------------------------------------------------------------------------

    def _start_xvfb(self):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "start_xvfb.sh")
        started = subprocess.run([script], capture_output=True, text=True)
        if started.returncode != 0:
            raise Failure("could not start Xvfb: " + started.stderr.strip())
        display, pid = started.stdout.split()
        self.env["DISPLAY"] = display
        self.xvfb_pid = int(pid)

    def close(self):
        for proc in self.processes:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        if self.xvfb_pid:
            try:
                os.kill(self.xvfb_pid, signal.SIGTERM)
                wait_for("Xvfb to end", lambda: process_gone(self.xvfb_pid), timeout=5, interval=0.05)
            except (OSError, Failure):
                pass
        shutil.rmtree(self.work, ignore_errors=True)

    def run(self, args, **kwargs):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, **kwargs)

    # --- processes and windows ----------------------------------------------------------------

    def start_viewer(self, *args, cwd=None, program=None):
        """fenxview (or another copy of it, program) with args, started from cwd (by default the
        scratch folder, not the program's); its output goes to a log, proc.log."""
        log = open(os.path.join(self.work, "fenxview-%d.log" % len(self.processes)), "w+")
        proc = subprocess.Popen([*self.launcher, program or self.fenxview, *args], env=self.env,
                                cwd=cwd or self.work, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        proc.log = log
        self.processes.append(proc)
        return proc

    def stderr(self, proc):
        """What the viewer wrote: its log, which is stderr, since the viewer writes on stdout only
        for --help and --version."""
        proc.log.flush()
        with open(proc.log.name) as f:
            return f.read()

    def files_left_in_user_dirs(self):
        """Every file under the session's home and XDG folders, relative to the work folder."""
        found = []
        for path in self.user_dirs.values():
            for root, _, files in os.walk(path):
                found += [os.path.relpath(os.path.join(root, f), self.work) for f in files]
        return sorted(found)

    def fenxtool(self, *args, cwd=None):
        """fenxtool with args, run in the scratch folder; raises Failure unless it succeeds."""
        r = self.run([*self.launcher, self.fenxtool_program, *args], cwd=cwd or self.work)
        if r.returncode != 0:
            raise Failure("fenxtool %s failed (%d): %s" % (args[0], r.returncode, r.stderr))
        return r

    def windows(self, title):
        """The windows whose name is exactly title (only the visible ones, unless visible_only is off)."""
        return self.windows_titled_like("^%s$" % ere_escape(title))

    def windows_titled_like(self, pattern):
        """The windows whose name matches an extended regular expression."""
        r = self.run(["xdotool", "search", *(["--onlyvisible"] if self.visible_only else []), "--name", pattern])
        return [int(w) for w in r.stdout.split()]

    def wait_windows(self, title, count=1, timeout=15.0, proc=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.windows(title)
            if len(found) >= count:
                return found
            if proc is not None and proc.poll() is not None:
                raise Failure("the viewer ended (status %s) before a window titled %r appeared" % (proc.returncode, title))
            time.sleep(0.05)
        raise Failure("no window titled %r within %.0f s" % (title, timeout))

    def wait_gone(self, window, title, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if window not in self.windows(title):
                return
            time.sleep(0.05)
        raise Failure("window %d (%r) is still there after %.0f s" % (window, title, timeout))

    def unmanaged_windows(self, title):
        """Windows named exactly title, found in the whole window tree: SDL's own message box is
        there, though xdotool's search by name does not find it. [(id, (width, height))]."""
        r = self.run(["xwininfo", "-root", "-tree"])
        found = []
        for line in r.stdout.splitlines():
            parts = line.split(None, 1)
            if len(parts) < 2 or not parts[0].startswith("0x") or not parts[1].startswith('"' + title + '":'):
                continue
            geometry = next((w for w in parts[1][len(title) + 3:].split() if "x" in w and "+" in w), None)
            if geometry:
                w, h = geometry.split("+")[0].split("x")
                found.append((int(parts[0], 16), (int(w), int(h))))
        return found

    def wait_message_box(self, title, proc, timeout=15.0):
        """A message box titled title: a window of that name that is not the viewer's 640 by 480."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            boxes = [w for w, size in self.unmanaged_windows(title) if size != WINDOW_SIZE]
            if boxes:
                return boxes[0]
            if proc.poll() is not None:
                raise Failure("the viewer ended (status %s) before a message box titled %r appeared" % (proc.returncode, title))
            time.sleep(0.05)
        raise Failure("no message box titled %r within %.0f s" % (title, timeout))

    def size(self, window):
        r = self.run(["xdotool", "getwindowgeometry", str(window)])
        for line in r.stdout.splitlines():
            line = line.strip()
            if line.startswith("Geometry:"):
                w, h = line.split()[1].split("x")
                return int(w), int(h)
        raise Failure("no geometry for window %d" % window)

    def wait_exit(self, proc, timeout=10.0):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the viewer did not end within %.0f s" % timeout)

    # --- keys ---------------------------------------------------------------------------------

    def key(self, window, *keys):
        """Key presses sent to the SDL window; the key-hit queries count them however short."""
        self.run(["xdotool", "key", "--window", str(window), *keys], check=True)

    def hold(self, window, key, seconds):
        """A key held down for a while: what the arrow keys' key-down query needs to see it."""
        self.run(["xdotool", "keydown", "--window", str(window), key], check=True)
        time.sleep(seconds)
        self.run(["xdotool", "keyup", "--window", str(window), key], check=True)

    def answer_dialog(self, window, *keys, text=None, fast=False):
        """A GTK window ignores keys sent to it directly: focus it, then type. fast: each key's
        press and release without a pause between them, as quick fingers give."""
        self.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
        for k in keys:
            self.run(["xdotool", "key", *(["--delay", "0"] if fast else []), k], check=True)
            time.sleep(0.3)
        if text is not None:
            self.run(["xdotool", "type", "--delay", "30", text], check=True)
            time.sleep(0.3)
            self.run(["xdotool", "key", "Return"], check=True)

    def send_close(self, window):
        self.run([self.send_close_program, str(window)], check=True)

    # --- pictures -----------------------------------------------------------------------------

    def screenshot(self, window):
        xwd = subprocess.run(["xwd", "-id", str(window), "-silent"], env=self.env, capture_output=True)
        if xwd.returncode != 0:
            return None
        png = subprocess.run(["convert", "xwd:-", "png:-"], input=xwd.stdout, capture_output=True)
        if png.returncode != 0 or not png.stdout:
            return None
        return Image.open(io.BytesIO(png.stdout)).convert("RGB")

    def render(self, level, zoom=1, view=(0, 0), numbers=False):
        """The frame fenxview must show: fenxtool render --view of the same state (kept per state)."""
        key = (level, zoom, tuple(view), numbers)
        if key not in self.renders:
            out = os.path.join(self.work, "render-%d.png" % len(self.renders))
            self.fenxtool("render", level, "-o", out, "--zoom", str(zoom), "--view", "%d,%d" % tuple(view),
                          *(["--numbers"] if numbers else []))
            self.renders[key] = Image.open(out).convert("RGB")
        return self.renders[key]

    def wait_frame(self, window, expected, what, timeout=10.0, interval=0.1):
        """Polls screenshots until the window shows exactly the expected picture; on failure the
        expected frame, the last screenshot and their difference are kept in the failures folder."""
        last = [None]

        def matches():
            shot = last[0] = self.screenshot(window)
            return shot is not None and shot.size == expected.size and \
                ImageChops.difference(shot, expected).getbbox() is None
        try:
            wait_for(what, matches, timeout, interval)
            return
        except Failure:
            pass
        shot = last[0]
        os.makedirs(self.failures_dir, exist_ok=True)
        self.shots += 1
        stem = os.path.join(self.failures_dir, "%02d-%s" % (self.shots, "".join(ch if ch.isalnum() else "_" for ch in what)))
        expected.save(stem + "-expected.png")
        if shot is None:
            raise Failure("%s: no screenshot of window %d" % (what, window))
        shot.save(stem + "-screenshot.png")
        if shot.size != expected.size:
            raise Failure("%s: the window is %dx%d, not %dx%d" % (what, *shot.size, *expected.size))
        diff = ImageChops.difference(shot, expected)
        diff.save(stem + "-difference.png")
        differing = sum(1 for p in diff.getdata() if p != (0, 0, 0))
        raise Failure("%s: %d pixels differ from fenxtool render (box %s); pictures in %s-*.png"
                      % (what, differing, diff.getbbox(), stem))
