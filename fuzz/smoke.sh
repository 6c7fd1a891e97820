#!/usr/bin/env bash
# A short run of every fuzz target, all at once (10 s each unless told otherwise), for ./dev test:
# configures and builds the fuzz build with clang when needed, then runs fuzz/run.sh on it (with
# --fenxtool, the mutation test of fenxtool too, as ./dev fuzz does). Exit status 1 on any finding.
#
#   fuzz/smoke.sh [SECONDS] [BUILD_DIR] [--fenxtool]     defaults: 10, build-fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-10}
BUILD=${2:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz smoke: clang++ is missing (Debian: clang libclang-rt-14-dev)" >&2
  exit 1
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENX_BUILD_FUZZ=ON \
  -DFENX_BUILD_TESTS=OFF -DFENX_BUILD_BENCH=OFF -DFENX_BUILD_VIEWER=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" >/dev/null
exec fuzz/run.sh "$BUILD" "$SECONDS_EACH" ${3:+"$3"}
