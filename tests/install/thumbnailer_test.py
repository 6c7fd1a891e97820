"""Level thumbnails on the desktop, as the desktop's own thumbnail services make them, headless:

- GNOME's thumbnail factory (GnomeDesktop.DesktopThumbnailFactory through python3-gi, which runs
  the thumbnailer under bubblewrap). It takes thumbnailers only from the system's
  /usr/share/thumbnailers and programs only from /usr, so the Debian package made from the build
  is laid over the system's /usr with an overlay mount in a mount namespace of this test's own
  (unshare): the factory sees the package as installed, and nothing of the machine changes, whatever
  becomes of the test. Its sandbox shows the thumbnailer a copy of the level alone: the words-only
  picture, with the tile files beside the level or without.
- Xfce's tumbler through dbus-run-session, its Queue method called over D-Bus, on an installation by
  `cmake --install` (found through PATH and XDG_DATA_DIRS): the level's picture with the tile files
  beside it, the words-only one without.
- The Exec line itself, read from the installed file and run with its fields replaced: on a level,
  on files that are no level, on damaged ones; exit 1 and nothing written for no level, never a
  crash, a hang or a half-written PNG.
- The AppStream metadata validated, and its file type, the thumbnailer's and the MIME file's the same.

    thumbnailer_test.py --build BUILD --source SOURCE [--keep]

Prints one line per check and "N passed, N failed"; exit status 1 when any failed. Run with Debian's
/usr/bin/python3 (gi and PIL).
"""
import argparse
import glob
import hashlib
import io
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import traceback
import urllib.parse

from PIL import Image

CHECKS = []
MIME_TYPE = "application/x-fenx-level"
TIMEOUT = 60


def check(function):
    CHECKS.append(function)
    return function


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def run(args, ok=True, **kwargs):
    kwargs.setdefault("timeout", TIMEOUT)
    r = subprocess.run(args, capture_output=True, text=True, **kwargs)
    if ok and r.returncode != 0:
        raise Failure("%s: exit status %d\n%s%s" % (" ".join(args), r.returncode, r.stdout, r.stderr))
    return r


def pixels(path_or_bytes):
    data = path_or_bytes if isinstance(path_or_bytes, bytes) else open(path_or_bytes, "rb").read()
    image = Image.open(io.BytesIO(data))
    return image.size, image.convert("RGB").tobytes()


def cache_name(uri):
    """The thumbnail's file in a cache folder, as the freedesktop thumbnail cache names it."""
    return hashlib.md5(uri.encode()).hexdigest() + ".png"


class Setup:
    """The package made from the build and unpacked; the build installed by cmake --install; levels."""

    def __init__(self, build, source):
        self.build, self.source = build, source
        self.work = tempfile.mkdtemp(prefix="fenx-thumbnailer-")
        packages = os.path.join(self.work, "packages")
        run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", packages],
            timeout=300)
        # The end-user package (a -dev package beside it holds the library for tool writers).
        debs = glob.glob(os.path.join(packages, "fenx_*.deb"))
        if len(debs) != 1:
            raise Failure("cpack made %s" % os.listdir(packages))
        self.deb = debs[0]
        self.package_root = os.path.join(self.work, "package")
        run(["dpkg", "-x", self.deb, self.package_root])
        self.installed = os.path.join(self.work, "installed")
        run(["cmake", "--install", build, "--prefix", self.installed], timeout=300)
        self.fenxtool = os.path.join(self.installed, "bin", "fenxtool")

        # The demo level with its tile files (in a folder whose name needs quoting in a shell and
        # escaping in a URI); the same level alone; a level of other words alone; files that are no
        # level.
        self.files = os.path.join(self.work, "files")
        run([self.fenxtool, "demo", os.path.join(self.files, "with tiles, it's 100% & more")])
        self.with_tiles = os.path.join(self.files, "with tiles, it's 100% & more", "DEMO.FT1")
        os.makedirs(os.path.join(self.files, "alone"))
        self.alone = os.path.join(self.files, "alone", "DEMO.FT1")
        shutil.copy(self.with_tiles, self.alone)
        words = open(self.with_tiles, "rb").read()
        self.other = os.path.join(self.files, "alone", "OTHER.FT2")
        with open(self.other, "wb") as f:
            f.write(words[5120:] + words[:5120])  # its rows moved down
        self.short = os.path.join(self.files, "alone", "SHORT.FT1")
        with open(self.short, "wb") as f:
            f.write(words[:23000])
        self.text = os.path.join(self.files, "alone", "README.FT3")
        with open(self.text, "w") as f:
            f.write("not a level\n")

    def expected(self, level, size, words_only):
        """fenxtool thumbnail's picture of the level at size: of the words alone (the level copied
        where no tile file is) or as it stands."""
        if words_only:
            folder = tempfile.mkdtemp(dir=self.work)
            level = shutil.copy(level, folder)
        out = os.path.join(self.work, "expected.png")
        run([self.fenxtool, "thumbnail", level, "-o", out, "--size", str(size)])
        picture = pixels(out)
        os.remove(out)
        return picture


