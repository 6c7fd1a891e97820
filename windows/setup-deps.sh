#!/usr/bin/env bash
# Installs the MinGW-w64 / Wine / Xvfb packages and cross-builds the Windows libraries (zlib, libpng, SDL2,
# GoogleTest, expat, zstd; the header-only CLI11 and nlohmann-json) from Debian's source packages into a
# cache outside the source tree.
#
# Interface:
#   windows/setup-deps.sh [--no-install] [--refresh] [--jobs N]
#   stdout: exactly one line, the install prefix of the libraries, for
#           cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DFENX_WINDOWS_DEPS="$prefix"
#   stderr: one line per step ("windows-deps: ..."); on failure a clear message (and the tail of the build
#           log) and a non-zero exit status.
#   --no-install   do not check or install the Debian packages
#   --refresh      refresh the list of Debian source packages now (it is refreshed by itself after 7 days)
#   --jobs N       parallel build jobs (default: number of cores)
# Environment:
#   FENX_WINDOWS_CACHE  cache folder (default ${XDG_CACHE_HOME:-$HOME/.cache}/fenx/windows-deps); the Wine
#                       prefix of windows/wine-env.sh lives there too.
# The libraries are static (one .exe that needs only the DLLs of Windows). Their prefix is keyed by the
# source package versions, the compiler, CMake, this script, the toolchain file and the cache path (libpng's
# CMake files record absolute paths), so a changed input builds a new prefix; a warm cache takes a second.
# Sources come only from Debian's archive, through a private apt source list in the cache; the system's apt
# configuration is never changed.
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$script_dir/.." && pwd)
toolchain_file="$repo_dir/cmake/mingw-w64-x86_64.cmake"

cache_dir="${FENX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fenx/windows-deps}"
jobs=$(nproc)
do_install=1
force_refresh=0

host_packages=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xvfb cmake ninja-build dpkg-dev)
source_packages=(zlib libpng1.6 libsdl2 googletest cli11 nlohmann-json3 expat libzstd)
lists_max_age_days=7

step() { printf 'windows-deps: %s\n' "$*" >&2; }
fail() { printf 'windows-deps: ERROR: %s\n' "$*" >&2; exit 1; }

while [ $# -gt 0 ]; do
    case "$1" in
        --no-install) do_install=0 ;;
        --refresh) force_refresh=1 ;;
        --jobs) [ $# -ge 2 ] || fail "--jobs needs a number"; jobs=$2; shift ;;
        --jobs=*) jobs=${1#--jobs=} ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) fail "unknown argument '$1' (see --help)" ;;
    esac
    shift
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || fail "--jobs wants a positive number, not '$jobs'"
[ -f "$toolchain_file" ] || fail "toolchain file $toolchain_file is missing"

start_ms=$(( $(date +%s%N) / 1000000 ))
elapsed() { local ms=$(( $(date +%s%N) / 1000000 - start_ms )); printf '%d.%d s' $((ms / 1000)) $((ms % 1000 / 100)); }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        fail "need root to run '$*' and sudo is not installed"
    fi
}

# --- 1. Debian packages -------------------------------------------------------------------------------
install_packages() {
    local missing=() pkg
    for pkg in "${host_packages[@]}"; do
        if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        step "packages: all installed"
        return
    fi
    step "packages: installing ${missing[*]} (about 20 s)"
    as_root apt-get update -qq >&2 || fail "apt-get update failed"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        >&2 || fail "apt-get install ${missing[*]} failed"
}
if [ "$do_install" -eq 1 ]; then install_packages; else step "packages: not checked (--no-install)"; fi

for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres \
            cmake ninja dpkg-source apt-get flock sha256sum; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' not found (run without --no-install to install packages)"
done

mkdir -p "$cache_dir" || fail "cannot create cache folder $cache_dir"
cache_dir=$(cd "$cache_dir" && pwd -P)
# One run at a time per cache: a second run waits and then finds the finished prefix.
exec 9>"$cache_dir/.lock"
flock 9

# --- 2. Private apt source list for Debian's source packages ------------------------------------------
apt_dir="$cache_dir/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
write_source_list() {
    local system_sources=/etc/apt/sources.list.d/debian.sources
    local out="$apt_dir/sources.list.d/fenx-deb-src.sources"
    if [ -r "$system_sources" ] && grep -q '^URIs:' "$system_sources"; then
        # The same archive, suites and keyring as the system's, for source packages.
        sed -e 's/^Types:.*/Types: deb-src/' "$system_sources" > "$out.new"
    else
        cat > "$out.new" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi
    mv "$out.new" "$out"
}
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# As root apt downloads as user _apt, who cannot enter a cache under /root.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)

