#!/usr/bin/python3
"""The renderer checked by a peer: Tiled's own tmxrasterizer draws fenxtool's TMX export of a level,
and its picture must equal `fenxtool render LEVEL --zoom 1` pixel for pixel.

Levels: the demo level, and level sets made here from a seed: random words over the whole range
(tiles, object codes with numbers the sheet lacks, words from 0x3100 up, letters), tile files made
with `fenxtool encode-tiles` with fewer than 48 tiles (so words name missing frames), tiles of other
sizes than 16 by 16 (cut into 16 by 16 frames across tile borders), a tile file with no whole
16 by 16 cell (its slot draws nothing), a level name that the TMX must escape, and an object sheet
with half-transparent pixels.

What the two renderers are known to do differently, and how the test deals with it:
- Background colour. The map has none, so that Tiled shows where it ends; its bottom layer,
  "clear-colour", is an image of the viewer's clear colour, which Tiled draws under the tiles. So
  the rasterizer's picture must be opaque everywhere, the clear colour wherever no tile is drawn.
- Partial transparency. The viewer draws a pixel whose alpha is below 128 not at all and any other
  pixel opaque; Tiled blends. The export writes every image with its alpha made 0 or 255 by the
  viewer's rule, so the pictures agree for any sheet; the half-transparent sheet checks that.
- Numbers as text. Without an object sheet (or with numbers shown) the viewer writes object
  numbers as text, a three-digit one reaching into the next cell. A Tiled tile layer cannot hold
  text: the export leaves those cells empty and keeps the numbers in its hidden "object-codes"
  layer. Neither renderer is wrong there; the case without a sheet checks that the pictures differ
  only in cells where the viewer writes a number (and the cell right of a three-digit one).

Usage: peer_render_test.py --fenxtool BIN --demo DEMO.FT1 [--tmxrasterizer BIN] [--keep DIR]
Exit status 0 when every case passed, 1 when one failed, 77 when a tool it needs is missing.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77
COLUMNS, ROWS, CELL = 128, 90, 16
EGA = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
       (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
       (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
       (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]
TILE_FILES = ["BACK0", "BACK1", "BACK2", "BACK3", "SOLID0", "SOLID1", "SOLID2", "SOLID3"]
LETTERS = [0x3037, 0x3038, 0x3039, 0x303A]

try:
    from PIL import Image
except ImportError:
    Image = None


class CaseFailure(Exception):
    pass


def run(command, env=None):
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise CaseFailure(f"{' '.join(command)} exited with {result.returncode}: {result.stderr.strip()}")
    return result


# --- level sets made from a seed -------------------------------------------------------------------

def write_tile_file(fenxtool, folder, name, tiles, width_groups, height, rnd):
    """A tile file of `tiles` random tiles, 8 * width_groups by height pixels each."""
    picture = Image.new("RGBA", (8 * width_groups, height * tiles))
    picture.putdata([EGA[rnd.randrange(16)] + (255,) for _ in range(picture.width * picture.height)])
    png = os.path.join(folder, name + ".tiles.png")
    picture.save(png)
    run([fenxtool, "encode-tiles", png, os.path.join(folder, name), "--tile-height", str(height)])
    os.remove(png)


def random_words(rnd):
    words = []
    for _ in range(COLUMNS * ROWS):
        r = rnd.random()
        if r < 0.10:
            words.append(0)
        elif r < 0.65:
            words.append(rnd.randrange(1, 0x3000))
        elif r < 0.95:
            words.append(0x3000 | rnd.randrange(256))  # object numbers 96 and up are not on the sheet
        else:
            words.append(rnd.randrange(0x3100, 0x10000))
    for code in LETTERS:
        words[rnd.randrange(len(words))] = code
    return words


def write_level_set(fenxtool, folder, level_name, seed, tile_shapes):
    """The level and its eight tile files; tile_shapes[slot] = (tiles, width in groups, height)."""
    rnd = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    extension = level_name.rsplit(".", 1)[1]
    for slot, (tiles, width, height) in enumerate(tile_shapes):
        write_tile_file(fenxtool, folder, f"{TILE_FILES[slot]}.{extension}", tiles, width, height, rnd)
    level = os.path.join(folder, level_name)
    with open(level, "wb") as out:
        out.write(struct.pack("<%dH" % (COLUMNS * ROWS), *random_words(rnd)))
    return level


def game_shapes(seed):
    rnd = random.Random(seed * 7919)
    return [(rnd.randrange(5, 48), 2, 16) for _ in TILE_FILES]


# Tiles 32 wide (two frames across), 32 high, 32 by 8 (frames cut across tile borders), 8 wide (no
# whole 16 by 16 cell: the slot has no image), and the game's own 16 by 16.
ODD_SHAPES = [(7, 4, 16), (9, 2, 32), (10, 4, 8), (20, 1, 16), (30, 2, 16), (3, 2, 16), (47, 2, 16), (48, 2, 16)]


def translucent_sheet(objects_png, path):
    """The sheet with every alpha from 0 to 255 on its pixels, and one row of cells more than needed."""
    sheet = Image.open(objects_png).convert("RGBA")
    out = Image.new("RGBA", (sheet.width, sheet.height + CELL))
    out.paste(sheet, (0, 0))
    pixels = out.load()
    for y in range(out.height):
        for x in range(out.width):
            r, g, b, a = pixels[x, y]
            pixels[x, y] = (r, g, b, (x * 7 + y * 13) % 256 if a else (x + y) % 128)
    out.save(path)


# --- rendering and comparing -----------------------------------------------------------------------

def layers(fenxtool, level):
    return json.loads(run([fenxtool, "layers", level]).stdout)


def number_cells(layer_json):
    """Cells where the viewer writes a number without a sheet, and the cells a three-digit one reaches."""
    cells = set()
    for key in ("background", "objects"):
        for index, word in enumerate(layer_json[key]):
            if word < 0x3000:
                continue
            cells.add(index)
            if (word & 0xFF) >= 100 and index % COLUMNS + 1 < COLUMNS:
                cells.add(index + 1)
    return cells


def differing_cells(viewer, peer):
    a, b = viewer.load(), peer.load()
    cells = {}
    for y in range(viewer.height):
        for x in range(viewer.width):
            if a[x, y] != b[x, y]:
                cell = (y // CELL) * COLUMNS + x // CELL
                cells[cell] = cells.get(cell, 0) + 1
    return cells


def describe(cells, limit=6):
    shown = ", ".join(f"({c % COLUMNS}, {c // COLUMNS}): {n} px" for c, n in sorted(cells.items())[:limit])
    return f"{len(cells)} cells differ, {sum(cells.values())} pixels; {shown}"


def check_case(args, work, case):
    name, level, sheet, expect = case["name"], case["level"], case["sheet"], case["expect"]
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    sheet_args = ["--objects", sheet] if sheet else []

    run([args.fenxtool, "tmx", level, "-o", os.path.join(folder, "map")] + sheet_args)
    maps = [f for f in os.listdir(os.path.join(folder, "map")) if f.endswith(".tmx")]
    if len(maps) != 1:
        raise CaseFailure(f"expected one map in the export, found {maps}")
    viewer_png = os.path.join(folder, "viewer.png")
    peer_png = os.path.join(folder, "peer.png")
    run([args.fenxtool, "render", level, "--zoom", "1", "-o", viewer_png] + sheet_args)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=args.runtime_dir)
    run([args.tmxrasterizer, "--no-smoothing", os.path.join(folder, "map", maps[0]), peer_png], env=env)

    viewer = Image.open(viewer_png).convert("RGBA")
    peer = Image.open(peer_png).convert("RGBA")
    if viewer.size != (COLUMNS * CELL, ROWS * CELL) or peer.size != viewer.size:
        raise CaseFailure(f"sizes: render {viewer.size}, tmxrasterizer {peer.size}")
    alphas = set(peer.getchannel("A").getdata())
    if alphas != {255}:
        raise CaseFailure(f"tmxrasterizer's picture is not opaque everywhere (the clear colour's layer is missing, "
                          f"or it blended): alpha values {sorted(alphas)[:8]}")
    cells = differing_cells(viewer, peer)

    if expect == "identical":
        if cells:
            raise CaseFailure(describe(cells))
        return "identical"
    allowed = number_cells(layers(args.fenxtool, level))
    stray = {c: n for c, n in cells.items() if c not in allowed}
    if stray:
        raise CaseFailure("differences outside the cells with numbers: " + describe(stray))
    if not cells:
        raise CaseFailure("no difference where the viewer writes numbers: the numbers were not drawn")
    return f"differs only where the viewer writes numbers ({describe(cells, 0).split(';')[0]})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--fenxtool", required=True)
    parser.add_argument("--demo", required=True, help="the demo level, DEMO.FT1 with its tile files")
    parser.add_argument("--tmxrasterizer", default=shutil.which("tmxrasterizer") or "/usr/bin/tmxrasterizer")
    parser.add_argument("--keep", help="make the files in this folder and keep them")
    args = parser.parse_args()
    if Image is None:
        print("skipped: Python's PIL is not installed (Debian package python3-pil)")
        return SKIP
    if not os.access(args.tmxrasterizer, os.X_OK):
        print("skipped: tmxrasterizer is not installed (Debian package tiled)")
        return SKIP

    work = args.keep or tempfile.mkdtemp(prefix="fenx-peer-")
    os.makedirs(work, exist_ok=True)
    args.runtime_dir = os.path.join(work, "runtime")
    os.makedirs(args.runtime_dir, mode=0o700, exist_ok=True)
    try:
        objects_png = os.path.join(os.path.dirname(os.path.abspath(args.fenxtool)), "objects.png")
        sets = os.path.join(work, "sets")
        cases = [{"name": "demo", "level": args.demo, "sheet": None, "expect": "identical"}]
        for seed in (1, 2, 3):
            level = write_level_set(args.fenxtool, os.path.join(sets, f"random{seed}"), f"R{seed}.FT1", seed,
                                    game_shapes(seed))
            cases.append({"name": f"random{seed}", "level": level, "sheet": None, "expect": "identical"})
        odd = write_level_set(args.fenxtool, os.path.join(sets, "odd"), "A&B's <odd> \"level\".ft2", 4, ODD_SHAPES)
        cases.append({"name": "odd-tiles-and-name", "level": odd, "sheet": None, "expect": "identical"})
        translucent = os.path.join(sets, "translucent.png")
        translucent_sheet(objects_png, translucent)
        cases.append({"name": "translucent-sheet", "level": cases[1]["level"], "sheet": translucent,
                      "expect": "identical"})
        cases.append({"name": "no-sheet", "level": cases[2]["level"], "sheet": "none", "expect": "numbers"})
        cases.append({"name": "demo-no-sheet", "level": args.demo, "sheet": "none", "expect": "numbers"})

        passed = failed = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            futures = {pool.submit(check_case, args, work, case): case["name"] for case in cases}
            results = {}
            for future in concurrent.futures.as_completed(futures):
                try:
                    results[futures[future]] = (True, future.result())
                except CaseFailure as failure:
                    results[futures[future]] = (False, str(failure))
        for case in cases:
            ok, text = results[case["name"]]
            print(f"{'ok  ' if ok else 'FAIL'} {case['name']}: {text}")
            passed += ok
            failed += not ok
        print(f"{passed} passed, {failed} failed")
        return 0 if failed == 0 else 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
