#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the video-view benchmark,
# writes the large synthetic catalogue (100,000 and 300,000 video entries
# by default), fills every column of the entries (file name and path,
# remark, EAN, links, trailer, release date and the rest), gives every
# entry links in all nine link tables and every third entry a preview cover
# (a scanned case front of 360 x 510 pixels, a JPEG of about 70 KB: about
# 2.3 GB of catalogue per 100,000 entries), and times the video view
# offscreen, every figure a median over rounds with its spread:
# - the first opening of the view in a fresh process, with the page cache
#   dropped before it (as after a restart of the machine) and again with a
#   warm one, beside the sqlite3 shell (with the grid's collation loaded)
#   running the grid's statement in the same state of the cache, both timed
#   as whole processes, round by round;
# - in the grid sorted on one column and in the same grid sorted on two
#   (the year, then the title, as the sort dialog orders it), and sorted on
#   the original title, which is half-filled as in a user's catalogue (NULL
#   where it was never typed, the empty text where it was cleared), taken
#   in turn in each round: one save in each of 20 rows picked at random,
#   the title, the original title and the remark changed, the first save
#   after the opening on its own; each save beside the one-column save
#   round by round; all of it with the catalogue's pages dropped from the
#   page cache before each opening of a round (cold) and again warm;
# - Init to painted grid, reading and showing one entry, resident memory.
# Only the catalogue's pages are dropped: the rest of the machine keeps its
# cache.
#
#   bench/views/video.sh [runs] [video entries ...]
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
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_video tavlin_unocase -j3 >/dev/null
collation="$PWD/$build/bin/libtavlin_unocase"
. bench/timing.sh
choose_cold "$work"
# The preview cover, its bytes stored again in every third entry.
ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=360x510" -frames:v 1 -q:v 2 \
  "$work/cover.jpg"

for video in "${sizes[@]}"; do
catalogue="$work/Tavlin-$video.db"
"$build/bin/tavlin_gen_catalogue" "$catalogue" 0 "$video" 0 >/dev/null
# The generator links actors and directors; the other seven lists get
# one to three values each.
sqlite3 "$catalogue" <<'SQL'
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO tblStudio (Studio) SELECT 'Studio ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO tblHerstellungsland (Herstellungsland) SELECT 'Land ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO tblDrehbuch (Drehbuch) SELECT 'Autor ' || i FROM n;
INSERT INTO tblVideoSprache SELECT m.ID, s.ID FROM tblVideoMain m, tblSprache s WHERE (m.ID + s.ID) % 3 = 0;
INSERT INTO tblVideoUntertitel SELECT m.ID, s.ID FROM tblVideoMain m, tblSprache s WHERE (m.ID + s.ID) % 4 = 0;
INSERT INTO tblVideoBildformat SELECT m.ID, b.ID FROM tblVideoMain m JOIN (SELECT ID, ROW_NUMBER() OVER (ORDER BY ID) - 1 AS k FROM tblBildformat) b ON b.k = m.ID % (SELECT COUNT(*) FROM tblBildformat);
INSERT INTO tblVideoTonformat SELECT m.ID, t.ID FROM tblVideoMain m JOIN (SELECT ID, ROW_NUMBER() OVER (ORDER BY ID) - 1 AS k FROM tblTonformat) t ON t.k = m.ID % (SELECT COUNT(*) FROM tblTonformat);
INSERT INTO tblVideoStudio SELECT ID, 1 + ID % 200 + (SELECT MIN(ID) - 1 FROM tblStudio) FROM tblVideoMain;
INSERT INTO tblVideoHerstellungsland SELECT ID, 1 + ID % 60 + (SELECT MIN(ID) - 1 FROM tblHerstellungsland) FROM tblVideoMain;
INSERT INTO tblVideoDrehbuch SELECT ID, 1 + ID % 500 + (SELECT MIN(ID) - 1 FROM tblDrehbuch) FROM tblVideoMain;
-- Every column of an entry holds a value, as in a well-kept collection.
UPDATE tblVideoMain SET
  Dateiname = 'Film ' || ID || ' - Originalfassung mit Extras.mkv',
  Dateipfad = '/srv/medien/filme/sammlung ' || (ID % 500) || '/Film ' || ID ||
              ' - Originalfassung mit Extras.mkv',
  Dateigrösse = 700000 + ID % 4000000,
  Datenrate = 4000 + ID % 6000,
  Extras = 'Making-of, entfallene Szenen, Kommentar der Regie',
  Bemerkung = 'Bemerkung zu Film ' || ID || ': Fassung mit Untertiteln, Kommentar und Booklet',
  Bildqualität = 10 * (ID % 11),
  Tonqualität = 10 * ((ID + 3) % 11),
  MediumName = 'Disc ' || ID,
  Kanäle = 6,
  InfoLink = 'https://www.example.org/filme/' || ID || '/informationen-zum-film',
  BewertungExtras = 10 * ((ID + 5) % 11),
  EAN = printf('40%011d', ID),
  DVDVÖ = date('1998-01-01', '+' || (ID % 9000) || ' days'),
  Trailer = 'https://www.example.org/filme/' || ID || '/trailer-in-hd.mp4',
  nStandort = COALESCE(nStandort, (SELECT MIN(ID) FROM tblVideoStandort)),
  nAuflösung = (SELECT MIN(ID) FROM tblResolution),
  nFramerate = (SELECT MIN(ID) FROM tblFps),
  nDVDTyp = (SELECT MIN(ID) FROM tblDVDTyp),
  nDVDVerpackung = (SELECT MIN(ID) FROM tblDVDVerpackung);
