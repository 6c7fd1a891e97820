#!/usr/bin/env bash
# Runs one Windows program under Wine in the prefix of windows/wine-env.sh (made on first use).
#
# Interface: windows/wine-run.sh PROGRAM.exe [ARGS...]
#   The program's stdout and stderr pass through; the exit status is the program's, or 1 when Wine
#   reports an "Unhandled exception" (a crash) while the status is 0. Used as CMAKE_CROSSCOMPILING_EMULATOR
#   by cmake/mingw-w64-x86_64.cmake, so ctest and gtest_discover_tests run the .exe files through it.
#   Environment: as for windows/wine-env.sh (FENX_WINDOWS_CACHE, DISPLAY, ...).
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM.exe [ARGS...]" >&2
    exit 2
fi
# shellcheck source=wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" || exit 1
fenx_wine_run "$@"
