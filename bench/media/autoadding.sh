#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the automatic-adding
# benchmark, writes the large synthetic catalogue (100,000 audio entries by
# default) and a folder of small real audio files made by ffmpeg (MP3, Ogg
# Vorbis and FLAC, one second each, tagged), and prints files per second of a
# whole automatic adding run of the audio view into that catalogue beside a
# bare TagLib loop over the same files.
#
#   bench/media/autoadding.sh [files] [audio entries]
set -euo pipefail
cd "$(dirname "$0")/../.."
files=${1:-3000}
audio=${2:-100000}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_autoadding tavlin_makedb -j4 >/dev/null

catalogue="$work/Tavlin.db"
"$build/bin/tavlin_gen_catalogue" "$catalogue" "$audio" 0 0 >/dev/null
# The user settings file as the program ships it.
"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
cp "$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)" "$work/UserSettings.db"

# Three encoded originals, then copies under their own names in folders
# of 100 (the scan reads what the folder holds, copies are real files).
mkdir -p "$work/src" "$work/files"
for ext in mp3 ogg flac; do
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=1" -ac 2 -ar 44100 \
    -metadata title="Bench $ext" -metadata artist="Bench Artist" -metadata album="Bench Album" \
    "$work/src/a.$ext"
done
exts=(mp3 ogg flac)
for i in $(seq 1 "$files"); do
  dir="$work/files/$(( i / 100 ))"
  mkdir -p "$dir"
  ext=${exts[$(( i % 3 ))]}
  cp "$work/src/a.$ext" "$dir/track$i.$ext"
done
printf 'catalogue: %s audio entries; folder: %s files\n' "$audio" "$files"
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_autoadding" "$catalogue" "$work/files" \
  "$work/UserSettings.db"