# --- GNOME's thumbnail factory, the package laid over /usr in a mount namespace ---------------------

GNOME_SIZES = {"NORMAL": 128, "LARGE": 256}


def gnome_inside(package_root, scratch, requests):
    """Runs in the test's own mount namespace: lays the package over /usr, then asks the factory for
    each (path, size name) of requests. Prints JSON: per request what it made."""
    upper, workdir = os.path.join(scratch, "upper"), os.path.join(scratch, "workdir")
    os.makedirs(upper)
    os.makedirs(workdir)
    subprocess.run(["mount", "--make-rprivate", "/"], check=True)
    subprocess.run(["mount", "-t", "overlay", "overlay", "-o", "lowerdir=%s:/usr,upperdir=%s,workdir=%s" % (
        os.path.join(package_root, "usr"), upper, workdir), "/usr"], check=True)
    # As the package's trigger does on installation; written into the overlay's upper layer.
    subprocess.run(["update-mime-database", "/usr/share/mime"], check=True)
    import gi
    gi.require_version("GnomeDesktop", "3.0")
    from gi.repository import GLib, Gio, GnomeDesktop
    results = []
    for path, size_name in requests:
        f = Gio.File.new_for_path(path)
        info = f.query_info("standard::content-type,time::modified", 0, None)
        mime, mtime, uri = info.get_content_type(), info.get_attribute_uint64("time::modified"), f.get_uri()
        factory = GnomeDesktop.DesktopThumbnailFactory.new(getattr(GnomeDesktop.DesktopThumbnailSize, size_name))
        result = {"mime": mime, "can": bool(factory.can_thumbnail(uri, mime, mtime))}
        try:
            picture = factory.generate_thumbnail(uri, mime)
            factory.save_thumbnail(picture, uri, mtime)
            result["saved"] = factory.lookup(uri, mtime)
        except GLib.Error as e:
            result["error"] = e.message
        results.append(result)
    print(json.dumps(results))


def gnome_factory(s, requests):
    scratch = tempfile.mkdtemp(dir=s.work)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_DIRS="/usr/share",
               XDG_DATA_HOME=os.path.join(home, "share"))
    program = ["/usr/bin/python3", "-B", os.path.abspath(__file__), "--gnome-inside", s.package_root, scratch,
               json.dumps(requests)]
    if os.geteuid() == 0:
        namespace = ["unshare", "--mount", "--propagation", "private"]
    else:
        namespace = ["unshare", "--map-root-user", "--mount", "--propagation", "private"]
    r = run(namespace + program, ok=False, env=env)
    if r.returncode != 0 and ("unshare failed" in r.stderr or "mount:" in r.stderr):
        raise Skip("no mount namespace with an overlay here: " + r.stderr.strip().splitlines()[-1])
    if r.returncode != 0:
        raise Failure("the factory's run: exit status %d\n%s%s" % (r.returncode, r.stdout, r.stderr))
    return json.loads(r.stdout.strip().splitlines()[-1])


@check
def gnome_factory_draws_levels_from_their_words_in_its_sandbox(s):
    requests = [(s.with_tiles, "NORMAL"), (s.alone, "NORMAL"), (s.with_tiles, "LARGE"), (s.other, "NORMAL")]
    results = gnome_factory(s, [(path, size) for path, size in requests])
    wrong = []
    for (path, size_name), result in zip(requests, results):
        name = "%s (%s)" % (os.path.relpath(path, s.files), size_name)
        if result["mime"] != MIME_TYPE or not result["can"]:
            wrong.append("%s: type %s, can thumbnail %s" % (name, result["mime"], result["can"]))
            continue
        if "saved" not in result or not result["saved"]:
            wrong.append("%s: no thumbnail: %s" % (name, result.get("error")))
            continue
        # The sandbox shows a copy of the level alone, whether the tile files lie beside it or not.
        if pixels(result["saved"]) != s.expected(path, GNOME_SIZES[size_name], words_only=True):
            wrong.append("%s: the cached thumbnail is not the words-only picture" % name)
    if wrong:
        raise Failure("; ".join(wrong))


