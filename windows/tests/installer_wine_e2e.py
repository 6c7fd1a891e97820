#!/usr/bin/python3
"""The Windows installer under Wine, in a Wine prefix of its own made afresh for the run: a silent
install and what it leaves (files, registry, the Start menu entry), levels opened through their
association as Explorer would open them, an upgrade from an older version, and silent uninstalls
that leave nothing of ours and everything of other programs'.

Usage: installer_wine_e2e.py --installer SETUP.exe --package DIR --icon ICO --version V --work DIR
                             [--failures DIR]
  SETUP.exe was built by windows/installer/make-installer.sh from DIR (the folder of the zip) and
  ICO; the test builds an older version with the same script. The prefix, its home folder and the
  older installer go to --work, which is emptied first (the prefix, 700 MB, is removed again when
  every case passes). DISPLAY names a running X server. Exit status 0 when every case passes.

The cases run in order on the one prefix, each on what the one before left, so a failing case ends
the run. The registry is read back with `wine reg export` (`wine reg query` prints through the
console's code page, which loses the Greek and Japanese letters of the folders tested here).
"""
import argparse
import filecmp
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import traceback

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
from x11_session import VIEWER_TITLE, Failure, ere_escape, wait_for  # noqa: E402

PROGID = "fenx.level"
CLASSES = r"HKEY_CURRENT_USER\Software\Classes"
UNINSTALL_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\fenx"
SHELL_FOLDERS = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
ENVIRONMENT = r"HKEY_CURRENT_USER\Environment"
SHORTCUT = r"Microsoft\Windows\Start Menu\Programs\FENX TOLMAR Level Viewer.lnk"
# Another program, there before fenx and after it: it holds .FT1 (a default and nothing else, as
# older programs write it, so that an uninstaller which deleted .FT1 for having no subkeys shows),
# and is in .FT3's Open with list without holding it.
OTHER_PROGID = "Other.Level"
# After the install: each extension's default and Open with list.
INSTALLED_TYPES = {"FT1": (OTHER_PROGID, {PROGID}), "FT2": (PROGID, {PROGID}), "FT3": (PROGID, {PROGID, OTHER_PROGID})}
# The user's PATH before fenx: fenx must add to it only when asked and give it back as it was.
USER_PATH = r"C:\Tools;%USERPROFILE%\bin"
# Where the upgrade case installs: a folder named in Greek and Japanese letters.
UNICODE_FOLDER = "C:\\Προγράμματα\\fenx 日本"
TILE_FILES = ["BACK0", "BACK1", "BACK2", "BACK3", "SOLID0", "SOLID1", "SOLID2", "SOLID3"]


# --- the registry ---------------------------------------------------------------------------------

def parse_reg_export(text):
    """{key: {value name ('' for the default): (type, value)}} of a `reg export` file. Types: 'sz',
    'expand_sz' and 'none' (text), 'dword' (an int), 'hex(N)' (bytes) for the others."""
    keys, values = {}, None
    lines = text.replace("\r\n", "\n").split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        while line.endswith("\\"):  # hex data goes on over several lines
            i += 1
            line = line[:-1] + lines[i].strip()
        i += 1
        if line.startswith("[") and line.endswith("]"):
            values = keys.setdefault(line[1:-1], {})
            continue
        match = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
        if not match or values is None:
            continue
        name = "" if match.group(1) == "@" else re.sub(r"\\(.)", r"\1", match.group(2))
        data = match.group(3)
        if data.startswith('"'):
            values[name] = ("sz", re.sub(r"\\(.)", r"\1", data[1:-1]))
        elif data.startswith("dword:"):
            values[name] = ("dword", int(data[6:], 16))
        else:
            kind, _, hexes = data.partition(":")
            raw = bytes(int(h, 16) for h in hexes.split(",") if h)
            if kind in ("hex(2)", "hex(0)"):
                text_value = raw.decode("utf-16-le").rstrip("\0")
                values[name] = ("expand_sz" if kind == "hex(2)" else "none", text_value)
            else:
                values[name] = (kind, raw)
    return keys


