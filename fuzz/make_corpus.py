#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/: small hand-made inputs in
each target's input layout (see the comment at the top of each *_fuzzer.cpp). Run it again after
changing a layout; the files are committed.

    fuzz/make_corpus.py            # rewrites fuzz/corpus/
"""

import base64
import gzip
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def hexbytes(text):
    return bytes.fromhex(text)


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def arg(v):
    """A 32-bit argument in the fuzz_input.h layout."""
    if 0 <= v < 0xF0:
        return bytes([v])
    special = {-1: 0xF0, -2: 0xF1, 0x7FFFFFFF: 0xF2, -0x80000000: 0xF3}
    if v in special:
        return bytes([special[v]])
    return bytes([0xF4]) + u32(v)


def part(data):
    return u32(len(data)) + data


# --- run-length data ---------------------------------------------------------------------------


def rle_encode(data):
    """The run-length byte format with the writer's record policy (runs of 3 to 130, literal blocks
    of up to 128): only used to make seeds, the fuzzer checks the real writer."""
    out = bytearray(u32(len(data)))
    i = 0
    literals = bytearray()

    def flush_literals():
        while literals:
            block = literals[:128]
            del literals[:128]
            out.append(len(block) + 127 if len(block) > 1 else 128)
            out.extend(block)

    while i < len(data):
        j = i
        while j < len(data) and data[j] == data[i] and j - i < 130:
            j += 1
        if j - i >= 3:
            flush_literals()
            out.extend([j - i - 3, data[i]])
        else:
            literals.extend(data[i:j])
        i = j
    flush_literals()
    return bytes(out)


RLE_STREAMS = [
    "00 00 00 00",
    "01 00 00 00 80 09",
    "02 00 00 00 81 04 04",
    "03 00 00 00 00 10",
    "05 00 00 00 81 41 41 00 42",
    "08 00 00 00 81 01 02 02 03 80 04",
    "83 00 00 00 7F 05 80 05",
    "C8 00 00 00 7F 00 43 00",
    "06 00 00 00 84 41",
    "03 00 00 00 83 41 42 43 44",
    "FF FF FF 7F 00 01",
    "10 00",
]

RLEB_STREAMS = [  # flag FF
    "08 00 00 00 01 FF 05 07 02 FF 01 FF",
    "05 00 00 00 FF 01 41 42 FF 03 43",
    "00 01 00 00 FF 00 41",
    "04 00 00 00 FF 05 41",
    "FF FF FF 7F 41",
]

RLEW_STREAMS = [  # flag FEFE
    "08 00 00 00 34 12 FE FE 03 00 CD AB",
    "05 00 00 00 34 12 FE FE 03 00 CD AB",
    "00 00 02 00 FE FE 00 00 CD AB",
    "04 00 00 00 FE FE 00 00 CD AB 34 12 78 56",
    "08 00 00 00 34 12",
    "FF FF FF 7F 01 00",
]


# --- pictures ----------------------------------------------------------------------------------


def tile_file(count, width, height, seed=1, masked=False):
    data = bytearray([count, width, height])
    v = seed
    for _ in range(count * height * width):
        v = (v * 73 + 41) & 0xFF
        data.append(0xF0 if masked else 0xFF)
        data.extend([v, v ^ 0x0F, (v * 3) & 0xFF, v ^ 0x55])
    return bytes(data)


def pattern(n, seed=7):
    out = bytearray()
    v = seed
    for _ in range(n):
        v = (v * 29 + 11) & 0xFF
        out.append(v)
    return bytes(out)


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, colour, depth, rows, extra=b"", interlace=0, plte=None, trns=None):
    """rows: the raw scanlines (each with its filter byte) of the image, or of the interlace passes."""
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))
    out += extra
    if plte is not None:
        out += png_chunk(b"PLTE", plte)
    if trns is not None:
        out += png_chunk(b"tRNS", trns)
    out += png_chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    out += png_chunk(b"IEND", b"")
    return out


def rgba_png(width, height, pixel):
    rows = [b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)]
    return png(width, height, 6, 8, rows)


def object_sheet():
    """256 by 96: 96 cells of 16 by 16, cell n's left half opaque in a colour of its own."""
    def pixel(x, y):
        n = (y // 16) * 16 + x // 16
        return (40 + n, 200 - n, 0x33, 255) if x % 16 < 8 else (255, 255, 255, 0)
    return rgba_png(256, 96, pixel)


def pngs():
    seeds = {}
    seeds["rgba_4x4.png"] = rgba_png(4, 4, lambda x, y: (x * 60, y * 60, 17, 255 if (x + y) % 2 else 0))
    seeds["rgb_3x2.png"] = png(3, 2, 2, 8, [b"\x00" + bytes(range(9)), b"\x00" + bytes(range(9, 18))])
    seeds["gray1_9x2.png"] = png(9, 2, 0, 1, [b"\x00\xA5\x80", b"\x00\x5A\x00"])
    seeds["gray_alpha_2x2.png"] = png(2, 2, 4, 8, [b"\x00\x10\xFF\x20\x00", b"\x00\x30\x80\x40\x7F"])
    seeds["rgb16_2x1.png"] = png(2, 1, 2, 16, [b"\x00" + bytes(range(12))])
    seeds["palette_trns_4x2.png"] = png(4, 2, 3, 2, [b"\x00\x1B", b"\x00\xE4"],
                                        plte=bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]), trns=b"\x00\x80")
    seeds["gama_2x1.png"] = png(2, 1, 2, 8, [b"\x00\x11\x22\x33\x44\x55\x66"],
                                extra=png_chunk(b"gAMA", struct.pack(">I", 100000)))
    # Filters 1 to 4 on an RGB picture of 4 by 4.
    rows = [bytes([f]) + pattern(12, f) for f in (1, 2, 3, 4)]
    seeds["filters_4x4.png"] = png(4, 4, 2, 8, rows)
    # Adam7 on 2 by 2: pass 1 has pixel (0,0), pass 6 pixel (1,0), pass 7 row 1.
    seeds["interlaced_2x2.png"] = png(2, 2, 2, 8, [b"\x00\x01\x02\x03", b"\x00\x04\x05\x06",
                                                   b"\x00\x07\x08\x09\x0A\x0B\x0C"], interlace=1)
    seeds["truncated.png"] = seeds["rgba_4x4.png"][:45]
    seeds["huge_header.png"] = png(0x10000, 0x10000, 6, 8, [b"\x00"])
    return seeds


