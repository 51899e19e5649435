#!/usr/bin/env bash
# Builds the archive-update benchmark (release) and runs it: a generated
# package of 20,000 discs with plot texts and covers imported into a copy of
# a small archive file, then the automatic filters rebuilt. Prints the
# median of each over the runs.
#
#   bench/views/dvdarchiveupdate.sh [discs] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
discs=${1:-20000}
runs=${2:-5}
build=build-bench

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_bench_dvdarchiveupdate -j4 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_dvdarchiveupdate" "$discs" "$runs"
