#!/usr/bin/env bash
# Builds the generator and the benchmark, writes a large synthetic catalogue
# (100,000 audio, 20,000 video and 5,000 My-DVD entries by default) and times
# reading every row of the grids' saved queries AudioMain, VideoMain and
# DVDArchivMain: through the program's database layer, and with the stock
# sqlite3 shell on the same file (hyperfine when installed).
#
#   bench/db/run.sh [audio] [video] [my dvds]
set -euo pipefail
cd "$(dirname "$0")/../.."
audio=${1:-100000}
video=${2:-20000}
mydvds=${3:-5000}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_db -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

catalogue="$work/Tavlin.db"
start=$(date +%s.%N)
"$build/bin/tavlin_gen_catalogue" "$catalogue" "$audio" "$video" "$mydvds"
end=$(date +%s.%N)
printf 'generated %s audio, %s video, %s My DVDs in %.2f s (%s bytes)\n' \
  "$audio" "$video" "$mydvds" "$(awk -v a="$start" -v b="$end" 'BEGIN{print b-a}')" "$(stat -c %s "$catalogue")"

echo "== program's database layer (median of 5 runs)"
"$build/bin/tavlin_bench_db" "$catalogue" 5

echo "== stock sqlite3 shell, whole process, output discarded"
for view in AudioMain VideoMain DVDArchivMain; do
  if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --style basic --warmup 1 --runs 5 \
      "sqlite3 '$catalogue' 'SELECT * FROM $view' > /dev/null" 2>/dev/null | grep -E 'Time|Benchmark'
  else
    best=""
    for _ in 1 2 3 4 5; do
      s=$(date +%s%N); sqlite3 "$catalogue" "SELECT * FROM $view" > /dev/null; e=$(date +%s%N)
      ms=$(( (e - s) / 1000000 ))
      if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "sqlite3 SELECT * FROM $view: best of 5 runs $best ms"
  fi
done
