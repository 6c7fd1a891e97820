#!/usr/bin/env bash
# Merges what fuzz runs learned (BUILD_DIR/fuzz-work/<target>/corpus, see fuzz/run.sh) into the
# checked-in seed corpora fuzz/corpus/<target>, minimised by libFuzzer's -merge=1: an input is
# added only when it reaches code that the corpus does not yet reach, and the seeds already there
# stay as they are. Then the next run, and the smoke run of ./dev test, start from there. Prints
# per target the inputs added; commit fuzz/corpus afterwards.
#
#   fuzz/merge.sh [BUILD_DIR] [TARGET...]        (default: build-fuzz, every target it ran)
set -uo pipefail
FUZZ_DIR=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build-fuzz}" && pwd) || exit 2
[ $# -gt 0 ] && shift
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  for program in "$BUILD"/fuzz/fenx_fuzz_*; do
    target=${program##*/fenx_fuzz_}
    [ -d "$BUILD/fuzz-work/$target/corpus" ] && TARGETS+=("$target")
  done
fi
if [ ${#TARGETS[@]} -eq 0 ]; then
  echo "fuzz merge: nothing to merge: run the targets first (./dev fuzz SECONDS)" >&2
  exit 2
fi

failed=0
printf '%-16s %8s %8s %8s\n' target learned before added
for target in "${TARGETS[@]}"; do
  program=$BUILD/fuzz/fenx_fuzz_$target
  learned=$BUILD/fuzz-work/$target/corpus
  corpus=$FUZZ_DIR/corpus/$target
  if [ ! -x "$program" ] || [ ! -d "$learned" ]; then
    echo "fuzz merge: $target: no program or nothing learned" >&2
    failed=1
    continue
  fi
  mkdir -p "$corpus"
  before=$(find "$corpus" -type f | wc -l)
  # The same memory limits as the runs; a merge replays every input once.
  if ! "$program" -merge=1 -rss_limit_mb=2560 -malloc_limit_mb=512 -timeout=25 "$corpus" "$learned" \
      >"$BUILD/fuzz-work/$target/merge.log" 2>&1; then
    echo "fuzz merge: $target failed, see $BUILD/fuzz-work/$target/merge.log" >&2
    failed=1
  fi
  after=$(find "$corpus" -type f | wc -l)
  printf '%-16s %8s %8s %8s\n' "$target" "$(find "$learned" -type f | wc -l)" "$before" "$((after - before))"
done
exit $failed
