#!/usr/bin/env bash
# Builds vexlat against the local sandbox service and runs it in a demo project folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vexlat_ensure_packages
cmake -S . -B build/try -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLAT_TESTS=OFF >/dev/null
cmake --build build/try -j "$(nproc)"
echo "The sandbox service and the demo run are not wired up yet."
