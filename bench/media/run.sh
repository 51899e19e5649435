#!/usr/bin/env bash
# Builds the media benchmark, fills a temporary folder with copies of the
# audio fixtures (tests/data/media) and of a set of small films that ffmpeg
# makes here (Matroska, MP4 and AVI, several sizes, lengths and codecs),
# and prints files per second of the audio and video analysers beside bare
# TagLib and MediaInfo loops over the same files. Raw AAC (aac_adts.aac) is
# left out: TagLib cannot read it, the analyser reads it through the
# media-info helper.
#
#   bench/media/run.sh [audio copies per fixture] [copies per film] [runs]
#
# BENCH_BUILD (default build-bench) and BENCH_JOBS (default: all cores)
# choose the Release build folder and the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/../.."
audio_copies=${1:-400}
video_copies=${2:-100}
runs=${3:-3}
build=${BENCH_BUILD:-build-bench}
jobs=${BENCH_JOBS:-$(nproc 2>/dev/null || echo 4)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_bench_media -j "$jobs" >/dev/null

fixtures=tests/data/media
for f in "$fixtures"/mp3_* "$fixtures"/flac_* "$fixtures"/ogg_* "$fixtures"/mp4_* \
         "$fixtures"/wma_* "$fixtures"/wav_*; do
  base=$(basename "$f"); ext=${base##*.}
  for i in $(seq 1 "$audio_copies"); do cp "$f" "$work/${base%.*}_$i.$ext"; done
done
# Films: 2 to 5 s, 160x120 to 640x360, each size in every container.
films="$work/films"
mkdir -p "$films"
q=(-hide_banner -loglevel error -y)
n=0
for size in 160x120 320x240 480x270 640x360; do
  n=$((n + 1))
  secs=$((1 + n))
  src=(-f lavfi -i "testsrc=size=$size:rate=25:duration=$secs"
       -f lavfi -i "sine=frequency=$((300 + 100 * n)):sample_rate=44100:duration=$secs")
  ffmpeg "${q[@]}" "${src[@]}" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k \
    -shortest "$films/film${n}_h264_aac.mkv"
  ffmpeg "${q[@]}" "${src[@]}" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k \
    -ac 1 -shortest "$films/film${n}_h264_aac.mp4"
  ffmpeg "${q[@]}" "${src[@]}" -c:v mpeg4 -vtag XVID -b:v 500k -c:a libmp3lame -b:a 128k \
    -shortest "$films/film${n}_xvid_mp3.avi"
done
for f in "$films"/*; do
  base=$(basename "$f"); ext=${base##*.}
  for i in $(seq 1 "$video_copies"); do cp "$f" "$work/${base%.*}_$i.$ext"; done
done
rm -rf "$films"
echo "folder: $(ls "$work" | wc -l) files, $(du -sh "$work" | cut -f1)"
"$build/bin/tavlin_bench_media" "$work" "$runs"