def split_command_line(line):
    """A Windows command line split as the C runtime splits it (quotes group; 2n backslashes before
    a quote are n backslashes; 2n+1 are n and a literal quote)."""
    args, current, in_arg, quoted, i = [], "", False, False, 0
    while i < len(line):
        ch = line[i]
        if ch == "\\":
            n = 0
            while i < len(line) and line[i] == "\\":
                n += 1
                i += 1
            if i < len(line) and line[i] == '"':
                current += "\\" * (n // 2)
                if n % 2:
                    current += '"'
                    i += 1
            else:
                current += "\\" * n
            in_arg = True
            continue
        if ch == '"':
            quoted = not quoted
            in_arg = True
        elif ch in " \t" and not quoted:
            if in_arg:
                args.append(current)
                current, in_arg = "", False
        else:
            current += ch
            in_arg = True
        i += 1
    if in_arg:
        args.append(current)
    return args


# --- shell links ----------------------------------------------------------------------------------

def read_shell_link(path):
    """The target, working folder, arguments and icon of a .lnk file, read from its binary format
    (the shell link format: a header, an optional item list, the link's location, then counted strings)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise Failure("%s is no shell link (header)" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    has_id_list, has_link_info, has_name, has_relative_path, has_working_dir, has_arguments, has_icon, unicode = \
        [bool(flags & (1 << bit)) for bit in range(8)]
    pos = 0x4C
    if has_id_list:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    link = {"target": None}
    if has_link_info:
        size, header_size, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 1:  # a local path
            if header_size >= 0x24:
                unicode_offset = struct.unpack_from("<I", data, pos + 0x1C)[0]
                end = pos + unicode_offset
                while data[end:end + 2] != b"\0\0":
                    end += 2
                link["target"] = data[pos + unicode_offset:end].decode("utf-16-le")
            else:
                end = data.index(b"\0", pos + base_offset)
                link["target"] = data[pos + base_offset:end].decode("latin-1")
        pos += size
    for present, name in ((has_name, "description"), (has_relative_path, "relative_path"),
                          (has_working_dir, "working_dir"), (has_arguments, "arguments"), (has_icon, "icon")):
        if not present:
            link[name] = None
            continue
        count = struct.unpack_from("<H", data, pos)[0]
        pos += 2
        width = 2 if unicode else 1
        raw = data[pos:pos + count * width]
        # Wine's writer counts a final NUL in, which readers, Windows' too, take as the string's end.
        link[name] = raw.decode("utf-16-le" if unicode else "latin-1").split("\0", 1)[0]
        pos += count * width
    return link


# --- the prefix -----------------------------------------------------------------------------------

class Prefix:
    """A Wine prefix of the test's own (windows/wine-env.sh with a cache under the work folder) and
    a home folder of its own, so that the build's prefix and the user's folders stay as they were."""

    def __init__(self, work):
        self.work = work
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, FENX_WINDOWS_CACHE=os.path.join(work, "cache"), HOME=home, LANG="C.UTF-8")
        env.pop("LC_ALL", None)
        setup = subprocess.run(["bash", "-c", 'source "$1/windows/wine-env.sh" >&2 && env -0', "bash", REPO],
                               env=env, capture_output=True)
        if setup.returncode != 0:
            raise Failure("windows/wine-env.sh could not make the installer tests' prefix:\n"
                          + setup.stderr.decode(errors="replace"))
        self.env = dict(item.split("=", 1) for item in setup.stdout.decode().split("\0") if "=" in item)
        self.root = self.env["WINEPREFIX"]
        self.drive_c = os.path.join(self.root, "drive_c")

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True)

    def run(self, *args, timeout=120, check=True):
        r = subprocess.run(["wine", *args], env=self.env, capture_output=True, timeout=timeout)
        if check and r.returncode != 0:
            raise Failure("wine %s ended with status %d:\n%s" % (" ".join(args), r.returncode,
                                                                 r.stderr.decode(errors="replace")[-2000:]))
        return r

    def unix_path(self, windows_path):
        out = subprocess.run(["winepath", "-u", windows_path], env=self.env, capture_output=True, text=True)
        return out.stdout.strip()

    def windows_path(self, unix_path):
        out = subprocess.run(["winepath", "-w", unix_path], env=self.env, capture_output=True, text=True)
        return out.stdout.strip()

    def tree(self, key):
        """key and every key under it with their values, as parse_reg_export gives them; None when
        there is no such key."""
        out = os.path.join(self.work, "export.reg")
        r = subprocess.run(["wine", "reg", "export", key, self.windows_path(out), "/y"], env=self.env,
                           capture_output=True)
        if r.returncode != 0:
            if b"Unable to find" in r.stdout + r.stderr:
                return None
            raise Failure("wine reg export %s failed (%d): %s" % (key, r.returncode, (r.stdout + r.stderr).decode(
                errors="replace")[-1000:]))
        with open(out, "rb") as f:
            keys = parse_reg_export(f.read().decode("utf-16"))
        os.remove(out)
        return keys

    def key(self, key):
        """The values of a key ({} for a key without values), or None when there is no such key."""
        keys = self.tree(key)
        return None if keys is None else keys.get(key, {})

    def value(self, key, name=""):
        values = self.key(key)
        if values is None or name not in values:
            return None
        return values[name][1]

    def add(self, key, name, data, kind="REG_SZ"):
        self.run("reg", "add", key, *(["/ve"] if name == "" else ["/v", name]), "/t", kind, "/d", data, "/f")

    def files(self):
        """Every file and folder under drive_c (symbolic links not followed), relative to it, except
        the temporary folders, where an uninstaller leaves its copy for Windows to delete later."""
        found = set()
        for root, dirs, names in os.walk(self.drive_c):
            rel = os.path.relpath(root, self.drive_c)
            dirs[:] = [d for d in dirs if d.lower() not in ("temp", "tmp")]
            for name in dirs + names:
                found.add(os.path.normpath(os.path.join(rel, name)))
        return found


class Installation:
    """What a test knows of the prefix's fenx: where things are, in Windows and Unix terms."""

    def __init__(self, prefix, folder):
        self.prefix = prefix
        self.folder = folder
        self.unix_folder = prefix.unix_path(folder)
        local = prefix.value(SHELL_FOLDERS, "Local AppData")
        self.tiled_extension = prefix.unix_path(local + r"\Tiled\extensions\fenx-level.js")
        self.tiled_setting = prefix.unix_path(local + r"\Tiled\fenx-level.txt")
        self.shortcut = prefix.unix_path(prefix.value(SHELL_FOLDERS, "AppData") + "\\" + SHORTCUT)


# --- the checks -----------------------------------------------------------------------------------

def expect_equal(what, got, wanted):
    if got != wanted:
        raise Failure("%s: %r, not %r" % (what, got, wanted))


def check_icon(icon):
    """fenxview.ico holds the six sizes, each with the pixels of the PNG icon beside it."""
    sizes = (16, 32, 48, 64, 128, 256)
    ico = Image.open(icon)
    expect_equal("the sizes in fenxview.ico", sorted(ico.info.get("sizes", ())), [(n, n) for n in sizes])
    for n in sizes:
        ico.size = (n, n)
        ico.load()
        png = Image.open(os.path.join(os.path.dirname(icon), "fenxview-%d.png" % n)).convert("RGBA")
        if list(ico.convert("RGBA").getdata()) != list(png.getdata()):
            raise Failure("fenxview.ico's %d by %d image differs from fenxview-%d.png" % (n, n, n))


def check_files(inst, package, icon):
    """Every file of the package, the icon and the uninstaller, with the package's bytes."""
    for root, _, names in os.walk(package):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), package)
            installed = os.path.join(inst.unix_folder, rel)
            if not os.path.isfile(installed):
                raise Failure("%s was not installed (the folder holds %s)"
                              % (rel, sorted(os.listdir(inst.unix_folder))))
            if not filecmp.cmp(installed, os.path.join(root, name), shallow=False):
                raise Failure("%s differs from the package's" % rel)
    if not filecmp.cmp(os.path.join(inst.unix_folder, "fenxview.ico"), icon, shallow=False):
        raise Failure("fenxview.ico differs from the built icon")
    check_icon(icon)
    if not os.path.isfile(os.path.join(inst.unix_folder, "uninstall.exe")):
        raise Failure("no uninstall.exe in %s" % inst.folder)


