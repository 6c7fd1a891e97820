#!/usr/bin/env bash
# The Windows build (./dev windows runs it): cross-builds fenxview.exe, fenxtool.exe and the test
# programs for 64-bit Windows with MinGW-w64, assembles the folder a Windows user unzips, and tests it
# all under Wine.
#
#   windows/build.sh [--no-tests] [--no-install] [--jobs N]
#     --no-tests    build and assemble only
#     --no-install  install no Debian packages (they must be there)
#     --jobs N      parallel jobs (default: number of cores)
#
# Steps (each reports its time):
#   1. packages: the MinGW-w64/Wine/Xvfb set of setup-deps.sh, unifont (the default font's source) and,
#      for the tests, a host compiler with the Linux test libraries and the X tools of the window tests.
#   2. windows/setup-deps.sh: zlib, libpng, SDL2, GoogleTest, expat, zstd, CLI11, nlohmann-json cross-built from
#      Debian's source packages into the cache (a second run finds them there).
#   3. build-windows/: configured with cmake/mingw-w64-x86_64.cmake; the object sheet and the demo level
#      are written at build time by the cross-built generators, run under Wine (the toolchain file makes
#      Wine the emulator of every custom command and test).
#   4. build-windows/fenx-windows/ and build-windows/fenx-windows.zip: fenxview.exe, fenxtool.exe
#      (stripped, statically linked: no DLLs), objects.png, demo/, README.txt, manual/ (the manual
#      pages as text, written by the cross build's programs) and tiled/ (the Tiled extension).
#   the installer: build-windows/fenx-VERSION-setup.exe, made by windows/installer/make-installer.sh
#      with NSIS from that folder (every file in it, and the icon).
#   5. Tests, with an Xvfb when DISPLAY is unset:
#      a. ctest in build-windows/: fenx_tests.exe and fenx_desktop_tests.exe under Wine;
#      b. build-windows/host/: the Linux fenx_tests, whose fenxtool tests run their commands through a
#         POSIX shell, with bin/fenxtool replaced by a script that runs fenxtool.exe under Wine: the
#         same expected bytes and messages, from the Windows program (left out: the tests of what
#         Windows has no counterpart of: FIFOs, /dev/full, symbolic links, names with < > ", a Unix
#         pseudo-terminal, several names in other letter case side by side, a copied bin/fenxtool, the
#         emulator that FENX_EMULATOR names);
#         the site's browser tests among them make sites with fenxtool.exe and look at them in chromium;
#      c. windows/tests/fenxview_wine_e2e.py on the assembled folder: keys, frames against fenxtool.exe
#         render, message boxes, the open-file dialog, a level in a non-ASCII folder, exit statuses;
#      d. windows/tests/installer_wine_e2e.py: the installer in a Wine prefix of its own (its pages,
#         install, associations, Start menu entry, upgrade, uninstall).
# Exit status 0 when everything built and every test passed.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
build=$repo/build-windows
host=$build/host
package=$build/fenx-windows
jobs=$(nproc)
run_tests=1
install=1

while [ $# -gt 0 ]; do
  case "$1" in
    --no-tests) run_tests=0 ;;
    --no-install) install=0 ;;
    --jobs) [ $# -ge 2 ] || { echo "windows/build.sh: --jobs needs a number" >&2; exit 2; }; jobs=$2; shift ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "windows/build.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "windows/build.sh: --jobs wants a positive number, not '$jobs'" >&2; exit 2; }

start_all=$SECONDS
step_start=$SECONDS
summary=()
say() { printf '\033[1m==> %s\033[0m\n' "$*"; }
# PATH: a script that runs the Windows program EXE under Wine. Its Wine prefix is the build's, also
# for tests that give it a HOME or XDG_CACHE_HOME of their own (which would otherwise make a prefix
# there, and leave its wineserver running).
write_wine_script() {  # PATH EXE WHAT
  mkdir -p "$(dirname "$1")"
  cat > "$1" <<EOF
#!/usr/bin/env bash
# $3: $(basename "$2") under Wine (written by windows/build.sh).
export FENX_WINDOWS_CACHE="$(dirname "$WINEPREFIX")"
source "$repo/windows/wine-env.sh" || exit 1
exec wine "$2" "\$@"
EOF
  chmod +x "$1"
}
done_step() {  # name
  local took=$((SECONDS - step_start))
  summary+=("$(printf '%-34s %4d s' "$1" "$took")")
  step_start=$SECONDS
}

# --- 1. packages -----------------------------------------------------------------------------------
packages=(unifont man-db groff-base nsis)
if [ "$run_tests" -eq 1 ]; then
  packages+=(g++ cmake ninja-build pkg-config libpng-dev zlib1g-dev libexpat1-dev libzstd-dev libgtest-dev googletest libcli11-dev
             nlohmann-json3-dev xvfb xdotool x11-utils x11-apps imagemagick python3-pil)
fi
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
deps_args=(--jobs "$jobs")
[ "$install" -eq 1 ] || deps_args+=(--no-install)
say "Windows libraries (windows/setup-deps.sh)"
prefix=$(windows/setup-deps.sh "${deps_args[@]}")
done_step "packages and libraries"

# --- the display and Wine ----------------------------------------------------------------------------
# Wine's desktop is started with the display it first sees, so the display comes first.
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    # Wine's desktop lives on this display: end it with the display.
    declare -F fenx_wine_stop >/dev/null && fenx_wine_stop
    kill "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
if [ "$run_tests" -eq 1 ] && [ -z "${DISPLAY:-}" ]; then
  display=
  read -r display xvfb_pid < <(tests/start_xvfb.sh) || true
  [ -n "$display" ] || { echo "windows/build.sh: could not start Xvfb" >&2; exit 1; }
  export DISPLAY=$display
fi
say "Wine (windows/wine-env.sh${DISPLAY:+, display $DISPLAY})"
# shellcheck source=wine-env.sh
source windows/wine-env.sh
done_step "Wine prefix and server"

# --- 2. the cross build ----------------------------------------------------------------------------
say "cross build (build-windows/)"
# The cache records every library's path under the dependency prefix; a new prefix (new sources, a
# changed setup script) starts the configuration afresh, so that nothing links the old one.
fresh=()
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/.fenx-deps-prefix" 2>/dev/null)" != "$prefix" ]; then
  say "the Windows libraries changed: configuring build-windows/ afresh"
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" -DFENX_WINDOWS_DEPS="$prefix" \
      -DFENX_BUILD_BENCH=OFF -DFENX_BUILD_TESTS="$([ "$run_tests" -eq 1 ] && echo ON || echo OFF)" >/dev/null
