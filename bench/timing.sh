# Shell helpers the benchmark scripts share (sourced, not run).

# Drops pages from the system's file cache, so that the next run reads them
# from the disk again as after a start of the machine. Given files (or
# folders: every file below them), only their pages go, each file written
# out first (posix_fadvise DONTNEED; any user who can read them may): the
# rest of the machine keeps its cache, as it does for a user whose program
# starts. Without arguments the whole cache goes (it needs root). False
# where that is not allowed.
drop_cache() {
  if [ $# -eq 0 ]; then
    sync; { echo 3 > /proc/sys/vm/drop_caches; } 2>/dev/null
    return
  fi
  python3 - "$@" <<'PY'
import os, sys
ok = True
for top in sys.argv[1:]:
    if os.path.isdir(top):
        paths = [os.path.join(d, f) for d, _, names in os.walk(top) for f in names]
    else:
        paths = [top]
    for path in paths:
        try:
            fd = os.open(path, os.O_RDONLY)
        except OSError:
            continue  # gone meanwhile (a journal)
        try:
            os.fsync(fd)
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        except OSError:
            ok = False
        finally:
            os.close(fd)
sys.exit(0 if ok else 1)
PY
}

# Sets $cold to "cold" where the page cache can be dropped (of the files
# given, as drop_cache takes them), else to "warm", and says so, so that a
# table's cold rounds are never warm ones unmarked.
choose_cold() {
  if drop_cache "$@"; then
    cold=cold
  else
    cold=warm
    echo "the page cache cannot be dropped here: the cold rounds run warm"
  fi
}

# Milliseconds a whole command takes, its output discarded.
elapsed() {
  local s e
  s=$(date +%s%N)
  "$@" > /dev/null
  e=$(date +%s%N)
  echo $(( (e - s) / 1000000 ))
}

# The median of the numbers on stdin with their spread:
# "812 ms (790-901, 5 runs)"; the argument is the unit.
spread() {
  sort -g | awk -v unit="$1" '{ a[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    printf "%s %s (%s-%s, %d runs)", a[int(NR / 2) + 1], unit, a[1], a[NR], NR }'
}

# The ratios of two files of numbers line by line (one line a round), as
# the median with its spread.
ratios() { paste "$1" "$2" | awk '$2 > 0 { printf "%.2f\n", $1 / $2 }' | spread x; }

# The originals the automatic-adding benchmark copies its sets from, in the
# folder given: a-<seconds>.<ext> of four formats (mp3, m4a, flac, ogg) and
# four lengths (15, 60, 150, 240 s; a tone with a little noise, so that FLAC
# does not shrink it to nothing), and cover.jpg, a picture of about 300 KB.
make_audio_originals() {
  local dir=$1 len ext
  mkdir -p "$dir"
  for len in 15 60 150 240; do
    for ext in mp3 m4a flac ogg; do
      ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=$len" \
        -f lavfi -i "anoisesrc=amplitude=0.02:duration=$len" \
        -filter_complex amix=inputs=2 -ac 2 -ar 44100 "$dir/a-$len.$ext"
    done
  done
  ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=1200x1200" -frames:v 1 -q:v 2 \
    "$dir/cover.jpg"
}
