#!/usr/bin/python3
"""The round trip through Tiled itself: `fenxtool tmx` writes a level's map, Debian's Tiled loads and
saves it headless (`tiled --export-map tmx IN OUT`, which writes the file its own way, as a modder's
save does), and `fenxtool import` of Tiled's file must give back the level's very bytes.

Levels: the demo level and level sets made from a seed (words over all 65536 values, tile files with
fewer than 48 tiles so that words name frames the images lack; peer_render_test.py makes them). Each
map is written in every layer data encoding (`--encoding`), since Tiled keeps the map's encoding.
Then cells are edited in Tiled's own CSV file as a modder would paint them (tiles over tiles, over
objects, erased cells, new objects, low bits): the import must change exactly those words, to the
words the tiles say, and the same again after Tiled has saved the edited map once more.

Usage: tiled_roundtrip_test.py --fenxtool BIN --demo DEMO.FT1 [--tiled BIN] [--keep DIR]
Exit status 0 when every case passed, 1 when one failed, 77 when Tiled (or PIL, for the level sets)
is missing.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_render_test as peer  # noqa: E402  (the level sets, running a command)
from peer_render_test import CaseFailure, run  # noqa: E402

SKIP = 77
ENCODINGS = ["csv", "base64", "base64-zlib", "base64-gzip", "base64-zstd"]
# The data attributes Tiled must keep for each.
DATA_TAGS = {"csv": '<data encoding="csv">', "base64": '<data encoding="base64">',
             "base64-zlib": '<data encoding="base64" compression="zlib">',
             "base64-gzip": '<data encoding="base64" compression="gzip">',
             "base64-zstd": '<data encoding="base64" compression="zstd">'}
TILE_SLOTS = {"BACK0": 0, "BACK1": 1, "BACK2": 2, "BACK3": 3, "SOLID0": 4, "SOLID1": 5, "SOLID2": 6, "SOLID3": 7}


def level_words(path):
    with open(path, "rb") as f:
        return list(struct.unpack("<11520H", f.read()))


def tiled_save(args, source, target):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=args.runtime_dir, HOME=args.runtime_dir)
    run([args.tiled, "--export-map", "tmx", source, target], env=env)
    if not os.path.exists(target):
        raise CaseFailure(f"Tiled wrote no {target}")


def import_map(args, tmx, out):
    result = run([args.fenxtool, "import", tmx, "-o", out])
    return level_words(out), result.stderr


# --- the map's text, as Tiled wrote it -------------------------------------------------------------

def tilesets(xml):
    """name -> (firstgid, frames) of the embedded tilesets: the "frames" property where there is one
    (a tile file's tileset has "no tile" cells after its frames), else the tile count."""
    found = {}
    for m in re.finditer(r'<tileset firstgid="(\d+)" name="([^"]*)"[^>]*tilecount="(\d+)"(.*?)</tileset>', xml,
                         re.S):
        frames = re.search(r'<property name="frames" type="int" value="(\d+)"', m.group(4))
        found[m.group(2)] = (int(m.group(1)), int(frames.group(1)) if frames else int(m.group(3)))
    return found


def csv_layer(xml, name):
    m = re.search(r'<layer [^>]*name="%s"[^>]*>\s*<data encoding="csv">([^<]*)</data>' % re.escape(name), xml)
    if not m:
        raise CaseFailure(f"no CSV layer {name} in Tiled's file")
    return m, [int(v) for v in m.group(1).replace("\n", "").split(",") if v.strip()]


def with_layer(xml, name, ids):
    m, _ = csv_layer(xml, name)
    rows = [",".join(str(i) for i in ids[r * 128:(r + 1) * 128]) for r in range(90)]
    return xml[:m.start(1)] + "\n" + ",\n".join(rows) + "\n" + xml[m.end(1):]


def edit(xml, words, rnd, count):
    """A modder's edits in Tiled's CSV file; returns the new text and {cell: expected word}."""
    sets = tilesets(xml)
    slots = [(TILE_SLOTS[name.split(".")[0]], gid, n) for name, (gid, n) in sets.items()
             if name.split(".")[0] in TILE_SLOTS]
    sheet = sets.get("objects")
    low = sets["low-bits"][0]
    _, back = csv_layer(xml, "background")
    _, front = csv_layer(xml, "objects")
    _, bits = csv_layer(xml, "low-bits")
    expected = {}
    # An object the map cannot show (numbers 96 and up, or no sheet) stays whatever is painted under
    # it, and a cell that shows nothing cannot be erased: neither is an edit of what the map shows.
    editable = [cell for cell in range(11520) if not ((words[cell] & 0xFF00) == 0x3000 and front[cell] == 0)]
    for cell in rnd.sample(editable, count):
        kind = rnd.choice(["tile", "tile+bits", "erase", "object"] if sheet else ["tile", "tile+bits", "erase"])
        if kind == "erase" and back[cell] == 0 and front[cell] == 0:
            continue
        if kind == "erase":
            back[cell], front[cell], bits[cell] = 0, 0, 0
            expected[cell] = 0
        elif kind == "object":
            number = rnd.randrange(96)
            front[cell] = sheet[0] + number
            expected[cell] = 0x3000 + number
        else:
            slot, gid, tiles = rnd.choice(slots)
            frame = rnd.randrange(min(tiles, 48))
            new_gid = gid + frame
            if new_gid == back[cell] and front[cell] == 0:
                frame, new_gid = (frame + 1) % min(tiles, 48), gid + (frame + 1) % min(tiles, 48)
            if new_gid == back[cell] and front[cell] == 0:
                continue  # a slot of one frame, already there: no edit
            back[cell], front[cell] = new_gid, 0
            b = 0
            if kind == "tile+bits":
                b = rnd.randrange(1, 32)
                if bits[cell] == low + b:
                    b = b % 31 + 1
                bits[cell] = low + b
            word = slot * 1536 + frame * 32 + b
            expected[cell] = word if word else 1  # BACK0's frame 0 never makes the empty cell
    for name, ids in (("background", back), ("objects", front), ("low-bits", bits)):
        xml = with_layer(xml, name, ids)
    return xml, expected


def check_words(got, want, where):
    if got != want:
        diff = [i for i in range(11520) if got[i] != want[i]]
        shown = ", ".join(f"({i % 128}, {i // 128}): {got[i]:#06x} not {want[i]:#06x}" for i in diff[:5])
        raise CaseFailure(f"{where}: {len(diff)} words differ: {shown}")


def check_case(args, work, case):
    name, level = case["name"], case["level"]
    words = level_words(level)
    results = []
    for encoding in ENCODINGS:
        folder = os.path.join(work, name, encoding)
        run([args.fenxtool, "tmx", level, "-o", folder, "--encoding", encoding] + case["sheet_args"])
        maps = [f for f in os.listdir(folder) if f.endswith(".tmx")] if os.path.isdir(folder) else []
        if len(maps) != 1:
            raise CaseFailure(f"{encoding}: fenxtool tmx wrote {len(maps)} maps into {folder}")
        tmx = maps[0]
        saved = os.path.join(folder, "saved-by-tiled.tmx")
        tiled_save(args, os.path.join(folder, tmx), saved)
        with open(saved, encoding="utf-8") as f:
            text = f.read()
        if text.count(DATA_TAGS[encoding]) != 3:
            raise CaseFailure(f"{encoding}: Tiled did not keep the encoding ({DATA_TAGS[encoding]})")
        got, _ = import_map(args, saved, os.path.join(folder, "back.FT1"))
        check_words(got, words, f"{encoding}, saved by Tiled")
        results.append(encoding)

    # Edits in Tiled's CSV file, then once more through Tiled.
    folder = os.path.join(work, name, "csv")
    with open(os.path.join(folder, "saved-by-tiled.tmx"), encoding="utf-8") as f:
        text = f.read()
    rnd = random.Random(name)
    edited, expected = edit(text, words, rnd, 40)
    with open(os.path.join(folder, "edited.tmx"), "w", encoding="utf-8") as f:
        f.write(edited)
    want = list(words)
    for cell, word in expected.items():
        want[cell] = word
    got, _ = import_map(args, os.path.join(folder, "edited.tmx"), os.path.join(folder, "edited.FT1"))
    check_words(got, want, f"{len(expected)} cells edited")
    tiled_save(args, os.path.join(folder, "edited.tmx"), os.path.join(folder, "edited-saved.tmx"))
    again, _ = import_map(args, os.path.join(folder, "edited-saved.tmx"), os.path.join(folder, "edited-again.FT1"))
    check_words(again, want, "the edited map saved by Tiled again")
    changed = sum(1 for i in range(11520) if want[i] != words[i])
    return f"{', '.join(results)} exact; {len(expected)} edits changed exactly {changed} words"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--fenxtool", required=True)
    parser.add_argument("--demo", required=True, help="the demo level, DEMO.FT1 with its tile files")
    parser.add_argument("--tiled", default=shutil.which("tiled") or "/usr/bin/tiled")
    parser.add_argument("--keep", help="make the files in this folder and keep them")
    args = parser.parse_args()
    if not os.access(args.tiled, os.X_OK):
        print("skipped: Tiled is not installed (Debian package tiled)")
        return SKIP
    if peer.Image is None:
        print("skipped: Python's PIL is not installed (Debian package python3-pil)")
        return SKIP

    work = args.keep or tempfile.mkdtemp(prefix="fenx-tiled-")
    os.makedirs(work, exist_ok=True)
    args.runtime_dir = os.path.join(work, "runtime")
    os.makedirs(args.runtime_dir, mode=0o700, exist_ok=True)
    try:
        sets = os.path.join(work, "sets")
        cases = [{"name": "demo", "level": args.demo, "sheet_args": []}]
        for seed in (11, 12):
            level = peer.write_level_set(args.fenxtool, os.path.join(sets, f"random{seed}"), f"R{seed}.FT1", seed,
                                         peer.game_shapes(seed))
            cases.append({"name": f"random{seed}", "level": level, "sheet_args": []})
        cases.append({"name": "random-no-sheet", "level": cases[1]["level"], "sheet_args": ["--objects", "none"]})

        failed = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
            futures = {case["name"]: pool.submit(check_case, args, work, case) for case in cases}
            for case in cases:
                try:
                    print(f"ok   {case['name']}: {futures[case['name']].result()}")
                except (CaseFailure, OSError) as failure:
                    print(f"FAIL {case['name']}: {failure}")
                    failed += 1
        print(f"{len(cases) - failed} passed, {failed} failed")
        return 0 if failed == 0 else 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
