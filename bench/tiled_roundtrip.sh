#!/usr/bin/env bash
# The way to Tiled and back for the demo level: fenxtool tmx and then fenxtool import of its map,
# together (one shell running both), against Debian's Tiled loading and saving the same map headless
# (tiled --export-map tmx), the floor. Median wall time of RUNS runs each (default 15), interleaved.
#   bench/tiled_roundtrip.sh [BUILD_DIR]      (default: build)
# One line:
#   tiled_roundtrip fenxtool_tmx_import_ms=... tiled_save_ms=... ratio=... goal<=1.00 ok|MISSED
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-15}
FENXTOOL=$BUILD/bin/fenxtool
DEMO=$BUILD/demo/DEMO.FT1
RUNNER=$BUILD/bench/bench_runner
TILED=${TILED:-$(command -v tiled || true)}

if [ -z "$TILED" ]; then
  echo "tiled_roundtrip: skipped (needs tiled, the Debian package)"
  exit 0
fi
for f in "$FENXTOOL" "$DEMO" "$RUNNER"; do
  [ -e "$f" ] || { echo "tiled_roundtrip: build first ($f is missing)" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -m 700 "$WORK/runtime"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$WORK/runtime
"$FENXTOOL" tmx "$DEMO" -o "$WORK/peer"
# Both sides must do their work: the round trip gives back the level, Tiled writes a map.
"$FENXTOOL" import "$WORK/peer/DEMO_FT1.tmx" -o "$WORK/check.FT1"
cmp -s "$WORK/check.FT1" "$DEMO" || { echo "tiled_roundtrip: the round trip does not give back the level" >&2; exit 1; }

read -r ours_ms _ tiled_ms _ < <("$RUNNER" "$RUNS" \
  -- /bin/sh -c '"$1" tmx "$2" -o "$3" && "$1" import "$3/DEMO_FT1.tmx" -o "$3/back.FT1"' sh \
     "$FENXTOOL" "$DEMO" "$WORK/ours" \
  -- "$TILED" --export-map tmx "$WORK/peer/DEMO_FT1.tmx" "$WORK/peer/saved.tmx")
[ -s "$WORK/peer/saved.tmx" ] || { echo "tiled_roundtrip: Tiled wrote no map" >&2; exit 1; }
awk -v o="$ours_ms" -v t="$tiled_ms" 'BEGIN {
  r = o / (t > 0 ? t : 1)
  printf "tiled_roundtrip fenxtool_tmx_import_ms=%.1f tiled_save_ms=%.1f ratio=%.2f goal<=1.00 %s\n", o, t, r, (r <= 1 ? "ok" : "MISSED") }'
