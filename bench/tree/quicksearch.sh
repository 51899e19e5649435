#!/usr/bin/env bash
# Builds the program's start benchmark and the catalogue generator of
# bench/db, sets up a user as the installation does with a catalogue
# filled as a user's is (the generator's --user-like mode; 100,000 audio
# and 100,000 video entries by default) and times, in a fresh process
# after the program's start, a quick search as the user makes it: the
# video category's tab clicked, the quick search opened from the menu, a
# text typed key by key into its box (film titles containing it, the
# matches listed) and Enter pressed, from the first key to the grid
# painted with the matching rows. Beside it, in the same round, the sqlite3
# shell runs the statements the program ran in that time (caught from an
# untimed search before the rounds, with their bound values, on the same
# files, with the program's collation, like() and Jet functions loaded),
# each file's as one process. The program's fixed waits in that time (the
# 500 ms a node's selection waits before it filters) are told apart: the
# figure without them is set against the shell too. Cold: the database files' pages are dropped
# from the page cache before the program starts (the search then finds
# what the start read) and, for the shell, before it runs the start's
# statements untimed ahead of the timed ones; warm: both as they are. Each
# round gives both figures, their ratio and the load; the table the medians
# with their spread.
#
#   bench/tree/quicksearch.sh [runs] [text] [audio entries] [video entries]
#
# With $TAVLIN_BENCH_CACHE set, the catalogue is generated once and kept
# there (bench/timing.sh, catalogue_into).
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
text=${2:-ön}
audio=${3:-100000}
video=${4:-100000}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_start tavlin-install \
  tavlin_generated_db tavlin_connectionfunctions -j3 >/dev/null
functions="$PWD/$build/bin/libtavlin_connectionfunctions"
. bench/timing.sh

install_user "$work" "$build"
catalogue_into "$data/Tavlin.db" "$build" user-like "$audio" "$video" 0
printf 'catalogue (user-like): %s audio and %s video entries (%s bytes); load: %s\n' "$audio" \
  "$video" "$(stat -c %s "$data/Tavlin.db")" "$(cut -d' ' -f1-3 /proc/loadavg)"
choose_cold "$data"

search() {
  TAVLIN_BENCH_QUICKSEARCH=$text QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
    "$build/bin/tavlin_bench_start"
}

# The first start writes the tree's nodes; the next one, traced, gives the
# statements of a start and, after the marker, those of the search.
search >/dev/null
TAVLIN_BENCH_STATEMENTS="$work/statements" search > "$work/out"
grep '^typed text' "$work/out"
# Scripts per database file, in the order first used: the start's, the
# search's.
awk -F'\t' -v dir="$work" '
  /^-- quick search/ { part = "search"; next }
  { if (part == "") part = "start"
    key = part SUBSEP $1
    if (!(key in script)) {
      n[part]++
      script[key] = dir "/" part n[part]
      print $1 "\t" script[key] > (dir "/files-" part)
    }
    sub(/;?[ ]*$/, "", $4); print $4 ";" > script[key] }' "$work/statements"
echo "the search runs $(wc -l < "$work/search1") statements on the catalogue" \
  "($(cat "$work"/search[0-9]* | wc -l) in all, on $(wc -l < "$work/files-search") files);" \
  "the slowest (microseconds, rows handed out):"
sed -n '/^-- quick search/,$p' "$work/statements" | tail -n +2 | sort -t$'\t' -k2,2nr |
  head -n 5 | cut -f2- | cut -c1-200
shell() {
  local file script
  while IFS=$'\t' read -r file script; do
    sqlite3 -cmd ".load $functions" "$file" < "$script" > /dev/null
  done < "$work/files-$1"
}
failed=$(shell search 2>&1 >/dev/null | grep -c . || true)
echo "statements the shell could not run: $failed"

states=("$cold" warm)
for state in "${states[@]}"; do
  : > "$work/ours-$state"; : > "$work/shell-$state"; : > "$work/load-$state"
  : > "$work/busy-$state"
done
for round in $(seq "$runs"); do
  for state in "${states[@]}"; do
    load=$(load_now)
    echo "$load" >> "$work/load-$state"
    [ "$state" = warm ] || drop_cache "$data"
    search > "$work/out"
    ours=$(sed -n 's/^typed text to the painted result grid: \([0-9.]*\) ms.*/\1/p' "$work/out")
    waited=$(sed -n 's/^typed text.*, \([0-9.]*\) ms of them in fixed waits/\1/p' "$work/out")
    echo "$ours" >> "$work/ours-$state"
    busy=$(awk -v a="$ours" -v b="$waited" 'BEGIN { printf "%.1f", a - b }')
    echo "$busy" >> "$work/busy-$state"
    if [ "$state" != warm ]; then
      drop_cache "$data"
      shell start 2>/dev/null
    fi
    s=$(date +%s%N)
    shell search 2>/dev/null
    e=$(date +%s%N)
    echo $(( (e - s) / 1000000 )) >> "$work/shell-$state"
    echo "round $round, $state: typed text to the painted grid $ours ms ($waited ms of them" \
      "in fixed waits); its statements in the shell $(tail -n1 "$work/shell-$state") ms; load $load"
  done
done
for state in "${states[@]}"; do
  echo "$state: typed text to the painted result grid: $(spread ms < "$work/ours-$state")"
  echo "$state: its statements in the sqlite3 shell, whole processes: $(spread ms < "$work/shell-$state")"
  echo "$state: ours / shell, by round: $(ratios "$work/ours-$state" "$work/shell-$state"); load $(spread '' < "$work/load-$state")"
  echo "$state: without the fixed waits: $(spread ms < "$work/busy-$state"); ours / shell, by round: $(ratios "$work/busy-$state" "$work/shell-$state")"
done
