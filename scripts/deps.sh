# Sourced by the scripts: installs the Debian packages they need.
#   vexlat_ensure_packages build   what building and running vexlat need (try.sh)
#   vexlat_ensure_packages test    that, plus the test tools (test.sh)
#   vexlat_ensure_packages bench   that, plus what the benchmarks under bench/ drive
#   vexlat_ensure_packages windows that, plus the mingw-w64 cross compilers and wine, and the
#                                  Debian sources the Windows build compiles (see below)
#   vexlat_ensure_packages static  that, plus the static libraries of the static Linux builds, for
#                                  x86_64 and (through multiarch) arm64, the aarch64 cross compiler
#                                  and qemu-user, and curl's source
#   vexlat_ensure_packages macos   that, plus npm (zig comes from its registry: scripts/zig.sh) and
#                                  the curl and utf8proc sources
#   vexlat_ensure_packages release every set a release is built from (static, macos, windows)
# Run directly (`bash scripts/deps.sh windows`) it installs the named set.
# shellcheck shell=bash

# The compiler, the libraries' headers, and openssl + python3 for the local
# sandbox service that the try command talks to.
vexlat_build_packages=(
  cmake ninja-build g++ pkg-config
  libcurl4-openssl-dev nlohmann-json3-dev libutf8proc-dev
  openssl python3
)
# Unit tests, fuzzing (clang), the sanitizer build on clang's own standard
# library (the one Apple's compilers use; GoogleTest is built from the source
# libgtest-dev ships), the pseudo-terminal tests, and the package and
# manual-page checks; squid (the flavour with an https port) for the proxy tests,
# which start their own instance; PyYAML reads the README's CI examples; nginx
# in front of the sandbox gives the chaos gate its HTTP/2.
vexlat_test_packages=(
  libgtest-dev
  clang-16 libclang-rt-16-dev libc++-16-dev libc++abi-16-dev
  python3-pytest python3-pexpect python3-pyte python3-yaml
  dpkg-dev lintian groff man-db file devscripts
  squid-openssl nginx-light
)
# bench/pull serves from nginx and times the curl command as its floor;
# bench/term_idle measures with strace.
vexlat_bench_packages=(
  nginx-light curl strace
)

# The Windows build from this machine: the -posix compilers (the win32 thread
# model has no std::mutex), wine to run the tests, dpkg-dev for apt-get source,
# and ccache, through which the lane's second build (the same sources against
# the sandbox's address) reuses the first one's objects.
vexlat_windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 dpkg-dev libgtest-dev ccache
)
# Sources the Windows build compiles itself, as Debian serves them now: curl
# (its DLL with Schannel), zlib and nghttp2 (linked into that DLL, for compressed
# answers and HTTP/2) and utf8proc (built with the same compiler as the program).
vexlat_windows_sources=(curl zlib nghttp2 utf8proc)

# The static Linux builds (scripts/static_curl.sh, cmake/static.cmake): the .a
# files Debian ships of OpenSSL, nghttp2, c-ares and zlib for both architectures
# (arm64 through multiarch), the aarch64 cross compiler, utf8proc for arm64,
# qemu-user to run the aarch64 program here, and ccache, through which the
# builds against the sandbox and the release builds share their objects.
vexlat_static_packages=(
  libssl-dev libnghttp2-dev libc-ares-dev zlib1g-dev
  g++-aarch64-linux-gnu libssl-dev:arm64 libnghttp2-dev:arm64 libc-ares-dev:arm64 zlib1g-dev:arm64
  libutf8proc-dev:arm64 qemu-user-static dpkg-dev ccache
)
# The macOS builds: npm (see vexlat_ensure_packages) fetches zig (scripts/zig.sh).
# Their sources (curl for the static builds, curl and utf8proc for macOS) are among
# the Windows build's, which the scripts fetch for them.
vexlat_macos_packages=(dpkg-dev ccache)

# How long apt-get waits for a package lock held by another job (an unattended
# upgrade, a second build) before giving up.
vexlat_apt_lock_seconds=900

# apt-get that waits for the locks: DPkg::Lock::Timeout covers dpkg's, but
# apt-get update gives up at once on the package lists' lock, so that one is
# retried. What apt-get prints is shown only when it fails.
vexlat_apt_get() {
  local deadline=$((SECONDS + vexlat_apt_lock_seconds)) output status waiting=""
  while :; do
    status=0
    output=$(LC_ALL=C apt-get -o DPkg::Lock::Timeout="$vexlat_apt_lock_seconds" "$@" 2>&1) || status=$?
    if [ "$status" -ne 0 ] && [ "$SECONDS" -lt "$deadline" ] && grep -q '^E: Could not get lock' <<<"$output"; then
      [ -n "$waiting" ] || echo "Waiting for a package lock held by another job..." >&2
      waiting=1
      sleep 5
      continue
    fi
    [ "$status" -eq 0 ] || printf '%s\n' "$output" >&2
    return "$status"
  done
}

