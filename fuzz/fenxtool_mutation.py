#!/usr/bin/env python3
"""Black-box mutation test of fenxtool: a fixed table of command lines, each run again and again on
mutated input files of up to 64 KB. Every run must end within 10 s with one of fenxtool's documented
exit statuses (0 success, 1 bad input, 2 usage; 3 for the checks that answer no, diff and check;
only 0 for cells, git's textconv), never by a signal (a sanitizer's report aborts).

  fuzz/fenxtool_mutation.py FENXTOOL SECONDS WORK [--seed N]
  fuzz/fenxtool_mutation.py FENXTOOL --replay FINDING_DIR

Each run takes a line of the table in turn, one of its seeds, a few stacked mutations of it (bits,
bytes, interesting 16- and 32-bit values, blocks inserted, deleted, copied, the end cut or grown,
another seed spliced in; PNG chunk checksums mended half the time), and runs the command in a
folder that holds the demo level set (LEVEL.FT1 beside BACK0.FT1 .. SOLID3.FT1) and objects.png,
the mutated input under the line's file name. A finding is kept in WORK/findings/LINE-N/ with the
folder and the command (replay it with --replay). The figures at the end are printed as libFuzzer
prints its own (fuzz/run.sh reads them); the exit status is 1 when anything was found.

Left out of the table, because docs/limits.md documents them as decoding as large as their input
says: `archive-image` (an archive entry decodes as large as its directory says, up to 2 GB), `tiles`
without sizes and `tmx` on mutated tile files (a tile strip decodes as large as its header says,
530 MB from 3 bytes), and `--pad` (a flag-escaped header's size of zeros, up to 2 GiB).
"""
import argparse
import glob
import os
import random
import shlex
import shutil
import subprocess
import sys
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAX_INPUT = 64 * 1024
TIMEOUT_S = 10
DOCUMENTED_STATUSES = {0, 1, 2}
CHECK_STATUSES = {0, 1, 2, 3}  # diff and check: 3 when the files differ or the pack has errors
TEXTCONV_STATUSES = {0}        # cells prints something for any input and always exits 0
DEMO = "../seeds/demo/"        # the demo set as it is, beside the run folder
TILE_FILES = ["BACK0.FT1", "BACK1.FT1", "BACK2.FT1", "BACK3.FT1",
              "SOLID0.FT1", "SOLID1.FT1", "SOLID2.FT1", "SOLID3.FT1"]


class Line:
    """A command line of the table: its name, its seeds, its arguments (IN: the mutated file, OUT:
    an output path) and the name the mutated file gets ("TILE" for one of the tile files, chosen
    at random). Seeds: "demo:NAME" a file of the demo set, "made:KIND" made by make_seeds, or a glob
    under the repository."""

    def __init__(self, name, seeds, args, place="IN", statuses=DOCUMENTED_STATUSES):
        self.name, self.seeds, self.args, self.place, self.statuses = name, seeds, args, place, statuses


