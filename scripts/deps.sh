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
# Unit tests, fuzzing (clang), the pseudo-terminal tests, and the package and
# manual-page checks. libfmt-dev is not used by the code today.
vexlat_test_packages=(
  libgtest-dev libfmt-dev
  clang-16 libclang-rt-16-dev
  python3-pytest python3-pexpect python3-pyte
  dpkg-dev lintian groff man-db file devscripts
)
# bench/pull serves from nginx and times the curl command as its floor;
# bench/term_idle measures with strace.
vexlat_bench_packages=(
  nginx-light curl strace
)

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
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  vexlat_ensure_packages "${1:-build}"
fi
