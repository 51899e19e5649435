#!/usr/bin/env bash
# Installs what is missing, builds Tavlin and its tests into build/, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tavlin_install_deps

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$jobs" "$@"
