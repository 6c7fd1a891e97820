# CMake toolchain file for Linux programs of another CPU (arm64, s390x), built on Debian with its cross
# compilers and run here under qemu-user. Programs link statically, so that the emulator needs no
# library root of the target's.
#
# Use (cross/build.sh does this):
#   cmake -S . -B build-cross-s390x -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake \
#         -DFENX_CROSS_ARCH=s390x -DFENX_CROSS_ROOT="$(cross/target-root.sh s390x)"
# FENX_CROSS_ARCH is Debian's name of the CPU (arm64 or s390x); FENX_CROSS_ROOT is the folder into which
# cross/target-root.sh unpacked the target's libraries (libpng, zlib, expat, zstd, GoogleTest) and the
# header-only CLI11 and nlohmann-json. The environment variables of the same names are used when the
# variables are not given. Tests, gtest_discover_tests and the build's own generators run through
# qemu-user (CMAKE_CROSSCOMPILING_EMULATOR), unless another emulator is given.

foreach(_fenx_var FENX_CROSS_ARCH FENX_CROSS_ROOT)
  if(NOT ${_fenx_var} AND DEFINED ENV{${_fenx_var}})
    set(${_fenx_var} "$ENV{${_fenx_var}}")
  endif()
endforeach()
unset(_fenx_var)
# try_compile projects read this file again; they see only the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FENX_CROSS_ARCH FENX_CROSS_ROOT)

# Debian's name of the CPU: the GNU triple of its compilers, CMake's processor name, qemu-user's program.
if(FENX_CROSS_ARCH STREQUAL "arm64")
  set(FENX_CROSS_TRIPLE aarch64-linux-gnu)
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
elseif(FENX_CROSS_ARCH STREQUAL "s390x")
  set(FENX_CROSS_TRIPLE s390x-linux-gnu)
  set(CMAKE_SYSTEM_PROCESSOR s390x)
else()
  message(FATAL_ERROR "cmake/linux-cross.cmake: FENX_CROSS_ARCH must be arm64 or s390x, not '${FENX_CROSS_ARCH}'")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${FENX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${FENX_CROSS_TRIPLE}-g++)
# The library folders of the target's packages, as Debian lays them out (multiarch).
set(CMAKE_LIBRARY_ARCHITECTURE ${FENX_CROSS_TRIPLE})

# The C library comes from the cross compiler's own folder; everything else from the target's root.
set(CMAKE_FIND_ROOT_PATH /usr/${FENX_CROSS_TRIPLE})
if(FENX_CROSS_ROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH "${FENX_CROSS_ROOT}")
  # Keep pkg-config away from the host's packages.
  set(ENV{PKG_CONFIG_LIBDIR} "${FENX_CROSS_ROOT}/usr/lib/${FENX_CROSS_TRIPLE}/pkgconfig:${FENX_CROSS_ROOT}/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${FENX_CROSS_ROOT}")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
# Programs (code generators, python) come from the host; libraries, headers and packages only from the
# cross compiler's folder and the target's root.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained program: the C and C++ libraries and the target's libraries linked in (the root
# holds only their static archives).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(FENX_CROSS_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR} PATHS /usr/bin)
  if(NOT FENX_CROSS_QEMU)
    message(FATAL_ERROR "qemu-${CMAKE_SYSTEM_PROCESSOR} not found: install Debian's qemu-user (./dev cross does)")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${FENX_CROSS_QEMU}")
endif()