def check_registry(prefix, inst, version):
    exe = inst.folder + "\\fenxview.exe"
    expect_equal("the ProgID's name", prefix.value(CLASSES + "\\" + PROGID), "FENX TOLMAR level")
    progid = CLASSES + "\\" + PROGID
    expect_equal("the ProgID's icon", prefix.value(progid + r"\DefaultIcon"), inst.folder + "\\fenxview.ico")
    expect_equal("the open command", prefix.value(progid + r"\shell\open\command"), '"%s" "%%1"' % exe)
    for ext, (default, listed) in INSTALLED_TYPES.items():
        key = CLASSES + "\\." + ext
        expect_equal("the default program of .%s" % ext, prefix.value(key), default)
        expect_equal(".%s's Open with list" % ext, set(prefix.key(key + r"\OpenWithProgids") or {}), listed)
    entry = prefix.key(UNINSTALL_KEY)
    if entry is None:
        raise Failure("no uninstall entry")
    uninstaller = inst.folder + "\\uninstall.exe"
    for name, wanted in (("DisplayName", "FENX TOLMAR Level Viewer"), ("DisplayVersion", version),
                         ("Publisher", "fenx developers"), ("InstallLocation", inst.folder),
                         ("DisplayIcon", inst.folder + "\\fenxview.ico"),
                         ("UninstallString", '"%s"' % uninstaller), ("QuietUninstallString", '"%s" /S' % uninstaller)):
        expect_equal("the uninstall entry's " + name, entry.get(name, (None, None))[1], wanted)
    size = entry.get("EstimatedSize", (None, 0))[1]
    if not 1000 < size < 100000:
        raise Failure("the uninstall entry's EstimatedSize is %r KB" % size)


