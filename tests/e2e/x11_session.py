"""An X session for the end-to-end tests: the display (the one in DISPLAY, or a private Xvfb when
there is none), the viewer as a process, its windows found by title, keys sent with xdotool,
screenshots taken with xwd, and the frames fenxtool render says the viewer must show.

Every wait polls with a deadline; nothing sleeps blindly except the holds of a key, whose length
is the point of the test.
"""
import io
import os
import shutil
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


class Session:
    def __init__(self, bin_dir, send_close, failures_dir, case):
        self.bin_dir = bin_dir
        self.fenxview = os.path.join(bin_dir, "fenxview")
        self.fenxtool = os.path.join(bin_dir, "fenxtool")
        self.send_close_program = send_close
        self.failures_dir = os.path.join(failures_dir, case)
        self.work = tempfile.mkdtemp(prefix="fenx-e2e-")
        self.xvfb = None
        self.processes = []
        self.env = dict(os.environ)
        # GTK without a session bus or accessibility bus, Mesa's software rasteriser.
        self.env.update(GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1", LIBGL_ALWAYS_SOFTWARE="1")
        # In the sanitizer build, the leak check at exit would report what libdbus (under SDL) and
        # Mesa's unloaded drivers keep, which no suppression can name; the viewer's own code is
        # leak-checked by the unit tests on the scripted backend. Everything else stays checked.
        asan = self.env.get("ASAN_OPTIONS", "")
        self.env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"
        if not self.env.get("DISPLAY"):
            self._start_xvfb()
        self.renders = {}

    # --- the display --------------------------------------------------------------------------

    def _start_xvfb(self):
        for n in range(150, 200):
            if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
                continue
            proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + 5
            while time.time() < deadline and not os.path.exists("/tmp/.X11-unix/X%d" % n):
                time.sleep(0.05)
            if proc.poll() is None and os.path.exists("/tmp/.X11-unix/X%d" % n):
                self.xvfb = proc
                self.env["DISPLAY"] = ":%d" % n
                return
            proc.kill()
        raise Failure("could not start Xvfb")

    def close(self):
        for proc in self.processes:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def run(self, args, **kwargs):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, **kwargs)

    # --- processes and windows ----------------------------------------------------------------

    def start_viewer(self, *args, cwd=None):
        log = open(os.path.join(self.work, "fenxview-%d.log" % len(self.processes)), "w")
        proc = subprocess.Popen([self.fenxview, *args], env=self.env, cwd=cwd or self.work,
                                stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(proc)
        return proc

    def windows(self, title):
        """The visible windows whose name is exactly title."""
        r = self.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % ere_escape(title)])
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

    def answer_dialog(self, window, *keys, text=None):
        """A GTK window ignores keys sent to it directly: focus it, then type."""
        self.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
        for k in keys:
            self.run(["xdotool", "key", k], check=True)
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

    def render(self, level, zoom, column, row, numbers=False):
        """The frame fenxview must show: fenxtool render --view of the same state."""
        key = (level, zoom, column, row, numbers)
        if key not in self.renders:
            out = os.path.join(self.work, "render-%d.png" % len(self.renders))
            args = [self.fenxtool, "render", level, "-o", out, "--zoom", str(zoom), "--view", "%d,%d" % (column, row)]
            if numbers:
                args.append("--numbers")
            r = self.run(args)
            if r.returncode != 0:
                raise Failure("fenxtool render failed: " + r.stderr)
            self.renders[key] = Image.open(out).convert("RGB")
        return self.renders[key]

    def wait_frame(self, window, expected, what, timeout=10.0):
        """Polls screenshots until the window shows exactly the expected picture."""
        deadline = time.time() + timeout
        shot = None
        while time.time() < deadline:
            shot = self.screenshot(window)
            if shot is not None and shot.size == expected.size and ImageChops.difference(shot, expected).getbbox() is None:
                return
            time.sleep(0.1)
        self._keep_failure(what, shot, expected)
        if shot is None:
            raise Failure("%s: no screenshot of window %d" % (what, window))
        if shot.size != expected.size:
            raise Failure("%s: the window is %dx%d, not %dx%d" % (what, *shot.size, *expected.size))
        diff = ImageChops.difference(shot, expected)
        differing = sum(1 for p in diff.getdata() if p != (0, 0, 0))
        raise Failure("%s: %d pixels differ from fenxtool render (box %s); pictures in %s"
                      % (what, differing, diff.getbbox(), self.failures_dir))

    def _keep_failure(self, what, shot, expected):
        os.makedirs(self.failures_dir, exist_ok=True)
        name = "".join(ch if ch.isalnum() else "_" for ch in what)
        expected.save(os.path.join(self.failures_dir, name + "-expected.png"))
        if shot is not None:
            shot.save(os.path.join(self.failures_dir, name + "-screenshot.png"))
