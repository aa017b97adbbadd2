#!/usr/bin/env bash
# Runs every test in lanes, the fast one first, and prints how long each took:
#   fast     the plain build's unit tests, and the pseudo-terminal tests against
#            the local sandbox service
#   asan     unit tests under the address and UB sanitizers, built with clang and
#            its own standard library, libc++ (the one Apple's compilers use)
#   tsan     unit tests under the thread sanitizer
#   release  the Release build's hardening, package, install and manual-page checks
#   fuzz     the fuzz targets for a fixed number of runs
#   windows  the mingw-w64 build (vexlat.exe and its libcurl.dll), its test binaries under wine, the
#            release zip, the console in a pseudo-terminal under wine, and the headless pull
#            under wine from a zip built against the sandbox
#   static   the static Linux programs (x86_64, and aarch64 with the cross compiler) built against
#            the sandbox: what their link leaves to the C library's shared modules, then the x86_64
#            one in an empty root over the distributions' CA places, the aarch64 one under qemu-user
#   dist     every release artifact (scripts/release.sh: the static Linux and the macOS programs,
#            built with zig, the Debian packages, the Windows zip) checked one by one
#            (scripts/check_release.py)
#   bash scripts/test.sh [lane...]    (default: every lane, in this order)
# Each lane is a function lane_NAME below; a step belongs in the lane whose build it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/static_curl.sh
source scripts/zig.sh

lanes=(fast asan tsan release fuzz windows static dist)
# The end-to-end tests run the client built against the sandbox on this port. It lies below
# the usual range of ports given to outgoing connections (32768 and up on Linux): one of the
# chaos run's connections, closed but not yet let go, could otherwise hold the proxy's port.
E2E_PORT="${VEXLAT_E2E_PORT:-27631}"
jobs=$(nproc)
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# Function names in the sanitizers' reports, where LLVM's symbolizer is installed.
if command -v llvm-symbolizer >/dev/null; then export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer)}; fi

# The running lane's time spent building, for the summary (a build that fails included).
build_seconds=0 building_since=""
configure_and_build() {
  local dir=$1
  shift
  echo "-- build: $dir"
  building_since=$SECONDS
  cmake -S . -B "$dir" -G Ninja -DVEXLAT_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  build_seconds=$((build_seconds + SECONDS - building_since)) building_since=""
}

run_unit_tests() {
  echo "-- unit tests: $1"
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 120
}

lane_fast() {
  # No debug info and no optimisation: the quickest build to a first verdict.
  configure_and_build build/test -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O0 \
    -DVEXLAT_BASE_URL="https://localhost:${E2E_PORT}/api"
  run_unit_tests build/test
  echo "-- chaos: headless pulls against a sandbox that answers at random: build/test"
  # The chaos run and the end-to-end tests leave a core idle: the later lanes' tools build meanwhile.
  start_cross_tools
  # A fixed seed gates the run; a new seed each run is reported only (the gate's
  # test says how, and bench/chaos how to replay a finding).
  /usr/bin/python3 tests/chaos/gate.py --vexlat build/test/vexlat --port "$E2E_PORT"
  echo "-- end-to-end tests: build/test"
  # pytest's 5 means no test was collected, which must not pass silently.
  VEXLAT_BUILD_DIR="$PWD/build/test" VEXLAT_E2E_PORT="$E2E_PORT" \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e
}

lane_asan() {
  # The second standard library, as on macOS. GoogleTest is built from the
  # source Debian ships, with libc++: the installed one is built on libstdc++.
  CC=clang-16 CXX=clang++-16 configure_and_build build/asan-libcxx -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_FLAGS="-O1 -stdlib=libc++" -DVEXLAT_SANITIZE=address,undefined \
    -DVEXLAT_GTEST_SOURCE_DIR=/usr/src/googletest
  run_unit_tests build/asan-libcxx
}

lane_tsan() {
  configure_and_build build/tsan -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 -DVEXLAT_SANITIZE=thread
  run_unit_tests build/tsan
}

lane_release() {
  # The build users install, without tests.
  configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DVEXLAT_TESTS=OFF
  echo "-- hardening: build/release"
  bash scripts/check_hardening.sh build/release
  echo "-- package, install and manual page: build/release"
  bash scripts/check_package.sh build/release
}

lane_fuzz() {
  CC=clang-16 CXX=clang++-16 configure_and_build build/fuzz -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 \
    -DVEXLAT_FUZZ=ON -DVEXLAT_TESTS=OFF
  local target name corpus log passed=0 seeds
  while IFS= read -r target; do
    name=$(basename "$target")
    corpus=$(mktemp -d)
    echo "-- fuzz: $name"
    log="$corpus.log"
    # The kept seeds (read only) start the short run where real inputs are; the
    # long runs are bench/fuzz.
    seeds=()
    if [ -d "tests/fuzz_corpus/$name" ]; then seeds=("tests/fuzz_corpus/$name"); fi
    if ! "$target" -runs=30000 -max_total_time=60 -timeout=5 "$corpus" "${seeds[@]}" >"$log" 2>&1; then
      tail -60 "$log"
      echo "fuzz target $name failed" >&2
      exit 1
    fi
    tail -1 "$log"
    rm -f "$log"
    rm -rf "$corpus"
    passed=$((passed + 1))
  done < <(find build/fuzz -type f -name '*_fuzz' -perm -u+x | sort)
  echo "fuzz: ${passed} passed, 0 failed"
}