def check_tiled(inst):
    if not filecmp.cmp(inst.tiled_extension, os.path.join(inst.unix_folder, "tiled", "fenx-level.js"), shallow=False):
        raise Failure("the Tiled extension differs from the package's")
    with open(inst.tiled_setting, "rb") as f:
        expect_equal("fenx-level.txt", f.read(), (inst.folder + "\\fenxtool.exe\n").encode("utf-8"))


def wait_uninstalled(prefix, inst):
    """The uninstaller (run from Apps & features' command) copies itself away and ends at once; its
    copy's last act is removing the uninstall entry."""
    wait_for("the uninstaller to remove its entry and %s" % inst.folder,
             lambda: prefix.key(UNINSTALL_KEY) is None and not os.path.exists(inst.unix_folder),
             timeout=60, interval=0.3)


def uninstall(prefix, inst):
    command = prefix.value(UNINSTALL_KEY, "QuietUninstallString")
    if not command:
        raise Failure("no QuietUninstallString in the uninstall entry")
    prefix.run(*split_command_line(command))
    wait_uninstalled(prefix, inst)


def check_nothing_left(prefix, files_before, classes_before, extra_files=()):
    """No file, folder or registry value of ours; other programs' keep theirs."""
    left = prefix.files() - files_before - {os.path.normpath(p) for p in extra_files}
    gone = files_before - prefix.files()
    if left:
        raise Failure("the uninstaller left %s" % sorted(left))
    if gone:
        raise Failure("the uninstaller removed what was not its own: %s" % sorted(gone))
    expect_equal("the user's classes after the uninstall", prefix.tree(CLASSES), classes_before)
    expect_equal("the user's PATH after the uninstall", prefix.value(ENVIRONMENT, "Path"), USER_PATH)
    for key in (UNINSTALL_KEY, CLASSES + "\\" + PROGID):
        if prefix.key(key) is not None:
            raise Failure("%s is still there" % key)
    everything = prefix.tree("HKEY_CURRENT_USER") or {}
    ours = [k for k, values in everything.items() if "fenx" in k.lower()
            or any("fenx" in name.lower() or "fenx" in str(v).lower() for name, (_, v) in values.items())]
    if ours:
        raise Failure("the user's registry still names fenx in %s" % ours)


