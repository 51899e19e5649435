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

# The machine's load now: the one-minute average of /proc/loadavg, the
# figure each round's line gives beside its times.
load_now() { cut -d' ' -f1 /proc/loadavg; }

# Writes the generator's catalogue (bench/db) to <file>: <kind> user-like
# or plain, then its entries (audio, video, My DVDs). With
# $TAVLIN_BENCH_CACHE set, a catalogue once generated with the same
# arguments is kept there and copied instead, as a user-like one takes
# minutes to write.
catalogue_into() {
  local file=$1 build=$2 kind=$3
  shift 3
  local mode=()
  [ "$kind" = plain ] || mode=(--user-like)
  if [ -z "${TAVLIN_BENCH_CACHE:-}" ]; then
    "$build/bin/tavlin_gen_catalogue" "${mode[@]}" "$file" "$@" >/dev/null
    return
  fi
  mkdir -p "$TAVLIN_BENCH_CACHE"
  local kept="$TAVLIN_BENCH_CACHE/catalogue-$kind$(printf -- '-%s' "$@").db"
  if [ ! -s "$kept" ]; then
    "$build/bin/tavlin_gen_catalogue" "${mode[@]}" "$kept.new" "$@" >/dev/null
    mv "$kept.new" "$kept"
  fi
  cp "$kept" "$file"
}

# A user of its own below <folder>, as the installation sets one up
# (tavlin-install: settings, data folder, the shipped databases), with the
# sample DVD archive where the start looks for it and a user name and the
# archive's place as the first start leaves them; no catalogue yet (the
# caller writes "$data/Tavlin.db"). Exports HOME and the XDG folders and
# sets $data to the data folder.
install_user() {
  local folder=$1 build=$2
  export HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" \
    XDG_DATA_HOME="$folder/home/.local/share"
  mkdir -p "$HOME"
  "$build/bin/tavlin-install" >/dev/null
  data="$XDG_DATA_HOME/Tavlin V2/Datenbank"
  rm -f "$data/Tavlin.db"
  [ -f "$data/DVD-Archiv.db" ] || cp "$build/share/tavlin/Datenbank/DVD-Archiv.db" "$data/"
  sqlite3 "$data/UserSettings.db" "INSERT OR REPLACE INTO tblUserSettings (ID, NickName, \
    DVDArchivDBPath) VALUES (1, 'Anna', '$data/DVD-Archiv.db')"
}
