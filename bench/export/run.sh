#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the export benchmark,
# writes a large synthetic catalogue (100,000 audio entries by default,
# filled as a user's is: the generator's --user-like mode, with a remark on
# every audio entry and a preview cover on every third; "plain" gives the
# generator's mostly empty catalogue), and times the export of the audio
# list to CSV and to HTML pages beside the stock sqlite3 shell: for CSV it
# writes the same statement as CSV into a file, made safe as the program
# makes its own (written beside, synced, renamed over). Both sides are
# timed as whole processes, round by round: with the catalogue's pages dropped from the
# page cache before each (as after a start of the machine) and warm. Every
# figure is a median with its spread, each round's line gives the machine's
# load as it started. With $TAVLIN_BENCH_CACHE set the catalogue is
# generated once and kept there. For HTML the shell's peer writes the same
# bytes as the program: the sqlite3 shell reads the statement's rows, then
# the pages the program wrote in an untimed run before the rounds are
# copied into a folder beside the target, each file and the folder synced
# (the program syncs every page it writes), and renamed into place.
#
#   bench/export/run.sh [user-like|plain] [audio entries] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
kind=${1:-user-like}
audio=${2:-100000}
runs=${3:-5}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $kind in
  user-like|plain) ;;
  *) echo "the catalogue is user-like or plain, not $kind" >&2; exit 2 ;;
esac

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_export tavlin_resources -j3 >/dev/null
. bench/timing.sh
choose_cold "$work"

catalogue="$work/Tavlin.db"
catalogue_into "$catalogue" "$build" "$kind" "$audio" 0 0
printf 'catalogue (%s): %s audio entries (%s bytes); load: %s\n' "$kind" "$audio" \
  "$(stat -c %s "$catalogue")" "$(cut -d' ' -f1-3 /proc/loadavg)"

statement="SELECT ID, Interpret, Album, Songtitel, Songlänge, Genre, Jahr, CDNr, SongNr, Bewertung, Medium, Verliehen FROM AudioMain ORDER BY Interpret"
echo "== $statement"
# The pages the program writes, kept for the HTML peer.
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_export" "$catalogue" "$build/share/tavlin" \
  "$statement" html "$work/site-ref" > /dev/null
for format in csv html; do
  QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_export" "$catalogue" "$build/share/tavlin" \
    "$statement" "$format" > "$work/written"
  if [ "$format" = csv ]; then
    peer="sqlite3 -csv '$catalogue' \"\$1\" > '$work/shell.tmp' &&
      sync '$work/shell.tmp' && mv '$work/shell.tmp' '$work/shell.csv'"
    bytes=$(sqlite3 -csv "$catalogue" "$statement" | wc -c)
  else
    peer="sqlite3 '$catalogue' \"\$1\" > /dev/null && cp -r '$work/site-ref' '$work/peer-build' &&
      find '$work/peer-build' -type f -exec sync -d {} + && sync '$work/peer-build' &&
      mv '$work/peer-build' '$work/peer-site' && sync '$work'"
    bytes="$(find "$work/site-ref" -type f | wc -l) files, $(find "$work/site-ref" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')"
  fi
  echo "$format: ours $(cat "$work/written"), the shell $bytes bytes"
  for state in "$cold" warm; do
    : > "$work/ours"; : > "$work/shell"; : > "$work/load"
    for round in $(seq "$runs"); do
      load_now >> "$work/load"
      [ "$state" = warm ] || drop_cache "$catalogue"
      QT_QPA_PLATFORM=offscreen elapsed "$build/bin/tavlin_bench_export" "$catalogue" \
        "$build/share/tavlin" "$statement" "$format" >> "$work/ours"
      [ "$state" = warm ] || drop_cache "$catalogue"
      rm -rf "$work/peer-site"
      elapsed sh -c "$peer" sh "$statement" >> "$work/shell"
      echo "  round $round: ours $(tail -n1 "$work/ours") ms, the shell $(tail -n1 "$work/shell") ms, load $(tail -n1 "$work/load")"
    done
    echo "$format, $state: ours, whole process: $(spread ms < "$work/ours")"
    echo "$format, $state: the shell's peer, whole process: $(spread ms < "$work/shell")"
    echo "$format, $state: ours / shell, by round: $(ratios "$work/ours" "$work/shell"); load $(spread '' < "$work/load")"
  done
done
