#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the automatic-adding
# benchmark, makes a folder of small real audio files (MP3, Ogg Vorbis and
# FLAC made by ffmpeg, one second each) with the tags of a collection (per
# 2,000 files 110 artists and 220 albums new to the catalogue, genres and
# years spread, nine files a folder), and prints files per second of a
# whole automatic adding run of the audio view, with the settings as the
# program ships them, into synthetic catalogues of 10,000, 100,000 and
# 300,000 audio entries, beside a bare TagLib loop over the same files.
#
#   bench/media/autoadding.sh [files] [audio entries ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
files=${1:-2000}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 300000)
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_autoadding tavlin_makedb -j3 >/dev/null

# The user settings file as the program ships it.
"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
settings=$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)

# Three encoded originals, copied into folders of nine and tagged each on
# its own by the benchmark program.
mkdir -p "$work/src" "$work/files"
for ext in mp3 ogg flac; do
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=1" -ac 2 -ar 44100 \
    "$work/src/a.$ext"
done
"$build/bin/tavlin_bench_autoadding" --make "$work/src" "$work/files" "$files"

for audio in "${sizes[@]}"; do
  catalogue="$work/Tavlin-$audio.db"
  "$build/bin/tavlin_gen_catalogue" "$catalogue" "$audio" 0 0 >/dev/null
  cp "$settings" "$work/UserSettings.db"
  printf '== catalogue: %s audio entries; folder: %s files; load: %s\n' "$audio" "$files" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
  QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_autoadding" "$catalogue" "$work/files" \
    "$work/UserSettings.db"
  rm -f "$catalogue"
done
