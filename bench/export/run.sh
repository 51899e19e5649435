#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the export benchmark,
# writes the large synthetic catalogue (100,000 audio entries by default),
# and times the export of the audio list to CSV and to HTML pages beside the
# stock sqlite3 shell writing the same statement as CSV.
#
#   bench/export/run.sh [audio entries] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
audio=${1:-100000}
runs=${2:-3}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_export tavlin_resources -j4 >/dev/null

catalogue="$work/Tavlin.db"
"$build/bin/tavlin_gen_catalogue" "$catalogue" "$audio" 0 0 >/dev/null
printf 'catalogue: %s audio entries (%s bytes)\n' "$audio" "$(stat -c %s "$catalogue")"

statement="SELECT ID, Interpret, Album, Songtitel, Songlänge, Genre, Jahr, CDNr, SongNr, Bewertung, Medium, Verliehen FROM AudioMain ORDER BY Interpret"
echo "== $statement"
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_export" "$catalogue" "$build/share/tavlin" "$statement" "$runs"
best=""
for _ in $(seq "$runs"); do
  s=$(date +%s%N); sqlite3 -csv "$catalogue" "$statement" > "$work/shell.csv"; e=$(date +%s%N)
  ms=$(( (e - s) / 1000000 ))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "stock sqlite3 -csv, whole process, to a file: best of $runs runs $best ms ($(stat -c %s "$work/shell.csv") bytes)"
