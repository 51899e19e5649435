#!/usr/bin/env bash
# Builds the media benchmark, fills a temporary folder with copies of the
# analyser fixtures (tests/data/media) and prints files per second of the
# audio and video analysers beside bare TagLib and MediaInfo loops over the
# same files. Raw AAC (aac_adts.aac) is left out: TagLib cannot read it, the
# analyser reads it through MediaInfo (a few milliseconds per file).
#
#   bench/media/run.sh [audio copies per fixture] [video copies per fixture] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
audio_copies=${1:-400}
video_copies=${2:-100}
runs=${3:-3}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_bench_media -j "$(nproc 2>/dev/null || echo 4)" >/dev/null

fixtures=tests/data/media
for f in "$fixtures"/mp3_* "$fixtures"/flac_* "$fixtures"/ogg_* "$fixtures"/mp4_* \
         "$fixtures"/wma_* "$fixtures"/wav_*; do
  base=$(basename "$f"); ext=${base##*.}
  for i in $(seq 1 "$audio_copies"); do cp "$f" "$work/${base%.*}_$i.$ext"; done
done
for f in "$fixtures"/video_*; do
  base=$(basename "$f"); ext=${base##*.}
  for i in $(seq 1 "$video_copies"); do cp "$f" "$work/${base%.*}_$i.$ext"; done
done
echo "folder: $(ls "$work" | wc -l) files, $(du -sh "$work" | cut -f1)"
"$build/bin/tavlin_bench_media" "$work" "$runs"
