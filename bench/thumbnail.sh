#!/usr/bin/env bash
# fenxtool thumbnail of the demo level at size 256 (the level and its tile files read, the map
# drawn, shrunk and written as PNG), against gdk-pixbuf-thumbnailer, the desktop's thumbnailer of
# pictures, making the thumbnail of the same level's zoom-1 PNG at the same size: medians of RUNS
# runs each (default 15), interleaved, by bench_runner. Goal: at most 1 time.
#   bench/thumbnail.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-15}
FENXTOOL=$BUILD/bin/fenxtool
RUNNER=$BUILD/bench/bench_runner
DEMO=$BUILD/demo/DEMO.FT1
PIXBUF=$(command -v gdk-pixbuf-thumbnailer || true)
if [ -z "$PIXBUF" ]; then
  echo "thumbnail: skipped (needs gdk-pixbuf-thumbnailer from the package libgdk-pixbuf2.0-bin)"
  exit 0
fi
for f in "$FENXTOOL" "$RUNNER" "$DEMO"; do
  [ -e "$f" ] || { echo "thumbnail: build first ($f is missing)" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$FENXTOOL" render "$DEMO" -o "$WORK/map.png"
read -r fenxtool_ms _ floor_ms _ < <("$RUNNER" "$RUNS" \
  -- "$FENXTOOL" thumbnail "$DEMO" -o "$WORK/fenxtool.png" --size 256 \
  -- "$PIXBUF" -s 256 "$WORK/map.png" "$WORK/pixbuf.png")
r=$(awk -v a="$fenxtool_ms" -v b="$floor_ms" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
verdict=$(awk -v v="$r" 'BEGIN { print (v <= 1.00 ? "ok" : "MISSED") }')
printf 'thumbnail size=256 fenxtool_ms=%.1f floor_gdk_pixbuf_thumbnailer_ms=%.1f ratio=%s goal<=1.00 %s\n' \
  "$fenxtool_ms" "$floor_ms" "$r" "$verdict"
