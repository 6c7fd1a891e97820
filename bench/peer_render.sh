#!/usr/bin/env bash
# The whole-map render of the demo level, fenxtool render against Tiled's tmxrasterizer on the
# level's TMX export, at zoom (scale) 1 and 4: median wall time and median peak resident memory of
# RUNS runs each (default 7), measured around each process with /usr/bin/time -v.
#   bench/peer_render.sh [BUILD_DIR]      (default: build)
# One line per zoom:
#   peer_render zoom=1 fenxtool_ms=... tmxrasterizer_ms=... speedup=...x goal>=8 ok|MISSED
#               fenxtool_rss_kb=... tmxrasterizer_rss_kb=... rss_ratio=... goal<=1 ok|MISSED rss_cap_kb=... ok|MISSED
# Goals: a speedup of at least 8 at zoom 1 and 20 at zoom 4; fenxtool's peak memory at most the
# peer's, and at most the cap: the peaks of the render before it was drawn row by row from its
# record (10.5 MiB at zoom 1, 15.7 MiB at zoom 4 on the reference machine), with the spread of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-7}
FENXTOOL=$BUILD/bin/fenxtool
DEMO=$BUILD/demo/DEMO.FT1
TMXRASTERIZER=${TMXRASTERIZER:-$(command -v tmxrasterizer || true)}

if [ -z "$TMXRASTERIZER" ] || [ ! -x /usr/bin/time ]; then
  echo "peer_render: skipped (needs tmxrasterizer from the package tiled, and /usr/bin/time)"
  exit 0
fi
[ -x "$FENXTOOL" ] && [ -f "$DEMO" ] || { echo "peer_render: build first ($FENXTOOL, $DEMO)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -m 700 "$WORK/runtime"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$WORK/runtime
"$FENXTOOL" tmx "$DEMO" -o "$WORK/map"
MAP=$WORK/map/DEMO_FT1.tmx

# Runs a command once; prints "MILLISECONDS PEAK_RSS_KB".
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/stderr.txt" || {
    echo "peer_render: $* failed:" >&2
    cat "$WORK/stderr.txt" >&2
    exit 1
  }
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

goal_speedup() { [ "$1" -eq 1 ] && echo 8 || echo 20; }
rss_cap_kb() { [ "$1" -eq 1 ] && echo 11264 || echo 16896; }

for zoom in 1 4; do
  : >"$WORK/ours.txt"
  : >"$WORK/peer.txt"
  # Interleaved, so that a slow spell of the machine falls on both.
  for _ in $(seq "$RUNS"); do
    measure "$FENXTOOL" render "$DEMO" --zoom "$zoom" -o "$WORK/ours.png" >>"$WORK/ours.txt"
    measure "$TMXRASTERIZER" --no-smoothing --scale "$zoom" "$MAP" "$WORK/peer.png" >>"$WORK/peer.txt"
  done
  ours_ms=$(cut -d' ' -f1 "$WORK/ours.txt" | median)
  ours_kb=$(cut -d' ' -f2 "$WORK/ours.txt" | median)
  peer_ms=$(cut -d' ' -f1 "$WORK/peer.txt" | median)
  peer_kb=$(cut -d' ' -f2 "$WORK/peer.txt" | median)
  awk -v z="$zoom" -v om="$ours_ms" -v pm="$peer_ms" -v ok="$ours_kb" -v pk="$peer_kb" \
    -v goal="$(goal_speedup "$zoom")" -v cap="$(rss_cap_kb "$zoom")" 'BEGIN {
    speedup = pm / (om > 0 ? om : 1)
    printf "peer_render zoom=%d fenxtool_ms=%d tmxrasterizer_ms=%d speedup=%.1fx goal>=%d %s", z, om, pm, speedup, goal,
      (speedup >= goal ? "ok" : "MISSED")
    printf " fenxtool_rss_kb=%d tmxrasterizer_rss_kb=%d rss_ratio=%.2f goal<=1 %s rss_cap_kb=%d %s\n", ok, pk, ok / pk,
      (ok <= pk ? "ok" : "MISSED"), cap, (ok <= cap ? "ok" : "MISSED") }'
done
