#!/usr/bin/env bash
# Builds and runs the filter translator benchmark: criteria of a megabyte are
# refused, long ones that stay within the limit are translated, and an IN
# list of 10,000 keys is translated, prepared and counted against a table of
# 100,000 rows.
#
#   bench/filter/run.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_bench_filter -j 4 >/dev/null
"$build/bin/tavlin_bench_filter" "${1:-5}"
