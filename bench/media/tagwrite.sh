#!/usr/bin/env bash
# A new title written into every file of a folder of 1,000 files (or the
# number given) of mixed formats (MP3 with ID3v2.3 and with ID3v2.4, FLAC,
# M4A, Ogg Vorbis, WMA and WAV in turn, ten seconds each, every third with a
# front cover of about 300 KB), through the media-info helper beside the
# write in the program's own process as it was before the helper wrote
# tags. Both ways run in every round, each with a title of its own, the
# one to start by turns, so their ratio holds on a busy machine. Prints the
# median of the rounds' ratios (helper / in process) with their spread
# (lowest and highest), and the program's resident memory: its growth from
# the first tenth of the files to the last (flat when near 0) and from the
# start to the peak, the medians of the rounds.
#
#   bench/media/tagwrite.sh [files]
#
# BENCH_REPEAT rounds (default 5); BENCH_BUILD the build folder (default
# build-rel, configured for a Release build when it is new).
set -euo pipefail
cd "$(dirname "$0")/../.."
files=${1:-1000}
repeat=${BENCH_REPEAT:-5}
build=${BENCH_BUILD:-build-rel}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A build folder configured before keeps its configuration.
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_bench_tagwrite tavlin-mediainfo -j4 >/dev/null
. bench/timing.sh

# The originals: one of each kind, tagged as a collection has them.
mkdir -p "$work/src"
tags=(-metadata title="Ein Titel" -metadata artist="Ein Interpret" -metadata album="Ein Album"
  -metadata genre="Pop" -metadata date="2010" -metadata track="3/12" -metadata comment="Kommentar")
tone() {
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=10" \
    -f lavfi -i "anoisesrc=amplitude=0.02:duration=10" -filter_complex amix=inputs=2 \
    -ac 2 -ar 44100 "$@"
}
tone "${tags[@]}" -id3v2_version 3 -f mp3 "$work/src/t.mp3v23"
tone "${tags[@]}" -id3v2_version 4 -f mp3 "$work/src/t.mp3v24"
tone "${tags[@]}" -f flac "$work/src/t.flac"
tone "${tags[@]}" -c:a aac -f ipod "$work/src/t.m4a"
tone "${tags[@]}" -c:a libvorbis -f ogg "$work/src/t.ogg"
tone "${tags[@]}" -c:a wmav2 -f asf "$work/src/t.wma"
tone "${tags[@]}" -f wav "$work/src/t.wav"
ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=1200x1200" -frames:v 1 -q:v 2 \
  "$work/src/cover.jpg"
"$build/bin/tavlin_bench_tagwrite" --make "$work/src" "$work/files" "$files"
# The made files reach the disk before the first round, which would pay for
# them otherwise.
sync

declare -A rate flat peak
for round in $(seq "$repeat"); do
  # Turn about: odd rounds start with the helper, even ones with the write
  # in process, so neither way always meets the caches the other left.
  if (( round % 2 )); then ways=(helper inprocess); else ways=(inprocess helper); fi
  for way in "${ways[@]}"; do
    out=$(QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_tagwrite" "$work/files" "$way" \
      "Titel $round $way")
    grep -q "^failed: 0" <<<"$out" || { echo "files failed: $out" >&2; exit 1; }
    read -r _ r < <(grep '^rates:' <<<"$out")
    read -r _ start top tenths < <(grep '^memory:' <<<"$out")
    read -r -a t <<<"$tenths"
    rate[$way,$round]=$r
    flat[$way,$round]=$(( (t[${#t[@]} - 1] - t[0]) / 1024 ))
    peak[$way,$round]=$(( (top - start) / 1024 ))
    printf 'round %s, %-9s %7s files/s, resident after each tenth (MiB): %s; peak %s MiB\n' \
      "$round" "$way" "$r" "$(for k in "${t[@]}"; do printf '%s ' $((k / 1024)); done)" \
      "$((top / 1024))"
  done
done

echo
echo "== helper / in process: median of $repeat rounds' ratios (lowest-highest);"
echo "   resident growth from the first tenth of the files to the last, and from the"
echo "   start to the peak, MiB, median (lowest-highest)"
ratio=$(for round in $(seq "$repeat"); do
  awk -v a="${rate[helper,$round]}" -v b="${rate[inprocess,$round]}" \
    'BEGIN { printf "%.2f\n", a / b }'
done | spread x)
echo "rate ratio:                  $ratio"
for way in helper inprocess; do
  echo "$way rate:  $(for round in $(seq "$repeat"); do echo "${rate[$way,$round]}"; done | spread files/s)"
  echo "$way growth over the files: $(for round in $(seq "$repeat"); do echo "${flat[$way,$round]}"; done | spread MiB)"
  echo "$way growth to the peak:    $(for round in $(seq "$repeat"); do echo "${peak[$way,$round]}"; done | spread MiB)"
done