@check
def gnome_factory_makes_no_thumbnail_of_a_file_that_is_no_level(s):
    results = gnome_factory(s, [(s.short, "NORMAL"), (s.text, "NORMAL")])
    for path, result in zip((s.short, s.text), results):
        if result.get("saved") or "error" not in result:
            raise Failure("%s: the factory made a thumbnail: %s" % (path, result))


# --- tumbler, on the installation by cmake --install ---------------------------------------------------

TUMBLER_CLIENT = r"""
import json, sys
from gi.repository import Gio, GLib
uris, flavor = json.loads(sys.argv[1]), sys.argv[2]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
loop, events = GLib.MainLoop(), []
name = "org.freedesktop.thumbnails.Thumbnailer1"
path = "/org/freedesktop/thumbnails/Thumbnailer1"
def signal(connection, sender, object_path, interface, member, parameters):
    events.append([member] + list(parameters.unpack()))
    if member == "Finished":
        loop.quit()
bus.signal_subscribe(None, name, None, path, None, Gio.DBusSignalFlags.NONE, signal)
bus.call_sync(name, path, name, "Queue", GLib.Variant("(asasssu)", (uris, ["%s"] * len(uris), flavor, "default", 0)),
              None, Gio.DBusCallFlags.NONE, -1, None)
GLib.timeout_add_seconds(30, loop.quit)
loop.run()
print(json.dumps(events))
""" % MIME_TYPE