TABLE = [
    Line("layers", "demo:LEVEL.FT1", "layers IN", "LEVEL.FT1"),
    Line("letters", "demo:LEVEL.FT1", "letters IN", "LEVEL.FT1"),
    Line("info level", "demo:LEVEL.FT1", "info IN --json", "LEVEL.FT1"),
    Line("info tile file", "demo:TILES", "info LEVEL.FT1", "TILE"),
    Line("render level", "demo:LEVEL.FT1", "render IN -o OUT.png", "LEVEL.FT1"),
    Line("render view", "demo:LEVEL.FT1", "render IN -o OUT.png --zoom 3 --view 100,80 --numbers", "LEVEL.FT1"),
    Line("render tile file", "demo:TILES", "render LEVEL.FT1 -o OUT.png --zoom 2", "TILE"),
    Line("render object sheet", "made:sheet", "render LEVEL.FT1 -o OUT.png --view 3,4 --objects IN", "IN.png"),
    Line("diff levels", "demo:LEVEL.FT1", "diff " + DEMO + "LEVEL.FT1 IN --json", "LEVEL.FT1", CHECK_STATUSES),
    Line("diff picture", "demo:LEVEL.FT1", "diff " + DEMO + "LEVEL.FT1 IN -o OUT.png --zoom 2 --view 100,80",
         "LEVEL.FT1", CHECK_STATUSES),
    Line("diff tile files", "demo:TILES", "diff " + DEMO + "BACK0.FT1 IN", "TILE", CHECK_STATUSES),
    Line("diff folders", "demo:TILES", "diff " + DEMO + " . --cells", "TILE", CHECK_STATUSES),
    Line("diff folders level", "demo:LEVEL.FT1", "diff . " + DEMO + " --json --cells", "LEVEL.FT1", CHECK_STATUSES),
    Line("check level", "demo:LEVEL.FT1", "check . --strict", "LEVEL.FT1", CHECK_STATUSES),
    Line("check tile file", "demo:TILES", "check . --json", "TILE", CHECK_STATUSES),
    Line("check other file", "demo:LEVEL.FT1", "check . IN", "L2.FT2", CHECK_STATUSES),
    Line("cells", "demo:LEVEL.FT1", "cells IN", "LEVEL.FT1", TEXTCONV_STATUSES),
    Line("tmx level", "demo:LEVEL.FT1", "tmx IN -o OUT", "LEVEL.FT1"),
    Line("tmx level zstd", "demo:LEVEL.FT1", "tmx IN -o OUT --encoding base64-zstd", "LEVEL.FT1"),
    Line("import map", "made:tmx", "import IN -o OUT.FT1", "IN.tmx"),
    Line("tiles of given size", "demo:TILES", "tiles IN -o OUT.png --count 9 --width 3 --height 16 --masked"),
    Line("encode-tiles", "made:png", "encode-tiles IN OUT", "IN.png"),
    Line("encode-tiles tile height", "made:png", "encode-tiles IN OUT --tile-height 16", "IN.png"),
    Line("encode-tiles masked", "made:png", "encode-tiles IN OUT --masked --tile-height 8", "IN.png"),
    Line("decode planar-tiles", "demo:TILES", "decode planar-tiles IN -o OUT.png --width 2 --rows 96 --flags 1 --position 3"),
    Line("decode planar-blocks", "made:any", "decode planar-blocks IN -o OUT.png --width 5 --rows 40 --flags 1"),
    Line("decode planar-picture", "made:any", "decode planar-picture IN -o OUT.png --width 4 --rows 30 --start 2"),
    Line("decode planar-screen rle", "made:rle", "decode planar-screen IN -o OUT.png --rle"),
    Line("decode cga-picture", "made:any", "decode cga-picture IN -o OUT.png --width 6 --rows 20 --flags 3"),
    Line("decode cga-screen", "made:any", "decode cga-screen IN -o OUT.png"),
    Line("decode pic", "fuzz/corpus/pic_file/*", "decode pic IN -o OUT.png"),
    Line("archive", "fuzz/corpus/archive/*", "archive IN"),
    Line("rle decode", "made:rle", "rle decode IN OUT"),
    Line("rle encode", "made:any", "rle encode IN OUT"),
    Line("rleb decode", "made:rleb", "rleb decode IN OUT --flag 0xFF"),
    Line("rlew decode", "made:rlew", "rlew decode IN OUT --flag 0xFEFE"),
    Line("rlew decode flag 0", "made:rlew", "rlew decode IN OUT --flag 0"),
    Line("rlew expand", "made:rlew", "rlew expand IN OUT --flag 0xFEFE"),
    Line("rlew expand flag 0", "made:rlew", "rlew expand IN OUT --flag 0"),
]

INTERESTING = [0, 1, 2, 3, 7, 8, 15, 16, 0x7F, 0x80, 0xFE, 0xFF, 0x100, 0x5A00, 23040, 0x7FFF, 0x8000,
               0xFEFE, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF]


# --- seeds ------------------------------------------------------------------------------------------