printf '%s\n' "$prefix" > "$build/.fenx-deps-prefix"
cmake --build "$build" -j "$jobs"
done_step "cross build"

# --- 3. the folder for Windows users ---------------------------------------------------------------
say "assembling $package"
rm -rf "$package" "$package.zip"
mkdir -p "$package/demo"
for exe in fenxview fenxtool; do
  x86_64-w64-mingw32-strip -o "$package/$exe.exe" "$build/bin/$exe.exe"
done
cp "$build/bin/objects.png" "$package/"
cp "$build"/demo/*.FT1 "$package/demo/"
# Windows line ends; the line of the Tiled extension only when the source has one.
tiled_line='/^  tiled\\/d'
[ -d tiled ] && tiled_line=
sed -e "$tiled_line" -e 's/$/\r/' windows/package-README.txt > "$package/README.txt"
mkdir -p "$package/manual"
for page in fenxview fenxtool; do
  # Plain ASCII text (man formats for a pipe so), 80 columns, no hyphenated words to copy wrongly.
  MANWIDTH=80 MANROFFOPT=-rHY=0 LC_ALL=C man -l "$build/doc/$page.1" | sed 's/$/\r/' > "$package/manual/$page.txt"
done
grep -q '^ *fenxtool render ' "$package/manual/fenxtool.txt" || { echo "windows/build.sh: manual/fenxtool.txt lacks the commands" >&2; exit 1; }
if [ -d tiled ]; then
  cp -r tiled "$package/tiled"
fi
(cd "$build" && /usr/bin/python3 - fenx-windows <<'EOF'
import os, sys, zipfile
root = sys.argv[1]
with zipfile.ZipFile(root + ".zip", "w", zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            z.write(os.path.join(folder, name))
EOF
)
du -sh "$package" "$package.zip" | sed 's/^/    /'
done_step "folder and zip"

# --- the installer ---------------------------------------------------------------------------------
say "the installer (windows/installer/make-installer.sh)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
installer=$build/fenx-$version-setup.exe
rm -f "$build"/fenx-*-setup.exe
windows/installer/make-installer.sh "$package" "$build/icons/fenxview.ico" "$version" "$installer"
du -sh "$installer" | sed 's/^/    /'
done_step "installer"

# For bench/batch_render.sh build-windows/bench: the fenxtool.exe users get, and the floor of a
# batch's process starts, a program that only returns (linked as fenxtool.exe is), both under Wine.
mkdir -p "$build/bench"
x86_64-w64-mingw32-gcc-posix -O2 -static -o "$build/bench/bare-program.exe" windows/bare_program.c
write_wine_script "$build/bench/bin/fenxtool" "$package/fenxtool.exe" "fenxtool for the benchmarks"
write_wine_script "$build/bench/bin/bare-program" "$build/bench/bare-program.exe" "the benchmarks' bare program"

if [ "$run_tests" -eq 0 ]; then
  say "done in $((SECONDS - start_all)) s (tests not run)"
  exit 0
fi

# --- 4. tests --------------------------------------------------------------------------------------
failed=()
say "tests under Wine (ctest in build-windows/)"
windows_ctest() { ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 "$@"; }
# The window tests get a second try, as ./dev test gives them: on a loaded machine one of them under
# Wine now and then misses a key event pushed to its window.
tests_passed=1
windows_ctest -LE desktop || tests_passed=0
windows_ctest -L desktop --repeat until-pass:2 || tests_passed=0
[ "$tests_passed" -eq 1 ] || failed+=("ctest in build-windows/")
done_step "tests under Wine"

say "the Linux tests against fenxtool.exe (build-windows/host/)"
cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENX_BUILD_VIEWER=OFF \
      -DFENX_BUILD_BENCH=OFF >/dev/null
cmake --build "$host" -j "$jobs"
# The tests run "$host/bin/fenxtool": in its place, fenxtool.exe under Wine (beside its objects.png).
# A later build links the Linux program there again; this puts the script back each time.
if ! grep -q 'fenxtool.exe' "$host/bin/fenxtool" 2>/dev/null; then
  mv -f "$host/bin/fenxtool" "$host/bin/fenxtool.linux"
fi
write_wine_script "$host/bin/fenxtool" "$build/bin/fenxtool.exe" "fenxtool for the Linux tests"
# Left out: what Windows has no counterpart of, so that Wine's answer says nothing about the program.
posix_only=(
  peer.tmxrasterizer_matches_render                            # file names with < > " (not allowed on Windows)
  FenxtoolTest.AnOutputThroughALinkReplacesTheFileAndKeepsTheLink  # Wine shows a Unix link as its file
  FenxtoolTest.ALevelIsNotWrittenThroughALinkToATileFileWithoutForce  # the same
  FenxtoolTest.AnUnwritableOutputIsAnErrorAndLeavesNothing     # /dev/full
  ToolOutputFaultTest.InputsThatAreNoFilesAreReportedWithoutBlocking  # FIFOs
  RenderBatchTest.ProgressIsOneRedrawnBarOnATerminal           # a Unix pseudo-terminal; Wine's console redraws it
  RenderTest.OfSeveralTileFilesInOtherCaseTheFirstInByteOrderIsTakenWithAWarning  # Wine's names are case-blind
  RenderTest.TheSheetBesideTheProgramIsFoundInAnyLetterCase    # copies bin/fenxtool, here the script, not the .exe
  RenderTest.EveryCommandThatDrawsWarnsWhenTheDefaultSheetIsMissing  # the same
  ToolOutputFaultTest.AFileSizeLimitInAnOrdinaryShellFailsTheWriteAndLeavesNothing  # SIGXFSZ: no Windows counterpart
  ToolOutputFaultTest.ASignalDuringTheWriteLeavesNoFile        # POSIX signals (Windows: Ctrl+C, docs/limits.md)
  ToolOutputFaultTest.AReplacedOutputKeepsItsMode              # POSIX permission bits
  TmxCommandTest.ALinkOrFifoInTheFolderIsReplacedByAFileOnlyWithForce  # Wine shows a Unix link as its file; FIFOs
  TmxCommandTest.LevelsWhoseNamesDifferInBytesThatAreNotUtf8DoNotReplaceEachOthersMap  # Windows names are UTF-16
  RenderBatchTest.WorkersStartThroughTheEmulatorThatFenxEmulatorNames  # FENX_EMULATOR, for qemu-user, is POSIX's
  site.browser.hostile                                         # file names with < > " and bytes that are no UTF-8
  SiteRerunTest.TheCommandDrawsABarOnATerminalAndNamesFailures # a Unix pseudo-terminal, a name with ESC
)
exclude=$(IFS='|'; echo "^(${posix_only[*]})\$")
ctest --test-dir "$host" -j "$jobs" --output-on-failure --timeout 600 -E "$exclude" \
  || failed+=("Linux tests against fenxtool.exe")
done_step "Linux tests against fenxtool.exe"

say "fenxview.exe end to end (windows/tests/fenxview_wine_e2e.py)"
/usr/bin/python3 -B windows/tests/fenxview_wine_e2e.py --package "$package" --failures "$build/e2e-failures" \
  || failed+=("fenxview.exe end to end (failures in build-windows/e2e-failures/)")
done_step "fenxview.exe end to end"

say "the installer under Wine (windows/tests/installer_wine_e2e.py)"
/usr/bin/python3 -B windows/tests/installer_wine_e2e.py --installer "$installer" --package "$package" \
  --icon "$build/icons/fenxview.ico" --version "$version" --work "$build/installer-tests" \
  || failed+=("the installer under Wine (its prefix and failures in build-windows/installer-tests/)")
done_step "installer under Wine"

say "times"
printf '    %s\n' "${summary[@]}"
printf '    %-34s %4d s\n' "all" "$((SECONDS - start_all))"
if [ ${#failed[@]} -gt 0 ]; then
  say "FAILED: ${failed[*]}"
  exit 1
fi
say "Windows build and tests passed: $package.zip, $installer"
