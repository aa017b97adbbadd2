# Sourced by the scripts: installs the Debian packages they need.
#   vexlat_ensure_packages build   what building and running vexlat need (try.sh)
#   vexlat_ensure_packages test    that, plus the test tools (test.sh)
#   vexlat_ensure_packages bench   that, plus what the benchmarks under bench/ drive
# Run directly (`bash scripts/deps.sh bench`) it installs the named set.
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
# manual-page checks.
vexlat_test_packages=(
  libgtest-dev
  clang-16 libclang-rt-16-dev libc++-16-dev libc++abi-16-dev
  python3-pytest python3-pexpect python3-pyte
  dpkg-dev lintian groff man-db file devscripts
)
# bench/pull serves from nginx and times the curl command as its floor;
# bench/term_idle measures with strace.
vexlat_bench_packages=(
  nginx-light curl strace
)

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
    *) echo "vexlat_ensure_packages: unknown set '$1' (build, test or bench)" >&2; return 2 ;;
  esac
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
  vexlat_apt_get update -qq
  DEBIAN_FRONTEND=noninteractive vexlat_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  vexlat_ensure_packages "${1:-build}"
fi
