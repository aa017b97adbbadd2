#!/usr/bin/env bash
# Makes the tools the static and release builds use, into the cache, where
# missing: libcurl for x86_64 and aarch64 (scripts/static_curl.sh), zig
# (scripts/zig.sh) and the libc++ zig compiles for each macOS target. None needs
# another's result; scripts/test.sh runs this beside the fast lane's tests.
#   bash scripts/cross_tools.sh     (the packages: bash scripts/deps.sh release)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/static_curl.sh
source scripts/zig.sh
export CCACHE_BASEDIR="$PWD"

timed() {
  local started=$SECONDS
  "$@" >/dev/null
  echo " $* $((SECONDS - started)) s"
}
timed vexlat_static_curl x86_64
timed vexlat_static_curl aarch64
zig=$(vexlat_zig)
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'int main() { return 0; }' >"$probe/probe.cpp"
for arch in x86_64 aarch64; do
  timed "$zig/wrappers/$arch-macos-c++" "$probe/probe.cpp" -o "$probe/probe-$arch"
done