# --- levels through their association --------------------------------------------------------------

def level_set(session, folder, name, ext):
    """The demo level and its tile files, given the extension ext, in folder (made)."""
    os.makedirs(folder, exist_ok=True)
    demo = os.path.join(session.package, "demo")
    for tile in TILE_FILES:
        shutil.copy(os.path.join(demo, tile + ".FT1"), os.path.join(folder, tile + "." + ext))
    level = os.path.join(folder, name)
    shutil.copy(os.path.join(demo, "DEMO.FT1"), level)
    return level


def open_command(prefix, ext, through_open_with=False):
    """The command Explorer runs for a double-click on a .ext file (its default ProgID's), or for
    choosing fenx in its Open with list."""
    if through_open_with:
        listed = prefix.key(CLASSES + "\\." + ext + r"\OpenWithProgids") or {}
        if PROGID not in listed:
            raise Failure(".%s's Open with list lacks %s: %s" % (ext, PROGID, sorted(listed)))
        progid = PROGID
    else:
        progid = prefix.value(CLASSES + "\\." + ext)
    command = prefix.value(CLASSES + "\\" + progid + r"\shell\open\command")
    if not command or "%1" not in command:
        raise Failure("the open command of %s is %r" % (progid, command))
    return command


def open_through_association(session, prefix, level, through_open_with=False):
    """The viewer started as Explorer starts it: the open command with %1 replaced by the level's
    Windows path, split as Windows splits a command line, in the level's folder."""
    ext = level.rsplit(".", 1)[1]
    command = open_command(prefix, ext, through_open_with).replace("%1", prefix.windows_path(level))
    program, *args = split_command_line(command)
    return session.start_viewer(*args, program=program, cwd=os.path.dirname(level))


def expect_level_shown(session, prefix, level, through_open_with=False):
    viewer = open_through_association(session, prefix, level, through_open_with)
    window = session.wait_window(VIEWER_TITLE + " - " + os.path.basename(level))
    session.wait_frame(session.client_area(window), session.render(level, view=(0, 0)), "the level at cell 0,0")
    session.key(window, "Escape")
    session.expect_exit(viewer)


# --- the cases ------------------------------------------------------------------------------------

class Run:
    def __init__(self, args):
        self.args = args
        self.package = os.path.abspath(args.package)
        self.installer = os.path.abspath(args.installer)
        self.icon = os.path.abspath(args.icon)
        self.failures = os.path.abspath(args.failures)
        work = os.path.abspath(args.work)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        self.work = work
        self.prefix = Prefix(work)
        self.inst = None
        # Another program holds .FT1, and the user has a PATH of their own.
        p = self.prefix
        p.add(CLASSES + "\\" + OTHER_PROGID + r"\shell\open\command", "", r'"C:\Other\other.exe" "%1"')
        p.add(CLASSES + r"\.FT1", "", OTHER_PROGID)
        p.add(CLASSES + r"\.FT3\OpenWithProgids", OTHER_PROGID, "", kind="REG_NONE")
        p.add(ENVIRONMENT, "Path", USER_PATH, kind="REG_EXPAND_SZ")
        self.files_before = p.files()
        self.classes_before = p.tree(CLASSES)

    def session(self, case):
        # The viewer cases' helpers, on the installed programs and this prefix.
        from fenxview_wine_e2e import Session
        saved = dict(os.environ)
        os.environ.clear()
        os.environ.update(self.prefix.env)
        try:
            return Session(self.inst.unix_folder, self.failures, case)
        finally:
            os.environ.clear()
            os.environ.update(saved)


