#!/usr/bin/python3
"""The Tiled extension (tiled/fenx-level.js) in Debian's Tiled, headless: `tiled --export-map` with
the extension installed in a temporary HOME, reading levels through fenxtool tmx and saving them
through fenxtool import.

Cases:
  reads       a level opened in Tiled is fenxtool's export of it; levels of one name in two folders
              keep their own images; paths with spaces and letters beyond ASCII; every way of
              finding fenxtool, and the messages when it is missing or the level is bad
  round_trip  level -> Tiled -> level, byte for byte: the demo and random-word levels of all three
              extensions, through a TMX written by Tiled and straight from level to level; a map
              fenxtool cannot store is refused and leaves the level as it was
  edited      cells changed in the map, saved as a level beside the demo's tile files: the level
              holds the new words, and fenxview's first frame (under X) is fenxtool render's of it,
              changed exactly in those cells
  save_messages  what a save says under `tiled --export-map`: a tile painted under an object saves
              with the warning printed (a "qml: ..." line) and no message box; a cell painted with
              a "no tile" cell is refused, the cell and layer named on such a line; the map as
              Tiled opens a level: no background colour but the clear colour's image layer, tile
              files' tilesets 8 across; fenxtool's map in Tiled has its hidden layers locked, and
              editable once unlocked
  saved_in_editor  the same save from Tiled's window (under X): the level opens with "background"
              the current layer, and after Ctrl+S a message box says what was not stored as painted

Usage: tiled_extension_test.py CASE --bin DIR --extension DIR --demo DEMO.FT1 [--keep DIR]
Exit status 0 when the case passed, 1 when it failed, 77 when Tiled is not installed.
"""
import argparse
import filecmp
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "peer"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

SKIP = 77
COLUMNS, ROWS = 128, 90
TILE_FILES = ["BACK0", "BACK1", "BACK2", "BACK3", "SOLID0", "SOLID1", "SOLID2", "SOLID3"]
# A folder name a modder may well have: a space, Latin, Greek and Japanese letters.
ODD_FOLDER = "my levels/Ébène λ 面"


class Failure(Exception):
    pass


class Tiled:
    """Debian's Tiled with the extension in a temporary HOME; fenxtool found through `find`."""

    def __init__(self, work, extension, fenxtool, find="environment", cache_home=None):
        self.work = work
        self.home = os.path.join(work, "home")
        self.cache_home = cache_home or os.path.join(self.home, ".cache")
        self.fenxtool = fenxtool
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        shutil.copytree(extension, os.path.join(self.home, ".config", "tiled", "extensions", "fenx"),
                        dirs_exist_ok=True)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("FENXTOOL", "XDG_CACHE_HOME", "XDG_CONFIG_HOME")}
        self.env.update(HOME=self.home, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
        if cache_home:
            self.env["XDG_CACHE_HOME"] = cache_home
        # Tiled and the programs it needs, but never the build's fenxtool unless the case wants it.
        self.env["PATH"] = "/usr/bin:/bin"
        if find == "environment":
            self.env["FENXTOOL"] = fenxtool
        elif find == "path":
            self.env["PATH"] = os.path.dirname(fenxtool) + os.pathsep + self.env["PATH"]
        elif find == "setting":
            with open(os.path.join(self.home, ".config", "tiled", "fenx-level.txt"), "w") as setting:
                setting.write(fenxtool + "\n")
        elif find != "nowhere":
            raise ValueError(find)

    def export(self, source, target, format_name=None):
        os.makedirs(os.path.dirname(target), exist_ok=True)
        command = ["tiled", "--export-map"] + ([format_name] if format_name else []) + [source, target]
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=120)

    def export_ok(self, source, target, format_name=None):
        result = self.export(source, target, format_name)
        if result.returncode != 0:
            raise Failure("tiled --export-map %s -> %s exited with %d: %s"
                          % (source, target, result.returncode, result.stderr.strip()))
        return result

    def cache(self):
        return os.path.join(self.cache_home, "fenx", "tiled")


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure("%s exited with %d: %s" % (" ".join(command), result.returncode, result.stderr.strip()))
    return result


