#!/usr/bin/env bash
# Peak memory on a hostile tile set: the demo level beside eight tile files of three bytes each, a
# header of 255 tiles of 255 by 255 (a 530 MB strip each, black, as the format says), against the
# demo level with its own tile files, for `fenxtool render` (the whole map) and for fenxview (until
# its first frame). A tile word reaches frames 0 to 47 of a set, so the two keep only the rows
# those frames lie in. Median peak resident memory of RUNS runs (default 5), runs interleaved.
#   bench/hostile_tiles.sh [BUILD_DIR]     (default: build; the viewer's line needs an X display)
# Lines:
#   hostile_tiles render demo_kb=... hostile_kb=... extra_mb=... goal<=50 ok|MISSED
#   hostile_tiles fenxview demo_kb=... hostile_kb=... extra_mb=... goal<=50 ok|MISSED
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-5}
BIN=$BUILD/bin
RUNNER=$BUILD/bench/bench_runner
[ -x "$RUNNER" ] && [ -x "$BIN/fenxtool" ] || { echo "hostile_tiles: build first" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BIN/fenxtool" demo "$WORK/demo" >/dev/null
mkdir "$WORK/hostile"
cp "$WORK/demo/DEMO.FT1" "$WORK/hostile/"
for name in BACK0 BACK1 BACK2 BACK3 SOLID0 SOLID1 SOLID2 SOLID3; do
  printf '\377\377\377' >"$WORK/hostile/$name.FT1"
done

report() {  # what demo_kb hostile_kb
  local extra_mb
  extra_mb=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.1f", (b - a) / 1024 }')
  printf 'hostile_tiles %s demo_kb=%d hostile_kb=%d extra_mb=%s goal<=50 %s\n' "$1" "$2" "$3" "$extra_mb" \
    "$(awk -v e="$extra_mb" 'BEGIN { print (e <= 50 ? "ok" : "MISSED") }')"
}

read -r _ demo_kb _ hostile_kb < <("$RUNNER" "$RUNS" \
  -- "$BIN/fenxtool" render "$WORK/demo/DEMO.FT1" -o "$WORK/demo.png" \
  -- "$BIN/fenxtool" render "$WORK/hostile/DEMO.FT1" -o "$WORK/hostile.png")
report render "$demo_kb" "$hostile_kb"

if [ -n "${DISPLAY:-}" ] && [ -x "$BIN/fenxview" ] && [ -e "$BUILD/bench/first_frame.so" ]; then
  read -r _ demo_kb _ hostile_kb < <("$RUNNER" "$RUNS" --first-frame "$BUILD/bench/first_frame.so" \
    -- "$BIN/fenxview" "$WORK/demo/DEMO.FT1" -- "$BIN/fenxview" "$WORK/hostile/DEMO.FT1")
  report fenxview "$demo_kb" "$hostile_kb"
else
  echo "hostile_tiles fenxview: skipped (needs DISPLAY and the viewer's build)"
fi