# --- archive and PIC -----------------------------------------------------------------------------


def archive(images, sprites, blue, green, image_start, data):
    header = u16(0)
    for start in (0, 0, image_start, 0, 3, 0, blue, green, green + (green - blue)):
        header += u32(start)
    header += u16(green + 2 * (green - blue))  # IntensityPlaneStart, 2 bytes
    header += u16(0) + u16(0) + u16(len(images)) + u16(len(sprites))
    body = header
    for w, h, offset, name in images:
        body += u16(w) + u16(h) + u32(offset) + name.ljust(8, b"\0")[:8]
    for w, h, offset, mask, name in sprites:
        body += u16(w) + u16(h) + u32(offset) + u32(mask) + u32(0x01020304) + u32(0x05060708) + name.ljust(12, b"\0")[:12]
    return body + data


def archives():
    seeds = {}
    plane = 16  # 16-byte units: planes 256 bytes apart
    data_at = 48 + 2 * 16 + 32
    pad = b"\0" * (16 * 16 - data_at)
    seeds["two_images.pic"] = archive([(2, 4, 0, b"TITLE"), (1, 8, 8, b"ICON")], [(2, 16, 0, 64, b"HERO")],
                                      16, 16 + plane, 16, pad + pattern(4 * 256))
    seeds["empty.pic"] = archive([], [], 0, 0, 0, b"")
    seeds["cut_directory.pic"] = archive([(2, 2, 0, b"A"), (2, 2, 4, b"B")], [], 4, 5, 4, b"")[:60]
    seeds["far_entries.pic"] = archive([(0xFFFF, 0xFFFF, 0x7FFFFFFF, b"FAR"), (4, 4, -16, b"NEG")], [],
                                       0x0FFFFFFF, 0x10000000, 0x07FFFFFF, b"")
    return seeds


def pic(width, rows, data):
    return b"PIC\0" + u16(width) + u16(rows) + data


# --- the level pipeline --------------------------------------------------------------------------


def level_words():
    words = [0] * 11520
    for i in range(11520):
        r, c = divmod(i, 128)
        words[i] = ((r * 7 + c) % 8) * 1536 + (c % 3) * 32 + 1
    objects = [0x3007, 0x3009, 0x3024, 0x3028, 0x3037, 0x3038, 0x3039, 0x303A, 0x305F, 0x3060, 0x30FF, 0x3100, 0xFFFF]
    for k, code in enumerate(objects):
        for j in range(3):
            words[128 * (2 + 5 * k) + 3 + j] = code
    words[0] = 0x3005   # a left fill in cell 0
    words[11519] = 0x3009  # a right fill in the last cell
    return b"".join(u16(w) for w in words)


