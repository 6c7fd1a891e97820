#!/usr/bin/env bash
# The build for another CPU (./dev cross ARCH runs it): the library, fenxtool and their tests, built for
# arm64 or s390x (big-endian) with Debian's cross compilers, and every test run under qemu-user. The
# formats are little-endian by definition: the same tests, with the same checked-in hashes of the
# pictures, TMX exports and demo files, hold there as on x86-64. The viewer is not built (its desktop
# stack, SDL, OpenGL and GTK, is not cross-built here).
#
#   cross/build.sh ARCH [--no-tests] [--no-install] [--jobs N]
#     ARCH          arm64 or s390x
#     --no-tests    build only
#     --no-install  install no Debian packages (they must be there)
#     --jobs N      parallel jobs (default: number of cores)
#
# Steps (each reports its time):
#   1. packages: the cross compiler, qemu-user, unifont (the default font's source), Tiled and Python's
#      PIL for the Python tests.
#   2. cross/target-root.sh: the target's libraries, Debian's own .debs of that CPU unpacked into a cache.
#   3. build-cross-ARCH/: configured with cmake/linux-cross.cmake, without the viewer, the benchmarks and
#      the fuzzers (the fuzz corpora are replayed as tests); the object sheet and the demo level are
#      written at build time by the target's programs under the emulator.
#   4. ctest in build-cross-ARCH/: every test program under qemu-user (CMake's emulator). The tests that
#      start fenxtool through sh, Python or Tiled find it as bin-emulated/fenxtool, a script that runs
#      it under the emulator; fenxtool's worker processes start through the emulator named by
#      FENX_EMULATOR. The kernel's binfmt_misc is neither used nor changed. Left out: the tests listed
#      below, each with the reason.
# Exit status 0 when everything built and every test passed.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
jobs=$(nproc)
run_tests=1
install=1
arch=

while [ $# -gt 0 ]; do
  case "$1" in
    --no-tests) run_tests=0 ;;
    --no-install) install=0 ;;
    --jobs) [ $# -ge 2 ] || { echo "cross/build.sh: --jobs needs a number" >&2; exit 2; }; jobs=$2; shift ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "cross/build.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
    *) [ -z "$arch" ] || { echo "cross/build.sh: one CPU at a time, not '$arch' and '$1'" >&2; exit 2; }; arch=$1 ;;
  esac
  shift
done
case "$arch" in
  arm64) triple=aarch64-linux-gnu; qemu=qemu-aarch64 ;;
  s390x) triple=s390x-linux-gnu; qemu=qemu-s390x ;;
  *) echo "cross/build.sh: the CPU is arm64 or s390x, not '${arch}' (see --help)" >&2; exit 2 ;;
esac
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "cross/build.sh: --jobs wants a positive number, not '$jobs'" >&2; exit 2; }
build=$repo/build-cross-$arch

start_all=$SECONDS
step_start=$SECONDS
summary=()
say() { printf '\033[1m==> %s\033[0m\n' "$*"; }
done_step() {  # name
  summary+=("$(printf '%-34s %4d s' "$1" $((SECONDS - step_start)))")
  step_start=$SECONDS
}

# --- 1. packages -----------------------------------------------------------------------------------
packages=(cmake ninja-build "g++-$triple" qemu-user unifont file)
[ "$run_tests" -eq 0 ] || packages+=(python3-pil tiled)
if [ "$install" -eq 1 ]; then
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi
say "the $arch libraries (cross/target-root.sh)"
root=$(cross/target-root.sh "$arch")
done_step "packages and libraries"

# --- 2. the cross build ----------------------------------------------------------------------------
say "cross build for $arch (build-cross-$arch/)"
# The cache records every library's path under the root; a new root configures the build afresh.
fresh=()
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/.fenx-cross-root" 2>/dev/null)" != "$root" ]; then
  say "the $arch libraries changed: configuring build-cross-$arch/ afresh"
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/linux-cross.cmake" -DFENX_CROSS_ARCH="$arch" -DFENX_CROSS_ROOT="$root" \
      -DFENX_BUILD_VIEWER=OFF -DFENX_BUILD_BENCH=OFF -DFENX_BUILD_FUZZ=OFF \
      -DFENX_BUILD_TESTS="$([ "$run_tests" -eq 1 ] && echo ON || echo OFF)" >/dev/null
printf '%s\n' "$root" > "$build/.fenx-cross-root"
cmake --build "$build" -j "$jobs"
file "$build/bin/fenxtool" | sed 's/^/    /'
done_step "cross build"

if [ "$run_tests" -eq 0 ]; then
  say "done in $((SECONDS - start_all)) s (tests not run)"
  exit 0
fi

# --- 3. tests --------------------------------------------------------------------------------------
say "tests under $qemu (ctest in build-cross-$arch/)"
# Left out: what says nothing about the other CPU's program, since the emulator or the script in its
# place stands between.
left_out=(
  RenderTest.TheSheetBesideTheProgramIsFoundInAnyLetterCase  # copies bin-emulated/fenxtool, the script, not the program
  RenderTest.EveryCommandThatDrawsWarnsWhenTheDefaultSheetIsMissing  # the same
)
exclude=$(IFS='|'; echo "^(${left_out[*]})\$")
failed=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 -E "$exclude" || failed=1
done_step "tests under $qemu"

say "times"
printf '    %s\n' "${summary[@]}"
printf '    %-34s %4d s\n' "all" "$((SECONDS - start_all))"
if [ "$failed" -ne 0 ]; then
  say "FAILED: tests under $qemu in build-cross-$arch/"
  exit 1
fi
say "the $arch build and its tests passed (left out: ${left_out[*]})"
