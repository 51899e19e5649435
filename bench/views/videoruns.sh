#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the video-run benchmark,
# writes the user-like catalogue (100,000 video entries by default, their
# columns filled, a cover of its own on every second, a lending history:
# about 4.0 GB; 300,000 take about 12 GB) and the user
# settings as the program ships them, and times, in the grid of the
# category's root, offscreen, over entries spread across the grid (every
# n-th row): a multi-change with the grid sorted on the changed column
# (genre) and on another one (the title), a lending and a return, each from
# the command to the painted grid with the 1.5 s pause the user waits
# through before the first entry, in rounds; then, in rounds too, a delete
# of the entries with their files and one of as many others without; a new
# entry against a single save. Each run's line names the machine's load as
# it started (the one-minute average of /proc/loadavg). The files of the
# delete lie in many folders and have a film's size (sparse: they take no
# room).
#
# Right after each run of the program (interleaved, so that the disk's
# drift lands on both sides) the sqlite3 shell does the same writes: the
# run's INSERT, UPDATE and DELETE statements with their values, as the
# program ran them, in one transaction on a fresh copy of the catalogue as
# generated (a return's copy first gets its lending, a delete's the deletes
# of the rounds before it), once with the engine's default settings and once
# with the settings the program gives its connection for a run (foreign_keys,
# temp_store MEMORY, its cache size, synchronous EXTRA; secure_delete stays
# the engine's). The single save and the new entry get the same peers. A
# delete with files' peer also does the same file work, right after the
# shell's commit in the same timed process pair: the files made again where
# they lay (untimed), then bench/views/trashpeer.cpp moves them into a trash
# of its own with a note each and the syncs a safe move takes. Cold: the pages
# of both sides' catalogues are dropped from the system's file cache before
# each run; warm: both are read through before each run (the system drops
# pages of files read long ago). Each line gives the median with its spread and
# the ratios to both shells taken round by round, and the load the rounds
# started with.
#
#   bench/views/videoruns.sh [video entries] [selected entries] [rounds] [cold|warm]
#
# BENCH_RUNS=multi,lend,new,delete (a comma list) times only those groups.
#
# A catalogue once generated is kept in $TAVLIN_BENCH_CACHE (when set) and
# taken again.
#
# BENCH_SHELL=same runs the shell with the program's settings only (half
# the copies of the catalogue, for more rounds in the time); BENCH_SHELL=no
# leaves the shell out: the catalogue is then written once,
# where the program runs on it (no copy kept beside it for the shell), so
# that 300,000 entries fit in 15 GB; the program's figures and their cost
# per entry stand for comparing with those of 100,000.
set -euo pipefail
cd "$(dirname "$0")/../.."
video=${1:-100000}
selected=${2:-10000}
rounds=${3:-3}
temperature=${4:-cold}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/timing.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_videoruns tavlin_makedb \
  tavlin_bench_trashpeer -j3 >/dev/null
peer="$PWD/$build/bin/tavlin_bench_trashpeer"

withShell=${BENCH_SHELL:-yes}
if [ "$withShell" = no ]; then
  pristine="$work/Tavlin.db"
elif [ -n "${TAVLIN_BENCH_CACHE:-}" ]; then
  mkdir -p "$TAVLIN_BENCH_CACHE"
  pristine="$TAVLIN_BENCH_CACHE/videoruns-$video.db"
else
  pristine="$work/pristine.db"
fi
[ -s "$pristine" ] || "$build/bin/tavlin_gen_catalogue" --user-like "$pristine" 0 "$video" 0 >/dev/null
# The user settings file as the program ships it (the root's grid columns).
"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
cp "$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)" "$work/UserSettings.db"
printf 'catalogue: %s video entries, user-like (%s bytes), %s\n' "$video" \
  "$(stat -c %s "$pristine")" "$temperature"
[ "$pristine" = "$work/Tavlin.db" ] || cp "$pristine" "$work/Tavlin.db"
mkdir "$work/trace"

# The settings the program gives its connection for a run over many
# entries: its own (a commit syncs the folder after removing its journal)
# and the run's (the catalogue whole in the page cache with room beside
# it, at most 64 MB).
kib=$(( $(stat -c %s "$pristine") / 1024 + 16384 ))
[ "$kib" -gt 65536 ] && kib=65536
same="PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -$kib;
PRAGMA synchronous = EXTRA;"

# Run after each of the program's runs: the shell's writes of that run on a
# fresh copy, with the engine's defaults and with the program's settings,
# each appended to shell-<settings>.txt as "<run> <ms>".
cat > "$work/after.sh" <<HOOK
#!/usr/bin/env bash
set -euo pipefail
. "$PWD/bench/timing.sh"
run=\$1 trace=\$2 copy="$work/shell.db"
before=
case "\$run" in
  return-*) before="$work/trace/lend-\${run#return-}.sql" ;;
  # Each delete on the catalogue as the deletes before it left it.
  delete-*) touch "$work/deleted.sql"; before="$work/deleted.sql" ;;
