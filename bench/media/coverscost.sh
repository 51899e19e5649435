#!/usr/bin/env bash
# What the covers of an automatic adding cost beside their physical cost.
# Makes the "real" and the "covers" sets of bench/media/autoadding.sh (the
# same files of four formats, the covers set with a JPEG front cover of
# about 300 KB in every third file, an MP3), then in every round:
#   - a whole automatic adding run of the real set into a copy of the
#     catalogue,
#   - the same run of the covers set into another copy,
#   - the bare loop: the covers set's cover bytes (taken out of the files
#     once, untimed, by ffmpeg) inserted as entries' preview covers into a
#     third copy by the sqlite3 shell with the settings the program gives
#     its connection for a run (foreign_keys, temp_store MEMORY, the run's
#     cache, synchronous EXTRA), in one transaction committed at the end,
#     as a run commits at its end (and once a second before it).
# Every run starts cold: the pages of its catalogue and its files are
# dropped from the page cache before it (as after a start of the machine;
# the rest of the machine keeps its cache).
# The catalogue the runs add to is the generator's (bench/db) with the
# audio entries given, as a user's is (its --user-like mode: a remark on
# every audio entry and a preview cover on every third) and its mostly empty
# plain one; a table for each kind named.
# Each round gives (covers run - real run) / bare loop: the covers' extra
# time against what writing their bytes costs the engine by itself. The
# table gives every round's figures and the median of the ratios with their
# spread (lowest-highest); all figures of a round come minutes apart at most,
# so their ratio holds on a busy machine where the seconds do not.
#
#   bench/media/coverscost.sh [files] [audio entries] [user-like|plain ...]
#
# BENCH_REPEAT (default 5) sets the rounds. With $TAVLIN_BENCH_CACHE set the
# catalogues are generated once and kept there.
set -euo pipefail
cd "$(dirname "$0")/../.."
files=${1:-2000}
audio=${2:-100000}
shift 2 || shift $#
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(user-like plain)
for kind in "${kinds[@]}"; do
  case $kind in
    user-like|plain) ;;
    *) echo "the catalogue is user-like or plain, not $kind" >&2; exit 2 ;;
  esac
done
repeat=${BENCH_REPEAT:-5}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_autoadding tavlin_makedb -j3 \
  >/dev/null
bench="$build/bin/tavlin_bench_autoadding"

"$build/bin/tavlin_makedb" "$work/program" 1 >/dev/null
settings=$(find "$work/program" -name UserSettings.db -path '*Datenbank*' | head -n1)
mkdir -p "$work/files-real" "$work/files-covers"
. bench/timing.sh
drop_cache "$work" || echo "the page cache cannot be dropped here: the runs are warm"
make_audio_originals "$work/src"
"$bench" --make-real "$work/src" "$work/files-real" "$files" plain
"$bench" --make-real "$work/src" "$work/files-covers" "$files" covers
# The front covers of the covers set, as the bare loop inserts them.
mkdir -p "$work/covers"
n=0
while IFS= read -r -d '' mp3; do
  n=$((n + 1))
  ffmpeg -loglevel quiet -i "$mp3" -an -c:v copy -f image2 "$work/covers/$n.jpg" </dev/null ||
    rm -f "$work/covers/$n.jpg"
done < <(find "$work/files-covers" -name '*.mp3' -print0 | sort -z)
{
  echo "BEGIN;"
  for cover in "$work"/covers/*.jpg; do
    echo "INSERT INTO tblAudioMain (Dateiname, IsCD, Schreibgeschützt, Vorschaucover) VALUES ('$(basename "$cover")', 0, 0, readfile('$cover'));"
  done
  echo "COMMIT;"
} > "$work/covers.sql"
count=$(find "$work/covers" -name '*.jpg' | wc -l)
bytes=$(cat "$work"/covers/*.jpg | wc -c)

for kind in "${kinds[@]}"; do
catalogue_into "$work/Tavlin-$audio.db" "$build" "$kind" "$audio" 0 0
echo "== catalogue ($kind): $audio audio entries ($(stat -c %s "$work/Tavlin-$audio.db") bytes)"
# The settings the program gives its connection for a run: its cache holds
# the catalogue whole with room beside it, at most 64 MB.
kib=$(( $(stat -c %s "$work/Tavlin-$audio.db") / 1024 + 16384 ))
[ "$kib" -gt 65536 ] && kib=65536
same="PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -$kib;
PRAGMA synchronous = EXTRA;"

# Seconds of a whole run of one set into a fresh copy of the catalogue.
runSet() {
  local set=$1 out
  cp "$work/Tavlin-$audio.db" "$work/Tavlin.db"
  cp "$settings" "$work/UserSettings.db"
  drop_cache "$work/Tavlin.db" "$work/UserSettings.db" "$work/files-$set" || true
  # The run alone: the bench's bare loop would store the files first, and the
  # run would then find every one in the catalogue already.
  out=$(QT_QPA_PLATFORM=offscreen "$bench" "$work/Tavlin.db" "$work/files-$set" \
    "$work/UserSettings.db" run)
  grep '^files:' <<<"$out" >&2
  rm -f "$work/Tavlin.db"
  awk '/^seconds:/ { print $2 }' <<<"$out"
}

ratios=()
printf '%-6s %10s %10s %10s %10s %8s\n' round real covers extra loop ratio
for round in $(seq "$repeat"); do
  real=$(runSet real)
  covers=$(runSet covers)
  cp "$work/Tavlin-$audio.db" "$work/Tavlin.db"
  drop_cache "$work/Tavlin.db" "$work/files-covers" || true
  drop_cache "$work/covers" || true
  loop=$(elapsed sh -c "{ echo '$same'; cat '$work/covers.sql'; } | sqlite3 -bail '$work/Tavlin.db'")
  loop=$(awk -v ms="$loop" 'BEGIN { printf "%.3f", ms / 1000 }')
  rm -f "$work/Tavlin.db"
  ratio=$(awk -v c="$covers" -v r="$real" -v l="$loop" 'BEGIN { printf "%.2f", (c - r) / l }')
  ratios+=("$ratio")
  printf '%-6s %10.2f %10.2f %10.2f %10.2f %7sx   load %s\n' "$round" "$real" "$covers" \
    "$(awk -v c="$covers" -v r="$real" 'BEGIN { print c - r }')" "$loop" "$ratio" \
    "$(cut -d' ' -f1 /proc/loadavg)"
done
echo
echo "covers: $count, $((bytes / 1024 / 1024)) MiB; catalogue ($kind): $audio audio entries; files: $files"
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[n++] = $1 }
  END {
    m = n % 2 ? r[int(n / 2)] : (r[n / 2 - 1] + r[n / 2]) / 2
    printf "extra time of the covers / bare loop: median %.2fx (%.2f-%.2fx over %d rounds)\n",
      m, r[0], r[n - 1], n
  }'
rm -f "$work/Tavlin-$audio.db"
echo
done
