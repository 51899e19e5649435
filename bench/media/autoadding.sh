#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the automatic-adding
# benchmark, makes folders of small real audio files (one second each, made
# by ffmpeg) and prints files per second of a whole automatic adding run of
# the audio view, with the settings as the program ships them, into
# synthetic catalogues of 10,000, 100,000 and 300,000 audio entries, beside
# a bare TagLib loop over the same files. The sets:
#   mixed     MP3, Ogg Vorbis and FLAC; per 2,000 files 110 artists and 220
#             albums new to the catalogue, nine files a folder
#   real      MP3s tagged as a real collection: a quarter as many artists
#             as files (names in several European alphabets), three albums
#             an artist, a folder per album, tags of usual lengths
#   covers    the real set with a JPEG front cover of about 300 KB in every
#             third file
#   onealbum  the real set's files and folders with one artist and one album
# The table at the end sets the rates side by side: covers against real,
# real against onealbum, and each set at the largest catalogue against the
# smallest. All figures come from one run, so their ratios hold on a busy
# machine where the absolute rates do not.
#
#   bench/media/autoadding.sh [files] [audio entries ...]
#
# Every set runs BENCH_REPEAT times (default 5) at every size, all sizes and
# sets taking turns within a round. The table gives each set's best round
# and the bare loop's best; every ratio is the median of the ratios the
# rounds give on their own.
# BENCH_SETS (default "mixed real covers onealbum") chooses the sets;
# BENCH_CATALOGUES names a folder whose Tavlin-<entries>.db files, made by
# the generator before, are taken instead of generating them again.
set -euo pipefail
cd "$(dirname "$0")/../.."
files=${1:-2000}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 300000)
read -r -a sets <<<"${BENCH_SETS:-mixed real covers onealbum}"
repeat=${BENCH_REPEAT:-5}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_autoadding tavlin_makedb -j3 >/dev/null

# The user settings file as the program ships it.
"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
settings=$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)

# Three encoded originals and a cover picture, copied into the sets'
# folders and tagged each on its own by the benchmark program.
mkdir -p "$work/src"
for ext in mp3 ogg flac; do
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=1" -ac 2 -ar 44100 \
    "$work/src/a.$ext"
done
ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=1200x1200" -frames:v 1 -q:v 2 \
  "$work/src/cover.jpg"
for set in "${sets[@]}"; do
  mkdir -p "$work/files-$set"
  case $set in
    mixed) "$build/bin/tavlin_bench_autoadding" --make "$work/src" "$work/files-$set" "$files" ;;
    real) "$build/bin/tavlin_bench_autoadding" --make-real "$work/src" "$work/files-$set" \
      "$files" plain ;;
    covers | onealbum) "$build/bin/tavlin_bench_autoadding" --make-real "$work/src" \
      "$work/files-$set" "$files" "$set" ;;
    *) echo "unknown set $set" >&2; exit 2 ;;
  esac
done

declare -A rate bare each
for audio in "${sizes[@]}"; do
  if [ -n "${BENCH_CATALOGUES:-}" ] && [ -f "$BENCH_CATALOGUES/Tavlin-$audio.db" ]; then
    cp "$BENCH_CATALOGUES/Tavlin-$audio.db" "$work/Tavlin-$audio.db"
  else
    "$build/bin/tavlin_gen_catalogue" "$work/Tavlin-$audio.db" "$audio" 0 0 >/dev/null
  fi
done
# Each round runs every catalogue size and every set, so a machine that
# speeds up or slows down during the run touches all sizes alike.
for round in $(seq "$repeat"); do
  for audio in "${sizes[@]}"; do
    for set in "${sets[@]}"; do
      catalogue="$work/Tavlin.db"
      cp "$work/Tavlin-$audio.db" "$catalogue"
      cp "$settings" "$work/UserSettings.db"
      printf '== set: %s; catalogue: %s audio entries; folder: %s files; round %s of %s; load: %s\n' \
        "$set" "$audio" "$files" "$round" "$repeat" "$(cut -d' ' -f1-3 /proc/loadavg)"
      out=$(QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_autoadding" "$catalogue" \
        "$work/files-$set" "$work/UserSettings.db")
      grep -v '^rates:' <<<"$out"
      read -r _ r b < <(grep '^rates:' <<<"$out")
      each[$set,$audio,$round]=$r
      # The best round of each: a busy machine only ever slows a run down.
      if [ -z "${rate[$set,$audio]:-}" ] || [ "$r" -gt "${rate[$set,$audio]}" ]; then
        rate[$set,$audio]=$r
      fi
      if [ -z "${bare[$set,$audio]:-}" ] || [ "$b" -gt "${bare[$set,$audio]}" ]; then
        bare[$set,$audio]=$b
      fi
      rm -f "$catalogue"
    done
  done
done

# A ratio of two rates as the median of its rounds: each round's two runs
# come minutes apart at most, so the machine's drift over the whole call
# does not enter it, where a ratio of two best rounds taken at different
# times would carry it.
ratio() {
  local a=$1 b=$2 audioA=$3 audioB=$4 round
  for round in $(seq "$repeat"); do
    echo "${each[$a,$audioA,$round]:-0} ${each[$b,$audioB,$round]:-0}"
  done | awk '$2 > 0 { r[n++] = $1 / $2 }
    END {
      if (n == 0) { print "-"; exit }
      for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (r[j] < r[i]) { t = r[i]; r[i] = r[j]; r[j] = t }
      printf "%.2fx", n % 2 ? r[int(n / 2)] : (r[n / 2 - 1] + r[n / 2]) / 2
    }'
}
first=${sizes[0]}
last=${sizes[${#sizes[@]}-1]}
echo
echo "== files/s of the run, best of $repeat rounds (bare TagLib loop in brackets);"
echo "   ratios: the median of the rounds' own ratios"
printf '%-10s' set
for audio in "${sizes[@]}"; do printf '%18s' "$audio"; done
printf '%14s\n' "$last/$first"
for set in "${sets[@]}"; do
  printf '%-10s' "$set"
  for audio in "${sizes[@]}"; do
    printf '%18s' "${rate[$set,$audio]} (${bare[$set,$audio]})"
  done
  printf '%14s\n' "$(ratio "$set" "$set" "$last" "$first")"
done
pair() {
  local label=$1 a=$2 b=$3
  [[ -n ${rate[$a,$first]:-} && -n ${rate[$b,$first]:-} ]] || return 0
  printf '%-22s' "$label"
  for audio in "${sizes[@]}"; do printf '%18s' "$(ratio "$a" "$b" "$audio" "$audio")"; done
  echo
}
pair "covers / real" covers real
pair "real / onealbum" real onealbum
