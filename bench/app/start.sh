#!/usr/bin/env bash
# Builds the program's start benchmark and the catalogue generator of
# bench/db, sets up a user as the installation does (tavlin-install in a
# home of its own) with a synthetic catalogue of 100,000 audio and 100,000
# video entries by default, and times the start of the program in a fresh
# process up to its painted main window, as a whole process, round by
# round beside the sqlite3 shell reading the audio grid's rows of the same
# catalogue: both with the page cache dropped before them (as after a
# start of the machine; needs root, else the script says so) and both
# warm. Every figure is a median with its spread.
#
#   bench/app/start.sh [audio entries] [video entries] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
audio=${1:-100000}
video=${2:-100000}
runs=${3:-5}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_start tavlin-install tavlin_generated_db -j3 >/dev/null
. bench/timing.sh
if drop_cache; then
  cold=cold
else
  cold=warm
  echo "the page cache cannot be dropped here (needs root): the cold rounds run warm"
fi

# A user of its own: settings, data folder and the shipped databases.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
"$build/bin/tavlin-install" >/dev/null
data="$XDG_DATA_HOME/Tavlin V2/Datenbank"
rm -f "$data/Tavlin.db"
"$build/bin/tavlin_gen_catalogue" "$data/Tavlin.db" "$audio" "$video" 0 >/dev/null
# The sample DVD archive the program ships, where the start looks for it.
[ -f "$data/DVD-Archiv.db" ] || cp "$build/share/tavlin/Datenbank/DVD-Archiv.db" "$data/"
# A user name and the archive's place, as the first start leaves them.
sqlite3 "$data/UserSettings.db" "INSERT OR REPLACE INTO tblUserSettings (ID, NickName, \
  DVDArchivDBPath) VALUES (1, 'Anna', '$data/DVD-Archiv.db')"
printf 'catalogue: %s audio and %s video entries (%s bytes); load: %s\n' "$audio" "$video" \
  "$(stat -c %s "$data/Tavlin.db")" "$(cut -d' ' -f1-3 /proc/loadavg)"

for state in "$cold" warm; do
  : > "$work/ours"; : > "$work/inner"; : > "$work/shell"
  for _ in $(seq "$runs"); do
    [ "$state" = warm ] || drop_cache
    s=$(date +%s%N)
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/tavlin_bench_start" \
      | awk '/^main\(\) to the painted/ { print $(NF - 1) }' >> "$work/inner"
    e=$(date +%s%N)
    echo $(( (e - s) / 1000000 )) >> "$work/ours"
    [ "$state" = warm ] || drop_cache
    elapsed sqlite3 "$data/Tavlin.db" "SELECT * FROM AudioMain" >> "$work/shell"
  done
  echo "$state: start to the painted main window, whole process: $(spread ms < "$work/ours") (main() to the painted window: $(spread ms < "$work/inner"))"
  echo "$state: sqlite3 shell reading the audio grid's rows, whole process: $(spread ms < "$work/shell")"
  echo "$state: ours / shell, by round: $(ratios "$work/ours" "$work/shell")"
done
