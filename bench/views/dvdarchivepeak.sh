#!/usr/bin/env bash
# Builds the archive-update memory benchmark (release) and runs it for two
# sizes of update package, each in a process of its own: the peak must not
# grow with the package. Every disc brings a plot text and a small cover,
# as the update service's packages do; the large default is the most discs
# an archive holds (the package of 999,999 discs takes about 14 GB of
# temporary space while it is imported).
#
#   bench/views/dvdarchivepeak.sh [small] [large]
set -euo pipefail
cd "$(dirname "$0")/../.."
small=${1:-100000}
large=${2:-999999}
build=build-bench

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_bench_dvdarchivepeak -j4 >/dev/null
for lines in "$small" "$large"; do
    QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_dvdarchivepeak" "$lines"
done
