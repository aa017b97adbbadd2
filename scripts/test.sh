#!/usr/bin/env bash
# Runs every test: unit tests in a plain, an address/UB-sanitized and a
# thread-sanitized build, the Release build's hardening, package, install and
# manual-page checks, the fuzz targets for a fixed number of runs, the
# pseudo-terminal tests against the local sandbox service, and the Windows lane
# (a mingw-w64 build whose test binaries run under wine).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vexlat_ensure_packages test

# The end-to-end tests run the client built against the sandbox on this port.
E2E_PORT="${VEXLAT_E2E_PORT:-47631}"
jobs=$(nproc)
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DVEXLAT_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

started=$SECONDS
elapsed() { echo "   (${1}: $((SECONDS - started)) s since start)"; }

run_unit_tests() {
  local dir=$1
  elapsed "built $dir"
  echo "== unit tests: $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 120
}

# No debug info and light optimisation: the three builds dominate the run's time.
configure_and_build build/test -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O0 \
  -DVEXLAT_BASE_URL="https://localhost:${E2E_PORT}/api"
run_unit_tests build/test

configure_and_build build/asan -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 -DVEXLAT_SANITIZE=address,undefined
run_unit_tests build/asan

configure_and_build build/tsan -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 -DVEXLAT_SANITIZE=thread
run_unit_tests build/tsan

# The build users install, without tests; the Release checks run on it.
configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DVEXLAT_TESTS=OFF
elapsed "built build/release"
echo "== hardening: build/release"
bash scripts/check_hardening.sh build/release
echo "== package, install and manual page: build/release"
bash scripts/check_package.sh build/release
elapsed "checked build/release"

echo "== fuzz targets"
CC=clang-16 CXX=clang++-16 configure_and_build build/fuzz -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 \
  -DVEXLAT_FUZZ=ON -DVEXLAT_TESTS=OFF
fuzz_passed=0
while IFS= read -r target; do
  name=$(basename "$target")
  corpus=$(mktemp -d)
  echo "-- $name"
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
  fuzz_passed=$((fuzz_passed + 1))
done < <(find build/fuzz -type f -name '*_fuzz' -perm -u+x | sort)
echo "fuzz: ${fuzz_passed} passed, 0 failed"
elapsed "fuzzed"

echo "== end-to-end tests"
export VEXLAT_BUILD_DIR="$PWD/build/test"
export VEXLAT_E2E_PORT="$E2E_PORT"
status=0
/usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e || status=$?
elapsed "end-to-end tests run"

# The mingw-w64 build of what builds for Windows, its test binaries under wine.
windows_lane() {
  echo "== Windows lane: build/windows"
  bash scripts/windows_lane.sh build/windows
  elapsed "Windows lane run"
}
windows_lane || status=1
# pytest's 5 means no test was collected, which must not pass silently.
exit "$status"