vexlat_ensure_packages() {
  local wanted=("${vexlat_build_packages[@]}")
  case "${1:-build}" in
    build) ;;
    test) wanted+=("${vexlat_test_packages[@]}") ;;
    bench) wanted+=("${vexlat_bench_packages[@]}") ;;
    windows) wanted+=("${vexlat_windows_packages[@]}") ;;
    static) wanted+=("${vexlat_static_packages[@]}") ;;
    macos) wanted+=("${vexlat_macos_packages[@]}") ;;
    release) wanted+=("${vexlat_static_packages[@]}" "${vexlat_macos_packages[@]}" "${vexlat_windows_packages[@]}") ;;
    *) echo "vexlat_ensure_packages: unknown set '$1' (build, test, bench, windows, static, macos or release)" >&2
      return 2 ;;
  esac
  # zig comes from npm, which this kind of machine may already have outside Debian's packages.
  case "$1" in macos | release) command -v npm >/dev/null || wanted+=(npm) ;; esac
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  # Packages of another architecture (name:arm64) need it added to dpkg first.
  local arch
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
  done
  vexlat_apt_get update -qq
  DEBIAN_FRONTEND=noninteractive vexlat_apt_get install -y -qq --no-install-recommends "${missing[@]}"
  case " ${missing[*]} " in *" squid-openssl "*) vexlat_stop_system_squid ;; esac
}

# The package starts squid as a system service where the machine lets it; the
# tests never use that one (they run their own on a free port), so it is stopped
# and kept from starting at boot, rather than left listening on 3128.
vexlat_stop_system_squid() {
  if [ -d /run/systemd/system ] && command -v systemctl >/dev/null; then
    systemctl disable --now squid.service >/dev/null 2>&1 || true
  elif [ -x /etc/init.d/squid ]; then
    /etc/init.d/squid stop >/dev/null 2>&1 || true
    update-rc.d squid disable >/dev/null 2>&1 || true
  fi
}

# The cache of unpacked sources, outside the clone; the Windows build reads it
# (cmake/windows.cmake). One folder per package and upstream version, and a
# link named after the package pointing at the one in use.
vexlat_source_cache() {
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/vexlat/sources"
}

# apt-get source needs a deb-src entry; Debian's images ship deb lines only.
# Adds one beside the configured deb entries (same addresses and suites).
vexlat_ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt has no deb-src entry; run as root: bash scripts/deps.sh windows" >&2
    return 1
  fi
  local target=/etc/apt/sources.list.d/vexlat-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$target"
  elif grep -qsE '^deb ' /etc/apt/sources.list; then
    sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >"${target%.sources}.list"
  else
    echo "No Debian entry in apt's sources to add a deb-src entry for" >&2
    return 1
  fi
  echo "Added a deb-src entry: $target"
  vexlat_apt_get update -qq
}

# Fetches the source Debian serves now for each package, unless the cache
# already holds that upstream version (a new Debian revision alone does not
# fetch again: the build takes upstream's files, patched as Debian patches them).
# The newest version apt knows is tried first, then older ones: a mirror may list
# a security update whose files it does not carry.
vexlat_fetch_sources() {
  local cache
  cache=$(vexlat_source_cache)
  mkdir -p "$cache"
  local package versions version
  for package in "$@"; do
    versions=$(vexlat_source_versions "$package")
    if [ -z "$versions" ]; then
      vexlat_apt_get update -qq
      versions=$(vexlat_source_versions "$package")
    fi
    [ -n "$versions" ] || { echo "apt knows no source package $package: is a deb-src entry configured?" >&2; return 1; }
    local fetched=""
    for version in $versions; do
      if vexlat_fetch_source "$cache" "$package" "$version"; then
        fetched=1
        break
      fi
    done
    if [ -z "$fetched" ]; then
      echo "The source of $package could not be fetched with apt-get source (tried $(echo $versions)):" \
        "the Windows build needs it; check the deb-src entries of apt's sources" >&2
      return 1
    fi
  done
}

# The versions of a source package apt knows, newest first.
vexlat_source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vru
}

# One version of a package into the cache (unless its upstream version is
# there), and the package's link pointed at it.
vexlat_fetch_source() {
  local cache=$1 package=$2 version=$3 upstream dir work
  upstream=${version#*:}
  upstream=${upstream%-*}
  dir="$cache/$package-$upstream"
  if [ ! -f "$dir/.vexlat-fetched" ]; then
    echo "Fetching the source of $package $upstream (Debian $version)"
    work=$(mktemp -d "$cache/.fetch.XXXXXX")
    chmod 755 "$work"  # apt fetches as its own user where it can
    if ! (cd "$work" && vexlat_apt_get source -qq "$package=$version") || [ ! -d "$work/$package-$upstream" ]; then
      rm -rf "$work"
      return 1
    fi
    rm -rf "$dir"
    mv "$work/$package-$upstream" "$dir"
    rm -rf "$work"
    echo "$version" >"$dir/.vexlat-fetched"
  fi
  ln -sfn "$package-$upstream" "$cache/$package"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  vexlat_ensure_packages "${1:-build}"
  case "${1:-build}" in
    windows | static | macos | release)
      # The Windows build's sources hold the others'.
      vexlat_ensure_deb_src
      vexlat_fetch_sources "${vexlat_windows_sources[@]}"
      ;;
  esac
fi
