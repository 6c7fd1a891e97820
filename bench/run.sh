#!/usr/bin/env bash
# The benchmarks, each figure printed beside its floor measured in the same run, with its goal:
#   startup   fenxview started with a level, from process start to its first presented frame,
#             against bare_window (the same window, one cleared frame): at most 1.1 times
#   peak_mem  the peak resident memory of the same two, until that frame: at most 1.2 times
#             (fenxview shows its first frame from the software canvas through the window's surface
#             and readies OpenGL after it; peak_mem_ready, for information, is its peak once OpenGL
#             is ready, which a software OpenGL driver makes larger by compiling its pipeline)
#   drawmap   one DrawMap at zoom 1 with every cell filled, against one full-window textured quad,
#             on the viewer's OpenGL window without the 60 Hz pacing: at most 2 times
#   idle_cpu  fenxview idle over 10 seconds: under 1 % of one core
#   render    fenxtool render of the whole demo map (level, tiles, drawing, PNG), against libpng alone
#             on one thread at its default level writing the same picture in the same PNG form
#             (bench_png_encode, its input's loading taken off), at zooms 1 and 4: at most 1 time
# and then the other scripts of bench/: peer_render.sh (against Tiled's tmxrasterizer, when it is
# installed), batch_render.sh (64 levels on worker processes against --jobs 1, also read over the floors
# of the cores' own scaling and of starting processes: at least 0.8 parallel efficiency),
# hostile_tiles.sh (the peak memory of fenxtool render and fenxview on eight 3-byte tile files that
# ask for 530 MB each, against the demo set: at most 50 MB more), hostile_sheet.sh (the peak memory of
# fenxtool render and tmx and of fenxview with an object sheet of 23000 by 23000 pixels: under
# 200 MB), hostile_maps.sh (fenxtool import on hostile Tiled maps against expat alone parsing them:
# under 10 s, 300 MB and one stderr line each), tiled_roundtrip.sh (fenxtool tmx and import against
# Tiled saving the same map: at most 1 time) and site.sh (fenxtool site of 64 levels against libpng
# writing their pictures, its rerun against sha256sum, its bytes against the pictures', a level page
# in chromium against one <img> of the level), review.sh (fenxtool diff against cmp -l: at most 3
# times; diff -o against libpng alone: at most 1.2 times; check of 64 levels against sha256sum over
# their files: at most 3 times) and thumbnail.sh (fenxtool thumbnail at size 256 against
# gdk-pixbuf-thumbnailer making the thumbnail of the same level's zoom-1 PNG: at most 1 time).
#   bench/run.sh [BUILD_DIR]    (default: build; RUNS=N for the number of runs, default 15)
# The viewer's figures need an X display (./dev bench starts an Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${RUNS:-15}
BIN=$BUILD/bin
TOOLS=$BUILD/bench
DEMO=$BUILD/demo/DEMO.FT1
TITLE='^FENX TOLMAR Level Viewer v1\.0 - DEMO\.FT1$'

for f in "$TOOLS/bench_runner" "$TOOLS/bench_png_encode" "$BIN/fenxtool" "$DEMO"; do
  [ -e "$f" ] || { echo "bench: build first ($f is missing)" >&2; exit 1; }
done

WORK=$(mktemp -d)
VIEWER_PID=
cleanup() {
  [ -n "$VIEWER_PID" ] && kill "$VIEWER_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# "ok" when value <= goal (or < goal with "strict"), else "MISSED".
verdict() { awk -v v="$1" -v g="$2" -v strict="${3:-}" 'BEGIN { print ((strict ? v < g : v <= g) ? "ok" : "MISSED") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }

echo "bench: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $RUNS runs per figure (medians)"

if [ -n "${DISPLAY:-}" ] && [ -x "$TOOLS/bare_window" ] && [ -x "$BIN/fenxview" ]; then
  read -r floor_ms floor_kb viewer_ms viewer_kb < <("$TOOLS/bench_runner" "$RUNS" --first-frame "$TOOLS/first_frame.so" \
    -- "$TOOLS/bare_window" -- "$BIN/fenxview" "$DEMO")
  r=$(ratio "$viewer_ms" "$floor_ms")
  printf 'startup   fenxview_ms=%.1f floor_ms=%.1f ratio=%s goal<=1.10 %s\n' "$viewer_ms" "$floor_ms" "$r" "$(verdict "$r" 1.10)"
  r=$(ratio "$viewer_kb" "$floor_kb")
  printf 'peak_mem  fenxview_kb=%d floor_kb=%d ratio=%s goal<=1.20 %s\n' "$viewer_kb" "$floor_kb" "$r" "$(verdict "$r" 1.20)"

  read -r frame_ms quad_ms < <("$TOOLS/bench_drawmap" "$DEMO" "$BIN/objects.png")
  r=$(ratio "$frame_ms" "$quad_ms")
  printf 'drawmap   zoom=1 cells=1200 images=2400 frame_ms=%.2f floor_quad_ms=%.2f ratio=%s goal<=2.00 %s\n' \
    "$frame_ms" "$quad_ms" "$r" "$(verdict "$r" 2.00)"

  # Idle: the viewer after its first frame, no key pressed; its CPU time (all threads) over 10 s.
  "$BIN/fenxview" "$DEMO" >/dev/null 2>&1 &
  VIEWER_PID=$!
  window=$(timeout 20 xdotool search --sync --name "$TITLE" | head -n 1)
  sleep 1
  ready_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$VIEWER_PID/status")
  printf 'peak_mem_ready fenxview_kb=%d floor_kb=%d ratio=%s (OpenGL ready after the first frame; no goal)\n' \
    "$ready_kb" "$floor_kb" "$(ratio "$ready_kb" "$floor_kb")"
  ticks() { awk '{ print $14 + $15 }' "/proc/$VIEWER_PID/stat"; }
  t1=$(ticks)
  sleep 10
  t2=$(ticks)
  percent=$(awk -v d="$((t2 - t1))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", d / hz / 10 * 100 }')
  printf 'idle_cpu  fenxview_percent=%s (10 s, one core = 100) goal<1.00 %s\n' "$percent" "$(verdict "$percent" 1.00 strict)"
  xdotool key --window "$window" Escape 2>/dev/null || true
  wait "$VIEWER_PID" || true
  VIEWER_PID=
else
  echo "startup, peak_mem, drawmap, idle_cpu: skipped (need DISPLAY and the viewer's build)"
fi

for zoom in 1 4; do
  "$BIN/fenxtool" render "$DEMO" --zoom "$zoom" -o "$WORK/map.png"
  read -r render_ms _ encode_ms _ < <("$TOOLS/bench_runner" "$RUNS" --less-input \
    -- "$BIN/fenxtool" render "$DEMO" --zoom "$zoom" -o "$WORK/render.png" \
    -- "$TOOLS/bench_png_encode" "$WORK/map.png" "$WORK/encode.png")
  r=$(ratio "$render_ms" "$encode_ms")
  printf 'render    zoom=%d fenxtool_ms=%.1f floor_libpng_ms=%.1f ratio=%s goal<=1.00 %s\n' \
    "$zoom" "$render_ms" "$encode_ms" "$r" "$(verdict "$r" 1.00)"
done

# The other benchmark scripts of bench/, each printing its own lines.
for script in bench/peer_render.sh bench/batch_render.sh bench/hostile_tiles.sh bench/hostile_sheet.sh bench/hostile_maps.sh bench/tiled_roundtrip.sh bench/site.sh bench/review.sh bench/thumbnail.sh; do
  if [ -x "$script" ]; then
    "$script" "$BUILD"
  fi
done
