#!/usr/bin/env bash
# Peak memory on a hostile object sheet: a grey PNG of 23000 by 23000 pixels (560 KB, 2 GB decoded)
# as the object sheet, against the demo's own sheet, for `fenxtool render` and `fenxtool tmx` (given
# with --objects) and for fenxview (as objects.png in its current folder, until its first frame).
# Only the sheet's first 96 cells are ever used, so the three keep only the rows of cells they lie
# in. Median peak resident memory of RUNS runs (default 5), runs interleaved.
#   bench/hostile_sheet.sh [BUILD_DIR]     (default: build; the viewer's line needs an X display)
# Lines:
#   hostile_sheet render|tmx|fenxview demo_kb=... hostile_kb=... goal<200MB ok|MISSED
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-5}
BIN=$BUILD/bin
RUNNER=$BUILD/bench/bench_runner
[ -x "$RUNNER" ] && [ -x "$BIN/fenxtool" ] || { echo "hostile_sheet: build first" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BIN/fenxtool" demo "$WORK/demo" >/dev/null
mkdir "$WORK/hostile"
python3 - "$WORK/hostile/objects.png" <<'PY'
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
side = 23000
packer = zlib.compressobj(9)
row = b"\0" + b"\x80" * side
data = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)) +
              chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
SHEET=$(dirname "$BIN")/share/fenx/objects.png
[ -e "$SHEET" ] || SHEET=$BIN/objects.png
mkdir "$WORK/plain"
cp "$SHEET" "$WORK/plain/objects.png"

report() {  # what demo_kb hostile_kb
  printf 'hostile_sheet %s demo_kb=%d hostile_kb=%d goal<200MB %s\n' "$1" "$2" "$3" \
    "$(awk -v k="$3" 'BEGIN { print (k < 200 * 1024 ? "ok" : "MISSED") }')"
}

read -r _ demo_kb _ hostile_kb < <("$RUNNER" "$RUNS" \
  -- "$BIN/fenxtool" render "$WORK/demo/DEMO.FT1" --objects "$WORK/plain/objects.png" -o "$WORK/demo.png" \
  -- "$BIN/fenxtool" render "$WORK/demo/DEMO.FT1" --objects "$WORK/hostile/objects.png" -o "$WORK/hostile.png")
report render "$demo_kb" "$hostile_kb"
read -r _ demo_kb _ hostile_kb < <("$RUNNER" "$RUNS" \
  -- "$BIN/fenxtool" tmx "$WORK/demo/DEMO.FT1" --objects "$WORK/plain/objects.png" -o "$WORK/demo-map" --force \
  -- "$BIN/fenxtool" tmx "$WORK/demo/DEMO.FT1" --objects "$WORK/hostile/objects.png" -o "$WORK/hostile-map" --force)
report tmx "$demo_kb" "$hostile_kb"

if [ -n "${DISPLAY:-}" ] && [ -x "$BIN/fenxview" ] && [ -e "$BUILD/bench/first_frame.so" ]; then
  # The viewer takes objects.png from its current folder: each sheet is measured in its own folder
  # (the runner's two commands the same there).
  viewer_kb() {
    (cd "$1" && "$RUNNER" "$RUNS" --first-frame "$BUILD/bench/first_frame.so" \
      -- "$BIN/fenxview" "$WORK/demo/DEMO.FT1" -- "$BIN/fenxview" "$WORK/demo/DEMO.FT1") | awk '{ print $2 }'
  }
  demo_kb=$(viewer_kb "$WORK/plain")
  hostile_kb=$(viewer_kb "$WORK/hostile")
  report fenxview "$demo_kb" "$hostile_kb"
else
  echo "hostile_sheet fenxview: skipped (needs DISPLAY and the viewer's build)"
fi
