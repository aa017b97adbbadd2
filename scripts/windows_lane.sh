#!/usr/bin/env bash
# The Windows lane: the mingw-w64 build of every library and test binary that
# builds for Windows, each test binary run under wine as one process.
#   bash scripts/windows_lane.sh [build folder, default build/windows]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vexlat_ensure_packages windows
vexlat_ensure_deb_src
vexlat_fetch_sources "${vexlat_windows_sources[@]}"

dir=${1:-build/windows}
launchers=()
if command -v ccache >/dev/null; then
  launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The libcurl DLL serves only the program, which does not link for Windows yet:
# its build (minutes on two cores) is left out until it does.
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVEXLAT_WERROR=ON \
  -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O0 -DVEXLAT_WINDOWS_CURL=OFF "${launchers[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"

# Every program and DLL built asks Windows for a randomised, high-entropy base
# and for no execution of data (DllCharacteristics 0x20, 0x40, 0x100).
images=0
while IFS= read -r image; do
  flags=$(x86_64-w64-mingw32-objdump -p "$image" | sed -n 's/^DllCharacteristics[[:space:]]*//p')
  if (((0x$flags & 0x160) != 0x160)); then
    echo "$image: DllCharacteristics $flags lacks HIGH_ENTROPY_VA, DYNAMIC_BASE or NX_COMPAT" >&2
    exit 1
  fi
  images=$((images + 1))
done < <(find "$dir" \( -path "$dir/wine" -o -path "$dir/third_party" -o -name CMakeFiles \) -prune -o -type f \( -name '*.exe' -o -name '*.dll' \) -print)
[ "$images" -gt 0 ] || { echo "no Windows image in $dir" >&2; exit 1; }
echo " Windows images: ASLR (high-entropy) and DEP in all ${images}"

# One wine prefix for the lane, inside the build folder; no wine chatter, and
# no certificate settings of this machine leaking into the tests.
export WINEPREFIX="$(cd "$dir" && pwd)/wine"
export WINEDEBUG=-all
unset SSL_CERT_FILE SSL_CERT_DIR
wineboot --init >/dev/null 2>&1
status=0
# ctest runs each test binary as one wine process (the build's test list).
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=$?
wineserver --wait
exit "$status"