lane_windows() {
  source scripts/windows_lane.sh
  windows_prepare
  configure_and_build build/windows "${windows_configure[@]}"
  echo "-- unit tests under wine: build/windows"
  windows_check_and_test build/windows
  echo "-- release zip: build/windows"
  windows_check_zip build/windows
  echo "-- the console under wine in a pseudo-terminal: build/windows"
  windows_console build/windows
  echo "-- headless pull under wine, from the zip of build/windows-sandbox"
  windows_headless_pull build/windows "$E2E_PORT"
}

# The tools of the static and dist lanes that need no lane's result: libcurl for
# each architecture, zig and the libc++ it compiles for each macOS target (minutes
# each, cached). Started in the background, at a lower priority, beside tests that
# leave a core idle; the lanes that need them wait for them.
cross_tools_pid="" cross_tools_log=build/cross-tools.log
start_cross_tools() {
  [ -z "$cross_tools_pid" ] || return 0
  case " ${lanes[*]} " in *" static "* | *" dist "*) ;; *) return 0 ;; esac
  prepare_cross_tools_packages
  mkdir -p build
  echo "-- in the background: libcurl for x86_64 and aarch64, zig's libc++ for macOS ($cross_tools_log)"
  # A session of its own, so that a failing run can end it whole.
  setsid nice -n 10 bash scripts/cross_tools.sh >"$cross_tools_log" 2>&1 &
  cross_tools_pid=$!
}
wait_cross_tools() {
  start_cross_tools
  [ -n "$cross_tools_pid" ] || return 0
  local status=0
  wait "$cross_tools_pid" || status=$?
  cross_tools_pid=""
  cat "$cross_tools_log"
  [ "$status" -eq 0 ] || { echo "building the cross tools failed" >&2; return 1; }
}
prepare_cross_tools_packages() {
  vexlat_ensure_packages release
  vexlat_ensure_deb_src
  vexlat_fetch_sources "${vexlat_windows_sources[@]}"
}

# A build of the program alone (and the files its package takes): the cross lanes need nothing else.
configure_and_build_program() {
  local dir=$1
  shift
  echo "-- build: $dir"
  building_since=$SECONDS
  cmake -S . -B "$dir" -G Ninja -DVEXLAT_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DVEXLAT_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target vexlat
  build_seconds=$((build_seconds + SECONDS - building_since)) building_since=""
}

lane_static() {
  wait_cross_tools
  # The two builds against the sandbox and the release's share objects through ccache.
  export CCACHE_BASEDIR="$PWD"
  local common=(-DVEXLAT_STATIC=ON -DVEXLAT_BASE_URL="https://localhost:${E2E_PORT}/api"
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  configure_and_build_program build/static "${common[@]}" -DVEXLAT_STATIC_CURL="$(vexlat_static_curl x86_64)"
  configure_and_build_program build/static-aarch64 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/linux-aarch64.cmake" \
    -DVEXLAT_STATIC_CURL="$(vexlat_static_curl aarch64)"
  echo "-- what the static programs' links leave to the C library's shared modules"
  bash scripts/check_static.sh build/static
  bash scripts/check_static.sh build/static-aarch64
  echo "-- the static programs in an empty root (x86_64) and under qemu-user (aarch64)"
  VEXLAT_BUILD_DIR="$PWD/build/static" VEXLAT_STATIC_AARCH64="$PWD/build/static-aarch64/vexlat" \
    VEXLAT_E2E_PORT="$E2E_PORT" /usr/bin/python3 -m pytest -q -p no:cacheprovider -m static tests/e2e
}

lane_dist() {
  wait_cross_tools
  building_since=$SECONDS
  bash scripts/release.sh dist
  build_seconds=$((build_seconds + SECONDS - building_since)) building_since=""
  echo "-- the release artifacts: dist"
  /usr/bin/python3 scripts/check_release.py dist
}

# The summary is printed on every way out, a failing lane included.
summary=()
lane="" lane_started=0
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
record_lane() {
  local total=$((SECONDS - lane_started))
  [ -z "$building_since" ] || build_seconds=$((build_seconds + SECONDS - building_since)) building_since=""
  summary+=("$(printf '%-8s %7s %7s %7s  %s' "$lane" "$(minutes "$build_seconds")" \
    "$(minutes $((total - build_seconds)))" "$(minutes "$total")" "$1")")
  lane=""
}
print_summary() {
  # A background build still running when a lane failed is not left behind.
  [ -z "$cross_tools_pid" ] || kill -- "-$cross_tools_pid" 2>/dev/null || true
  [ -z "$lane" ] || record_lane failed
  [ ${#summary[@]} -gt 0 ] || return 0
  echo
  printf '%-8s %7s %7s %7s  %s\n' lane build tests total result
  printf '%s\n' "${summary[@]}"
  printf '%-8s %7s %7s %7s\n' all "" "" "$(minutes "$SECONDS")"
}

for name in "$@"; do
  declare -F "lane_$name" >/dev/null || { echo "unknown lane '$name' (lanes: ${lanes[*]})" >&2; exit 2; }
done
[ $# -eq 0 ] || lanes=("$@")
vexlat_ensure_packages test
SECONDS=0
trap print_summary EXIT
for lane in "${lanes[@]}"; do
  echo "== lane $lane"
  lane_started=$SECONDS build_seconds=0
  "lane_$lane"
  record_lane passed
done