lists_stamp="$apt_dir/lists/.updated"
if [ "$force_refresh" -eq 1 ] || [ ! -f "$lists_stamp" ] \
        || [ -n "$(find "$lists_stamp" -mtime +"$lists_max_age_days" 2>/dev/null)" ]; then
    step "sources: refreshing Debian's source package lists"
    write_source_list
    if apt-get "${apt_opts[@]}" -qq update >"$apt_dir/update.log" 2>&1; then
        touch "$lists_stamp"
    elif [ -f "$lists_stamp" ]; then
        step "sources: refresh failed (see $apt_dir/update.log); using the lists from $(date -r "$lists_stamp" +%F)"
    else
        cat "$apt_dir/update.log" >&2
        fail "cannot fetch Debian's source package lists (see above)"
    fi
fi

# --- 3. Source packages --------------------------------------------------------------------------------
# The newest version in the lists that the archive really serves (a mirror may list a security update
# whose files it does not carry); downloads are kept across keys, a 404 is remembered until the next refresh.
download_dir="$cache_dir/downloads"
mkdir -p "$download_dir"
dsc_file() { # pkg version -> path of the .dsc (the epoch is not part of file names)
    printf '%s/%s_%s.dsc' "$download_dir" "$1" "${2#*:}"
}
versions_newest_first() {
    local -a vs
    local i j t
    mapfile -t vs < <(apt-cache "${apt_opts[@]}" showsrc --only-source "$1" 2>/dev/null \
                      | sed -n 's/^Version: //p' | sort -u)
    for ((i = 0; i < ${#vs[@]}; i++)); do
        for ((j = i + 1; j < ${#vs[@]}; j++)); do
            if dpkg --compare-versions "${vs[j]}" gt "${vs[i]}"; then t=${vs[i]}; vs[i]=${vs[j]}; vs[j]=$t; fi
        done
    done
    [ ${#vs[@]} -eq 0 ] || printf '%s\n' "${vs[@]}"
}
fetch_source() { # pkg -> the version obtained, on stdout
    local pkg=$1 v dsc log="$download_dir/$1.log" tried=()
    while read -r v; do
        [ -n "$v" ] || continue
        dsc=$(dsc_file "$pkg" "$v")
        if [ -f "$dsc.ok" ]; then printf '%s' "$v"; return; fi
        if [ -f "$dsc.missing" ] && [ "$dsc.missing" -nt "$lists_stamp" ]; then tried+=("$v"); continue; fi
        step "download: $pkg $v"
        if (cd "$download_dir" && apt-get "${apt_opts[@]}" -qq source --download-only "$pkg=$v") >"$log" 2>&1 \
                && [ -f "$dsc" ]; then
            touch "$dsc.ok"
            printf '%s' "$v"
            return
        fi
        if grep -q ' 404 ' "$log"; then
            step "download: $pkg $v is listed but not served (404); trying an older version"
            touch "$dsc.missing"
            tried+=("$v")
            continue
        fi
        cat "$log" >&2
        fail "cannot download source package $pkg $v (see above)"
    done < <(versions_newest_first "$pkg")
    fail "source package $pkg: no version can be downloaded (tried: ${tried[*]:-none listed}); try --refresh"
}
declare -A version
for pkg in "${source_packages[@]}"; do
    version[$pkg]=$(fetch_source "$pkg") || exit 1
done
summary=""
for pkg in "${source_packages[@]}"; do summary+="${summary:+, }$pkg ${version[$pkg]}"; done
step "sources: $summary"

# --- 4. Cache key --------------------------------------------------------------------------------------
key_inputs() {
    local pkg
    for pkg in "${source_packages[@]}"; do echo "source $pkg ${version[$pkg]}"; done
    echo "cc $(x86_64-w64-mingw32-gcc-posix --version | head -n1)"
    echo "cxx $(x86_64-w64-mingw32-g++-posix --version | head -n1)"
    echo "mingw-w64 $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev 2>/dev/null || echo unknown)"
    echo "cmake $(cmake --version | head -n1)"
    echo "script $(sha256sum < "$0" | cut -c1-64)"
    echo "toolchain $(sha256sum < "$toolchain_file" | cut -c1-64)"
    echo "cache $cache_dir"
}
inputs=$(key_inputs)
key=$(printf '%s\n' "$inputs" | sha256sum | cut -c1-16)
key_dir="$cache_dir/deps-$key"
prefix="$key_dir/prefix"

if [ -f "$key_dir/.complete" ]; then
    step "cache: $prefix is up to date ($(elapsed))"
    printf '%s\n' "$prefix"
    exit 0
fi
step "cache: building deps-$key (inputs in $key_dir/inputs.txt); about 1.5 min on 15 cores, 2.5 min on 2"
rm -rf "$key_dir"
mkdir -p "$key_dir"
printf '%s\n' "$inputs" > "$key_dir/inputs.txt"
build_root="$key_dir/build"
mkdir -p "$build_root" "$prefix"

extract() { # pkg -> source folder path on stdout (assign it: a failure then stops the script)
    local pkg=$1 dest="$build_root/src-$1"
    dpkg-source -x "$(dsc_file "$pkg" "${version[$pkg]}")" "$dest" >"$build_root/$pkg-extract.log" 2>&1 || {
        cat "$build_root/$pkg-extract.log" >&2
        fail "dpkg-source could not unpack $pkg"
    }
    printf '%s' "$dest"
}

# --- 5. Cross builds ------------------------------------------------------------------------------------
# The Debian source package each build comes from, for its error message.
declare -A source_of=([zlib]=zlib [libpng]=libpng1.6 [sdl2]=libsdl2 [googletest]=googletest [cli11]=cli11
                      [nlohmann-json]=nlohmann-json3 [expat]=expat [zstd]=libzstd)
cmake_build() { # name source-dir [cmake options...]
    local name=$1 src=$2; shift 2
    local bdir="$build_root/build-$name" log="$build_root/$name.log" t0
    t0=$(date +%s)
    {
        cmake -S "$src" -B "$bdir" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
            -DFENX_WINDOWS_DEPS="$prefix" \
            -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DCMAKE_INSTALL_LIBDIR=lib \
            -DBUILD_SHARED_LIBS=OFF \
            -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
            "$@" &&
        cmake --build "$bdir" -j "$jobs" &&
        cmake --install "$bdir"
    } >"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        local pkg=${source_of[$name]} first_error
        first_error=$(grep -m1 -E 'error:|Error:|ERROR:|CMake Error|undefined reference' "$log" || true)
        fail "$name (Debian source $pkg ${version[$pkg]}) failed to build: ${first_error:-see the log}; full log: $log"
    }
    step "build: $name done ($(( $(date +%s) - t0 )) s)"
}

step "build: zlib ${version[zlib]}"
zlib_src=$(extract zlib)
# Debian's tarball lacks win32/; zlib's CMake file compiles win32/zlib1.rc for its DLL, which is
# deleted after the install: one placeholder resource will do.
mkdir -p "$zlib_src/win32"
[ -f "$zlib_src/win32/zlib1.rc" ] || printf '1 RCDATA BEGIN "zlib" END\n' > "$zlib_src/win32/zlib1.rc"
cmake_build zlib "$zlib_src"
# Keep only the static library, under the name that FindZLIB and libpng look for first.
rm -f "$prefix/lib/libzlib.dll.a" "$prefix/bin/libzlib.dll" "$prefix/bin/zlib1.dll"
mv "$prefix/lib/libzlibstatic.a" "$prefix/lib/libz.a" || fail "zlib: no static library was installed"

step "build: libpng1.6 ${version[libpng1.6]}"
src=$(extract libpng1.6)
cmake_build libpng "$src" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
    -DZLIB_ROOT="$prefix"

step "build: SDL2 ${version[libsdl2]}"
src=$(extract libsdl2)
cmake_build sdl2 "$src" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_INSTALL=OFF

step "build: googletest ${version[googletest]}"
src=$(extract googletest)
cmake_build googletest "$src" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF

step "build: CLI11 ${version[cli11]} (headers)"
src=$(extract cli11)
cmake_build cli11 "$src" \
    -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF -DCLI11_INSTALL=ON

step "build: nlohmann-json ${version[nlohmann-json3]} (headers)"
src=$(extract nlohmann-json3)
cmake_build nlohmann-json "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON

step "build: expat ${version[expat]}"
src=$(extract expat)
# The XML parser of the Tiled map reader (its CMake project lives in expat/); static, so its users
# define XML_STATIC. Built with DTD support, as Debian builds the Linux library, so that the reader meets
# the same parser on both systems (it refuses entity declarations and never reads an external DTD
# itself). Debian's security patches test `#if XML_DTD == 1` and, without DTD support, call code that
# only DTD support defines; CMake's config header defines XML_DTD empty, so it is given its value here.
config_in="$src/expat/expat_config.h.cmake"
grep -q '^#cmakedefine XML_DTD$' "$config_in" && sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$config_in"
cmake_build expat "$src/expat" \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_DTD=ON

step "build: zstd ${version[libzstd]}"
src=$(extract libzstd)
# The layers' zstd compression; its CMake project lives in build/cmake.
cmake_build zstd "$src/build/cmake" \
    -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_TESTS=OFF \
    -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF

for file in lib/libz.a lib/libpng16.a lib/libSDL2.a lib/libSDL2main.a lib/libgtest.a lib/libgmock.a \
            lib/libexpat.a lib/libzstd.a include/expat.h include/zstd.h \
            include/CLI/CLI.hpp include/nlohmann/json.hpp; do
    [ -f "$prefix/$file" ] || fail "$prefix/$file is missing after the builds"
done

# The logs stay for reference; the build trees go, and so do the leftovers of failed builds.
mkdir -p "$key_dir/logs"
mv "$build_root"/*.log "$key_dir/logs/"
rm -rf "$build_root"
touch "$key_dir/.complete"
for old in "$cache_dir"/deps-*; do
    [ "$old" = "$key_dir" ] || [ -f "$old/.complete" ] || rm -rf "$old"
done
step "cache: $prefix ready ($(elapsed))"
printf '%s\n' "$prefix"
