#!/usr/bin/env bash
# The review commands against programs outside our code doing the same reading, measured in the same
# run (medians of RUNS, one process each):
#   diff        fenxtool diff of two levels against cmp -l (every differing byte, not the first) of
#               the same two files, for one cell changed and for every cell changed: at most 3 times
#   diff_png    fenxtool diff -o of two levels (the new one drawn, the changed cells framed) against
#               libpng alone writing the same picture (bench_png_encode, as the render benchmark), at
#               zooms 1 and 4: at most 1.2 times
#   check       fenxtool check of a folder of 64 levels and their tile files against sha256sum over
#               the same files: at most 3 times
#   bench/review.sh [BUILD_DIR]    (RUNS=N, default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-15}
BIN=$BUILD/bin
TOOLS=$BUILD/bench
CMP=$(command -v cmp)
SHA=$(command -v sha256sum)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "ok" : "MISSED") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }

"$BIN/fenxtool" demo "$WORK/old" >/dev/null
cp -r "$WORK/old" "$WORK/one"
cp -r "$WORK/old" "$WORK/all"
mkdir "$WORK/pack"
cp "$WORK"/old/BACK* "$WORK"/old/SOLID* "$WORK/pack/"
# One cell changed; every cell changed (each word's low byte turned); 64 levels, each its own.
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
level = bytearray(open(work + "/old/DEMO.FT1", "rb").read())
one = bytearray(level)
one[2 * (32 * 128 + 92)] ^= 0x3A
open(work + "/one/DEMO.FT1", "wb").write(one)
open(work + "/all/DEMO.FT1", "wb").write(bytes(b ^ 1 if i % 2 == 0 else b for i, b in enumerate(level)))
for n in range(64):
    copy = bytearray(level)
    copy[2 * (n * 97 % 11520)] ^= 1
    open("%s/pack/L%02d.FT1" % (work, n), "wb").write(copy)
PY

for changed in one all; do
  # Both print into a file: GNU cmp -l prints nothing, and stops at the first difference, into /dev/null.
  read -r diff_ms _ cmp_ms _ < <("$TOOLS/bench_runner" "$RUNS" --statuses 3,1 --stdout "$WORK/printed.txt" \
    -- "$BIN/fenxtool" diff "$WORK/old/DEMO.FT1" "$WORK/$changed/DEMO.FT1" \
    -- "$CMP" -l "$WORK/old/DEMO.FT1" "$WORK/$changed/DEMO.FT1")
  r=$(ratio "$diff_ms" "$cmp_ms")
  cells=$([ "$changed" = one ] && echo 1 || echo 11520)
  printf 'diff      cells_changed=%d fenxtool_ms=%.2f floor_cmp_ms=%.2f ratio=%s goal<=3.00 %s\n' \
    "$cells" "$diff_ms" "$cmp_ms" "$r" "$(verdict "$r" 3.00)"
done

for zoom in 1 4; do
  "$BIN/fenxtool" diff "$WORK/old/DEMO.FT1" "$WORK/one/DEMO.FT1" --zoom "$zoom" -o "$WORK/diff.png" >/dev/null || true
  read -r png_ms _ encode_ms _ < <("$TOOLS/bench_runner" "$RUNS" --statuses 3,0 --less-input \
    -- "$BIN/fenxtool" diff "$WORK/old/DEMO.FT1" "$WORK/one/DEMO.FT1" --zoom "$zoom" -o "$WORK/measured.png" \
    -- "$TOOLS/bench_png_encode" "$WORK/diff.png" "$WORK/encode.png")
  r=$(ratio "$png_ms" "$encode_ms")
  printf 'diff_png  zoom=%d fenxtool_ms=%.1f floor_libpng_ms=%.1f ratio=%s goal<=1.20 %s\n' \
    "$zoom" "$png_ms" "$encode_ms" "$r" "$(verdict "$r" 1.20)"
done

files=("$WORK"/pack/*)
read -r check_ms _ sha_ms _ < <("$TOOLS/bench_runner" "$RUNS" --stdout "$WORK/printed.txt" \
  -- "$BIN/fenxtool" check "$WORK/pack" -- "$SHA" "${files[@]}")
r=$(ratio "$check_ms" "$sha_ms")
printf 'check     levels=64 tile_files=8 fenxtool_ms=%.2f floor_sha256sum_ms=%.2f ratio=%s goal<=3.00 %s\n' \
  "$check_ms" "$sha_ms" "$r" "$(verdict "$r" 3.00)"