def copy_level_set(demo, folder, name="DEMO.FT1"):
    """The demo level under another name and folder, with its tile files."""
    os.makedirs(folder, exist_ok=True)
    source = os.path.dirname(demo)
    for tile in TILE_FILES:
        shutil.copy(os.path.join(source, tile + ".FT1"), folder)
    shutil.copy(demo, os.path.join(folder, name))
    return os.path.join(folder, name)


def map_of(tmx):
    """Layers as lists of gids and the tilesets' names and image paths (absolute) of a TMX."""
    root = ElementTree.parse(tmx).getroot()
    folder = os.path.dirname(os.path.abspath(tmx))
    tilesets = {}
    for tileset in root.findall("tileset"):
        image = tileset.find("image")
        tilesets[tileset.get("name")] = (int(tileset.get("firstgid")),
                                         os.path.normpath(os.path.join(folder, image.get("source"))))
    layers = {}
    for layer in root.findall("layer"):
        data = layer.find("data")
        if data.get("encoding") != "csv":
            raise Failure("%s: layer %s is not CSV" % (tmx, layer.get("name")))
        layers[layer.get("name")] = [int(v) for v in data.text.replace("\n", "").split(",")]
    points = []
    for group in root.findall("objectgroup"):
        for item in group.findall("object"):
            properties = {p.get("name"): p.get("value") for p in item.findall("properties/property")}
            points.append((group.get("name"), item.get("x"), item.get("y"), tuple(sorted(properties.items()))))
    return {"size": (root.get("width"), root.get("height")), "tilesets": tilesets, "layers": layers,
            "points": sorted(points)}


def same_map_as_export(tiled, level, opened_tmx, direct_dir):
    """The map Tiled opened is fenxtool tmx's export of the level: the same layers, cells, tilesets
    and object points; its images are the export's, in the scratch folder under the user's cache."""
    run([tiled.fenxtool, "tmx", level, "-o", direct_dir])
    direct_tmx = [f for f in os.listdir(direct_dir) if f.endswith(".tmx")]
    direct = map_of(os.path.join(direct_dir, direct_tmx[0]))
    opened = map_of(opened_tmx)
    for key in ("size", "layers", "points"):
        if opened[key] != direct[key]:
            raise Failure("%s: the %s differ from fenxtool tmx's export" % (level, key))
    if {n: g for n, (g, _) in opened["tilesets"].items()} != {n: g for n, (g, _) in direct["tilesets"].items()}:
        raise Failure("%s: tilesets %s, the export has %s" % (level, opened["tilesets"], direct["tilesets"]))
    folders = set()
    for name, (_, image) in opened["tilesets"].items():
        if not image.startswith(tiled.cache() + os.sep):
            raise Failure("%s: tileset %s's image %s is not in the cache %s" % (level, name, image, tiled.cache()))
        direct_image = direct["tilesets"][name][1]
        if not filecmp.cmp(image, direct_image, shallow=False):
            raise Failure("%s: tileset %s's image differs from the export's" % (level, name))
        folders.add(os.path.dirname(image))
    if len(folders) != 1:
        raise Failure("%s: the images are in several folders: %s" % (level, sorted(folders)))
    return folders.pop()


def expect_failure(result, what, *texts):
    if result.returncode == 0:
        raise Failure("%s: Tiled succeeded" % what)
    for text in texts:
        if text not in result.stderr:
            raise Failure("%s: %r is not in Tiled's message: %s" % (what, text, result.stderr.strip()))


def shown_path(text, before, after):
    """The path text shows between before and after, as this system names it: fenxtool.exe under
    Wine (the tests' run against it) shows /tmp/x as Z:/tmp/x or Z:\\tmp\\x. None when it shows none."""
    match = re.search(re.escape(before) + "(.*?)" + re.escape(after), text)
    if not match:
        return None
    path = match.group(1)
    if re.match(r"[Zz]:", path):
        path = path[2:].replace("\\", "/")
    return path


# --- the cases --------------------------------------------------------------------------------------

