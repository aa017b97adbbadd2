#!/usr/bin/env bash
# The Windows lane: the mingw-w64 build (vexlat.exe, libcurl.dll built from
# Debian's curl source, every test binary that builds for Windows), each test
# binary run under wine as one process, the release zip checked, the console
# under wine in a pseudo-terminal, and the headless pull of a second zip, built
# against the sandbox, under wine.
#   bash scripts/windows_lane.sh [build folder, default build/windows]
# Sourced (scripts/test.sh's lane_windows), it defines the steps only.
# shellcheck shell=bash

# The packages, a deb-src entry, and the curl and utf8proc sources in the cache.
windows_prepare() {
  vexlat_ensure_packages windows
  vexlat_ensure_deb_src
  vexlat_fetch_sources "${vexlat_windows_sources[@]}"
  # Both Windows builds compile through ccache (one of the lane's packages), so
  # that the second, against the sandbox's address, reuses the first one's
  # objects; paths below the clone are hashed as relative ones, so that the two
  # build folders' include paths name the same objects.
  windows_configure+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD"
}

# An absolute toolchain path: the libcurl DLL's sub-builds are handed it, and a configure run again
# with a relative one (a second run of the lane, the release script) would hand them that.
windows_configure=(-DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/mingw-w64.cmake"
  -DCMAKE_BUILD_TYPE=Release)

# The lane's environment for wine: one prefix for the lane, inside the main
# build folder; no wine chatter, and no certificate settings of this machine
# leaking into the tests.
windows_wine_env() {
  export WINEPREFIX="$(cd "$1" && pwd)/wine"
  export WINEDEBUG=-all
  unset SSL_CERT_FILE SSL_CERT_DIR
  wineboot --init >/dev/null 2>&1
}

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
  done < <(find "$dir" \( -path "$dir/wine" -o -path "$dir/third_party" -o -path "$dir/_CPack_Packages" \
    -o -name CMakeFiles \) -prune -o -type f \( -name '*.exe' -o -name '*.dll' \) -print)
  [ "$images" -gt 0 ] || { echo "no Windows image in $dir" >&2; return 1; }
  echo " Windows images: ASLR (high-entropy) and DEP in all ${images}"

  (
    windows_wine_env "$dir"
    status=0
    # ctest runs each test binary as one wine process (the build's test list),
    # the sandbox on this machine started first for the tests that talk to it.
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=$?
    wineserver --wait
    exit "$status"
  )
}

# Builds the release zip of a build folder and unpacks it into <dir>/zip-check;
# prints the unpacked folder's full path.
windows_unpacked_zip() {
  local dir=$1 zip
  (cd "$dir" && cpack -G ZIP >/dev/null)
  zip=$(find "$dir" -maxdepth 1 -name 'vexlat-*-windows-x86_64.zip' -print -quit)
  [ -n "$zip" ] || { echo "cpack made no zip in $dir" >&2; return 1; }
  rm -rf "$dir/zip-check"
  /usr/bin/python3 -m zipfile -e "$zip" "$dir/zip-check"
  echo "$(cd "$dir" && pwd)/zip-check/$(basename "$zip" .zip)"
}

# The release zip: its files, and vexlat.exe -version run from it as it is.
windows_check_zip() {
  local dir=$1 unpacked file version
  unpacked=$(windows_unpacked_zip "$dir")
  for file in vexlat.exe libcurl.dll LICENSE README.txt vexlat.1 third-party/curl.txt third-party/zlib.txt \
    third-party/nghttp2.txt third-party/utf8proc.txt \
    third-party/nlohmann-json.txt third-party/mingw-w64-runtime.txt third-party/gcc-runtime.txt; do
    [ -s "$unpacked/$file" ] || { echo "the release zip lacks $file" >&2; return 1; }
  done
  version=$(windows_wine_env "$dir" && cd "$unpacked" && wine ./vexlat.exe -version | tr -d '\r')
  [ "$version" = "$(sed -n 's/^project(vexlat VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
    { echo "vexlat.exe -version from the zip printed '$version'" >&2; return 1; }
  echo " release zip: $(basename "$unpacked").zip, -version: $version"
}

# A second build against the sandbox's address (the DLL taken from the first
# build), its zip unpacked, and the headless pull under wine from it.
windows_headless_pull() {
  local dir=$1 port=$2 pulldir=$1-sandbox unpacked
  cmake -S . -B "$pulldir" -G Ninja -DVEXLAT_WERROR=ON "${windows_configure[@]}" \
    -DVEXLAT_TESTS=OFF -DVEXLAT_BASE_URL="https://localhost:${port}/api" \
    -DVEXLAT_WINDOWS_CURL_DLL="$(cd "$dir" && pwd)/libcurl.dll" >/dev/null
  cmake --build "$pulldir" -j "$(nproc)"
  unpacked=$(windows_unpacked_zip "$pulldir")
  (
    windows_wine_env "$dir"
    VEXLAT_WINDOWS_DIR="$unpacked" VEXLAT_E2E_PORT="$port" \
      /usr/bin/python3 -m pytest -q -p no:cacheprovider -m windows tests/e2e
  )
}

# The runtime's console side: the example program of the first build in a real
# pseudo-terminal under wine.
windows_console() {
  local dir=$1
  (
    windows_wine_env "$dir"
    VEXLAT_WINDOWS_BUILD_DIR="$(cd "$dir" && pwd)" \
      /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e/test_windows_console.py
  )
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  source scripts/deps.sh
  windows_prepare
  dir=${1:-build/windows}
  cmake -S . -B "$dir" -G Ninja -DVEXLAT_WERROR=ON "${windows_configure[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
  windows_check_and_test "$dir"
  windows_check_zip "$dir"
  windows_console "$dir"
  windows_headless_pull "$dir" "${VEXLAT_E2E_PORT:-27631}"
fi