def case_bad_option(run):
    """An option value the installer does not know: status 2, nothing installed."""
    r = run.prefix.run(run.installer, "/S", "/TILED=maybe", check=False)
    expect_equal("the installer's status for /TILED=maybe", r.returncode, 2)
    if run.prefix.key(UNINSTALL_KEY) is not None:
        raise Failure("the installer went on after /TILED=maybe")


def check_default_install(run):
    """What an install with the default choices into the default folder leaves."""
    p = run.prefix
    run.inst = Installation(p, p.value(SHELL_FOLDERS, "Local AppData") + r"\Programs\fenx")
    check_files(run.inst, run.package, run.icon)
    check_registry(p, run.inst, run.args.version)
    check_tiled(run.inst)
    expect_equal("the user's PATH (fenxtool on PATH is off by default)", p.value(ENVIRONMENT, "Path"), USER_PATH)


def case_interactive_install(run):
    """The installer's pages, each passed with its default button, as a user who keeps the defaults:
    the "Level files" page tells which extensions the viewer takes and what a tile file does; then
    the uninstall."""
    p = run.prefix
    control = os.path.join(run.work, "dialog_control.exe")
    built = subprocess.run(["x86_64-w64-mingw32-gcc-posix", "-O2", "-municode", "-static", "-o", control,
                            os.path.join(HERE, "dialog_control.c")], capture_output=True, text=True)
    if built.returncode != 0:
        raise Failure("dialog_control.c does not compile:\n" + built.stderr)
    title = "FENX TOLMAR Level Viewer %s Setup" % run.args.version

    def page_with(marker):
        r = subprocess.run(["wine", control, title], env=p.env, capture_output=True)
        text = " ".join(r.stdout.decode("utf-8", "replace").split())
        return text if marker in text else None

    def press(button, marker):
        """The button clicked (by a message, not a key: no focus to lose), then the page with marker."""
        r = subprocess.run(["wine", control, title, button], env=p.env, capture_output=True)
        if r.returncode != 0:
            raise Failure("the installer shows no button %r; its page says %r" % (button, page_with("")))
        return wait_for("the installer's page with %r after %s" % (marker, button), lambda: page_with(marker),
                        timeout=30, interval=0.3)

    log = open(os.path.join(run.work, "interactive-install.log"), "w+")
    installer = subprocess.Popen(["wine", run.installer], env=dict(p.env, WINEDEBUG="err+all"), stdout=log,
                                 stderr=subprocess.STDOUT)
    try:
        # A fresh prefix's first window (fonts and all) can take long on a loaded machine.
        try:
            wait_for("the installer's first page", lambda: page_with("Choose Components"), timeout=120, interval=0.5)
        except Failure:
            log.seek(0)
            raise Failure("the installer's first page did not appear (the installer %s); Wine said:\n%s"
                          % ("is running" if installer.poll() is None else "ended with %d" % installer.returncode,
                             log.read()[-3000:]))
        page = press("Next >", "Level files")
        for said in ['.FT1 files: they stay with the program that opens them now (%s); the viewer is added to '
                     'their "Open with" list.' % OTHER_PROGID,
                     ".FT2 files: a double-click opens them in the viewer.",
                     ".FT3 files: a double-click opens them in the viewer.",
                     "a double-clicked tile file starts the viewer, which ends at once without a window"]:
            if said not in page:
                raise Failure("the Level files page does not say %r; it says %r" % (said, page))
        press("Next >", "Choose Install Location")
        press("Install", "Completing")
        subprocess.run(["wine", control, title, "Finish"], env=p.env, capture_output=True)
        expect_equal("the installer's exit status", installer.wait(timeout=30), 0)
    finally:
        if installer.poll() is None:
            installer.kill()
            installer.wait()
    check_default_install(run)
    uninstall(p, run.inst)
    check_nothing_left(p, run.files_before, run.classes_before)


