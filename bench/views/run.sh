#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the audio-view benchmark,
# writes the large synthetic catalogue (100,000 audio entries by default),
# and times the audio view offscreen beside the sqlite3 shell reading the
# same statement, like with like and round by round: the first opening of
# the view in a fresh process, timed as a whole process, beside the shell's
# whole process, both with the catalogue's pages dropped from the page
# cache before them (as after a start of the machine) and both
# again warm. Two shell peers: the stock shell as it is (it compares text
# byte by byte), and the shell with the grid's collation loaded running the
# statement as the grid runs it (its ORDER BY with "COLLATE UNOCASE"),
# which does the same work. Then, inside one process: Init to painted grid,
# a sort by each shown column, resident memory, and a new entry beside a
# single save of a title in the grid sorted on the title (warm, and cold
# with the catalogue's pages dropped before each; the ratio of the medians
# and the ratios round by round). Every figure is a median with its spread.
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

. bench/timing.sh
choose_cold "$catalogue"
# The saved query as a whole, and the audio grid's shown columns sorted by
# artist (the statement the category root gives).
for statement in "SELECT * FROM AudioMain" \
  "SELECT ID, Interpret, Album, Songtitel, Songlänge, Genre, Jahr, CDNr, SongNr, Bewertung, Medium, Verliehen FROM AudioMain ORDER BY Interpret"; do
  echo "== $statement"
  # The grid compares its ORDER BY's bare columns with the collation.
  sorted=$(printf '%s' "$statement" | sed -E 's/(ORDER BY [[:alnum:]_]+)$/\1 COLLATE UNOCASE/')
  for state in "$cold" warm; do
    : > "$work/ours"; : > "$work/stock"; : > "$work/shell"
    for _ in $(seq "$runs"); do
      [ "$state" = warm ] || drop_cache "$catalogue"
      elapsed env QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_views" "$catalogue" \
        "$statement" 0 >> "$work/ours"
      [ "$state" = warm ] || drop_cache "$catalogue"
      elapsed sqlite3 "$catalogue" "$statement" >> "$work/stock"
      [ "$state" = warm ] || drop_cache "$catalogue"
      elapsed sqlite3 -cmd ".load $collation" "$catalogue" "$sorted" >> "$work/shell"
    done
    echo "$state: first opening, whole process to the painted grid: $(spread ms < "$work/ours")"
    echo "$state: stock sqlite3 shell, whole process, output discarded: $(spread ms < "$work/stock")"
    echo "$state: shell with the grid's collation, same statement: $(spread ms < "$work/shell")"
    echo "$state: ours / shell with the collation, by round: $(ratios "$work/ours" "$work/shell")"
  done
  echo "-- inside one process (no peer: the shell has no such steps)"
  QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_views" "$catalogue" "$statement" "$runs"
done
: > "$work/load"; : > "$work/plain"
for _ in $(seq "$runs"); do
  elapsed sqlite3 -cmd ".load $collation" "$catalogue" "SELECT 1" >> "$work/load"
  elapsed sqlite3 "$catalogue" "SELECT 1" >> "$work/plain"
done
echo "(loading the collation into the shell alone: $(spread ms < "$work/load"); without: $(spread ms < "$work/plain"))"
