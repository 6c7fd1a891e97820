#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build (FENX_BUILD_FUZZ) for SECONDS each, all at once but at
# most one per core, and prints per target the executions run and the crashes found. Exit status 1
# when any target found something (or did not run), else 0.
#
#   fuzz/run.sh BUILD_DIR SECONDS [--fenxtool] [TARGET...]    e.g. fuzz/run.sh build-fuzz 600 png level
#
# Without TARGETs it runs every fenx_fuzz_* program of BUILD_DIR/fuzz. --fenxtool also runs the
# black-box mutation test of fenxtool (fuzz/fenxtool_mutation.py on BUILD_DIR/bin/fenxtool) beside
# them, for as long, as the target "fenxtool". FUZZ_JOBS=N runs at most N at once (default: the
# cores). Each target starts from its seed corpus (fuzz/corpus/<target>) and its regression inputs
# (fuzz/regressions/<target>), and keeps what it learns in BUILD_DIR/fuzz-work/<target>/corpus, so
# a later run goes on from there; fuzz/merge.sh (./dev fuzz-merge) merges that into the seed
# corpora. A finding is written to BUILD_DIR/fuzz-work/<target>/artifacts/ (the mutation test's to
# fuzz-work/fenxtool/findings/); the full log is BUILD_DIR/fuzz-work/<target>/log. A target with a
# dictionary (fuzz/dictionaries/<target>.dict) is given it. To keep a finding as a
# regression input, copy it into fuzz/regressions/<target>/ under a name that says what it found.
set -uo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
FUZZ_DIR=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "$1" && pwd) || exit 2
SECONDS_EACH=$2
shift 2
WITH_FENXTOOL=0
if [ "${1:-}" = --fenxtool ]; then
  WITH_FENXTOOL=1
  shift
fi

# Memory: no run may pass 2.5 GB of resident memory, and no single allocation 512 MB (the harnesses
# cap what they let the library allocate far below that; the library must refuse the absurd sizes
# without allocating). An input that takes more than 25 s is a hang.
FUZZ_OPTIONS=(-rss_limit_mb=2560 -malloc_limit_mb=512 -timeout=25 -print_final_stats=1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Every target the build made, so that a new one runs without being listed here.
ALL_TARGETS=()
for program in "$BUILD"/fuzz/fenx_fuzz_*; do
  [ -x "$program" ] && ALL_TARGETS+=("${program##*/fenx_fuzz_}")
done
if [ $# -gt 0 ]; then TARGETS=("$@"); else TARGETS=("${ALL_TARGETS[@]}"); fi
if [ ${#TARGETS[@]} -eq 0 ]; then
  echo "fuzz: $BUILD/fuzz holds no fenx_fuzz_* program (build with -DFENX_BUILD_FUZZ=ON and clang)" >&2
  exit 2
fi
if [ "$WITH_FENXTOOL" = 1 ]; then
  if [ ! -x "$BUILD/bin/fenxtool" ] || ! command -v python3 >/dev/null; then
    echo "fuzz: the mutation test needs $BUILD/bin/fenxtool and python3" >&2
    exit 2
  fi
  TARGETS+=(fenxtool)
fi

for target in "${TARGETS[@]}"; do
  [ "$target" = fenxtool ] && continue
  if [ ! -x "$BUILD/fuzz/fenx_fuzz_$target" ]; then
    echo "fuzz: $BUILD/fuzz/fenx_fuzz_$target is missing (build with -DFENX_BUILD_FUZZ=ON and clang)" >&2
    exit 2
  fi
done

run_target() {  # target
  local target=$1
  local work=$BUILD/fuzz-work/$target
  if [ "$target" = fenxtool ]; then
    # It prints its figures and findings as libFuzzer does, for the summary below.
    "$FUZZ_DIR/fenxtool_mutation.py" "$BUILD/bin/fenxtool" "$SECONDS_EACH" "$work" >"$work/log" 2>&1
    echo $? >"$work/status"
    return
  fi
  mkdir -p "$work/corpus" "$work/artifacts"
  local seeds=()
  for dir in "$FUZZ_DIR/corpus/$target" "$FUZZ_DIR/regressions/$target"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  # A target's dictionary of the pieces of its format, where it has one.
  local dict=()
  [ -f "$FUZZ_DIR/dictionaries/$target.dict" ] && dict=(-dict="$FUZZ_DIR/dictionaries/$target.dict")
  "$BUILD/fuzz/fenx_fuzz_$target" "${FUZZ_OPTIONS[@]}" "${dict[@]}" -max_total_time="$SECONDS_EACH" \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1
  echo $? >"$work/status"
}

# At most one target per core (or FUZZ_JOBS); each waits for a free slot.
CORES=${FUZZ_JOBS:-$(nproc)}
for target in "${TARGETS[@]}"; do
  rm -f "$BUILD/fuzz-work/$target/status" "$BUILD/fuzz-work/$target/log"
  mkdir -p "$BUILD/fuzz-work/$target"
  while [ "$(jobs -rp | wc -l)" -ge "$CORES" ]; do wait -n; done
  run_target "$target" &
done
wait

failed=0
total=0
printf '%-16s %14s %10s %8s  %s\n' target executions exec/s crashes finding
for target in "${TARGETS[@]}"; do
  work=$BUILD/fuzz-work/$target
  log=$work/log
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" 2>/dev/null | tail -n 1 | grep -o '[0-9]*$')
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" 2>/dev/null | tail -n 1 | grep -o '[0-9]*$')
  # Findings of this run: the artifacts libFuzzer named in its log.
  findings=$(grep -o "Test unit written to .*" "$log" 2>/dev/null | sed 's/Test unit written to //' | grep -v '/slow-unit-')
  crashes=$(printf '%s' "$findings" | grep -c . || true)
  status=$(cat "$work/status" 2>/dev/null || echo 1)
  if [ "$status" != 0 ] && [ "$crashes" -eq 0 ]; then
    crashes=1
    findings="exit status $status, see $log"
  fi
  [ "$crashes" -gt 0 ] && failed=1
  total=$((total + ${execs:-0}))
  printf '%-16s %14s %10s %8s  %s\n' "$target" "${execs:-?}" "${rate:-?}" "$crashes" \
    "$(printf '%s' "$findings" | head -n 1)"
done
printf '%-16s %14s  (%d targets, %s s each)\n' all "$total" "${#TARGETS[@]}" "$SECONDS_EACH"
exit $failed
