#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the audio-view benchmark,
# writes the large synthetic catalogue (100,000 audio entries by default),
# and times the audio view offscreen (Init to painted grid, a sort by each
# shown column, resident memory) beside the stock sqlite3 shell reading the
# same statement. Two peers: the stock shell as it is (it compares text
# byte by byte), and the shell with the grid's collation loaded running the
# statement as the grid runs it (its ORDER BY with "COLLATE UNOCASE"), which
# does the same work.
#
#   bench/views/run.sh [audio entries] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
audio=${1:-100000}
runs=${2:-5}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_views tavlin_unocase -j3 >/dev/null
collation="$PWD/$build/bin/libtavlin_unocase"

catalogue="$work/Tavlin.db"
"$build/bin/tavlin_gen_catalogue" "$catalogue" "$audio" 0 0 >/dev/null
printf 'catalogue: %s audio entries (%s bytes)\n' "$audio" "$(stat -c %s "$catalogue")"

# The saved query as a whole, and the audio grid's shown columns sorted by
# artist (the statement the category root gives).
for statement in "SELECT * FROM AudioMain" \
  "SELECT ID, Interpret, Album, Songtitel, Songlänge, Genre, Jahr, CDNr, SongNr, Bewertung, Medium, Verliehen FROM AudioMain ORDER BY Interpret"; do
  echo "== $statement"
  QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_views" "$catalogue" "$statement" "$runs"
  best_of() {
    local best="" s e ms
    for _ in $(seq "$runs"); do
      s=$(date +%s%N); "$@" > /dev/null; e=$(date +%s%N)
      ms=$(( (e - s) / 1000000 ))
      if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
  }
  echo "stock sqlite3 shell, whole process, output discarded: best of $runs runs $(best_of sqlite3 "$catalogue" "$statement") ms"
  # The grid compares its ORDER BY's bare columns with the collation.
  sorted=$(printf '%s' "$statement" | sed -E 's/(ORDER BY [[:alnum:]_]+)$/\1 COLLATE UNOCASE/')
  echo "shell with the grid's collation, same statement: best of $runs runs $(best_of sqlite3 -cmd ".load $collation" "$catalogue" "$sorted") ms"
done
echo "(loading the collation into the shell alone: best of $runs runs $(best_of sqlite3 -cmd ".load $collation" "$catalogue" "SELECT 1") ms; without: $(best_of sqlite3 "$catalogue" "SELECT 1") ms)"
