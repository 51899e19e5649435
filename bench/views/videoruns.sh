#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the video-run benchmark,
# writes the user-like catalogue (100,000 video entries by default, their
# columns filled, a 70 KB cover on every third: about 2.5 GB) and the user
# settings as the program ships them, and times, in the grid of the
# category's root, offscreen, over entries spread across the grid (every
# n-th row): a multi-change, a lending and a return, each from the command
# to the painted grid with the 1.5 s pause the user waits through before the
# first entry, in rounds; then a delete of the entries with their files and
# one of as many others without.
#
# Beside each run the sqlite3 shell does the same writes: the run's INSERT,
# UPDATE and DELETE statements with their values, as the program ran them,
# in one transaction on a fresh copy of the catalogue as it stood before the
# run (a return's copy first gets its lending). Both sides start cold: the
# catalogue's pages are dropped from the system's file cache before each
# run. The shell runs with its defaults, which the program's connections
# keep (secure_delete as the engine is built). Each line gives the median
# with its spread and the ratio to the shell round by round; a delete runs
# once.
#
#   bench/views/videoruns.sh [video entries] [selected entries] [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
video=${1:-100000}
selected=${2:-10000}
rounds=${3:-3}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/timing.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_videoruns tavlin_makedb -j3 >/dev/null

# Writes what is pending of a file and drops its pages from the file cache.
uncache() { dd of="$1" oflag=nocache conv=notrunc,fdatasync count=0 status=none; }

pristine="$work/pristine.db"
"$build/bin/tavlin_gen_catalogue" --user-like "$pristine" 0 "$video" 0 >/dev/null
# The user settings file as the program ships it (the root's grid columns).
"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
cp "$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)" "$work/UserSettings.db"
printf 'catalogue: %s video entries, user-like (%s bytes)\n' "$video" "$(stat -c %s "$pristine")"
cp "$pristine" "$work/Tavlin.db"
mkdir "$work/trace"
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_videoruns" "$work/Tavlin.db" \
  "$work/UserSettings.db" "$selected" "$rounds" "$work/trace" | tee "$work/program.txt"
rm -f "$work/Tavlin.db"

# The shell's writes of one run on a fresh cold copy, in milliseconds;
# $2 are statements run first, untimed, $3 the shell's own settings.
shell_run() {
  local run=$1 before=$2 pragmas=$3 copy="$work/shell.db"
  cp "$pristine" "$copy"
  if [ -n "$before" ]; then
    { echo "BEGIN;"; cat "$before"; echo "COMMIT;"; } | sqlite3 -bail "$copy" >/dev/null
  fi
  uncache "$copy"
  elapsed sh -c "{ echo \"$pragmas\"; echo 'BEGIN;'; cat '$run'; echo 'COMMIT;'; } |
    sqlite3 -bail '$copy'"
  rm -f "$copy"
}

# The program's figures of a run, one line a round, in milliseconds.
program_ms() { grep "^$1 round" "$work/program.txt" | awk '{ print $(NF - 1) }'; }

for pragmas in ""; do
  echo "the sqlite3 shell doing the same writes${pragmas:+ with $pragmas}:"
  for run in multi lend return; do
    : > "$work/shell-$run"
    for ((r = 1; r <= rounds; r++)); do
      before=
      [ "$run" = return ] && before="$work/trace/lend-$r.sql"
      shell_run "$work/trace/$run-$r.sql" "$before" "$pragmas" >> "$work/shell-$run"
    done
    program_ms "$run" > "$work/program-$run"
    printf '  %-14s shell %s, program %s, program/shell %s\n' "$run" \
      "$(spread ms < "$work/shell-$run")" "$(spread ms < "$work/program-$run")" \
      "$(ratios "$work/program-$run" "$work/shell-$run")"
  done
  for run in delete-files delete; do
    before=
    # The delete without files runs on the catalogue without the entries
    # deleted with their files.
    [ "$run" = delete ] && before="$work/trace/delete-files.sql"
    shell_run "$work/trace/$run.sql" "$before" "$pragmas" > "$work/shell-$run"
    program_ms "$run" > "$work/program-$run"
    printf '  %-14s shell %s ms, program %s ms, program/shell %s\n' "$run" \
      "$(cat "$work/shell-$run")" "$(cat "$work/program-$run")" \
      "$(ratios "$work/program-$run" "$work/shell-$run" | cut -d' ' -f1)"
  done
done