def case_reads(args, work):
    fenxtool = os.path.join(args.bin, "fenxtool")
    tiled = Tiled(os.path.join(work, "env"), args.extension, fenxtool)

    # The demo in a folder with spaces and letters beyond ASCII, opened as Tiled opens a file.
    level = copy_level_set(args.demo, os.path.join(work, ODD_FOLDER))
    out = os.path.join(work, "out", "demo.tmx")
    tiled.export_ok(level, out)
    scratch = same_map_as_export(tiled, level, out, os.path.join(work, "direct-demo"))

    # Another level of the same name in another folder, with other tiles: its own scratch folder,
    # and the first map's images are left as they were.
    other = copy_level_set(args.demo, os.path.join(work, "other"))
    shutil.copy(os.path.join(os.path.dirname(args.demo), "SOLID0.FT1"), os.path.join(work, "other", "BACK0.FT1"))
    other_out = os.path.join(work, "out", "other.tmx")
    tiled.export_ok(other, other_out)
    other_scratch = same_map_as_export(tiled, other, other_out, os.path.join(work, "direct-other"))
    if other_scratch == scratch:
        raise Failure("two levels named DEMO.FT1 share the scratch folder %s" % scratch)
    same_map_as_export(tiled, level, out, os.path.join(work, "direct-demo-again"))

    # A tile file changed since the level was opened: opened again, the scratch folder's images of
    # the first opening are replaced by the new ones.
    back0 = os.path.join(os.path.dirname(level), "BACK0.FT1")
    with open(back0, "rb") as f:
        kept = f.read()
    shutil.copy(os.path.join(os.path.dirname(args.demo), "SOLID0.FT1"), back0)
    changed_out = os.path.join(work, "out", "changed.tmx")
    tiled.export_ok(level, changed_out)
    same_map_as_export(tiled, level, changed_out, os.path.join(work, "direct-changed"))
    with open(back0, "wb") as f:
        f.write(kept)

    # fenxtool found on PATH and through the setting file, as well as through FENXTOOL above; the
    # scratch folders under XDG_CACHE_HOME when it is set.
    for find in ("path", "setting"):
        cache_home = os.path.join(work, "xdg-cache") if find == "path" else None
        found = Tiled(os.path.join(work, "env-" + find), args.extension, fenxtool, find, cache_home)
        found_out = os.path.join(work, "out-" + find, "demo.tmx")
        found.export_ok(level, found_out)
        same_map_as_export(found, level, found_out, os.path.join(work, "direct-" + find))

    # fenxtool nowhere: the message says what was tried and how to tell the extension.
    lost = Tiled(os.path.join(work, "env-nowhere"), args.extension, fenxtool, "nowhere")
    expect_failure(lost.export(level, os.path.join(work, "out-nowhere", "demo.tmx")), "no fenxtool",
                   '"fenxtool", from PATH', "FENXTOOL", "Set fenxtool Location")
    wrong = Tiled(os.path.join(work, "env-wrong"), args.extension, os.path.join(work, "no", "fenxtool"))
    expect_failure(wrong.export(level, os.path.join(work, "out-wrong", "demo.tmx")), "FENXTOOL naming no program",
                   os.path.join(work, "no", "fenxtool"), "the FENXTOOL environment variable")

    # A file that is no level, and a level without its tile files: fenxtool's own messages.
    bad = os.path.join(work, ODD_FOLDER, "SHORT.FT1")
    with open(bad, "wb") as f:
        f.write(b"\0" * 100)
    expect_failure(tiled.export(bad, os.path.join(work, "out", "short.tmx")), "a short level", bad, "23040 bytes")
    alone = os.path.join(work, "alone", "DEMO.FT2")
    os.makedirs(os.path.dirname(alone))
    shutil.copy(args.demo, alone)
    # fenxtool's message names the file looked for, by its full path beside the level.
    result = tiled.export(alone, os.path.join(work, "out", "alone.tmx"))
    expect_failure(result, "no tile files", "looked for beside it")
    looked_for = shown_path(result.stderr, "Error loading BACK0.FT2: ", " not found")
    if looked_for != os.path.join(work, "alone", "BACK0.FT2"):
        raise Failure("no tile files: the path looked for is %r in Tiled's message: %s"
                      % (looked_for, result.stderr.strip()))
    for path in (os.path.join(work, "out", "short.tmx"), os.path.join(work, "out", "alone.tmx")):
        if os.path.exists(path):
            raise Failure("%s was written for a level that cannot be read" % path)


def random_level_sets(args, work):
    """The demo and random-word levels of the three extensions, with tile files of several shapes."""
    import peer_render_test as peer
    fenxtool = os.path.join(args.bin, "fenxtool")
    levels = [copy_level_set(args.demo, os.path.join(work, ODD_FOLDER))]
    for seed, name, shapes in ((11, "R11.FT1", peer.game_shapes(11)), (12, "R12.FT2", peer.game_shapes(12)),
                               (13, "ODD.FT3", peer.ODD_SHAPES)):
        levels.append(peer.write_level_set(fenxtool, os.path.join(work, "sets", name), name, seed, shapes))
    return levels


