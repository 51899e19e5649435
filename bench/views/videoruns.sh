#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the video-run benchmark,
# writes the large synthetic catalogue (100,000 video entries by default)
# and the user settings as the program ships them, and times a
# multi-change, a lending and a return of the first 10,000 entries of the
# video view in the grid of the category's root, offscreen, each from the
# command to the painted grid with the 1.5 s pause the user waits through
# before the first entry, in rounds (medians with their spread); then a
# delete of 10,000 entries with their files and one of 10,000 without, also
# to the painted grid.
#
#   bench/views/videoruns.sh [video entries] [selected entries] [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
video=${1:-100000}
selected=${2:-10000}
rounds=${3:-3}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_videoruns tavlin_makedb -j3 >/dev/null

catalogue="$work/Tavlin.db"
"$build/bin/tavlin_gen_catalogue" "$catalogue" 0 "$video" 0 >/dev/null
# The user settings file as the program ships it (the root's grid columns).
"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
cp "$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)" "$work/UserSettings.db"
printf 'catalogue: %s video entries (%s bytes)\n' "$video" "$(stat -c %s "$catalogue")"
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_videoruns" "$catalogue" "$work/UserSettings.db" \
  "$selected" "$rounds"
