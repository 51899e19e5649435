#!/usr/bin/env bash
# The audio view's "write tags back" over a selection of 1,000 files (or
# the number given) as a user has them: 60-second MP3s with a JPEG front
# cover of about 300 KB, FLACs and M4As in turn, tagged as a real
# collection, their entries added to a catalogue of 10,000 audio entries by
# the automatic adding. Each round gives every entry a new title in the
# catalogue and times the view's command from its start to its end, beside
# a bare loop doing the same safe work with TagLib alone (a copy beside the
# file, the title saved into it, the copy synced and renamed over the
# file, each folder synced once after its files); the two take turns at starting a round, each
# in a process of its own, the files read cold where the page cache can be
# dropped. Prints the median of the rounds' own ratios (view / bare loop)
# with their spread, both rates, and the program's resident memory over
# the write: its growth from before to after and to the peak.
#
#   bench/media/tagwriteview.sh [files]
#
# BENCH_REPEAT rounds (default 5), cold where the page cache of the
# benchmark's files can be dropped, unless BENCH_WARM=1.
# BENCH_BASELINE=<another checkout>: that checkout's program (built there
# into build-bench) writes the same files too, in turn with this one, and
# the median of the rounds' own ratios (this program / that one) is
# printed with its spread.
set -euo pipefail
cd "$(dirname "$0")/../.."
files=${1:-1000}
repeat=${BENCH_REPEAT:-5}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_autoadding tavlin_makedb \
  tavlin-mediainfo -j3 >/dev/null
. bench/timing.sh
baseline=${BENCH_BASELINE:-}
if [ -n "$baseline" ]; then
  cmake -S "$baseline" -B "$baseline/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$baseline/build-bench" --target tavlin_bench_autoadding tavlin-mediainfo \
    -j3 >/dev/null
fi

"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
settings=$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)
cp "$settings" "$work/UserSettings.db"
make_audio_originals "$work/src"
"$build/bin/tavlin_bench_autoadding" --make-real "$work/src" "$work/files" "$files" writeback
"$build/bin/tavlin_gen_catalogue" "$work/Tavlin-base.db" 10000 0 0 >/dev/null
# The entries of the files, as the user's automatic adding made them.
QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_autoadding" "$work/Tavlin-base.db" \
  "$work/files" "$work/UserSettings.db" run >/dev/null
# Cold drops the benchmark's own files only, never the machine's cache.
own=("$work/files" "$work/Tavlin-base.db")
choose_cold "${own[@]}"
# BENCH_WARM=1: the files stay in the page cache (the rounds before leave them there).
[ -n "${BENCH_WARM:-}" ] && cold=warm

declare -A rate
all=(view bare)
[ -n "$baseline" ] && all=(view old bare)
: >"$work/grow" ; : >"$work/peak"
for round in $(seq "$repeat"); do
  # Each way starts a round in turn.
  ways=("${all[@]:round % ${#all[@]}}" "${all[@]:0:round % ${#all[@]}}")
  for way in "${ways[@]}"; do
    [ "$cold" = cold ] && drop_cache "${own[@]}"
    if [ "$way" = view ] || [ "$way" = old ]; then
      program="$build/bin/tavlin_bench_autoadding"
      [ "$way" = old ] && program="$baseline/build-bench/bin/tavlin_bench_autoadding"
      cp "$work/Tavlin-base.db" "$work/Tavlin.db"
      out=$(QT_QPA_PLATFORM=offscreen "$program" "$work/Tavlin.db" \
        "$work/files" "$work/UserSettings.db" writeback "Titel $round $way")
      read -r _ r _ < <(grep '^rates:' <<<"$out")
      if [ "$way" = view ]; then
        read -r _ before top after < <(grep '^memory:' <<<"$out")
        echo $(( (after - before) / 1024 )) >>"$work/grow"
        echo $(( (top - before) / 1024 )) >>"$work/peak"
      fi
    else
      out=$("$build/bin/tavlin_bench_autoadding" --bare-write "$work/files" "Bare $round")
      read -r _ _ r < <(grep '^rates:' <<<"$out")
    fi
    rate[$way,$round]=$r
    printf 'round %s, %-4s (%s): %s files/s, load %s\n' "$round" "$way" "$cold" "$r" \
      "$(cut -d' ' -f1-3 /proc/loadavg)"
  done
done

echo
echo "== $files files, $repeat rounds ($cold): median of the rounds (lowest-highest)"
for way in "${all[@]}"; do
  echo "$way rate: $(for round in $(seq "$repeat"); do echo "${rate[$way,$round]}"; done | spread files/s)"
done
echo "view / bare loop: $(for round in $(seq "$repeat"); do
  awk -v a="${rate[view,$round]}" -v b="${rate[bare,$round]}" 'BEGIN { printf "%.2f\n", a / b }'
done | spread x)"
if [ -n "$baseline" ]; then
  echo "view / old view: $(for round in $(seq "$repeat"); do
    awk -v a="${rate[view,$round]}" -v b="${rate[old,$round]}" 'BEGIN { printf "%.2f\n", a / b }'
  done | spread x)"
fi
echo "resident growth over the write: $(spread MiB <"$work/grow")"
echo "resident growth to the peak:    $(spread MiB <"$work/peak")"
