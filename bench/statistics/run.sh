#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the statistics benchmark,
# writes the large synthetic catalogue (100,000 audio, 20,000 video and
# 5,000 My-DVD entries by default), makes a sample DVD archive (20,000 discs
# by default) and times opening the statistics window and each chart
# statement, offscreen.
#
#   bench/statistics/run.sh [audio] [video] [my dvds] [archive discs] [picture folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
audio=${1:-100000}
video=${2:-20000}
mydvds=${3:-5000}
discs=${4:-20000}
pictures=${5:-}
build=build-stats-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_statistics -j4 >/dev/null

catalogue="$work/Tavlin.db"
"$build/bin/tavlin_gen_catalogue" "$catalogue" "$audio" "$video" "$mydvds"
printf 'catalogue: %s audio, %s video, %s My DVDs (%s bytes)\n' \
  "$audio" "$video" "$mydvds" "$(stat -c %s "$catalogue")"

QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_statistics" "$catalogue" "$discs" 5 $pictures
