#!/usr/bin/env bash
# The automatic adding run with the files' tags read by the media-info helper
# beside the same run with the tags read in the program's own process, on the
# "real" and "covers" sets of bench/media/autoadding.sh, into catalogues of
# 10,000 and 100,000 audio entries (or those given). Both ways run in every
# round, turn about, so their ratio holds on a busy machine. Prints per set
# and catalogue the median of the rounds' ratios (helper / in process) with
# their spread (lowest and highest), and the program's resident memory: its
# growth from the start of the run to its peak during the run, over all the
# folder's files, the median of the rounds.
#
#   bench/media/helperread.sh [files] [audio entries ...]
#
# BENCH_REPEAT rounds (default 5); BENCH_BUILD the build folder (default
# build-rel, configured for a Release build when it is new).
set -euo pipefail
cd "$(dirname "$0")/../.."
files=${1:-2000}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
sets=(real covers)
repeat=${BENCH_REPEAT:-5}
build=${BENCH_BUILD:-build-rel}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A build folder configured before keeps its configuration.
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_autoadding tavlin_makedb \
  tavlin-mediainfo -j4 >/dev/null

"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
settings=$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)
. bench/timing.sh
make_audio_originals "$work/src"
for set in "${sets[@]}"; do
  kind=$set
  [ "$set" = real ] && kind=plain
  mkdir -p "$work/files-$set"
  "$build/bin/tavlin_bench_autoadding" --make-real "$work/src" "$work/files-$set" "$files" \
    "$kind" >/dev/null
done
for audio in "${sizes[@]}"; do
  "$build/bin/tavlin_gen_catalogue" "$work/Tavlin-$audio.db" "$audio" 0 0 >/dev/null
done

declare -A rate grow
for round in $(seq "$repeat"); do
  for audio in "${sizes[@]}"; do
    for set in "${sets[@]}"; do
      for way in helper inprocess; do
        cp "$work/Tavlin-$audio.db" "$work/Tavlin.db"
        cp "$settings" "$work/UserSettings.db"
        env=()
        [ "$way" = inprocess ] && env=(TAVLIN_BENCH_READ_IN_PROCESS=1)
        out=$(env "${env[@]}" QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_autoadding" \
          "$work/Tavlin.db" "$work/files-$set" "$work/UserSettings.db")
        read -r _ r _ < <(grep '^rates:' <<<"$out")
        read -r _ before peak < <(grep '^memory:' <<<"$out")
        grep -q "failed: 0" <<<"$out" || { echo "files failed: $out" >&2; exit 1; }
        rate[$set,$audio,$way,$round]=$r
        grow[$set,$audio,$way,$round]=$(((peak - before) / 1024))
        printf 'round %s, %s entries, set %s, %-9s %6s files/s, resident %s -> peak %s MiB\n' \
          "$round" "$audio" "$set" "$way" "$r" "$((before / 1024))" "$((peak / 1024))"
        rm -f "$work/Tavlin.db"
      done
    done
  done
done

echo
echo "== helper / in process: median of $repeat rounds' ratios (lowest-highest);"
echo "   resident growth to the peak during the run, MiB, median (lowest-highest)"
printf '%-8s %8s %28s %28s %28s\n' set entries "rate ratio" "growth, helper" "growth, in process"
for audio in "${sizes[@]}"; do
  for set in "${sets[@]}"; do
    ratio=$(for round in $(seq "$repeat"); do
      awk -v a="${rate[$set,$audio,helper,$round]}" -v b="${rate[$set,$audio,inprocess,$round]}" \
        'BEGIN { printf "%.2f\n", a / b }'
    done | spread x)
    gh=$(for round in $(seq "$repeat"); do echo "${grow[$set,$audio,helper,$round]}"; done | spread MiB)
    gi=$(for round in $(seq "$repeat"); do echo "${grow[$set,$audio,inprocess,$round]}"; done | spread MiB)
    printf '%-8s %8s %28s %28s %28s\n' "$set" "$audio" "$ratio" "$gh" "$gi"
  done
done
