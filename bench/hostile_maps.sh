#!/usr/bin/env bash
# Time and peak memory of fenxtool import on hostile Tiled maps, against expat alone parsing the same
# documents (Python's pyexpat: each document once, no handlers), medians of RUNS runs (default 5),
# runs interleaved. The maps, made here (the demo level's map with one change each):
#   long_name    one more tileset whose name is 30 MiB, used by every background cell
#   distinct_ids a tileset of one tile with a 1 MiB name, and the 11520 cells using 11520 ids past it
#   shared_tsx   54 tilesets naming one .tsx of 32 MiB (past the map's budget together with the map)
#   shared_tsx16 the same with a .tsx of 16 MiB, read once (a level without a warning)
#   map_attrs    4.2 million attributes on <map> (a 32 MiB map)
#   layer_attrs  the same on a <layer>
#   forged_line  an attribute holding line breaks and a C1 control
# Goals (each input): under 10 s and under 300 MB, and at most one line on stderr.
#   bench/hostile_maps.sh [BUILD_DIR]     (default: build)
# Lines:
#   hostile_maps NAME fenxtool_ms=... floor_expat_ms=... ratio=... fenxtool_kb=... floor_kb=... stderr_lines=N goal ok|MISSED
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-5}
BIN=$BUILD/bin
RUNNER=$BUILD/bench/bench_runner
[ -x "$RUNNER" ] && [ -x "$BIN/fenxtool" ] || { echo "hostile_maps: build first" >&2; exit 1; }
command -v python3 >/dev/null || { echo "hostile_maps: skipped (needs python3)"; exit 0; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BIN/fenxtool" demo "$WORK/demo" >/dev/null
"$BIN/fenxtool" tmx "$WORK/demo/DEMO.FT1" -o "$WORK/maps" --objects none >/dev/null 2>&1

python3 - "$WORK/maps" <<'EOF'
import sys
folder = sys.argv[1]
base = open(folder + "/DEMO_FT1.tmx", encoding="utf-8").read()

def write(name, text):
    with open(folder + "/" + name, "w", encoding="utf-8") as out:
        out.write(text)

def with_tileset(tileset, ids):
    text = base.replace(" <layer", tileset + "\n <layer", 1)
    start = text.index('<data encoding="csv">') + 21
    end = text.index("</data>", start)
    return text[:start] + "\n" + ",".join(str(i) for i in ids) + "\n" + text[end:]

foreign = '<tileset firstgid="9000" name="%s" tilewidth="16" tileheight="16"%s/>'
write("long_name.tmx", with_tileset(foreign % ("n" * (30 << 20), ""), [9000] * 11520))
write("distinct_ids.tmx", with_tileset(foreign % ("n" * (1 << 20), ' tilecount="1"'), range(9001, 9001 + 11520)))
shared = "".join(' <tileset firstgid="%d" source="big.tsx"/>\n' % (9000 + 10 * i) for i in range(54))
write("shared_tsx.tmx", base.replace(" <layer", shared + " <layer", 1))
head = '<?xml version="1.0"?>\n<tileset name="notes" tilewidth="16" tileheight="16" tilecount="4">'
write("big.tsx", head + " " * ((32 << 20) - len(head) - 10) + "</tileset>")
write("shared_tsx16.tmx", base.replace(" <layer", shared.replace("big.tsx", "big16.tsx") + " <layer", 1))
write("big16.tsx", head + " " * ((16 << 20) - len(head) - 10) + "</tileset>")
attributes = "".join(' a%d=""' % i for i in range(4200000))[: (32 << 20) - 200000]
write("map_attrs.tmx", '<?xml version="1.0"?>\n<map' + attributes + "/>\n")
write("layer_attrs.tmx", base.replace("<layer ", "<layer" + attributes[: (32 << 20) - len(base) - 100] + " ", 1))
write("forged_line.tmx", base.replace('orientation="orthogonal"', 'orientation="a&#10;fenxtool: forged second line\u009b"'))
EOF

# The floor: expat parsing each document of the map once.
cat >"$WORK/floor.py" <<'EOF'
import sys, xml.parsers.expat
for path in sys.argv[1:]:
    try:
        xml.parsers.expat.ParserCreate().Parse(open(path, "rb").read(), True)
    except xml.parsers.expat.ExpatError:
        pass
EOF

for name in long_name distinct_ids shared_tsx shared_tsx16 map_attrs layer_attrs forged_line; do
  map=$WORK/maps/$name.tmx
  documents=("$map")
  [ "$name" = shared_tsx ] && documents+=("$WORK/maps/big.tsx")
  [ "$name" = shared_tsx16 ] && documents+=("$WORK/maps/big16.tsx")
  lines=$("$BIN/fenxtool" import "$map" -o "$WORK/out.FT1" 2>&1 >/dev/null | wc -l || true)
  read -r tool_ms tool_kb floor_ms floor_kb < <("$RUNNER" "$RUNS" \
    -- /bin/sh -c '"$0" import "$1" -o "$2" 2>/dev/null; [ $? -le 1 ]' "$BIN/fenxtool" "$map" "$WORK/out.FT1" \
    -- "$(command -v python3)" "$WORK/floor.py" "${documents[@]}")
  verdict=$(awk -v ms="$tool_ms" -v kb="$tool_kb" -v l="$lines" 'BEGIN { print (ms < 10000 && kb < 300 * 1024 && l <= 1 ? "ok" : "MISSED") }')
  printf 'hostile_maps %-12s fenxtool_ms=%.1f floor_expat_ms=%.1f ratio=%.2f fenxtool_kb=%d floor_kb=%d stderr_lines=%d goal<10000ms,<300MB,<=1line %s\n' \
    "$name" "$tool_ms" "$floor_ms" "$(awk -v a="$tool_ms" -v b="$floor_ms" 'BEGIN { print a / (b > 0 ? b : 1) }')" \
    "$tool_kb" "$floor_kb" "$lines" "$verdict"
done