def case_round_trip(args, work):
    fenxtool = os.path.join(args.bin, "fenxtool")
    tiled = Tiled(os.path.join(work, "env"), args.extension, fenxtool)
    for level in random_level_sets(args, work):
        name = os.path.basename(level)
        extension = name.rsplit(".", 1)[1]
        # Opened and saved as TMX by Tiled, then that TMX saved as a level.
        tmx = os.path.join(work, "maps", name.replace(".", "_") + ".tmx")
        tiled.export_ok(level, tmx)
        back = os.path.join(work, ODD_FOLDER, "back", name)
        saves = [(back, tiled.export_ok(tmx, back, "fenx-" + extension.lower()))]
        # Opened and saved as a level at once (Tiled's Save As).
        again = os.path.join(work, "again", "COPY." + extension)
        saves.append((again, tiled.export_ok(level, again)))
        for saved, result in saves:
            if not filecmp.cmp(level, saved, shallow=False):
                raise Failure("%s: saved through Tiled as %s, the bytes differ" % (level, saved))
            # Saved into a folder without the tile files: a warning names the folder and the files.
            missing = ", ".join(tile + "." + extension for tile in TILE_FILES)
            warning = "fenxtool: %s: warning: the level %s was written without its tile files %s beside it" % (
                os.path.dirname(saved), os.path.basename(saved), missing)
            if warning not in result.stderr:
                raise Failure("%s: no warning %r in Tiled's output: %s" % (saved, warning, result.stderr.strip()))
        # Saved beside its own tile files: no warning.
        beside = os.path.join(os.path.dirname(level), "SAVED." + extension)
        result = tiled.export_ok(tmx, beside, "fenx-" + extension.lower())
        if "warning" in result.stderr:
            raise Failure("%s: saved beside its tile files, yet: %s" % (beside, result.stderr.strip()))

    # A level is never saved under a tile file's name, in any letter case, whether or not the file is
    # there: the tile file keeps its bytes, and no file is made.
    demo_tmx = os.path.join(work, "maps", "DEMO_FT1.tmx")
    for target in (os.path.join(work, ODD_FOLDER, "BACK3.FT1"), os.path.join(work, ODD_FOLDER, "solid1.ft1")):
        before = open(target, "rb").read() if os.path.exists(target) else None
        expect_failure(tiled.export(demo_tmx, target, "fenx-ft1"), "a level saved as " + target)
        after = open(target, "rb").read() if os.path.exists(target) else None
        if after != before:
            raise Failure("a level saved as %s changed that file" % target)

    # A map that is no level (Tiled's own example: other size, tilesets, layers) is refused; the
    # level it was to replace keeps its bytes.
    foreign = os.path.join(work, "foreign")
    shutil.copytree("/usr/share/doc/tiled/examples", foreign)
    target = os.path.join(work, "again", "COPY.FT1")
    before = open(target, "rb").read()
    expect_failure(tiled.export(os.path.join(foreign, "desert.tmx"), target, "fenx-ft1"), "a map that is no level")
    if open(target, "rb").read() != before:
        raise Failure("a refused save changed %s" % target)


VIEW_COLUMNS, VIEW_ROWS, CELL = 40, 30, 16  # the viewer's first frame at zoom 1
CLEAR = (128, 0, 128)
LETTER_X = 58


def edit_layers(tmx_in, tmx_out, edits):
    """The TMX with cells of its CSV layers set: edits[layer] = {cell: gid}; the rest of the text kept."""
    text = open(tmx_in, encoding="utf-8").read()
    for layer_name, cells in edits.items():
        start = re.search(r'<layer [^>]*name="%s"' % re.escape(layer_name), text).start()
        data_start = text.index(">", text.index("<data", start)) + 1
        data_end = text.index("</data>", data_start)
        values = [int(v) for v in text[data_start:data_end].replace("\n", "").split(",")]
        for cell, gid in cells.items():
            values[cell] = gid
        rows = [",".join(str(v) for v in values[r * COLUMNS:(r + 1) * COLUMNS]) for r in range(ROWS)]
        text = text[:data_start] + "\n" + ",\n".join(rows) + "\n" + text[data_end:]
    with open(tmx_out, "w", encoding="utf-8") as out:
        out.write(text)