def flag_escaped(data, flag, word):
    """The flag-escaped byte (or word) form of data: the 4-byte size, then items."""
    unit = 2 if word else 1
    values = [int.from_bytes(data[i:i + unit], "little") for i in range(0, len(data) - unit + 1, unit)]
    out, i = bytearray(len(data).to_bytes(4, "little")), 0
    limit = 0xFFFF if word else 0xFF
    while i < len(values):
        n = 1
        while i + n < len(values) and values[i + n] == values[i] and n < limit:
            n += 1
        if n > 3 or values[i] == flag:
            for v in (flag, n, values[i]):
                out += v.to_bytes(unit, "little")
        else:
            n = 1
            out += values[i].to_bytes(unit, "little")
        i += n
    return bytes(out)


def make_seeds(fenxtool, demo, sheet, made):
    """The seeds that no corpus holds: PNGs fenxtool can encode, run-length streams of real data."""
    os.makedirs(made)
    level = open(os.path.join(demo, "LEVEL.FT1"), "rb").read()
    seeds = {"png": [], "sheet": [sheet], "rle": [], "rleb": [], "rlew": [], "any": [], "tmx": []}
    for name in ("BACK0.FT1", "SOLID3.FT1"):
        png = os.path.join(made, name + ".png")
        subprocess.run([fenxtool, "tiles", os.path.join(demo, name), "-o", png], check=True)
        seeds["png"].append(png)
    seeds["png"] += [sheet] + sorted(glob.glob(os.path.join(ROOT, "fuzz/corpus/png/*")))
    pieces = {"level": level[:8192], "tiles": open(os.path.join(demo, "BACK1.FT1"), "rb").read(),
              "screen": bytes((i * 37 >> 3) & 0xFF for i in range(32000))}
    for name, data in pieces.items():
        raw = os.path.join(made, name + ".bin")
        open(raw, "wb").write(data)
        seeds["any"].append(raw)
        rle = os.path.join(made, name + ".rle")
        subprocess.run([fenxtool, "rle", "encode", raw, rle], check=True)
        seeds["rle"].append(rle)
        for kind, flag, word in (("rleb", 0xFF, False), ("rlew", 0xFEFE, True)):
            path = os.path.join(made, name + "." + kind)
            open(path, "wb").write(flag_escaped(data, flag, word))
            seeds[kind].append(path)
    # Tiled maps: the map documents of the map reader's fuzz corpus (each input there is the
    # external tileset's document, behind its 4-byte length, then the map), those without one.
    seeds["tmx"] = []
    for corpus_file in sorted(glob.glob(os.path.join(ROOT, "fuzz/corpus/tmx_import/*"))):
        data = open(corpus_file, "rb").read()
        if len(data) < 4 or int.from_bytes(data[:4], "little") != 0:
            continue
        path = os.path.join(made, os.path.basename(corpus_file) + ".tmx")
        open(path, "wb").write(data[4:])
        seeds["tmx"].append(path)
    return seeds


def seed_files(line, demo, made_seeds):
    if line.seeds == "demo:TILES":
        return [os.path.join(demo, name) for name in TILE_FILES]
    if line.seeds.startswith("demo:"):
        return [os.path.join(demo, line.seeds[5:])]
    if line.seeds.startswith("made:"):
        return made_seeds[line.seeds[5:]]
    files = sorted(glob.glob(os.path.join(ROOT, line.seeds)))
    if not files:
        sys.exit("fenxtool mutation: no seeds for %r (%s)" % (line.name, line.seeds))
    return files


# --- mutations --------------------------------------------------------------------------------------