def case_silent_install(run):
    """A silent install with the defaults."""
    run.prefix.run(run.installer, "/S")
    check_default_install(run)


def case_start_menu_entry(run):
    """The Start menu entry starts the viewer in the user's Documents folder."""
    link = read_shell_link(run.inst.shortcut)
    expect_equal("the Start menu entry's target", link["target"], run.inst.folder + "\\fenxview.exe")
    expect_equal("the Start menu entry's working folder", link["working_dir"],
                 run.prefix.value(SHELL_FOLDERS, "Personal"))
    expect_equal("the Start menu entry's icon", link["icon"], run.inst.folder + "\\fenxview.ico")


def case_levels_through_association(run):
    """A double-clicked .FT2 level in a Greek and Japanese folder; the installed demo (.FT1, held by
    another program) through the Open with list; a double-clicked tile file: no window, status 0."""
    s = run.session("levels_through_association")
    try:
        level = level_set(s, os.path.join(s.work, "Ελληνικά 日本"), "Επίπεδο.FT2", "FT2")
        expect_level_shown(s, run.prefix, level)
        demo = os.path.join(run.inst.unix_folder, "demo", "DEMO.FT1")
        expect_level_shown(s, run.prefix, demo, through_open_with=True)
        viewer = open_through_association(s, run.prefix, os.path.join(os.path.dirname(level), "BACK0.FT2"))
        s.expect_exit(viewer)
        if s.windows_titled_like("^" + ere_escape(VIEWER_TITLE + " - BACK0.FT2")):
            raise Failure("a window opened for a tile file")
    finally:
        s.close()


def case_silent_uninstall(run):
    """The uninstall entry's quiet command: nothing of ours is left, the other program's .FT1 is."""
    uninstall(run.prefix, run.inst)
    check_nothing_left(run.prefix, run.files_before, run.classes_before)
    expect_equal("the other program's .FT1", run.prefix.value(CLASSES + r"\.FT1"), OTHER_PROGID)


def case_upgrade(run):
    """An older version (one more file, fenxtool on PATH, a folder in Greek and Japanese letters),
    then this one over it with no options: the old file is gone, the choices and the folder kept."""
    p = run.prefix
    old_package = os.path.join(run.work, "old-package")
    shutil.copytree(run.package, old_package)
    dropped = os.path.join("manual", "changes-0.9.txt")
    with open(os.path.join(old_package, dropped), "w") as f:
        f.write("A file the next version no longer ships.\r\n")
    old_installer = os.path.join(run.work, "fenx-0.9-setup.exe")
    built = subprocess.run([os.path.join(REPO, "windows", "installer", "make-installer.sh"), old_package, run.icon,
                            "0.9", old_installer], capture_output=True, text=True)
    if built.returncode != 0:
        raise Failure("the older installer could not be built:\n" + built.stdout + built.stderr)

    # /D= takes the rest of the command line, spaces and all, unquoted: Wine would quote an argument
    # with a space, so the line goes through cmd as a user types it.
    p.run("cmd", "/c", "%s /S /PATH=yes /D=%s" % (p.windows_path(old_installer), UNICODE_FOLDER))
    run.inst = Installation(p, UNICODE_FOLDER)
    check_files(run.inst, old_package, run.icon)
    check_registry(p, run.inst, "0.9")
    check_tiled(run.inst)
    expect_equal("the PATH with fenxtool on it", p.value(ENVIRONMENT, "Path"), USER_PATH + ";" + UNICODE_FOLDER)

    p.run(run.installer, "/S")
    if os.path.exists(os.path.join(run.inst.unix_folder, dropped)):
        raise Failure("%s, which this version no longer ships, is still there after the upgrade" % dropped)
    check_files(run.inst, run.package, run.icon)
    check_registry(p, run.inst, run.args.version)
    check_tiled(run.inst)
    expect_equal("the PATH after the upgrade", p.value(ENVIRONMENT, "Path"), USER_PATH + ";" + UNICODE_FOLDER)
    s = run.session("upgrade")
    try:
        level = level_set(s, os.path.join(s.work, "levels"), "LEVEL.FT3", "FT3")
        expect_level_shown(s, p, level)
    finally:
        s.close()

    # The user points the Tiled extension at another fenxtool: the uninstaller leaves that setting.
    with open(run.inst.tiled_setting, "w", encoding="utf-8") as f:
        f.write("C:\\Other\\fenxtool.exe\n")
    uninstall(p, run.inst)
    setting = os.path.relpath(os.path.realpath(run.inst.tiled_setting), os.path.realpath(p.drive_c))
    check_nothing_left(p, run.files_before, run.classes_before,
                       extra_files=[setting, os.path.dirname(setting)])
    with open(run.inst.tiled_setting, encoding="utf-8") as f:
        expect_equal("the Tiled setting the user changed", f.read(), "C:\\Other\\fenxtool.exe\n")
    os.remove(run.inst.tiled_setting)  # the user's own, made by the test: gone for the next case
    os.rmdir(os.path.dirname(run.inst.tiled_setting))