def words_of(level):
    with open(level, "rb") as f:
        return list(struct.unpack("<%dH" % (COLUMNS * ROWS), f.read()))


def quiet_cells(words):
    """Cells of the first frame whose four neighbours hold no object: an edit there changes no
    object's fill, so the map in Tiled shows exactly what the viewer will. Objects and tiles apart."""
    def is_object(i):
        return 0 <= i < len(words) and words[i] >= 0x3000
    objects, tiles = [], []
    for row in range(1, VIEW_ROWS - 1):
        for column in range(1, VIEW_COLUMNS - 1):
            i = row * COLUMNS + column
            if any(is_object(n) for n in (i - 1, i + 1, i - COLUMNS, i + COLUMNS)):
                continue
            if 0x3000 <= words[i] < 0x3100 and (words[i] & 0xFF) not in (7, 9, 22, 25, 26, 27, 28, 36, 37, 39, 40,
                                                                        44, 61, 62, 63, 88, 89):
                objects.append(i)  # filled from the left, like most objects
            elif 0 < words[i] < 0x3000:
                tiles.append(i)
    return objects, tiles


def case_edited(args, work):
    fenxtool = os.path.join(args.bin, "fenxtool")
    from PIL import Image
    from x11_session import VIEWER_TITLE, Session
    from x11_session import Failure as SessionFailure
    tiled = Tiled(os.path.join(work, "env"), args.extension, fenxtool)
    folder = os.path.join(work, ODD_FOLDER)
    level = copy_level_set(args.demo, folder)
    tmx = os.path.join(work, "maps", "demo.tmx")
    tiled.export_ok(level, tmx)
    opened = map_of(tmx)
    original = words_of(level)

    # What a modder does: tiles of another tile file painted, an object erased, a letter placed.
    # Under the new letter the background layer is given what the viewer fills there (the cell to
    # its left), as a level cannot store anything else under an object.
    objects, tiles = quiet_cells(original)
    if not objects or len(tiles) < 6:
        raise Failure("the demo's first frame has no cells for the edits")
    painted, placed, erased = tiles[:4], tiles[-1], objects[0]
    back2_frame5 = opened["tilesets"]["BACK2.FT1"][0] + 5
    letter = opened["tilesets"]["objects"][0] + LETTER_X
    background = {cell: back2_frame5 for cell in painted}
    background[placed] = opened["layers"]["background"][placed - 1]
    edited_tmx = os.path.join(work, "maps", "edited.tmx")
    edit_layers(tmx, edited_tmx, {"background": background, "objects": {erased: 0, placed: letter}})
    edited = os.path.join(folder, "EDITED.FT1")
    tiled.export_ok(edited_tmx, edited, "fenx-ft1")

    words = words_of(edited)
    changed = sorted(i for i in range(COLUMNS * ROWS) if words[i] != original[i])
    wrong = [i for i in painted if words[i] & ~31 != 2 * 1536 + 5 * 32]
    if wrong or words[placed] != 0x3000 + LETTER_X or words[erased] >= 0x3000 or \
            changed != sorted(painted + [placed, erased]):
        raise Failure("the saved level: cells %s changed to %s; painted %s (BACK2 frame 5), placed X at %d, "
                      "erased the object at %d" % (changed, [hex(words[i]) for i in changed], painted, placed, erased))

    # The map as Tiled shows it, cut to the first frame: what the viewer must show.
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    raster = os.path.join(work, "edited-map.png")
    subprocess.run(["tmxrasterizer", "--no-smoothing", "--show-layer", "background", "--show-layer", "objects",
                    edited_tmx, raster], env=dict(tiled.env, XDG_RUNTIME_DIR=runtime), check=True,
                   capture_output=True)
    shown = Image.new("RGBA", (VIEW_COLUMNS * CELL, VIEW_ROWS * CELL), CLEAR + (255,))
    shown.alpha_composite(Image.open(raster).convert("RGBA").crop((0, 0, VIEW_COLUMNS * CELL, VIEW_ROWS * CELL)))
    shown = shown.convert("RGB")

    session = Session(args.bin, os.path.join(work, "failures"), "edited")
    try:
        viewer = session.start_viewer(edited)
        window = session.wait_windows(VIEWER_TITLE + " - EDITED.FT1", proc=viewer)[0]
        session.wait_frame(window, session.render(edited), "first frame of the edited level")
        session.wait_frame(window, shown, "first frame against the edited map in Tiled")
        before = session.render(level).load()
        frame = shown.load()
        for cell in painted + [placed, erased]:
            x0, y0 = cell % COLUMNS * CELL, cell // COLUMNS * CELL
            if all(frame[x, y] == before[x, y] for x in range(x0, x0 + CELL) for y in range(y0, y0 + CELL)):
                raise Failure("cell %d looks as before the edit" % cell)
        session.key(window, "Escape")
        if session.wait_exit(viewer) != 0:
            raise Failure("fenxview did not end with status 0")
    except SessionFailure as failure:
        raise Failure(str(failure))
    finally:
        session.close()


