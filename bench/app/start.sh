#!/usr/bin/env bash
# Builds the program's start benchmark and the catalogue generator of
# bench/db, sets up a user as the installation does (tavlin-install in a
# home of its own) with a synthetic catalogue of 100,000 audio and 100,000
# video entries by default, filled as a user's is (the generator's
# --user-like mode: video columns filled, a cover picture on every third
# video entry, a remark on every audio entry and a preview cover on every
# third; "plain" gives the generator's mostly empty catalogue), and times
# the start of the program in a fresh process up to its painted main
# window with its grids showing their rows (the load of the catalogue; the
# painted window on its own is given beside it, from inside the process;
# the window waits for the splash window's 3.6 s, the grids being read
# meanwhile, so the time to the last grid read is given and set against the
# shell too),
# as a whole process, round by round beside the sqlite3 shell
# running the statements that a start like the timed ones ran (caught from
# an untimed start before the rounds, after an untimed first start: the
# first start writes the tree's nodes, the later ones read them; with their
# bound values, on the same database files in the same order, with the
# program's collation, like() and Jet functions loaded): both with the
# pages of the database files dropped from the page cache before them (as
# after a start of the machine; the rest of the machine keeps its cache)
# and both warm, the rounds of both states in turn. Every figure is a median with its spread; the machine's load is
# printed beside each state's figures.
#
#   bench/app/start.sh [user-like|plain] [audio entries] [video entries] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
kind=${1:-user-like}
audio=${2:-100000}
video=${3:-100000}
runs=${4:-5}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $kind in
  user-like|plain) ;;
  *) echo "the catalogue is user-like or plain, not $kind" >&2; exit 2 ;;
esac

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_start tavlin-install \
  tavlin_generated_db tavlin_connectionfunctions -j3 >/dev/null
functions="$PWD/$build/bin/libtavlin_connectionfunctions"
. bench/timing.sh

install_user "$work" "$build"
catalogue_into "$data/Tavlin.db" "$build" "$kind" "$audio" "$video" 0
printf 'catalogue (%s): %s audio and %s video entries (%s bytes); load: %s\n' "$kind" "$audio" \
  "$video" "$(stat -c %s "$data/Tavlin.db")" "$(cut -d' ' -f1-3 /proc/loadavg)"
choose_cold "$data"

start() {
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/tavlin_bench_start"
}

# The statements of one start as the timed ones are (a later start: the
# first one, untimed, writes what a catalogue's first opening stores, the
# tree's nodes): a script per database file, run by the shell in the order
# the start first used the files. The start's writes (settings it stores)
# are kept, as the program keeps them.
start >/dev/null
drop_cache "$data"
TAVLIN_BENCH_STATEMENTS="$work/statements" start >/dev/null
awk -F'\t' -v dir="$work" '
  !($1 in script) { script[$1] = dir "/script" ++n; print $1 "\t" script[$1] > (dir "/files") }
  { sub(/;?[ ]*$/, "", $4); print $4 ";" > script[$1] }' "$work/statements"
shell() {
  local file script
  while IFS=$'\t' read -r file script; do
    sqlite3 -cmd ".load $functions" "$file" < "$script" > /dev/null
  done < "$work/files"
}
writes=$(cut -f4 "$work/statements" | grep -ciE '^[[:space:]]*(INSERT|UPDATE|DELETE|REPLACE)' || true)
echo "the start runs $(wc -l < "$work/statements") statements ($writes writes) on" \
  "$(wc -l < "$work/files") files; the slowest (microseconds, rows handed out):"
sort -t$'\t' -k2,2nr "$work/statements" > "$work/slowest"
head -n 5 "$work/slowest" | cut -f2- | cut -c1-160
failed=$(shell 2>&1 >/dev/null | grep -c . || true)
echo "statements the shell could not run: $failed"

states=("$cold" warm)
for state in "${states[@]}"; do
  : > "$work/ours-$state"; : > "$work/inner-$state"; : > "$work/rows-$state"
  : > "$work/read-$state"
  : > "$work/shell-$state"; : > "$work/load-$state"
done
for round in $(seq "$runs"); do
  for state in "${states[@]}"; do
    cut -d' ' -f1 /proc/loadavg >> "$work/load-$state"
    [ "$state" = warm ] || drop_cache "$data"
    s=$(date +%s%N)
    start > "$work/out"
    e=$(date +%s%N)
    echo $(( (e - s) / 1000000 )) >> "$work/ours-$state"
    awk '/^main\(\) to the painted/ { print $(NF - 1) }' "$work/out" >> "$work/inner-$state"
    awk '/^main\(\) to the grids/ { print $(NF - 1) }' "$work/out" >> "$work/rows-$state"
    awk '/^main\(\) to the last grid read/ { print $(NF - 1) }' "$work/out" >> "$work/read-$state"
    [ "$state" = warm ] || drop_cache "$data"
    s=$(date +%s%N)
    shell 2>/dev/null
    e=$(date +%s%N)
    echo $(( (e - s) / 1000000 )) >> "$work/shell-$state"
    echo "round $round, $state: ours $(tail -n1 "$work/ours-$state") ms (the grids read at $(tail -n1 "$work/read-$state") ms), the shell $(tail -n1 "$work/shell-$state") ms, load $(tail -n1 "$work/load-$state")"
  done
done
for state in "${states[@]}"; do
  echo "$state: start to the grids shown with their rows, whole process: $(spread ms < "$work/ours-$state") (main() to the painted window: $(spread ms < "$work/inner-$state"); to the grids with their rows: $(spread ms < "$work/rows-$state"))"
  echo "$state: sqlite3 shell running the start's statements, whole processes: $(spread ms < "$work/shell-$state")"
  echo "$state: ours / shell, by round: $(ratios "$work/ours-$state" "$work/shell-$state"); load $(spread '' < "$work/load-$state")"
  echo "$state: main() to the last grid read / shell, by round: $(ratios "$work/read-$state" "$work/shell-$state")"
done
