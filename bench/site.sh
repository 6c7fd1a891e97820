#!/usr/bin/env bash
# fenxtool site over 64 levels (variants of the demo level, each its rows rotated by a different
# count, beside the demo's tile files), each figure against a floor outside our code measured in
# the same run (medians of RUNS runs, default 5, interleaved):
#   site_write  the whole site made afresh, against libpng alone writing the 64 zoom-1 pictures
#               (bench_png_encode, in one process, its reading of the pictures taken off): at most 1.5
#   site_rerun  a second run with nothing changed, against sha256sum over the same input files (the
#               levels, the tile files, the object sheet): at most 2
#   site_bytes  the site's total bytes, against those 64 pictures as libpng writes them at its
#               default level: at most 1.3
#   site_page   a level page in headless chromium, from navigation to its first drawn map, against a
#               page that shows the same level's PNG in one <img> (bench/site_page.mjs; needs the
#               browser tests' npm packages, which ./dev test installs): at most 2
#   bench/site.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-5}
LEVELS=64
FENXTOOL=$BUILD/bin/fenxtool
ENCODE=$BUILD/bench/bench_png_encode
for f in "$FENXTOOL" "$ENCODE"; do
  [ -x "$f" ] || { echo "site: build first ($f is missing)" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$FENXTOOL" demo "$WORK/demo" --force >/dev/null
mkdir "$WORK/set"
cp "$WORK"/demo/BACK?.FT1 "$WORK"/demo/SOLID?.FT1 "$WORK/set/"
for i in $(seq 1 "$LEVELS"); do
  offset=$(((i % 90) * 256))
  name=$(printf 'LEVEL%02d.FT1' "$i")
  { tail -c +$((offset + 1)) "$WORK/demo/DEMO.FT1"; head -c "$offset" "$WORK/demo/DEMO.FT1"; } >"$WORK/set/$name"
done
SHEET=$BUILD/bin/objects.png
"$FENXTOOL" render "$WORK/set" -o "$WORK/png" 2>/dev/null
pairs=()
for png in "$WORK"/png/*.png; do pairs+=("$png" "$WORK/floor-$(basename "$png")"); done

now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "ok" : "MISSED") }'; }

: >"$WORK/write.txt"; : >"$WORK/floor.txt"; : >"$WORK/rerun.txt"; : >"$WORK/sha.txt"
for _ in $(seq "$RUNS"); do
  rm -rf "$WORK/SITE"
  t=$(now_ns); "$FENXTOOL" site "$WORK/set" -o "$WORK/SITE" --objects "$SHEET"; echo $(( ($(now_ns) - t) / 1000 )) >>"$WORK/write.txt"
  t=$(now_ns); input_ms=$("$ENCODE" "${pairs[@]}")
  awk -v us=$(( ($(now_ns) - t) / 1000 )) -v input="$input_ms" 'BEGIN { print us - input * 1000 }' >>"$WORK/floor.txt"
  t=$(now_ns); "$FENXTOOL" site "$WORK/set" -o "$WORK/SITE" --objects "$SHEET"; echo $(( ($(now_ns) - t) / 1000 )) >>"$WORK/rerun.txt"
  t=$(now_ns); sha256sum "$WORK"/set/* "$SHEET" >/dev/null; echo $(( ($(now_ns) - t) / 1000 )) >>"$WORK/sha.txt"
done
write_ms=$(awk '{ print $1 / 1000 }' "$WORK/write.txt" | median)
floor_ms=$(awk '{ print $1 / 1000 }' "$WORK/floor.txt" | median)
rerun_ms=$(awk '{ print $1 / 1000 }' "$WORK/rerun.txt" | median)
sha_ms=$(awk '{ print $1 / 1000 }' "$WORK/sha.txt" | median)
r=$(ratio "$write_ms" "$floor_ms")
printf 'site_write levels=%d fenxtool_ms=%.1f floor_libpng_ms=%.1f ratio=%s goal<=1.50 %s\n' "$LEVELS" "$write_ms" "$floor_ms" "$r" "$(verdict "$r" 1.50)"
r=$(ratio "$rerun_ms" "$sha_ms")
printf 'site_rerun levels=%d fenxtool_ms=%.1f floor_sha256sum_ms=%.1f ratio=%s goal<=2.00 %s\n' "$LEVELS" "$rerun_ms" "$sha_ms" "$r" "$(verdict "$r" 2.00)"
site_bytes=$(du -sb "$WORK/SITE" | cut -f1)
png_bytes=$(cat "$WORK"/floor-*.png | wc -c)
r=$(ratio "$site_bytes" "$png_bytes")
printf 'site_bytes levels=%d site=%d floor_libpng_pictures=%d ratio=%s goal<=1.30 %s\n' "$LEVELS" "$site_bytes" "$png_bytes" "$r" "$(verdict "$r" 1.30)"

if [ -d "$ROOT/tests/web/node_modules/puppeteer-core" ] && [ -x /usr/bin/chromium ]; then
  node "$ROOT/bench/site_page.mjs" "$WORK/SITE" LEVEL01_FT1 "$WORK/png/LEVEL01_FT1.png" "${PAGE_RUNS:-15}"
else
  echo "site_page: skipped (needs chromium and tests/web/node_modules: ./dev test installs them)"
fi