def object_cell_to_paint(words, opened):
    """An object cell of the first frame and the gid of BACK2 frame 5, which its background layer
    does not show yet: painted there, the level cannot store it."""
    back2_frame5 = opened["tilesets"]["BACK2.FT1"][0] + 5
    for row in range(1, VIEW_ROWS - 1):
        for column in range(1, VIEW_COLUMNS - 1):
            cell = row * COLUMNS + column
            if 0x3000 <= words[cell] < 0x3100 and opened["layers"]["background"][cell] != back2_frame5:
                return cell, back2_frame5
    raise Failure("the demo's first frame has no object cell")


def expect_line(result, what, line):
    if line not in result.stderr.splitlines():
        raise Failure("%s: no line %r in Tiled's output: %s" % (what, line, result.stderr.strip()))


def case_save_messages(args, work):
    fenxtool = os.path.join(args.bin, "fenxtool")
    tiled = Tiled(os.path.join(work, "env"), args.extension, fenxtool)
    folder = os.path.join(work, ODD_FOLDER)
    level = copy_level_set(args.demo, folder)
    tmx = os.path.join(work, "maps", "demo.tmx")
    tiled.export_ok(level, tmx)
    opened = map_of(tmx)
    words = words_of(level)

    # The map as Tiled holds it: its edge shows (no background colour; the clear colour is the
    # bottom layer's image), tile files' tilesets 8 across, the hidden layers hidden. fenxtool's
    # own map, opened in Tiled as it is, has those layers and the clear colour's locked too (Tiled
    # 1.8.2 drops the locks of a map that a script format gives it).
    direct = os.path.join(work, "direct")
    run([fenxtool, "tmx", level, "-o", direct])
    direct_tmx = os.path.join(direct, "tiled.tmx")
    tiled.export_ok(os.path.join(direct, "DEMO_FT1.tmx"), direct_tmx)
    for path, locks in ((tmx, False), (direct_tmx, True)):
        root = ElementTree.parse(path).getroot()
        if root.get("backgroundcolor") is not None:
            raise Failure("%s: the map has the background colour %s" % (path, root.get("backgroundcolor")))
        layers = [child for child in root if child.tag in ("layer", "objectgroup", "imagelayer", "group")]
        if layers[0].tag != "imagelayer" or layers[0].get("name") != "clear-colour":
            raise Failure("%s: the bottom layer is %s %r, not the image layer \"clear-colour\""
                          % (path, layers[0].tag, layers[0].get("name")))
        for layer in layers:
            hidden = layer.get("name") in ("low-bits", "object-codes", "words")
            if hidden and layer.get("visible") != "0":
                raise Failure("%s: layer %s is not hidden" % (path, layer.get("name")))
            if locks and (hidden or layer.tag == "imagelayer") and layer.get("locked") != "1":
                raise Failure("%s: layer %s is not locked" % (path, layer.get("name")))
        back0 = [t for t in root.findall("tileset") if t.get("name") == "BACK0.FT1"][0]
        if (back0.get("columns"), back0.get("tilecount")) != ("8", "40"):
            raise Failure("%s: BACK0.FT1's tileset: %s columns, %s tiles"
                          % (path, back0.get("columns"), back0.get("tilecount")))

    # A tile painted under an object: saved as the level can hold it, the warning printed, and no
    # message box (under --export-map one would never return).
    cell, back2_frame5 = object_cell_to_paint(words, opened)
    under_tmx = os.path.join(work, "maps", "under.tmx")
    edit_layers(tmx, under_tmx, {"background": {cell: back2_frame5}})
    under = os.path.join(folder, "UNDER.FT1")
    result = tiled.export_ok(under_tmx, under, "fenx-ft1")
    at = "(%d, %d)" % (cell % COLUMNS, cell // COLUMNS)
    line = [l for l in result.stderr.splitlines() if l.startswith("qml: UNDER.FT1: warning: the tile painted under an "
                                                                   "object is not stored")]
    if not line or not line[0].endswith("under the object at " + at):
        raise Failure("no warning naming %s in Tiled's output: %s" % (at, result.stderr.strip()))
    if not filecmp.cmp(level, under, shallow=False):
        raise Failure("%s: a tile painted under an object changed the level" % under)

    # A "no tile" cell painted (BACK0 has 34 tiles, 8 across: cells 34 to 39 are none): refused,
    # the cell and the layer first on a printed line; nothing written.
    no_tile_tmx = os.path.join(work, "maps", "no-tile.tmx")
    edit_layers(tmx, no_tile_tmx, {"background": {2 * COLUMNS + 7: opened["tilesets"]["BACK0.FT1"][0] + 36}})
    refused = os.path.join(folder, "NOTILE.FT1")
    result = tiled.export(no_tile_tmx, refused, "fenx-ft1")
    expect_failure(result, "a \"no tile\" cell")
    if not any(l.startswith('qml: NOTILE.FT1: at (7, 2) in layer "background": a "no tile" cell of tileset '
                            '"BACK0.FT1"') for l in result.stderr.splitlines()):
        raise Failure("the refusal is not printed naming the cell and layer first: %s" % result.stderr.strip())
    if os.path.exists(refused):
        raise Failure("%s was written from a map that was refused" % refused)

    # The hidden low-bits layer of fenxtool's map, unlocked, takes an edit like any other.
    objects, tiles = quiet_cells(words)
    bits_cell = tiles[0]
    low_gid = map_of(direct_tmx)["tilesets"]["low-bits"][0]
    bits_tmx = os.path.join(direct, "bits.tmx")
    edit_layers(direct_tmx, bits_tmx, {"low-bits": {bits_cell: low_gid + 7}})
    with open(bits_tmx, encoding="utf-8") as f:
        text = f.read()
    unlocked = text.replace('name="low-bits" width="128" height="90" visible="0" locked="1"',
                            'name="low-bits" width="128" height="90" visible="0"')
    if unlocked == text:
        raise Failure("no locked low-bits layer in %s" % direct_tmx)
    with open(bits_tmx, "w", encoding="utf-8") as f:
        f.write(unlocked)
    bits = os.path.join(folder, "BITS.FT1")
    tiled.export_ok(bits_tmx, bits, "fenx-ft1")
    saved = words_of(bits)
    want = list(words)
    want[bits_cell] = (words[bits_cell] & ~31) | 7
    if saved != want:
        raise Failure("low bits 7 set at cell %d: the level changed at %s" %
                      (bits_cell, [i for i in range(COLUMNS * ROWS) if saved[i] != want[i]]))


# The test's own script in Tiled: paints BACK2 frame 5 at FENX_TEST_PAINT ("column,row") of the
# first level that becomes active, and prints the layer that is current then.
PAINT_SCRIPT = """
let fenxTestPainted = false;
tiled.activeAssetChanged.connect(function (asset) {
  if (fenxTestPainted || !asset || !asset.isTileMap) return;
  fenxTestPainted = true;
  print("fenx-test: current layer " + (asset.currentLayer ? asset.currentLayer.name : "none"));
  const at = new Process().getEnv("FENX_TEST_PAINT").split(",").map(Number);
  const layer = asset.layers.filter(l => l.name === "background")[0];
  const tileset = asset.tilesets.filter(t => t.name === "BACK2.FT1")[0];
  const edit = layer.edit();
  edit.setTile(at[0], at[1], tileset.tile(5));
  edit.apply();
});
"""


def case_saved_in_editor(args, work):
    from x11_session import Session, wait_for
    from x11_session import Failure as SessionFailure
    fenxtool = os.path.join(args.bin, "fenxtool")
    tiled = Tiled(os.path.join(work, "env"), args.extension, fenxtool)
    # Loaded after the extension (Tiled takes a folder's scripts in name order).
    with open(os.path.join(tiled.home, ".config", "tiled", "extensions", "fenx", "zz-paint.js"), "w") as script:
        script.write(PAINT_SCRIPT)
    level = copy_level_set(args.demo, os.path.join(work, ODD_FOLDER))
    tmx = os.path.join(work, "maps", "demo.tmx")
    tiled.export_ok(level, tmx)
    before = open(level, "rb").read()
    cell, _ = object_cell_to_paint(words_of(level), map_of(tmx))

    session = Session(args.bin, os.path.join(work, "failures"), "saved_in_editor")
    log_path = os.path.join(work, "tiled.log")
    proc = None
    try:
        env = dict(tiled.env, DISPLAY=session.env["DISPLAY"], QT_QPA_PLATFORM="xcb",
                   FENX_TEST_PAINT="%d,%d" % (cell % COLUMNS, cell // COLUMNS))
        with open(log_path, "w") as log:
            # A new instance: a running Tiled would otherwise be handed the level, and this one end.
            proc = subprocess.Popen(["tiled", "--new-instance", level], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT)
        def log_text():
            with open(log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        # The painted map, modified: its window's title starts with "*" (xdotool does not match
        # the dash and "Tiled" after the name).
        wait_for("Tiled's window with the painted level",
                 lambda: session.windows_titled_like(r"^\*DEMO\.FT1") or proc.poll() is not None, timeout=60)
        windows = session.windows_titled_like(r"^\*DEMO\.FT1")
        if not windows:
            raise Failure("Tiled ended (status %s) before it showed the level: %s" % (proc.poll(), log_text()))
        if "fenx-test: current layer background" not in log_text():
            raise Failure("the level did not open with \"background\" the current layer: %s" % log_text())
        session.run(["xdotool", "windowfocus", "--sync", str(windows[0])], check=True)
        session.run(["xdotool", "key", "ctrl+s"], check=True)
        wait_for("the message box after the save",
                 lambda: session.windows_titled_like("^Level Saved with Changes") or proc.poll() is not None, timeout=60)
        boxes = session.windows_titled_like("^Level Saved with Changes")
        if not boxes:
            raise Failure("no message box after the save: %s" % log_text())
        shot = session.screenshot(boxes[0])
        if shot is not None and args.keep:
            shot.save(os.path.join(work, "saved-message.png"))
        at = "(%d, %d)" % (cell % COLUMNS, cell // COLUMNS)
        if "qml: DEMO.FT1: warning: the tile painted under an object is not stored" not in log_text() or \
                at not in log_text():
            raise Failure("the warning naming %s was not printed: %s" % (at, log_text()))
        session.run(["xdotool", "windowfocus", "--sync", str(boxes[0])], check=True)
        session.run(["xdotool", "key", "Return"], check=True)
        wait_for("the message box to close", lambda: not session.windows_titled_like("^Level Saved with Changes"),
                 timeout=20)
        if open(level, "rb").read() != before:
            raise Failure("the level changed, though only a tile under an object was painted")
    except SessionFailure as failure:
        raise Failure(str(failure))
    finally:
        if proc is not None and proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        session.close()


CASES = {"reads": case_reads, "round_trip": case_round_trip, "edited": case_edited,
         "save_messages": case_save_messages, "saved_in_editor": case_saved_in_editor}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--bin", required=True, help="the folder of fenxtool and fenxview")
    parser.add_argument("--extension", required=True, help="the extension's folder (tiled/)")
    parser.add_argument("--demo", required=True, help="the demo level, DEMO.FT1 with its tile files")
    parser.add_argument("--keep", help="make the files in this folder and keep them")
    args = parser.parse_args()
    args.demo = os.path.abspath(args.demo)
    args.bin = os.path.abspath(args.bin)
    args.extension = os.path.abspath(args.extension)
    if not shutil.which("tiled", path="/usr/bin:/bin"):
        print("skipped: Tiled is not installed (Debian package tiled)")
        return SKIP
    work = args.keep or tempfile.mkdtemp(prefix="fenx-tiled-")
    os.makedirs(work, exist_ok=True)
    try:
        CASES[args.case](args, work)
    except Failure as failure:
        print("FAILED %s: %s" % (args.case, failure))
        return 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