def mend_png_checksums(data):
    """Gives every whole chunk of a PNG its right CRC, so that libpng reads on past it."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return data
    out, pos = bytearray(data), 8
    while pos + 12 <= len(out):
        length = int.from_bytes(out[pos:pos + 4], "big")
        end = pos + 8 + length
        if end + 4 > len(out):
            break
        out[end:end + 4] = (zlib.crc32(bytes(out[pos + 4:end])) & 0xFFFFFFFF).to_bytes(4, "big")
        pos = end + 4
    return bytes(out)


def mutate(rng, data, others, keep_size):
    # A PNG keeps its signature, or nearly every run would stop at it.
    first = 8 if data[:8] == b"\x89PNG\r\n\x1a\n" else 0
    data = bytearray(data)
    for _ in range(rng.choice((1, 1, 2, 3, 5, 8))):
        n = len(data)
        # Half of the changes hit the first 64 bytes, where the headers are.
        if n > first:
            at = rng.randrange(first, min(n, first + 64)) if rng.random() < 0.5 else rng.randrange(first, n)
        else:
            at = rng.randrange(n) if n else 0
        kind = rng.randrange(6 if keep_size else 11)
        if n == 0:
            kind = 9
        if kind == 0:
            data[at] ^= 1 << rng.randrange(8)
        elif kind == 1:
            data[at] = rng.randrange(256)
        elif kind in (2, 3, 4):
            width = (1, 2, 4)[kind - 2]
            value = rng.choice(INTERESTING) & ((1 << (8 * width)) - 1)
            order = rng.choice(("little", "big"))
            data[at:at + width] = value.to_bytes(width, order)[:max(0, n - at)]
        elif kind == 5:  # a block copied over another place
            length = rng.randrange(1, min(n, 256) + 1)
            src = rng.randrange(n - length + 1)
            dst = rng.randrange(n - length + 1)
            data[dst:dst + length] = data[src:src + length]
        elif kind == 6:  # a block deleted
            del data[at:at + rng.randrange(1, 512)]
        elif kind == 7:  # random bytes inserted
            data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 64)))
        elif kind == 8:  # cut
            del data[at:]
        elif kind == 9:  # grown: zeros or a repeat of itself
            data += bytes(rng.randrange(1, 4096)) if rng.random() < 0.5 or n == 0 else data[:rng.randrange(1, 4096)]
        else:  # another seed spliced in
            other = rng.choice(others)
            cut = rng.randrange(len(other) + 1)
            data = data[:at] + bytearray(other[cut:cut + rng.randrange(1, 4096)])
    if rng.random() < 0.5:
        data = bytearray(mend_png_checksums(bytes(data)))
    return bytes(data[:MAX_INPUT])


# --- runs -------------------------------------------------------------------------------------------

def run_command(fenxtool, folder, args):
    """Runs fenxtool in folder; (status, -signal, or None for a timeout; the end of its stderr)."""
    argv = [fenxtool] + shlex.split(args)
    proc = subprocess.Popen(argv, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, start_new_session=True)
    try:
        _, err = proc.communicate(timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, 9)
        proc.communicate()
        return None, b""
    return proc.returncode, err[-2000:]


def prepare_folder(folder, demo, sheet):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(demo, folder)
    shutil.copy(sheet, os.path.join(folder, "objects.png"))


def restore_folder(folder, demo, place):
    """Puts back the file a run replaced and removes what it wrote."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if name.startswith("OUT") or (name == place and not os.path.exists(os.path.join(demo, name))):
            shutil.rmtree(path, ignore_errors=True) if os.path.isdir(path) else os.remove(path)
    if os.path.exists(os.path.join(demo, place)):
        shutil.copy(os.path.join(demo, place), os.path.join(folder, place))


def fenxtool_sheet(fenxtool):
    """objects.png beside fenxtool, where the build puts it."""
    beside = os.path.join(os.path.dirname(fenxtool), "objects.png")
    if not os.path.exists(beside):
        sys.exit("fenxtool mutation: %s is missing (the build makes it)" % beside)
    return beside


