#!/usr/bin/env bash
# Builds the catalogue generator of bench/db and the video-view benchmark,
# writes the large synthetic catalogue (100,000 and 300,000 video entries
# by default), fills every column of the entries (file name and path,
# remark, EAN, links, trailer, release date and the rest), gives every
# entry links in all nine link tables and every third entry a preview cover
# (a scanned case front of 360 x 510 pixels, a JPEG of about 70 KB: about
# 2.3 GB of catalogue per 100,000 entries), and times the video view offscreen
# (right after the view opens one save in each of 20 picked rows, the first
# row then rows at random, with the remark and the title changed: the first
# save on its own, median and maximum of the later ones; Init to painted
# grid with its 27 lookup lists, reading and showing one entry, resident
# memory) beside the stock sqlite3 shell reading the grid's statement.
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
cmake --build "$build" --target tavlin_gen_catalogue tavlin_bench_video -j3 >/dev/null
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
COMMIT;
SQL
sqlite3 "$catalogue" "UPDATE tblVideoMain SET MiniCover = readfile('$work/cover.jpg') WHERE ID % 3 = 0"
printf 'catalogue: %s video entries (%s bytes); empty cells in row 1 of VideoMain: %s; load: %s\n' \
  "$video" "$(stat -c %s "$catalogue")" \
  "$(sqlite3 -json "$catalogue" 'SELECT * FROM VideoMain LIMIT 1' | grep -o '": null' | wc -l)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"

for statement in "SELECT * FROM VideoMain" \
  "SELECT ID, FilmNr, Filmtitel, Originaltitel, Filmlänge, Genre, Jahr, FSK, Medium, Standort, Verliehen FROM VideoMain ORDER BY Filmtitel"; do
  echo "== $statement"
  QT_QPA_PLATFORM=offscreen "$build/bin/tavlin_bench_video" "$catalogue" "$statement" "$runs"
  best=""
  for _ in $(seq "$runs"); do
    s=$(date +%s%N); sqlite3 "$catalogue" "$statement" > /dev/null; e=$(date +%s%N)
    ms=$(( (e - s) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "stock sqlite3 shell, whole process, output discarded: best of $runs runs $best ms"
done
rm -f "$catalogue"
done