esac
files=
case "\$run" in
  delete-files-*) files="\${trace%.sql}.files" ;;
esac
for settings in $([ "$withShell" = same ] || echo default) same; do
  pragmas=
  [ "\$settings" = same ] && pragmas="$same"
  fileWork=true
  if [ -n "\$files" ]; then
    rm -rf "$work/peer-trash"
    # Made anew, as the program's were just before its run.
    "$peer" --make "\$files"
    fileWork="'$peer' '\$files' '$work/peer-trash' >/dev/null"
  fi
  cp "$pristine" "\$copy"
  if [ -n "\$before" ]; then
    { echo "BEGIN;"; cat "\$before"; echo "COMMIT;"; } | sqlite3 -bail "\$copy" >/dev/null
  fi
  if [ "$temperature" = cold ]; then
    dd of="\$copy" oflag=nocache conv=notrunc,fdatasync count=0 status=none
  else
    dd of="\$copy" conv=notrunc,fdatasync count=0 status=none
    cat "\$copy" > /dev/null
  fi
  ms=\$(elapsed sh -c "{ echo \"\$pragmas\"; echo 'BEGIN;'; cat '\$trace'; echo 'COMMIT;'; } |
    sqlite3 -bail '\$copy' && \$fileWork")
  echo "\$run \$ms" >> "$work/shell-\$settings.txt"
  rm -f "\$copy"
done
case "\$run" in
  delete-*) cat "\$trace" >> "$work/deleted.sql" ;;
esac
HOOK
chmod +x "$work/after.sh"

warm=
[ "$temperature" = warm ] && warm=--warm
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_videoruns" "$work/Tavlin.db" \
  "$work/UserSettings.db" "$selected" "$rounds" "$work/trace" $warm \
  $([ "$withShell" = no ] || echo "--after=$work/after.sh") ${BENCH_RUNS:+--runs=$BENCH_RUNS} |
  tee "$work/program.txt"
rm -f "$work/Tavlin.db"

# The program's figures of a run, one line a round: "<run>-<round> <ms>".
program_ms() {
  sed -n "s/^$1 round \([0-9]*\): \([0-9.]*\) ms.*/$1-\1 \2/p" "$work/program.txt"
}
# The load each round of a run started with.
load_of() { sed -n "s/^$1 round [0-9]*: .*load \([0-9.]*\)).*/\1/p" "$work/program.txt"; }
# The shell's figure of each of those runs, with the settings given.
shell_ms() { awk -v f="$work/shell-$2.txt" 'BEGIN { while ((getline l < f) > 0) { split(l, a, " "); ms[a[1]] = a[2] } }
  { print (($1 in ms) ? ms[$1] : 0) }' "$1"; }

echo "the program against the sqlite3 shell doing the same writes, round by round:"
for run in $(sed -n 's/^\([a-z][A-Za-z-]*\) round 1:.*/\1/p' "$work/program.txt"); do
  program_ms "$run" > "$work/p-$run"
  awk '{ print $2 }' "$work/p-$run" > "$work/pms-$run"
  shell_ms "$work/p-$run" default > "$work/sd-$run"
  shell_ms "$work/p-$run" same > "$work/ss-$run"
  printf '  %-18s program %s\n' "$run" "$(spread ms < "$work/pms-$run")"
  case "$run" in
    single-save|new-entry) ;;
    *) printf '  %-18s   per entry %s\n' "" \
      "$(awk -v n="$selected" '{ printf "%.3f\n", $1 / n }' "$work/pms-$run" | spread ms)" ;;
  esac
  if [ "$withShell" = no ]; then
    printf '  %-18s   load as the rounds started %s\n' "" "$(load_of "$run" | spread '')"
    continue
  fi
  with=
  case "$run" in delete-files) with=" and the file work" ;; esac
  [ "$withShell" = same ] ||
    printf '  %-18s   shell%s, defaults %s: program/shell %s\n' "" "$with" \
      "$(spread ms < "$work/sd-$run")" "$(ratios "$work/pms-$run" "$work/sd-$run")"
  printf '  %-18s   shell%s, same settings %s: program/shell %s\n' "" "$with" \
    "$(spread ms < "$work/ss-$run")" "$(ratios "$work/pms-$run" "$work/ss-$run")"
  printf '  %-18s   load as the rounds started %s\n' "" "$(load_of "$run" | spread '')"
  paste "$work/p-$run" "$work/sd-$run" "$work/ss-$run" <(load_of "$run") |
    awk -v both="$([ "$withShell" = same ] || echo 1)" '{
      if (both) printf "  %-18s     %s: program %s ms, shell %s / %s ms (%.2fx / %.2fx), load %s\n", "", $1, $2, $3, $4, ($3 > 0 ? $2 / $3 : 0), ($4 > 0 ? $2 / $4 : 0), $5
      else printf "  %-18s     %s: program %s ms, shell %s ms (%.2fx), load %s\n", "", $1, $2, $4, ($4 > 0 ? $2 / $4 : 0), $5 }'
done
