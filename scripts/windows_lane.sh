#!/usr/bin/env bash
# The Windows lane: the mingw-w64 build of every library and test binary that
# builds for Windows, each test binary run under wine as one process.
#   bash scripts/windows_lane.sh [build folder, default build/windows]
# Sourced (scripts/test.sh's lane_windows), it defines the steps only.
# shellcheck shell=bash

# The packages, a deb-src entry, and the curl and utf8proc sources in the cache.
windows_prepare() {
  vexlat_ensure_packages windows
  vexlat_ensure_deb_src
  vexlat_fetch_sources "${vexlat_windows_sources[@]}"
}

# The libcurl DLL serves only the program, which does not link for Windows yet:
# its build (minutes on two cores) is left out until it does.
windows_configure=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O0
                   -DVEXLAT_WINDOWS_CURL=OFF)

# Checks the images of a built folder, then runs its test binaries under wine.
windows_check_and_test() {
  local dir=$1
  # Every program and DLL built asks Windows for a randomised, high-entropy base
  # and for no execution of data (DllCharacteristics 0x20, 0x40, 0x100).
  local images=0 image flags
  while IFS= read -r image; do
    flags=$(x86_64-w64-mingw32-objdump -p "$image" | sed -n 's/^DllCharacteristics[[:space:]]*//p')
    if (((0x$flags & 0x160) != 0x160)); then
      echo "$image: DllCharacteristics $flags lacks HIGH_ENTROPY_VA, DYNAMIC_BASE or NX_COMPAT" >&2
      return 1
    fi
    images=$((images + 1))
  done < <(find "$dir" \( -path "$dir/wine" -o -path "$dir/third_party" -o -name CMakeFiles \) -prune -o \
    -type f \( -name '*.exe' -o -name '*.dll' \) -print)
  [ "$images" -gt 0 ] || { echo "no Windows image in $dir" >&2; return 1; }
  echo " Windows images: ASLR (high-entropy) and DEP in all ${images}"

  # One wine prefix for the lane, inside the build folder; no wine chatter, and
  # no certificate settings of this machine leaking into the tests.
  (
    export WINEPREFIX="$(cd "$dir" && pwd)/wine"
    export WINEDEBUG=-all
    unset SSL_CERT_FILE SSL_CERT_DIR
    wineboot --init >/dev/null 2>&1
    status=0
    # ctest runs each test binary as one wine process (the build's test list).
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=$?
    wineserver --wait
    exit "$status"
  )
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  source scripts/deps.sh
  windows_prepare
  dir=${1:-build/windows}
  launchers=()
  if command -v ccache >/dev/null; then
    launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$dir" -G Ninja -DVEXLAT_WERROR=ON "${windows_configure[@]}" "${launchers[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
  windows_check_and_test "$dir"
fi
