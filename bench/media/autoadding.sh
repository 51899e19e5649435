#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the automatic-adding
# benchmark, makes folders of real audio files (MP3, M4A, FLAC and Ogg made
# by ffmpeg, of 15 s to 4 minutes) and prints files per
# second of a whole automatic adding run of
# the audio view, with the settings as the program ships them, into
# synthetic catalogues of 10,000, 100,000 and 300,000 audio entries, beside
# a bare loop over the same files: TagLib's tags and audio properties, the
# frames of an MP3 without a VBR header walked where the program must walk
# them, and the same rows inserted through the program's connection. Each
# run also gives the window's longest stall. The sets:
#   (all copied from originals of four formats, MP3, M4A, FLAC and Ogg
#   Vorbis, and four lengths; every third file an MP3)
#   mixed     per 2,000 files 110 artists and 220 albums new to the
#             catalogue, nine files a folder
#   real      tagged as a real collection: a thirty-third as many artists
#             as files (names in several European alphabets), three albums
#             of eleven files an artist, a folder per album, tags of usual
#             lengths
#   covers    the real set with a JPEG front cover of about 300 KB in every
#             third file (the MP3s)
#   onealbum  the real set's files and folders with one artist and one album
#   noheader  the real set's tags, every second file an MP3 without a VBR
#             header (made by ffmpeg without one: constant and variable
#             rates in turn), the others M4A, FLAC and Ogg
# The files and the catalogue are read cold, as at the first run after a
# start of the machine: their pages are dropped from the page cache before
# the run and before the bare loop (each in a process of its own); the rest
# of the machine keeps its cache.
# The table at the end sets the rates side by side: covers against real,
# real against onealbum, and each set at the largest catalogue against the
# smallest. All figures come from one run, so their ratios hold on a busy
# machine where the absolute rates do not.
#
#   bench/media/autoadding.sh [files] [audio entries ...]
#
# Every set runs BENCH_REPEAT times (default 5) at every size, all sizes and
# sets taking turns within a round. The table gives each set's median round
# with the spread of the rounds, and the bare loop's median; every ratio is
# the median of the ratios the rounds give on their own, with their spread.
# BENCH_SETS (default "mixed real covers onealbum") chooses the sets;
# BENCH_CATALOGUES names a folder whose Tavlin-<entries>.db files, made by
# the generator before, are taken instead of generating them again.
# BENCH_BASE names the build folder of another commit (made with
#   cmake -S <its worktree> -B <folder> -DCMAKE_BUILD_TYPE=Release and its
#   targets tavlin_bench_autoadding and tavlin-mediainfo built): its run
#   takes turns with this build's on the same files and catalogue copies,
#   the two in the other order every second round, and the table adds its
#   rates and this build's against it.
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

. bench/timing.sh
if ! drop_cache "$work"; then
  echo "the page cache cannot be dropped here: files and catalogue are read warm"
fi

# The originals, copied into the sets' folders and tagged each on its own
# by the benchmark program.
make_audio_originals "$work/src"
if [[ " ${sets[*]} " == *" noheader "* ]]; then
  for len in 15 60 150 240; do
    ffmpeg -loglevel error -i "$work/src/a-$len.flac" -c:a libmp3lame -b:a 128k -write_xing 0 \
      "$work/src/a-$len-cbr.mp3"
    ffmpeg -loglevel error -i "$work/src/a-$len.flac" -c:a libmp3lame -q:a 4 -write_xing 0 \
      "$work/src/a-$len-vbr.mp3"
  done
fi
for set in "${sets[@]}"; do
  mkdir -p "$work/files-$set"
  case $set in
    mixed) "$build/bin/tavlin_bench_autoadding" --make "$work/src" "$work/files-$set" "$files" ;;
    real) "$build/bin/tavlin_bench_autoadding" --make-real "$work/src" "$work/files-$set" \
      "$files" plain ;;
    covers | onealbum | noheader) "$build/bin/tavlin_bench_autoadding" --make-real "$work/src" \
      "$work/files-$set" "$files" "$set" ;;
    *) echo "unknown set $set" >&2; exit 2 ;;
  esac
done

