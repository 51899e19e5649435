#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the quick-search benchmark,
# writes a catalogue filled as a user's is (the generator's --user-like
# mode) with 100,000 and 300,000 video entries by default, and times the
# opening of the video view's quick search on its grid's statement, offscreen,
# beside the statements that opening runs on a connection of the engine's
# own defaults with the program's functions loaded, round by round: with
# the catalogue's pages dropped from the page cache before both (as after a
# start of the machine) and both warm. Every figure is a median
# with its spread.
#
#   bench/tree/quicksearch.sh [runs] [video entries ...]
#
# With $TAVLIN_BENCH_CACHE set, a catalogue of that size the video-run
# benchmark keeps there (videoruns-<entries>.db, made by the same generator
# call) is copied instead of generating one.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 300000)
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_quicksearch \
  tavlin_connectionfunctions -j3 >/dev/null
functions="$PWD/$build/bin/libtavlin_connectionfunctions.so"
. bench/timing.sh
choose_cold "$work"
statement="SELECT * FROM VideoMain Order By [Filmtitel]"

for video in "${sizes[@]}"; do
  catalogue="$work/Tavlin-$video.db"
  cached="${TAVLIN_BENCH_CACHE:-}/videoruns-$video.db"
  if [ -n "${TAVLIN_BENCH_CACHE:-}" ] && [ -s "$cached" ]; then
    cp "$cached" "$catalogue"
  else
    "$build/bin/tavlin_gen_catalogue" --user-like "$catalogue" 0 "$video" 0 >/dev/null
  fi
  printf 'catalogue (user-like): %s video entries (%s bytes); load: %s\n' "$video" \
    "$(stat -c %s "$catalogue")" "$(cut -d' ' -f1-3 /proc/loadavg)"
  for state in "$cold" warm; do
    echo "== $state: $statement"
    before=
    [ "$state" = warm ] || before="bash -c '. bench/timing.sh; drop_cache $catalogue'"
    TAVLIN_BENCH_BEFORE_OPENING=$before QT_QPA_PLATFORM=offscreen \
      "$build/bin/tavlin_bench_quicksearch" "$catalogue" "$functions" "$statement" "$runs" \
      2> >(grep -v 'XDG_RUNTIME_DIR\|propagateSizeHints' >&2)
  done
  rm -f "$catalogue"
done
