#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the maintenance benchmark,
# writes the large synthetic catalogue (100,000 audio, 20,000 video and
# 5,000 My-DVD entries by default) and times, offscreen, the duplicate
# search for several column choices and the column chooser's statements.
#
#   bench/maintenance/run.sh [audio] [video] [my dvds]
set -euo pipefail
cd "$(dirname "$0")/../.."
audio=${1:-100000}
video=${2:-20000}
mydvds=${3:-5000}
build=build-maintenance-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_maintenance -j4 >/dev/null

catalogue="$work/Tavlin.db"
"$build/bin/tavlin_gen_catalogue" "$catalogue" "$audio" "$video" "$mydvds"
printf 'catalogue: %s audio, %s video, %s My DVDs (%s bytes)\n' \
  "$audio" "$video" "$mydvds" "$(stat -c %s "$catalogue")"

QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_maintenance" "$catalogue" "$work/UserSettings.db" 3
