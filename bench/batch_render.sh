#!/usr/bin/env bash
# Batch rendering of 64 levels (variants of the demo level, each its rows rotated by a different
# count, beside the demo's tile files): one `fenxtool render FOLDER -o OUT` process against one
# `fenxtool render LEVEL -o OUT.png` process per level, run one after the other; and the batch on
# one worker (--jobs 1, all in the one process, one core's work), which separates the gain of the
# worker processes from that of starting one process.
# Median wall time of RUNS runs each (default 3), runs interleaved.
#   bench/batch_render.sh [BUILD_DIR]      (default: build; ZOOM=Z renders at another zoom; FENXTOOL=CMD
#                                           runs another fenxtool; START_FLOOR=CMD another bare
#                                           program; EACH=0 leaves out the process per level, slow
#                                           under Wine)
# Under Wine: `bench/batch_render.sh build-windows/bench` after ./dev windows, which writes there
# bin/fenxtool (the packaged fenxtool.exe under Wine) and bin/bare-program (a Windows program that
# only returns, under Wine).
# One line:
#   batch_render levels=64 zoom=1 cores=C load=L batch_ms=... one_process_each_ms=... speedup=...x
#                batch_jobs1_ms=... worker_speedup=...x ideal=...x efficiency=... goal>=0.80 ok|MISSED
#                start_all_ms=... cores_scale=... start_floor_ms=ONE+WORKERS
#                efficiency_over_floors=... goal>=0.80 ok|MISSED
# Goal: near-linear in the cores. With C workers the 64 levels take ceil(64 / C) rounds, so the
# ideal worker_speedup is 64 / ceil(64 / C); efficiency is worker_speedup over that ideal. L is the
# machine's load when the run began: other work on the cores lowers the efficiency. The speedup
# over one process each is larger than worker_speedup by what starting a process costs, and
# smaller where a single render spreads its PNG encoding over the cores itself. start_all_ms is the
# wall time of starting C copies of fenxtool at once (fenxtool --version).
# The floors, outside our code, for what the batch cannot help:
# - the cores: cores_scale is the wall time of one `gzip -6` of the level set against that of C
#   copies at once: 1.0 where each core is as fast with all of them busy as alone; below on a
#   shared virtual machine, whose cores share physical cores or a power budget (0.77 to 0.93 seen).
# - starting processes, measured with a bare program that only returns (bin/bare-program of
#   BUILD_DIR when there is one, else /bin/true). A batch starts its own process, as --jobs 1 does,
#   but cannot share that out; then C - 1 workers at once, while its own process renders.
#   start_floor_ms is the wall time of one copy, then of C - 1 copies at once (ONE+WORKERS).
# The ideal batch on worker processes is then
#   ONE + WORKERS * (C - 1) / C + (batch_jobs1_ms - ONE) / (ideal * cores_scale),
# and efficiency_over_floors is that ideal over batch_ms. On Linux the start floor is a few
# milliseconds; under Wine, whose server starts one process at a time, it is most of the ideal batch.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-3}
EACH=${EACH:-1}
ZOOM=${ZOOM:-1}
LEVELS=64
FENXTOOL=${FENXTOOL:-$BUILD/bin/fenxtool}
[ -x "$FENXTOOL" ] || { echo "batch_render: build first ($FENXTOOL)" >&2; exit 1; }
if [ -z "${START_FLOOR:-}" ]; then
  START_FLOOR=/bin/true
  [ -x "$BUILD/bin/bare-program" ] && START_FLOOR=$BUILD/bin/bare-program
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$FENXTOOL" demo "$WORK/demo" --force >/dev/null
mkdir "$WORK/set"
cp "$WORK"/demo/BACK?.FT1 "$WORK"/demo/SOLID?.FT1 "$WORK/set/"
ROW_BYTES=256  # 128 words of 2 bytes
for i in $(seq 1 "$LEVELS"); do
  offset=$(((i % 90) * ROW_BYTES))
  name=$(printf 'LEVEL%02d.FT1' "$i")
  { tail -c +$((offset + 1)) "$WORK/demo/DEMO.FT1"; head -c "$offset" "$WORK/demo/DEMO.FT1"; } >"$WORK/set/$name"
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }
fail() { echo "batch_render: $1 failed:" >&2; cat "$WORK/stderr.txt" >&2; exit 1; }