def case_long_path_left_alone(run):
    """A PATH longer than the installer's strings hold (1024 characters) would come back cut: with
    /PATH=yes it is left exactly as it was, and the rest installs and uninstalls as ever."""
    p = run.prefix
    long_path = ";".join("C:\\Tools\\set %02d\\bin" % n for n in range(60))
    p.add(ENVIRONMENT, "Path", long_path, kind="REG_EXPAND_SZ")
    p.run(run.installer, "/S", "/PATH=yes")
    run.inst = Installation(p, p.value(SHELL_FOLDERS, "Local AppData") + r"\Programs\fenx")
    check_files(run.inst, run.package, run.icon)
    expect_equal("the long PATH after the install", p.value(ENVIRONMENT, "Path"), long_path)
    uninstall(p, run.inst)
    expect_equal("the long PATH after the uninstall", p.value(ENVIRONMENT, "Path"), long_path)
    p.add(ENVIRONMENT, "Path", USER_PATH, kind="REG_EXPAND_SZ")
    check_nothing_left(p, run.files_before, run.classes_before)


CASES = [
    ("bad_option", case_bad_option),
    ("interactive_install", case_interactive_install),
    ("silent_install", case_silent_install),
    ("start_menu_entry", case_start_menu_entry),
    ("levels_through_association", case_levels_through_association),
    ("silent_uninstall", case_silent_uninstall),
    ("upgrade", case_upgrade),
    ("long_path_left_alone", case_long_path_left_alone),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--installer", required=True)
    parser.add_argument("--package", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--failures", default=None)
    args = parser.parse_args()
    args.failures = args.failures or os.path.join(args.work, "failures")
    if not os.environ.get("DISPLAY"):
        print("installer_wine_e2e: DISPLAY is not set", file=sys.stderr)
        return 2
    start = time.monotonic()
    try:
        run = Run(args)
    except Failure as error:
        print("FAIL the installer tests' prefix: %s" % error, flush=True)
        return 1
    print("     the installer tests' prefix %5.1f s" % (time.monotonic() - start), flush=True)
    failed = None
    try:
        for name, case in CASES:
            start = time.monotonic()
            try:
                case(run)
                print("PASS %-28s %5.1f s" % (name, time.monotonic() - start), flush=True)
            except Exception as error:  # the later cases stand on this one: stop here
                detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
                print("FAIL %-28s %5.1f s: %s" % (name, time.monotonic() - start, detail), flush=True)
                failed = name
                break
    finally:
        run.prefix.stop()
    if not failed:
        shutil.rmtree(os.path.join(run.work, "cache"), ignore_errors=True)  # the prefix: 700 MB
    if failed:
        skipped = [name for name, _ in CASES[[n for n, _ in CASES].index(failed) + 1:]]
        if skipped:
            print("not run (they stand on %s): %s" % (failed, ", ".join(skipped)), flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