declare -A each eachbare eachbase stalls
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
      sync
      drop_cache "$catalogue" "$work/UserSettings.db" "$work/files-$set" || true
      out=$(QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_autoadding" "$catalogue" \
        "$work/files-$set" "$work/UserSettings.db" bare)
      read -r _ _ b < <(grep '^rates:' <<<"$out")
      # Each run into a catalogue as the bare loop found it.
      runs=("$build")
      if [ -n "${BENCH_BASE:-}" ]; then
        if [ $((round % 2)) -eq 1 ]; then runs=("$build" "$BENCH_BASE"); else
          runs=("$BENCH_BASE" "$build"); fi
      fi
      for from in "${runs[@]}"; do
        cp "$work/Tavlin-$audio.db" "$catalogue"
        cp "$settings" "$work/UserSettings.db"
        # What the copies and the run before left to write is written now,
        # not in this run's commits.
        sync
        drop_cache "$catalogue" "$work/UserSettings.db" "$work/files-$set" || true
        out=$(QT_QPA_PLATFORM=offscreen "$from/bin/tavlin_bench_autoadding" "$catalogue" \
          "$work/files-$set" "$work/UserSettings.db" run)
        read -r _ r _ < <(grep '^rates:' <<<"$out")
        if [ "$from" = "$build" ]; then
          grep -v '^rates:' <<<"$out"
          each[$set,$audio,$round]=$r
          stalls[$set,$audio,$round]=$(sed -n 's/^stall: \([0-9]*\) ms.*/\1/p' <<<"$out")
        else
          echo "the other build's run ($BENCH_BASE): $r files/s"
          eachbase[$set,$audio,$round]=$r
        fi
      done
      echo "bare loop (tags, frames, rows), its own process: $b files/s"
      eachbare[$set,$audio,$round]=$b
      rm -f "$catalogue"
    done
  done
done

# The median of the numbers on stdin with their spread, short for the
# table: "1085 (990-1261)".
short_spread() {
  sort -g | awk -v f="$1" '{ a[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    printf f " (" f "-" f ")", a[int(NR / 2) + 1], a[1], a[NR] }'
}
rounds() {
  local -n of=$1
  local round
  for round in $(seq "$repeat"); do echo "${of[$2,$3,$round]:-}"; done | grep -v '^$'
}
# A ratio of two rates as the median of its rounds with their spread: each
# round's two runs come minutes apart at most, so the machine's drift over
# the whole call does not enter it, where a ratio of two medians taken at
# different times would carry it.
ratio_of() {
  local -n num=$1 den=$2
  local round
  for round in $(seq "$repeat"); do
    echo "${num[$3,$4,$round]:-0} ${den[$5,$6,$round]:-0}"
  done | awk '$2 > 0 { printf "%.2f\n", $1 / $2 }' | short_spread "%sx"
}
ratio() { ratio_of each each "$1" "$3" "$2" "$4"; }
first=${sizes[0]}
last=${sizes[${#sizes[@]}-1]}
echo
echo "== files/s of the run, median of $repeat rounds with the lowest and highest round,"
echo "   and the bare loop's median below it; ratios: the median of the rounds' own"
echo "   ratios, with their lowest and highest"
printf '%-10s' set
for audio in "${sizes[@]}"; do printf '%24s' "$audio"; done
printf '%24s\n' "$last/$first"
for set in "${sets[@]}"; do
  printf '%-10s' "$set"
  for audio in "${sizes[@]}"; do printf '%24s' "$(rounds each "$set" "$audio" | short_spread %s)"; done
  printf '%24s\n' "$(ratio "$set" "$set" "$last" "$first")"
  printf '%-10s' "  bare"
  for audio in "${sizes[@]}"; do printf '%24s' "$(rounds eachbare "$set" "$audio" | short_spread %s)"; done
  echo
  printf '%-10s' "  stall ms"
  for audio in "${sizes[@]}"; do printf '%24s' "$(rounds stalls "$set" "$audio" | short_spread %s)"; done
  echo
  if [ -n "${BENCH_BASE:-}" ]; then
    printf '%-10s' "  base"
    for audio in "${sizes[@]}"; do printf '%24s' "$(rounds eachbase "$set" "$audio" | short_spread %s)"; done
    echo
    printf '%-10s' "  /base"
    for audio in "${sizes[@]}"; do
      printf '%24s' "$(ratio_of each eachbase "$set" "$audio" "$set" "$audio")"
    done
    echo
  fi
  printf '%-10s' "  run/bare"
  for audio in "${sizes[@]}"; do
    printf '%24s' "$(ratio_of each eachbare "$set" "$audio" "$set" "$audio")"
  done
  echo
done
pair() {
  local label=$1 a=$2 b=$3
  [[ -n ${each[$a,$first,1]:-} && -n ${each[$b,$first,1]:-} ]] || return 0
  printf '%-22s' "$label"
  for audio in "${sizes[@]}"; do printf '%24s' "$(ratio "$a" "$b" "$audio" "$audio")"; done
  echo
}
pair "covers / real" covers real
pair "real / onealbum" real onealbum