batch() {  # ARGS...: one process for the whole folder
  rm -rf "$WORK/out"
  "$FENXTOOL" render "$WORK/set" -o "$WORK/out" --zoom "$ZOOM" "$@" 2>"$WORK/stderr.txt" || fail "the batch"
}
one_process_each() {
  rm -rf "$WORK/out"
  mkdir "$WORK/out"
  for level in "$WORK"/set/LEVEL*.FT1; do
    "$FENXTOOL" render "$level" -o "$WORK/out/$(basename "$level" .FT1)_FT1.png" --zoom "$ZOOM" \
      2>"$WORK/stderr.txt" || fail "$level"
  done
}
at_once() {  # COUNT COMMAND...: COUNT copies of the command at once
  local count=$1 pids=() pid
  shift
  for _ in $(seq "$count"); do
    "$@" >/dev/null &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
}
time_ms() {  # COMMAND...: prints its wall time in milliseconds
  local start
  start=$(now_ms)
  "$@"
  echo $(($(now_ms) - start))
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

load=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo unknown)
: >"$WORK/batch.txt"
: >"$WORK/each.txt"
: >"$WORK/jobs1.txt"
: >"$WORK/start.txt"
: >"$WORK/floor_one.txt"
: >"$WORK/floor_workers.txt"
: >"$WORK/cores_one.txt"
: >"$WORK/cores_all.txt"
for _ in 1 2 3 4 5 6 7 8; do cat "$WORK"/set/LEVEL*.FT1; done >"$WORK/cores.bin"  # 12 MB
for _ in $(seq "$RUNS"); do
  time_ms batch >>"$WORK/batch.txt"
  if [ "$EACH" != 0 ]; then time_ms one_process_each >>"$WORK/each.txt"; fi
  time_ms batch --jobs 1 >>"$WORK/jobs1.txt"
  time_ms at_once "$(nproc)" "$FENXTOOL" --version >>"$WORK/start.txt"
  time_ms at_once 1 $START_FLOOR >>"$WORK/floor_one.txt"
  time_ms at_once $(($(nproc) - 1)) $START_FLOOR >>"$WORK/floor_workers.txt"
  time_ms at_once 1 gzip -6 -c "$WORK/cores.bin" >>"$WORK/cores_one.txt"
  time_ms at_once "$(nproc)" gzip -6 -c "$WORK/cores.bin" >>"$WORK/cores_all.txt"
done
count=$(find "$WORK/out" -name '*.png' | wc -l)
[ "$count" -eq "$LEVELS" ] || { echo "batch_render: $count pictures, not $LEVELS" >&2; exit 1; }

batch_ms=$(median <"$WORK/batch.txt")
each_ms=$(median <"$WORK/each.txt")
jobs1_ms=$(median <"$WORK/jobs1.txt")
start_ms=$(median <"$WORK/start.txt")
floor_one_ms=$(median <"$WORK/floor_one.txt")
floor_workers_ms=$(median <"$WORK/floor_workers.txt")
cores_one_ms=$(median <"$WORK/cores_one.txt")
cores_all_ms=$(median <"$WORK/cores_all.txt")
awk -v n="$LEVELS" -v z="$ZOOM" -v c="$(nproc)" -v l="$load" -v b="$batch_ms" -v e="$each_ms" -v j="$jobs1_ms" \
    -v each="$EACH" -v s="$start_ms" -v f1="$floor_one_ms" \
    -v fw="$floor_workers_ms" -v g1="$cores_one_ms" -v gc="$cores_all_ms" 'BEGIN {
  if (b < 1) b = 1
  if (gc < 1) gc = 1
  scale = g1 / gc
  if (scale > 1) scale = 1  # above 1 is noise: no floor is kinder than every core at full speed
  rounds = int((n + c - 1) / c)
  ideal = n / rounds
  efficiency = (j / b) / ideal
  printf "batch_render levels=%d zoom=%d cores=%d load=%s batch_ms=%d", n, z, c, l, b
  if (each != 0) printf " one_process_each_ms=%d speedup=%.1fx", e, e / b
  printf " batch_jobs1_ms=%d worker_speedup=%.1fx ideal=%.1fx efficiency=%.2f goal>=0.80 %s",
    j, j / b, ideal, efficiency, (efficiency >= 0.80 ? "ok" : "MISSED")
  printf " start_all_ms=%d", s
  over_floor = (f1 + fw * (c - 1) / c + (j - f1) / (ideal * scale)) / b
  printf " cores_scale=%.2f start_floor_ms=%d+%d efficiency_over_floors=%.2f goal>=0.80 %s\n",
    scale, f1, fw, over_floor, (over_floor >= 0.80 ? "ok" : "MISSED") }'
