#!/usr/bin/env bash
# Builds and runs the benchmark of the readers of outside data on hostile
# input (release build, offscreen).
#
#   bench/hostile/run.sh [error log entries]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-hostile-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_bench_hostile -j3 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_hostile" "${1:-18000}"