def replay(fenxtool, finding):
    args = open(os.path.join(finding, "command.txt")).read().strip()
    status, err = run_command(fenxtool, os.path.join(finding, "folder"), args)
    print("fenxtool %s: %s" % (args, "timed out" if status is None else "status %d" % status))
    sys.stdout.write(err.decode(errors="replace"))
    return 0 if status in CHECK_STATUSES else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("fenxtool")
    parser.add_argument("seconds", nargs="?", type=float, default=60)
    parser.add_argument("work", nargs="?", default=None)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--replay", metavar="FINDING_DIR")
    o = parser.parse_args()
    fenxtool = os.path.abspath(o.fenxtool)
    if o.replay:
        return replay(fenxtool, o.replay)
    if not o.work:
        parser.error("WORK is needed")
    # Sanitizer reports end the process by a signal, so that no report passes for exit status 1.
    os.environ["ASAN_OPTIONS"] = "abort_on_error=1:detect_leaks=1:allocator_may_return_null=1"
    os.environ["UBSAN_OPTIONS"] = "abort_on_error=1:halt_on_error=1:print_stacktrace=1"
    work = os.path.abspath(o.work)
    shutil.rmtree(os.path.join(work, "seeds"), ignore_errors=True)
    os.makedirs(work, exist_ok=True)
    demo = os.path.join(work, "seeds", "demo")
    subprocess.run([fenxtool, "demo", demo], check=True, stdout=subprocess.DEVNULL)
    os.rename(os.path.join(demo, "DEMO.FT1"), os.path.join(demo, "LEVEL.FT1"))
    sheet = fenxtool_sheet(fenxtool)
    made = make_seeds(fenxtool, demo, sheet, os.path.join(work, "seeds", "made"))
    seeds = {line.name: [open(f, "rb").read() for f in seed_files(line, demo, made)] for line in TABLE}
    seed = o.seed if o.seed is not None else int(time.time())
    rng = random.Random(seed)
    folder = os.path.join(work, "run")
    runs = {line.name: 0 for line in TABLE}
    statuses = {line.name: [0, 0, 0, 0] for line in TABLE}  # how many ended 0, 1, 2, 3
    findings = []
    prepare_folder(folder, demo, sheet)
    # Each line on its first seed as it is: a usage error means the table no longer fits fenxtool.
    for line in TABLE:
        place = TILE_FILES[0] if line.place == "TILE" else line.place
        open(os.path.join(folder, place), "wb").write(seeds[line.name][0])
        status, err = run_command(fenxtool, folder, line.args.replace("IN", place))
        restore_folder(folder, demo, place)
        if status == 2:
            sys.exit("fenxtool mutation: the line %r is a usage error: %s" % (line.name, err.decode(errors="replace")))
    start = time.monotonic()
    print("fenxtool mutation: %d command lines, seed %d, %g s" % (len(TABLE), seed, o.seconds), flush=True)
    i = 0
    while time.monotonic() - start < o.seconds:
        line = TABLE[i % len(TABLE)]
        i += 1
        pool = seeds[line.name]
        place = rng.choice(TILE_FILES) if line.place == "TILE" else line.place
        keep_size = place == "LEVEL.FT1" and rng.random() < 0.8  # a level is exactly 23040 bytes
        data = mutate(rng, rng.choice(pool), pool, keep_size)
        open(os.path.join(folder, place), "wb").write(data)
        args = line.args.replace("IN", place)
        status, err = run_command(fenxtool, folder, args)
        runs[line.name] += 1
        if status in line.statuses:
            statuses[line.name][status] += 1
            restore_folder(folder, demo, place)
            continue
        found = os.path.join(work, "findings", "%s-%d" % (line.name.replace(" ", "_"), len(findings)))
        shutil.rmtree(found, ignore_errors=True)
        os.makedirs(found)
        for leftover in glob.glob(os.path.join(folder, "OUT*")):
            shutil.rmtree(leftover, ignore_errors=True) if os.path.isdir(leftover) else os.remove(leftover)
        shutil.copytree(folder, os.path.join(found, "folder"))
        open(os.path.join(found, "command.txt"), "w").write(args + "\n")
        what = "timed out after %d s" % TIMEOUT_S if status is None else (
            "killed by signal %d" % -status if status < 0 else "exit status %d" % status)
        open(os.path.join(found, "what.txt"), "wb").write(what.encode() + b"\n" + err)
        findings.append(found)
        prepare_folder(folder, demo, sheet)
        print("fenxtool %s: %s; Test unit written to %s" % (args, what, found), flush=True)
    elapsed = max(time.monotonic() - start, 1e-9)
    total = sum(runs.values())
    for line in TABLE:
        ok, bad, usage, answers_no = statuses[line.name]
        print("  %-28s %8d runs: %d ok, %d bad input, %d usage, %d answered no" % (
            line.name, runs[line.name], ok, bad, usage, answers_no))
    print("stat::number_of_executed_units: %d" % total)
    print("stat::average_exec_per_sec: %d" % (total / elapsed))
    print("fenxtool mutation: %d runs, %d findings" % (total, len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