def level_input(options, missing=0, scroll=(0, 0), level=None, tiles=None, sheet=None):
    tiles = tiles if tiles is not None else [tile_file(3, 2, 16, slot) for slot in range(8)]
    out = bytes([options, missing]) + arg(scroll[0]) + arg(scroll[1])
    out += part(level if level is not None else level_words())
    for t in tiles:
        out += part(t)
    out += part(sheet if sheet is not None else object_sheet())
    return out


# --- the review of a mod: two levels, two tile files, two folders --------------------------------


def review_input(options, files, old_level=None, new_level=None, old_tiles=None, new_tiles=None, origin=(0, 0)):
    """files: (name index, second folder, bytes) for the folders (review_fuzzer.cpp's kNames)."""
    old_level = old_level if old_level is not None else level_words()
    if new_level is None:
        words = bytearray(old_level)
        words[2 * (32 * 128 + 88):2 * (32 * 128 + 88) + 2] = u16(0)
        words[0:2] = u16(0x3037)
        new_level = bytes(words)
    out = bytes([options]) + arg(origin[0]) + arg(origin[1]) + bytes([len(files)])
    out += part(old_level) + part(new_level)
    out += part(old_tiles if old_tiles is not None else tile_file(3, 2, 16, 1))
    out += part(new_tiles if new_tiles is not None else tile_file(4, 2, 16, 2))
    for index, second, data in files:
        out += bytes([index | (0x80 if second else 0)]) + part(data)
    return out


def review_inputs():
    level = level_words()
    pack = [(0, False, level), (2, False, tile_file(3, 2, 16, 1)), (4, False, tile_file(3, 2, 16, 7))]
    return {
        "levels_and_tiles": review_input(0, []),
        "folders_in_other_case": review_input(1, pack + [(1, True, level[:-2] + b"\x37\x30"), (3, True, tile_file(3, 2, 16, 2)),
                                                         (5, True, tile_file(3, 2, 16, 7))], origin=(120, 85)),
        "pack_with_faults": review_input(2, pack + [(7, False, level[:100]), (6, False, tile_file(2, 2, 16)),
                                                    (9, False, level), (11, True, b"notes"), (12, False, level),
                                                    (13, False, tile_file(2, 2, 16)[:40]), (14, True, level)]),
        "wide_tiles": review_input(3, [], old_tiles=tile_file(6, 4, 16, 1), new_tiles=tile_file(6, 4, 16, 3)[:200]),
    }


# --- writing -------------------------------------------------------------------------------------


# --- Tiled maps in the layout of the TMX writer (tiled/tmx_layout.h) ---------------------------------

TMX_TILESETS = [("BACK0.FT1", 6), ("BACK1.FT1", 3), ("SOLID0.FT1", 4), ("objects", 112), ("low-bits", 32)]
# The zstd data of a layer of 11520 zeros, as the writer makes it (Python has no zstd of its own).
ZSTD_ZERO_LAYER = "KLUv/WAAs1UAABAAAAEA+zMdYAE="


def tmx_firstgids():
    gids, gid = {}, 1
    for name, count in TMX_TILESETS:
        gids[name] = gid
        gid += count
    return gids


def tmx_layer_data(ids, encoding):
    if encoding == "csv":
        rows = [",".join(str(i) for i in ids[r * 128:(r + 1) * 128]) for r in range(90)]
        return '<data encoding="csv">\n' + ",\n".join(rows) + "\n</data>"
    if encoding == "xml":
        return "<data>" + "".join(f'<tile gid="{i}"/>' if i else "<tile/>" for i in ids) + "</data>"
    raw = struct.pack("<11520I", *ids)
    if encoding == "zstd":
        assert not any(ids)
        return f'<data encoding="base64" compression="zstd">{ZSTD_ZERO_LAYER}</data>'
    packed = {"base64": raw, "zlib": zlib.compress(raw), "gzip": gzip.compress(raw, mtime=0)}[encoding]
    compression = "" if encoding == "base64" else f' compression="{encoding}"'
    return f'<data encoding="base64"{compression}>' + base64.b64encode(packed).decode() + "</data>"


