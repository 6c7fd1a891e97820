# CMake toolchain file for 64-bit Windows programs built on Debian with MinGW-w64 (posix thread model).
# Programs link statically, so an .exe needs only the DLLs that come with Windows.
#
# Use:
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DFENX_WINDOWS_DEPS="$(windows/setup-deps.sh)"
# FENX_WINDOWS_DEPS is the install prefix of the cross-built zlib, libpng, SDL2 and GoogleTest that
# windows/setup-deps.sh prints; the environment variable of the same name is used when it is not given.
# Tests and gtest_discover_tests run the .exe files through windows/wine-run.sh (Wine), unless
# CMAKE_CROSSCOMPILING_EMULATOR is given.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FENX_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model is the one in which std::thread and std::mutex work with GCC 12.
set(CMAKE_C_COMPILER ${FENX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FENX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FENX_MINGW_TRIPLE}-windres)

if(NOT FENX_WINDOWS_DEPS AND DEFINED ENV{FENX_WINDOWS_DEPS})
  set(FENX_WINDOWS_DEPS "$ENV{FENX_WINDOWS_DEPS}")
endif()
# try_compile projects read this file again; they see only the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FENX_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${FENX_MINGW_TRIPLE})
if(FENX_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${FENX_WINDOWS_DEPS}")
  # Keep pkg-config away from the host's Linux packages.
  set(ENV{PKG_CONFIG_LIBDIR} "${FENX_WINDOWS_DEPS}/lib/pkgconfig:${FENX_WINDOWS_DEPS}/share/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
# Programs (code generators, awk, python) come from the host; libraries, headers and packages only from
# the MinGW sysroot and the deps prefix.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: libgcc, libstdc++ and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/../windows/wine-run.sh")
  get_filename_component(_fenx_wine_run "${CMAKE_CURRENT_LIST_DIR}/../windows/wine-run.sh" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_fenx_wine_run}")
  unset(_fenx_wine_run)
endif()