-- The original title only where a user typed one: never typed (NULL) or
-- cleared once (the empty text) on half the entries.
UPDATE tblVideoMain SET Originaltitel = CASE ID % 4 WHEN 0 THEN NULL WHEN 1 THEN ''
  ELSE 'Originaltitel ' || ID END;
COMMIT;
SQL
sqlite3 "$catalogue" "UPDATE tblVideoMain SET MiniCover = readfile('$work/cover.jpg') WHERE ID % 3 = 0"
# The machine may be shared: the load is printed with the figures.
printf 'catalogue: %s video entries (%s bytes); empty cells in row 1 of VideoMain: %s; load: %s\n' \
  "$video" "$(stat -c %s "$catalogue")" \
  "$(sqlite3 -json "$catalogue" 'SELECT * FROM VideoMain LIMIT 1' | grep -o '": null' | wc -l)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"

shown="ID, FilmNr, Filmtitel, Originaltitel, Filmlänge, Genre, Jahr, FSK, Medium, Standort, Verliehen"
one="SELECT $shown FROM VideoMain ORDER BY [Filmtitel] COLLATE UNOCASE"
two="SELECT $shown FROM VideoMain ORDER BY [Jahr] COLLATE UNOCASE, [Filmtitel] COLLATE UNOCASE"
half="SELECT $shown FROM VideoMain ORDER BY [Originaltitel] COLLATE UNOCASE"
for statement in "SELECT * FROM VideoMain" "$one" "$two"; do
  echo "== first opening in a fresh process: $statement"
  for state in "$cold" warm; do
    : > "$work/ours"; : > "$work/inner"; : > "$work/shell"
    for _ in $(seq "$runs"); do
      # Ours and the shell in turn, each from the same state of the cache.
      [ "$state" = warm ] || drop_cache "$catalogue"
      s=$(date +%s%N)
      QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_video" "$catalogue" "$statement" 0 \
        | awk '/^opening the view/ { print $(NF - 1) }' >> "$work/inner"
      e=$(date +%s%N)
      echo $(( (e - s) / 1000000 )) >> "$work/ours"
      [ "$state" = warm ] || drop_cache "$catalogue"
      elapsed sqlite3 -cmd ".load $collation" "$catalogue" "$statement" >> "$work/shell"
    done
    echo "$state: whole process, view opened and painted: $(spread ms < "$work/ours") (the opening in it: $(spread ms < "$work/inner"))"
    echo "$state: sqlite3 shell with the collation, whole process: $(spread ms < "$work/shell")"
    echo "$state: ours / shell, by round: $(ratios "$work/ours" "$work/shell")"
  done
done
for state in "$cold" warm; do
  echo "== $state saves, grid sorted on one column, on two, on a half-filled one ($one / $two / $half)"
  before=
  [ "$state" = warm ] || before="bash -c '. bench/timing.sh; drop_cache $catalogue'"
  TAVLIN_BENCH_BEFORE_OPENING=$before QT_QPA_PLATFORM=offscreen \
    "$build/bin/tavlin_bench_video" "$catalogue" "$one" "$runs" 20 "$two" "$half"
  : > "$work/shell"
  for _ in $(seq "$runs"); do
    [ "$state" = warm ] || drop_cache "$catalogue"
    elapsed sqlite3 -cmd ".load $collation" "$catalogue" "$one" >> "$work/shell"
  done
  echo "$state sqlite3 shell with the collation, whole process, one column: $(spread ms < "$work/shell")"
done
rm -f "$catalogue"
done