def tmx_map(encoding="csv", stored=True, external=False, extra=""):
    """A map of a few tiles, objects (one of them 100, off the sheet), low bits and a word from 0x3100
    up; the stored words match the layers."""
    gids = tmx_firstgids()
    words = [0] * 11520
    back, front, low = [0] * 11520, [0] * 11520, [0] * 11520
    for cell, (word, b, f) in {3: (0x0045, gids["BACK0.FT1"] + 2, 0), 4: (0x3005, gids["BACK0.FT1"] + 2,
                               gids["objects"] + 5), 130: (0x0601, gids["BACK1.FT1"], 0),
                               131: (0x3064, gids["BACK1.FT1"], 0), 200: (0x3107, gids["objects"] + 7, 0)}.items():
        words[cell], back[cell], front[cell] = word, b, f
    low[3], low[130] = gids["low-bits"] + 5, gids["low-bits"] + 1
    if encoding == "zstd":
        back = front = low = [0] * 11520
        words = [0] * 11520
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<map version="1.8" orientation="orthogonal" renderorder="right-down" width="128" height="90" '
           'tilewidth="16" tileheight="16" infinite="0" nextlayerid="6" nextobjectid="4">']
    if stored:
        packed = base64.b64encode(zlib.compress(struct.pack("<11520H", *words))).decode()
        out.append(f' <properties><property name="level-words" value="{packed}"/></properties>')
    for name, count in TMX_TILESETS:
        if external and name == "BACK0.FT1":
            out.append(f' <tileset firstgid="{gids[name]}" source="BACK0.tsx"/>')
            continue
        frames = '<properties><property name="frames" type="int" value="96"/></properties>' if name == "objects" else ""
        out.append(f' <tileset firstgid="{gids[name]}" name="{name}" tilewidth="16" tileheight="16" '
                   f'tilecount="{count}" columns="1">{frames}<image source="x.png" width="16" height="{16 * count}"/>'
                   "</tileset>")
    for layer_id, (name, ids, hidden) in enumerate([("background", back, False), ("objects", front, False),
                                                    ("low-bits", low, True)], 1):
        visible = ' visible="0"' if hidden else ""
        out.append(f' <layer id="{layer_id}" name="{name}" width="128" height="90"{visible}>'
                   + tmx_layer_data(ids, encoding) + "</layer>")
    out.append(' <objectgroup id="4" name="object-codes" visible="0">'
               '<object id="1" x="72" y="8"><properties><property name="word" type="int" value="12293"/>'
               '</properties><point/></object>'
               '<object id="2" x="56" y="24"><properties><property name="word" type="int" value="12388"/>'
               '</properties><point/></object></objectgroup>')
    out.append(' <objectgroup id="5" name="words" visible="0"><object id="3" name="0x3107" x="1160" y="24">'
               '<properties><property name="word" type="int" value="12551"/></properties><point/></object>'
               "</objectgroup>")
    out.append(extra + "</map>\n")
    return "\n".join(out).encode()


