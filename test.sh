#!/usr/bin/env bash
# Installs what is missing, builds Tavlin and its tests into build/, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tavlin_install_deps

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
# Every package the configured build and the tests use must come from the
# list, or a fresh machine fails where this one passes.
scripts/check-deps.sh build
cmake --build build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$jobs" "$@"
