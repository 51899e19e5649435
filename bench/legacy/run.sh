#!/usr/bin/env bash
# Builds the benchmark in Release mode and times the conversion of a
# version-1.0 catalogue of 50,000 tracks and 5,000 films (with their link
# rows) to the program's version, clean-up of 1.0 included, through the
# migration driver. The limit is 15 s.
#
#   bench/legacy/run.sh [tracks] [films] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
tracks=${1:-50000}
films=${2:-5000}
runs=${3:-3}
build=build-bench

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_bench_legacy -j 4 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_legacy" "$tracks" "$films" "$runs"