def tumbler(s, paths, flavor):
    """Asks tumbler, started on a session bus of its own, for thumbnails of paths: {path: the
    cached thumbnail's path or None}, and the signals' errors."""
    scratch = tempfile.mkdtemp(dir=s.work)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    cache = os.path.join(home, "cache")
    # The session bus starts tumbler with this environment: the installation by cmake --install.
    env = dict(os.environ, HOME=home, XDG_CACHE_HOME=cache, XDG_DATA_HOME=os.path.join(home, "share"),
               XDG_DATA_DIRS=os.path.join(s.installed, "share") + ":/usr/share",
               PATH=os.path.join(s.installed, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
    uris = ["file://" + urllib.parse.quote(p) for p in paths]
    r = run(["dbus-run-session", "--", "/usr/bin/python3", "-c", TUMBLER_CLIENT, json.dumps(uris), flavor], env=env)
    events = json.loads(r.stdout.strip().splitlines()[-1])
    if not events or events[-1][0] != "Finished":
        raise Failure("tumbler did not finish: %s\n%s" % (events, r.stderr))
    made = {}
    for p, uri in zip(paths, uris):
        cached = os.path.join(cache, "thumbnails", flavor, cache_name(uri))
        made[p] = cached if os.path.exists(cached) else None
    errors = [e for e in events if e[0] == "Error"]
    return made, errors


@check
def tumbler_draws_the_level_with_its_tile_files_and_the_words_without(s):
    for flavor, size in (("normal", 128), ("large", 256)):
        made, errors = tumbler(s, [s.with_tiles, s.alone, s.other], flavor)
        wrong = []
        for path, words_only in ((s.with_tiles, False), (s.alone, True), (s.other, True)):
            name = "%s (%s)" % (os.path.relpath(path, s.files), flavor)
            if not made[path]:
                wrong.append("%s: no thumbnail" % name)
            elif pixels(made[path]) != s.expected(path, size, words_only=words_only):
                wrong.append("%s: not the %s picture" % (name, "words-only" if words_only else "level's"))
        if wrong:
            raise Failure("; ".join(wrong) + (" (tumbler's errors: %s)" % errors if errors else ""))
    # The level's own picture and the words-only one differ, or the above would prove nothing.
    if s.expected(s.with_tiles, 128, words_only=False) == s.expected(s.with_tiles, 128, words_only=True):
        raise Failure("the level's picture is its words-only picture")


@check
def tumbler_makes_no_thumbnail_of_a_file_that_is_no_level(s):
    made, errors = tumbler(s, [s.short, s.text], "normal")
    if any(made.values()):
        raise Failure("thumbnails of files that are no level: %s" % made)
    if len(errors) != 2:
        raise Failure("tumbler's errors: %s" % errors)


# --- the Exec line, run as a thumbnail service runs it -------------------------------------------------

def thumbnailer_entry(root):
    path = os.path.join(root, "share", "thumbnailers", "fenx.thumbnailer")
    entry = {}
    lines = open(path).read().splitlines()
    if not lines or lines[0] != "[Thumbnailer Entry]":
        raise Failure("%s does not start with [Thumbnailer Entry]" % path)
    for line in lines[1:]:
        if line and not line.startswith("#"):
            key, _, value = line.partition("=")
            entry[key] = value
    return entry


def run_exec_line(s, level, output, size=128, timeout=20):
    """The installed Exec line with its fields replaced, run with the package's programs on PATH."""
    entry = thumbnailer_entry(os.path.join(s.package_root, "usr"))
    fields = {"i": level, "u": "file://" + urllib.parse.quote(level), "o": output, "s": str(size), "%": "%"}
    args = [re.sub(r"%(.)", lambda m: fields[m.group(1)], word) for word in shlex.split(entry["Exec"])]
    env = dict(os.environ, PATH=os.path.join(s.package_root, "usr", "bin") + ":/usr/bin:/bin")
    try:
        return subprocess.run(args, capture_output=True, text=True, env=env, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("%s hangs" % " ".join(args))


@check
def the_installed_entry_runs_fenxtool_thumbnail_for_levels(s):
    for root in (os.path.join(s.package_root, "usr"), s.installed):
        entry = thumbnailer_entry(root)
        if entry.get("TryExec") != "fenxtool" or entry.get("MimeType") != MIME_TYPE + ";":
            raise Failure("%s: %s" % (root, entry))
        for field in ("%i", "%o", "%s"):
            if field not in shlex.split(entry["Exec"]):
                raise Failure("Exec lacks %s: %s" % (field, entry["Exec"]))


@check
def the_exec_line_draws_a_level_fitted_into_the_size(s):
    wrong = []
    for level, size, words_only in ((s.with_tiles, 128, False), (s.with_tiles, 256, False), (s.alone, 256, True),
                                    (s.other, 512, True)):
        for premade in (False, True):  # an output the service made empty, or none
            out = os.path.join(s.work, "exec-out.png")
            if premade:
                open(out, "wb").close()
            r = run_exec_line(s, level, out, size)
            name = "%s at %d%s" % (os.path.relpath(level, s.files), size, ", into an empty file" if premade else "")
            if r.returncode != 0:
                wrong.append("%s: exit status %d: %s" % (name, r.returncode, r.stderr))
            elif pixels(out) != s.expected(level, size, words_only):
                wrong.append("%s: not fenxtool thumbnail's picture" % name)
            elif pixels(out)[0] != (size, size * 1440 // 2048):
                wrong.append("%s: %s" % (name, pixels(out)[0]))
            os.remove(out)
    if wrong:
        raise Failure("; ".join(wrong))


@check
def the_exec_line_writes_nothing_for_what_is_no_level(s):
    folder = os.path.join(s.files, "odd")
    os.makedirs(folder)
    empty = os.path.join(folder, "EMPTY.FT1")
    open(empty, "wb").close()
    long_one = os.path.join(folder, "LONG.FT1")
    with open(long_one, "wb") as f:
        f.write(bytes(23041))
    fifo = os.path.join(folder, "PIPE.FT1")
    os.mkfifo(fifo)
    wrong = []
    for level in (s.short, s.text, empty, long_one, fifo, folder, os.path.join(folder, "MISSING.FT1")):
        for premade in (False, True):
            out = os.path.join(s.work, "exec-none.png")
            if premade:
                open(out, "wb").close()
            r = run_exec_line(s, level, out)
            name = os.path.relpath(level, s.files) + (" (an empty output made)" if premade else "")
            if r.returncode != 1 or not r.stderr.startswith("fenxtool: "):
                wrong.append("%s: exit status %d, %r" % (name, r.returncode, r.stderr))
            if premade and os.path.getsize(out) != 0:
                wrong.append("%s: %d bytes written" % (name, os.path.getsize(out)))
            if not premade and os.path.exists(out):
                wrong.append("%s: an output was written" % name)
            if os.path.exists(out):
                os.remove(out)
            leftovers = [n for n in os.listdir(s.work) if n.startswith(".exec-")]
            if leftovers:
                wrong.append("%s: left %s" % (name, leftovers))
    if wrong:
        raise Failure("; ".join(wrong))


@check
def the_exec_line_draws_damaged_levels_without_crash_or_hang(s):
    """Levels of any words, and tile files that are short, of garbage, of absurd sizes, a folder or
    a FIFO: a complete PNG, or exit 1 and nothing, within the time."""
    import random
    rng = random.Random(25)
    cases = []
    folder = os.path.join(s.files, "damaged")
    os.makedirs(folder)
    noise = os.path.join(folder, "NOISE.FT1")
    with open(noise, "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(23040)))
    cases.append(noise)
    tiles = os.path.dirname(s.with_tiles)
    for damage in ("short", "garbage", "huge-header", "folder", "fifo"):
        sub = os.path.join(folder, damage)
        shutil.copytree(tiles, sub)
        target = os.path.join(sub, "SOLID2.FT1")
        data = open(target, "rb").read()
        os.remove(target)
        if damage == "short":
            open(target, "wb").write(data[:100])
        elif damage == "garbage":
            open(target, "wb").write(bytes(rng.randrange(256) for _ in range(len(data))))
        elif damage == "huge-header":
            open(target, "wb").write(b"\xff\xff\xff")
        elif damage == "folder":
            os.makedirs(target)
        else:
            os.mkfifo(target)
        cases.append(os.path.join(sub, "DEMO.FT1"))
    wrong = []
    for level in cases:
        out = os.path.join(s.work, "exec-damaged.png")
        r = run_exec_line(s, level, out, 256)
        name = os.path.relpath(level, s.files)
        if r.returncode < 0:
            wrong.append("%s: killed by signal %d" % (name, -r.returncode))
        elif r.returncode == 0:
            size, _ = pixels(out)  # a complete PNG, or this raises
            if size != (256, 180):
                wrong.append("%s: %s" % (name, size))
        elif os.path.exists(out):
            wrong.append("%s: exit status %d and an output" % (name, r.returncode))
        if os.path.exists(out):
            os.remove(out)
    if wrong:
        raise Failure("; ".join(wrong))


# --- AppStream --------------------------------------------------------------------------------------

@check
def appstream_metadata_is_valid_and_names_the_level_type(s):
    usr = os.path.join(s.package_root, "usr")
    found = glob.glob(os.path.join(usr, "share", "metainfo", "*.metainfo.xml"))
    if len(found) != 1:
        raise Failure("share/metainfo holds %s" % found)
    metainfo = found[0]
    r = run(["appstreamcli", "validate", "--no-net", "--explain", metainfo], ok=False)
    if r.returncode != 0:
        raise Failure("appstreamcli validate:\n" + r.stdout + r.stderr)
    text = open(metainfo).read()
    if not os.path.basename(metainfo).startswith(re.search(r"<id>([^<]+)</id>", text).group(1) + "."):
        raise Failure("%s is not named after its component's id" % metainfo)
    launchable = re.search(r'<launchable type="desktop-id">([^<]+)</launchable>', text)
    if not launchable or not os.path.exists(os.path.join(usr, "share", "applications", launchable.group(1))):
        raise Failure("the metadata's desktop entry is not installed: %s" % (launchable and launchable.group(1)))
    # One file type, named alike by the MIME file, the metadata, the desktop entry and the thumbnailer.
    mime = open(os.path.join(usr, "share", "mime", "packages", "fenx.xml")).read()
    desktop = open(os.path.join(usr, "share", "applications", launchable.group(1))).read()
    if ('<mime-type type="%s">' % MIME_TYPE not in mime or "<mediatype>%s</mediatype>" % MIME_TYPE not in text
            or "MimeType=%s;" % MIME_TYPE not in desktop):
        raise Failure("the level's file type is not %s everywhere" % MIME_TYPE)
    if not os.path.exists(os.path.join(s.installed, "share", "metainfo", os.path.basename(metainfo))):
        raise Failure("cmake --install does not install the metadata")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--gnome-inside":
        gnome_inside(sys.argv[2], sys.argv[3], json.loads(sys.argv[4]))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    try:
        setup = Setup(args.build, args.source)
    except (Failure, subprocess.TimeoutExpired) as e:
        print("FAIL making the package and the installation: %s" % e)
        print("0 passed, 1 failed")
        return 1
    passed = failed = skipped = 0
    for function in CHECKS:
        try:
            function(setup)
            print("ok   %s" % function.__name__, flush=True)
            passed += 1
        except Skip as e:
            print("skip %s: %s" % (function.__name__, e), flush=True)
            skipped += 1
        except Failure as e:
            print("FAIL %s: %s" % (function.__name__, e), flush=True)
            failed += 1
        except Exception:
            print("FAIL %s:\n%s" % (function.__name__, traceback.format_exc()), flush=True)
            failed += 1
    if args.keep or failed:
        print("scratch folder: %s" % setup.work)
    else:
        shutil.rmtree(setup.work, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed) + (", %d skipped" % skipped if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
