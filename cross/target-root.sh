#!/usr/bin/env bash
# The libraries of another CPU for a static cross build: Debian's binary packages of that CPU (libpng,
# zlib, expat, zstd, GoogleTest; the header-only CLI11 and nlohmann-json), downloaded through a private
# apt configuration and unpacked into a folder of their own, with their shared libraries removed.
#
# Interface:
#   cross/target-root.sh ARCH [--refresh]
#   ARCH          Debian's name of the CPU: arm64 or s390x
#   --refresh     refresh the package lists now (they are refreshed by themselves after 7 days)
#   stdout: exactly one line, the folder, for cmake -DFENX_CROSS_ROOT=... (cmake/linux-cross.cmake)
#   stderr: one line per step ("cross-root: ..."); on failure a clear message and a non-zero status.
# Environment:
#   FENX_CROSS_CACHE  cache folder (default ${XDG_CACHE_HOME:-$HOME/.cache}/fenx/cross)
# Why not dpkg's foreign architectures: the system's apt would have to match every security update of
# the host's libraries for the other CPU, and Debian's security archive no longer carries s390x. The
# system's apt configuration is never changed; nothing here needs root.
set -euo pipefail

# The -dev packages hold the static archives (the shared libraries' own packages are not needed).
packages=(libpng-dev zlib1g-dev libexpat1-dev libzstd-dev libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev)
lists_max_age_days=7

step() { printf 'cross-root: %s\n' "$*" >&2; }
fail() { printf 'cross-root: ERROR: %s\n' "$*" >&2; exit 1; }

arch=
force_refresh=0
while [ $# -gt 0 ]; do
  case "$1" in
    --refresh) force_refresh=1 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) fail "unknown argument '$1' (see --help)" ;;
    *) [ -z "$arch" ] || fail "one CPU at a time, not '$arch' and '$1'"; arch=$1 ;;
  esac
  shift
done
case "$arch" in
  arm64|s390x) ;;
  *) fail "the CPU is arm64 or s390x, not '${arch}'" ;;
esac

cache_dir="${FENX_CROSS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fenx/cross}/$arch"
apt_dir=$cache_dir/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
         "$apt_dir/preferences.d" "$cache_dir/debs"
exec 9>"$cache_dir/.lock"
flock 9

# The system's archive and keyring, for the other CPU's packages. The security suite is left out: it
# carries no s390x, and the main suites' versions are the ones the target's libraries all build with.
write_source_list() {
  local system_sources=/etc/apt/sources.list.d/debian.sources
  local out=$apt_dir/sources.list.d/fenx-cross.sources
  local uri=http://deb.debian.org/debian
  if [ -r "$system_sources" ]; then
    uri=$(awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' "$system_sources")
    [ -n "$uri" ] || uri=http://deb.debian.org/debian
  fi
  cat > "$out.new" <<EOF
Types: deb
URIs: $uri
Suites: bookworm bookworm-updates
Components: main
Architectures: $arch
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  mv "$out.new" "$out"
}
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::Etc::Preferences=/dev/null" -o "Dir::Etc::PreferencesParts=$apt_dir/preferences.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::Status=/dev/null" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Architecture=$arch" -o "APT::Architectures=$arch")
# As root apt downloads as user _apt, who cannot enter a cache under /root.
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)

lists_stamp=$apt_dir/lists/.updated
if [ "$force_refresh" -eq 1 ] || [ ! -f "$lists_stamp" ] \
    || [ -n "$(find "$lists_stamp" -mtime +"$lists_max_age_days" 2>/dev/null)" ]; then
  step "refreshing Debian's package lists for $arch"
  write_source_list
  if apt-get "${apt_opts[@]}" -qq update >"$apt_dir/update.log" 2>&1; then
    touch "$lists_stamp"
  elif [ -f "$lists_stamp" ]; then
    step "refresh failed (see $apt_dir/update.log); using the lists from $(date -r "$lists_stamp" +%F)"
  else
    cat "$apt_dir/update.log" >&2
    fail "cannot fetch Debian's package lists for $arch (see above)"
  fi
fi

# The candidate version of each package; the root is keyed by them (and this script), so that a new
# version or a changed list of packages unpacks a new root and a warm cache takes a moment.
declare -A version
key=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-16)
for pkg in "${packages[@]}"; do
  v=$(apt-cache "${apt_opts[@]}" policy "$pkg" 2>/dev/null | sed -n 's/^ *Candidate: //p')
  [ -n "$v" ] && [ "$v" != "(none)" ] || fail "package $pkg has no $arch version in the lists; try --refresh"
  version[$pkg]=$v
  key+=" $pkg=$v"
done
root=$cache_dir/root-$(printf '%s' "$key" | sha256sum | cut -c1-16)
if [ -f "$root/.complete" ]; then
  printf '%s\n' "$root"
  exit 0
fi

# apt names a file PACKAGE_VERSION_ARCH.deb, the epoch's colon written %3a.
deb_of() {  # package version
  local v=${2/:/%3a}
  ls "$cache_dir/debs/${1}_${v}_"*.deb 2>/dev/null | head -n 1
}
for pkg in "${packages[@]}"; do
  v=${version[$pkg]}
  if [ -z "$(deb_of "$pkg" "$v")" ]; then
    step "downloading $pkg $v ($arch)"
    (cd "$cache_dir/debs" && apt-get "${apt_opts[@]}" -qq download "$pkg=$v") >"$cache_dir/debs/$pkg.log" 2>&1 \
      || { cat "$cache_dir/debs/$pkg.log" >&2; fail "cannot download $pkg $v for $arch (see above)"; }
  fi
done

step "unpacking into $root"
# Roots of earlier versions go (and a half-unpacked one): a build is configured again with the new one.
find "$cache_dir" -maxdepth 1 -name 'root-*' -exec rm -rf {} +
mkdir -p "$root.new"
for pkg in "${packages[@]}"; do
  deb=$(deb_of "$pkg" "${version[$pkg]}")
  [ -n "$deb" ] || fail "the download of $pkg ${version[$pkg]} is missing from $cache_dir/debs"
  dpkg-deb -x "$deb" "$root.new"
done
# Only the static archives stay, so that the linker cannot take a shared library (a static program
# cannot use one, and -static fails on finding it first).
find "$root.new" \( -name '*.so' -o -name '*.so.*' \) \( -type f -o -type l \) -delete
mv "$root.new" "$root"
touch "$root/.complete"
printf '%s\n' "$root"