def tmx_input(tsx=b"", **kwargs):
    return part(tsx) + tmx_map(**kwargs)


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)

    for i, text in enumerate(RLE_STREAMS):
        write("rle_read", "stream%02d" % i, bytes([i * 37 % 256]) + hexbytes(text))
    write("rle_read", "encoded_mixed", b"\x00" + rle_encode(b"\x01\x02" + b"\x03" * 200 + pattern(300)))

    roundtrips = {
        "empty": b"",
        "runs_and_literals": b"\x01\x02\x03\x03\x03\x03\x03\x04",
        "run_of_133": b"\x05" * 133,
        "literals_129": bytes(range(129)),
        "literals_127_then_pair": bytes(range(127)) + b"\xAA\xAA\xBB",
        "mixed": pattern(400) + b"\x00" * 300 + pattern(50),
    }
    for name, data in roundtrips.items():
        cuts = [len(data) // 3, len(data) // 2, 2] if data else []
        write("rle_roundtrip", name, bytes([len(cuts) | (0x80 if len(data) % 2 else 0)]) + b"".join(u16(c) for c in cuts) + data)

    for i, text in enumerate(RLEB_STREAMS):
        write("rleb_read", "stream%02d" % i, b"\xFF" + bytes([i * 51 % 256]) + hexbytes(text))
    for i, text in enumerate(RLEW_STREAMS):
        write("rlew_read", "stream%02d" % i, u16(0xFEFE) + bytes([i * 51 % 256]) + hexbytes(text))
    expand = [
        "06 00 00 00 34 12 FE FE 03 00 CD AB",
        "05 00 00 00 34 12 78 56 BC 9A",
        "04 00 00 00 FE FE 00 00 CD AB 34 12 78 56",
        "08 00 00 00 34 12",
    ]
    for i, text in enumerate(expand):
        write("rlew_expand", "source%02d" % i, u16(0xFEFE) + hexbytes(text))
    write("rlew_expand", "zero_flag_short", u16(0) + hexbytes("10 00 00 00 34 12"))

    write("planar_tiles", "opaque_2x16", b"\x01" + tile_file(3, 2, 16))
    write("planar_tiles", "masked_1x8", b"\x00" + tile_file(2, 1, 8, 5, masked=True))
    write("planar_tiles", "width_passed", b"\x05\x04" + tile_file(2, 2, 16))
    write("planar_tiles", "cut_short", b"\x01" + tile_file(4, 2, 16)[:200])
    write("planar_tiles", "header_255", b"\x01" + bytes([255, 255, 255]) + pattern(64))

    data = pattern(600)
    decoders = {
        "tiles": (0, 5, 2, 4, -1, -1),
        "blocks_derived": (1, 1, 2, 4, -1, -1),
        "blocks_explicit": (1, 0, 2, 4, 0, 100),
        "picture": (2, 3, 2, 4, 8, -1),
        "screen": (3, 0, 2, 4, -1, -1),
        "rle_screen": (4, 0, 1, 2, -1, -1),
        "cga_picture": (5, 1, 2, 4, -1, -1),
        "cga_screen_odd": (6, 0, 2, 5, -1, -1),
        "sequential_seek": (0x82, 1, 2, 4, 16, -1),
        "huge": (2, 0, 0x7FFFFFFF, 0x7FFFFFFF, -1, -1),
    }
    for name, (choice, flags, width, rows, position, plane) in decoders.items():
        body = rle_encode(data[:300]) if choice == 4 else data
        write("planar_decoders", name, bytes([choice, flags]) + arg(width) + arg(rows) + arg(position) + arg(plane) + body)

    for name, data in archives().items():
        write("archive", name, data)

    write("pic_file", "pic_2x4", pic(2, 4, pattern(32)))
    write("pic_file", "pic_cut", pic(4, 8, pattern(20)))
    write("pic_file", "bad_magic", b"PIC " + u16(1) + u16(1) + b"\x01\x02\x03\x04")
    write("pic_file", "huge", pic(0xFFFF, 0xFFFF, b""))

    for name, data in pngs().items():
        write("png", name, data)

    for name, data in review_inputs().items():
        write("review", name, data)

    write("level", "view_zoom1", level_input(0))
    write("level", "view_zoom2_window_size", level_input(1 | 32))
    write("level", "view_zoom3_numbers_scrolled", level_input(2 | 4, scroll=(200, 55)))
    write("level", "whole_map_masked", level_input(16 | 8 | 1))
    write("level", "solid3_missing", level_input(0, missing=0x80))
    write("level", "no_sheet_short_level", level_input(3, scroll=(-1, -1), level=level_words()[:4000], sheet=b""))
    odd_tiles = [tile_file(1, 1, 8, 1), tile_file(0, 2, 16), b"", b"\x05\x02", tile_file(3, 4, 4, 2),
                 tile_file(2, 2, 16)[:50], tile_file(48, 2, 16, 3)[:500], tile_file(2, 3, 20, 4)]
    write("level", "odd_tile_files", level_input(16, tiles=odd_tiles))
    write("level", "sheet_too_small", level_input(0, sheet=rgba_png(16, 16, lambda x, y: (1, 2, 3, 255))))

    # (Uncompressed base64 and the tile-element form make inputs of 200 KB: the unit tests read those.)
    for encoding in ("csv", "zlib", "gzip", "zstd"):
        write("tmx_import", "map_" + encoding, tmx_input(encoding=encoding))
    write("tmx_import", "map_without_stored_words", tmx_input(encoding="zlib", stored=False))
    back0_tsx = (b'<?xml version="1.0" encoding="UTF-8"?>\n<tileset version="1.8" name="BACK0.FT1" tilewidth="16" '
                 b'tileheight="16" tilecount="6" columns="1"><image source="x.png" width="16" height="96"/></tileset>\n')
    write("tmx_import", "map_external_tileset", tmx_input(tsx=back0_tsx, encoding="gzip", external=True))
    write("tmx_import", "map_with_notes_and_groups", tmx_input(
        encoding="zlib", extra=' <group name="g"><layer id="9" name="notes" width="128" height="90"><data '
                               'encoding="csv">1</data></layer><imagelayer id="10" name="sketch"/></group>\n'))


if __name__ == "__main__":
    main()
