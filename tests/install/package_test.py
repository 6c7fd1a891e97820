"""The Debian packages as a user and a tool writer get them: fenx (the programs) and fenx-dev (the
library), made by CPack from the build, checked by lintian, each unpacked into a scratch root of
its own (dpkg -x, never installed on the machine), and then used from there: the installed fenxtool
and fenxview (under X, with the sprite sheet from share/fenx/ and the open-file dialog from the
installed module), the desktop entry and file types, the manual pages and completions, and the
example program built on the unpacked fenx-dev alone through CMake and pkg-config.

    package_test.py --build BUILD --source SOURCE --version VERSION [--keep]

Prints one line per check and "N passed, N failed"; exit status 1 when any failed.
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import x11_session  # noqa: E402
from PIL import Image  # noqa: E402

CHECKS = []


def check(function):
    CHECKS.append(function)
    return function


class Failure(Exception):
    pass


def run(args, ok=True, **kwargs):
    r = subprocess.run(args, capture_output=True, text=True, **kwargs)
    if ok and r.returncode != 0:
        raise Failure("%s: exit status %d\n%s%s" % (" ".join(args), r.returncode, r.stdout, r.stderr))
    return r


class Package:
    """The packages made from the build and their unpacked roots: usr/ of fenx, dev_usr/ of fenx-dev."""

    def __init__(self, build, source, version):
        self.build, self.source, self.version = build, source, version
        self.work = tempfile.mkdtemp(prefix="fenx-package-")
        run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", self.work])
        debs = sorted(os.path.basename(d) for d in glob.glob(os.path.join(self.work, "*.deb")))
        expected = ["fenx-dev_%s_amd64.deb" % version, "fenx_%s_amd64.deb" % version]
        if debs != expected:
            raise Failure("cpack made %s, not %s" % (debs, expected))
        self.deb, self.dev_deb = (os.path.join(self.work, name) for name in reversed(expected))
        self.root = os.path.join(self.work, "root")
        run(["dpkg", "-x", self.deb, self.root])
        self.usr = os.path.join(self.root, "usr")
        self.dev_usr = os.path.join(self.work, "dev-root", "usr")
        run(["dpkg", "-x", self.dev_deb, os.path.dirname(self.dev_usr)])
        self.fenxtool = os.path.join(self.usr, "bin", "fenxtool")
        self.demo = os.path.join(self.work, "demo")
        run([self.fenxtool, "demo", self.demo])

    def path(self, pattern, usr=None):
        """The one installed file matching pattern (relative to usr/ of fenx, or of the root given;
        ** for any folders, as in lib/**/fenx/: the library folder may be lib/ or lib/ARCH/)."""
        found = glob.glob(os.path.join(usr or self.usr, pattern), recursive=True)
        if len(found) != 1:
            raise Failure("usr/%s: %d files where one was expected" % (pattern, len(found)))
        return found[0]

    def dev_path(self, pattern):
        return self.path(pattern, self.dev_usr)


@check
def package_name_version_and_dependencies(p):
    depends = run(["dpkg-deb", "-f", p.deb, "Depends"]).stdout
    # Computed from the binaries by dpkg-shlibdeps: the viewer's window and dialogs, the PNG loader.
    for library in ("libsdl2-2.0-0", "libgtk-3-0", "libpng16-16", "libc6"):
        if library not in depends:
            raise Failure("Depends lacks %s: %s" % (library, depends))
    # The static library needs the -dev packages of what it links against, and not the programs.
    fields = run(["dpkg-deb", "-f", p.dev_deb, "Package", "Section", "Depends"]).stdout
    for field in ("Package: fenx-dev", "Section: libdevel", "libpng-dev", "zlib1g-dev"):
        if field not in fields:
            raise Failure("fenx-dev's control lacks %r:\n%s" % (field, fields))
    if re.search(r"\bfenx\b(?!-)", fields.split("Depends:", 1)[-1]):
        raise Failure("fenx-dev depends on fenx: %s" % fields)


@check
def fenxtool_prints_the_package_version(p):
    # The package's version and the programs' both come from the CMake project.
    out = run([p.fenxtool, "--version"]).stdout.strip()
    if out != "fenxtool " + p.version:
        raise Failure("fenxtool --version says %r" % out)


@check
def lintian_finds_no_error_and_no_warning(p):
    # --fail-on warning: the warnings mended (ldconfig for the private module folder, a pkg-config
    # file outside the multiarch folder) stay mended.
    r = run(["lintian", "--fail-on", "error,warning", p.deb, p.dev_deb], ok=False)
    if r.returncode != 0:
        raise Failure("lintian:\n" + r.stdout + r.stderr)


@check
def the_library_is_in_fenx_dev_and_the_programs_in_fenx(p):
    def listing(deb):
        return [line.split()[-1] for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines()]
    library = re.compile(r"^\./usr/(include/|lib/.*(\.a|\.pc|\.cmake)$)")
    in_fenx = [f for f in listing(p.deb) if library.search(f)]
    outside_dev = [f for f in listing(p.dev_deb) if not f.endswith("/") and not library.search(f)
                   and not f.startswith("./usr/share/doc/fenx-dev/")]
    if in_fenx or outside_dev:
        raise Failure("the library's files in fenx: %s; other files in fenx-dev: %s" % (in_fenx, outside_dev))
    for pattern in ("share/doc/fenx-dev/copyright", "include/fenx/planar/planar_tiles.h", "lib/**/libfenx_planar.a",
                    "include/fenx/level/tile_word.h", "lib/**/libfenx_level.a", "include/fenx/render/level_render.h",
                    "lib/**/libfenx_render.a", "lib/**/cmake/fenx/fenxConfig.cmake",
                    "lib/**/pkgconfig/fenx.pc"):
        p.dev_path(pattern)


@check
def files_are_where_the_desktop_and_the_programs_look(p):
    for pattern in ("bin/fenxview", "bin/fenxtool", "lib/**/fenx/fenx_dialogs_gtk.so", "share/fenx/objects.png",
                    "share/applications/fenxview.desktop", "share/mime/packages/fenx.xml",
                    "share/icons/hicolor/48x48/apps/fenxview.png", "share/icons/hicolor/scalable/apps/fenxview.svg",
                    "share/man/man1/fenxview.1.gz", "share/man/man1/fenxtool.1.gz",
                    "share/bash-completion/completions/fenxtool", "share/bash-completion/completions/fenxview",
                    "share/doc/fenx/copyright"):
        p.path(pattern)
    if glob.glob(os.path.join(p.usr, "lib", "**", "fenx_dialogs_gtk.so"), recursive=True) != [
            p.path("lib/**/fenx/fenx_dialogs_gtk.so")] or os.path.exists(os.path.join(p.usr, "bin", "fenx_dialogs_gtk.so")):
        raise Failure("the dialogs module must be only in the private library folder")
    if os.path.isdir(os.path.join(p.source, "tiled")) and not os.path.isdir(os.path.join(p.usr, "share", "fenx", "tiled")):
        raise Failure("the Tiled extension is not in share/fenx/tiled/")
    copyright = open(p.path("share/doc/fenx/copyright")).read()
    for licence in ("License: MIT", "GPL-2+"):
        if licence not in copyright:
            raise Failure("the copyright file lacks %r" % licence)


@check
def desktop_entry_is_valid(p):
    entry = p.path("share/applications/fenxview.desktop")
    run(["desktop-file-validate", entry])
    text = open(entry).read()
    if not re.search(r"^Exec=fenxview %[fFuU]$", text, re.M) or "application/x-fenx-level;" not in text:
        raise Failure("the entry does not open level files with fenxview:\n" + text)


@check
def level_files_have_their_type_and_open_in_fenxview(p):
    share = os.path.join(p.usr, "share")
    run(["update-mime-database", os.path.join(share, "mime")])
    run(["update-desktop-database", os.path.join(share, "applications")])
    home = os.path.join(p.work, "home")
    os.makedirs(os.path.join(home, "share"), exist_ok=True)
    env = dict(os.environ, XDG_DATA_DIRS=share, XDG_DATA_HOME=os.path.join(home, "share"), HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CONFIG_DIRS=os.path.join(home, "etc"),
               XDG_CURRENT_DESKTOP="GNOME")
    files = os.path.join(p.work, "files")
    os.makedirs(files)
    level = "application/x-fenx-level"
    cases = [("LEVEL1.FT1", level), ("low.ft2", level), ("Mixed.Ft3", level),
             ("BACK0.FT1", "application/x-fenx-tiles"), ("solid3.ft2", "application/x-fenx-tiles")]
    wrong = []
    for name, expected in cases:
        path = os.path.join(files, name)
        with open(path, "wb") as f:
            f.write(bytes(23040))
        got = run(["xdg-mime", "query", "filetype", path], env=env).stdout.strip()
        if got != expected:
            wrong.append("%s: %s, not %s" % (name, got, expected))
    default = run(["xdg-mime", "query", "default", level], env=env).stdout.strip()
    if default != "fenxview.desktop":
        wrong.append("the default program for levels is %r" % default)
    if wrong:
        raise Failure("; ".join(wrong))


def help_commands(fenxtool, path):
    """The commands that fenxtool's --help lists under path, nested ones too: (path, the options part
    of its own --help)."""
    out = run([fenxtool, *path, "--help"]).stdout
    # "help --help" is the program's own help: a command without options of its own.
    if path and not re.search(r"^Usage: fenxtool %s\b" % re.escape(" ".join(path)), out, re.M):
        return [(path, "")]
    if "Subcommands:" not in out:
        return [(path, out.split("Options:", 1)[-1])]
    found = []
    for line in out.split("Subcommands:", 1)[1].splitlines():
        m = re.match(r"^  (\S+)\s", line)
        if m:
            found += help_commands(fenxtool, path + [m.group(1)])
    return found


@check
def manual_pages_describe_every_command_and_option(p):
    for page in ("fenxview", "fenxtool"):
        r = run(["man", "--warnings", "-l", "-Tutf8", p.path("share/man/man1/%s.1.gz" % page)],
                env=dict(os.environ, MANWIDTH="100", LC_ALL="C.UTF-8"))
        if r.stderr.strip():
            raise Failure("man warns about %s.1: %s" % (page, r.stderr))
    page = subprocess.run(["gzip", "-dc", p.path("share/man/man1/fenxtool.1.gz")], capture_output=True,
                          text=True, check=True).stdout
    sections = {}
    for block in page.split('\n.SS "')[1:]:
        heading, body = block.split("\n", 1)
        words = heading.replace("\\-", "-").split()
        sections[" ".join(w for w in words[1:] if re.match(r"^[a-z][a-z0-9-]*$", w))] = body.replace("\\-", "-")
    missing = []
    for path, options in help_commands(p.fenxtool, []):
        name = " ".join(path)
        if name not in sections:
            missing.append("command " + name)
            continue
        for option in re.findall(r"(?<![\w-])(--[a-z][a-z0-9-]*)", options):
            if option != "--help" and option not in sections[name]:
                missing.append("%s %s" % (name, option))
    if missing:
        raise Failure("the manual page lacks " + ", ".join(missing))


@check
def bash_completes_commands_options_and_files(p):
    # The installed scripts as bash-completion loads them: fenxview's reads fenxtool's beside it.
    # (tests/completion_tests.cpp goes through what each word completes to.)
    cases = [("fenxtool re", "render"), ("fenxtool rle ", "decode encode"), ("fenxtool render --zo", "--zoom"),
             ("fenxtool decode planar-tiles --pal", "--palette"), ("fenxtool render -o DEM", "DEMO.FT1"),
             ("fenxtool tiles BACK0", "BACK0.FT1"), ("fenxtool help ren", "render"),
             ("fenxtool render --zoom ", "1 2 3 4"), ("fenxtool render ", "DEMO.FT1"), ("fenxview ", "DEMO.FT1"),
             ("fenxview --v", "--version")]
    wrong = []
    for line, expected in cases:
        words = line.split(" ")
        script = p.path("share/bash-completion/completions/" + words[0])
        probe = ('source "$1"; COMP_WORDS=(%s); COMP_CWORD=%d; _%s; printf "%%s\\n" "${COMPREPLY[@]}"'
                 % (" ".join("'%s'" % w for w in words), len(words) - 1, words[0]))
        got = run(["bash", "-c", probe, "probe", script], cwd=p.demo).stdout.split()
        if sorted(got) != sorted(expected.split()):
            wrong.append("%r gives %s" % (line, got))
    if wrong:
        raise Failure("; ".join(wrong))


@check
def installed_fenxtool_finds_the_sheet_in_share(p):
    level = os.path.join(p.demo, "DEMO.FT1")
    pictures = {}
    for name, extra in (("default", []), ("named", ["--objects", p.path("share/fenx/objects.png")]),
                        ("none", ["--objects", "none"])):
        out = os.path.join(p.work, "render-%s.png" % name)
        r = run([p.fenxtool, "render", level, "-o", out, "--view", "0,0", *extra])
        if name != "none" and r.stderr:
            raise Failure("fenxtool render %s: %s" % (name, r.stderr))
        pictures[name] = open(out, "rb").read()
    if pictures["default"] != pictures["named"] or pictures["default"] == pictures["none"]:
        raise Failure("the render without --objects is not drawn from share/fenx/objects.png")


def run_installed_viewer(p, case, args, title, act):
    """Runs the installed fenxview with args under X, does act(session, window) on its window
    titled title, and expects the viewer to end with status 0."""
    session = x11_session.Session(os.path.join(p.usr, "bin"), os.path.join(p.work, "failures"), case)
    try:
        proc = session.start_viewer(*args)
        window = session.wait_windows(title, proc=proc)[0]
        act(session, window)
        status = session.wait_exit(proc)
        if status != 0:
            raise Failure("fenxview %s ended with status %d" % (" ".join(args), status))
    finally:
        session.close()


@check
def installed_fenxview_shows_the_demo_with_the_installed_sheet(p):
    level = os.path.join(p.demo, "DEMO.FT1")

    def look_and_quit(session, window):
        # fenxtool's render with the same sheet, which the previous check tied to share/fenx/.
        session.wait_frame(window, session.render(level), "the demo level at zoom 1")
        session.key(window, "Escape")

    run_installed_viewer(p, "view", [level], x11_session.VIEWER_TITLE + " - DEMO.FT1", look_and_quit)


@check
def installed_fenxview_opens_the_dialog_from_its_module(p):
    run_installed_viewer(p, "dialog", [], x11_session.DIALOG_TITLE,
                         lambda session, dialog: session.answer_dialog(dialog, "Escape"))


def build_examples(p):
    """The example programs built on the installed library, each through CMake and through pkg-config:
    {name: [program by CMake, program by pkg-config]}."""
    example = os.path.join(p.source, "examples")
    build = os.path.join(p.work, "example-cmake")
    if not os.path.isdir(build):
        run(["cmake", "-S", example, "-B", build, "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + p.dev_usr])
        run(["cmake", "--build", build])
    pc_env = dict(os.environ, PKG_CONFIG_PATH=os.path.dirname(p.dev_path("lib/**/pkgconfig/fenx.pc")))
    flags = run(["pkg-config", "--cflags", "--libs", "fenx"], env=pc_env).stdout.split()
    programs = {}
    for name in ("tile_to_png", "level_counts"):
        by_pkg_config = os.path.join(p.work, name + "-pkg-config")
        if not os.path.exists(by_pkg_config):
            run(["g++", "-std=c++20", os.path.join(example, name + ".cpp"), "-o", by_pkg_config, *flags])
        programs[name] = [os.path.join(build, name), by_pkg_config]
    return programs


@check
def example_builds_on_the_unpacked_dev_package_with_cmake_and_pkg_config(p):
    tiles = os.path.join(p.demo, "BACK0.FT1")
    expected = os.path.join(p.work, "back0-fenxtool.png")
    # The example writes the tiles one under another: fenxtool's strip, one column.
    run([p.fenxtool, "tiles", tiles, "-o", expected, "--columns", "1"])
    for program in build_examples(p)["tile_to_png"]:
        out = program + ".png"
        run([program, tiles, out])
        # The same pixels (fenxtool adds text entries of its own).
        got, want = (Image.open(f).convert("RGBA") for f in (out, expected))
        if got.size != want.size or got.tobytes() != want.tobytes():
            raise Failure("%s does not draw what fenxtool tiles draws" % program)


@check
def level_example_counts_what_fenxtool_info_counts(p):
    level = os.path.join(p.demo, "DEMO.FT1")
    info = json.loads(run([p.fenxtool, "info", level, "--json"]).stdout)
    want = ["%s: %d tile words" % (f["file"], f["words"]) for f in info["tile_files"]]
    want += ["object %d: %d %s" % (o["object"], o["cells"], "cell" if o["cells"] == 1 else "cells")
             for o in info["objects"]]
    held = [letter for letter, cells in info["letters"].items() if cells]
    want.append("letters: " + (" ".join(held) if held else "none"))
    for program in build_examples(p)["level_counts"]:
        got = run([program, level]).stdout.splitlines()
        if got != want:
            raise Failure("%s prints %r where fenxtool info gives %r" % (program, got, want))
        if run([program, os.path.join(p.demo, "BACK0.FT1")], ok=False).returncode != 1:
            raise Failure("%s takes a tile file for a level" % program)


@check
def public_headers_stand_alone_without_desktop_headers(p):
    include = os.path.join(p.dev_usr, "include", "fenx")
    headers = sorted(glob.glob(os.path.join(include, "**", "*.h"), recursive=True))
    if not headers:
        raise Failure("no headers in include/fenx")
    desktop = re.compile(r"/(SDL2?|gtk-3\.0|gdk|GL|GLES\d?|epoxy|glib-2\.0)/")
    wrong = []
    for header in headers:
        r = run(["g++", "-std=c++20", "-fsyntax-only", "-H", "-I", include, "-x", "c++", header], ok=False)
        included = [line.lstrip(". ") for line in r.stderr.splitlines() if line.startswith(".")]
        if r.returncode != 0:
            wrong.append("%s does not compile on its own" % os.path.relpath(header, include))
        wrong += ["%s includes %s" % (os.path.relpath(header, include), h) for h in included if desktop.search(h)]
    if wrong:
        raise Failure("; ".join(wrong))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    try:
        package = Package(args.build, args.source, args.version)
    except Failure as e:
        print("FAIL making and unpacking the package: %s" % e)
        print("0 passed, 1 failed")
        return 1
    passed = failed = 0
    for function in CHECKS:
        try:
            function(package)
            print("ok   %s" % function.__name__, flush=True)
            passed += 1
        except (Failure, x11_session.Failure) as e:
            print("FAIL %s: %s" % (function.__name__, e), flush=True)
            failed += 1
        except Exception:
            print("FAIL %s:\n%s" % (function.__name__, traceback.format_exc()), flush=True)
            failed += 1
    if args.keep or failed:
        print("scratch folder: %s" % package.work)
    else:
        shutil.rmtree(package.work, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
