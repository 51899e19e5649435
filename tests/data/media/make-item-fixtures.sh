#!/usr/bin/env bash
# Remakes the fixtures of the tag-item tests in this folder: ordinary files
# of other writers whose items a tag write must keep as they are.
#
# Needs ffmpeg and python3-mutagen (the Debian package, run by
# /usr/bin/python3) for remaking only.
set -euo pipefail
cd "$(dirname "$0")"
q=(-hide_banner -loglevel error -y)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" \
  -ac 1 -c:a libmp3lame -b:a 64k -write_xing 0 -id3v2_version 0 -write_id3v1 0 "$tmp/plain.mp3"

# MP3s as mutagen writes them, ID3v2.3 and 2.4: URL frames (WXXX with a
# description, WOAR, WCOM, WPUB), an ownership frame and two chapters with
# their table of contents, each with a title sub-frame.
for v in 3 4; do
  cp "$tmp/plain.mp3" "mp3_links_v2$v.mp3"
  /usr/bin/python3 - "mp3_links_v2$v.mp3" "$v" <<'PY'
import sys
from mutagen.id3 import (ID3, TIT2, TPE1, TALB, TRCK, WXXX, WOAR, WCOM, WPUB, OWNE, CHAP,
                         CTOC, CTOCFlags, Encoding)
tag = ID3()
tag.add(TIT2(encoding=Encoding.UTF16, text="Linked Title"))
tag.add(TPE1(encoding=Encoding.LATIN1, text="Fixture Artist"))
tag.add(TALB(encoding=Encoding.UTF16, text="Fixture Album"))
tag.add(TRCK(encoding=Encoding.LATIN1, text="4/10"))
tag.add(WXXX(encoding=Encoding.LATIN1, desc="Shop", url="https://shop.example/album"))
tag.add(WOAR(url="https://artist.example/"))
tag.add(WCOM(url="https://buy.example/track"))
tag.add(WPUB(url="https://label.example/"))
tag.add(OWNE(encoding=Encoding.LATIN1, price="EUR9.99", date="20240105", seller="Fixture Shop"))
tag.add(CHAP(element_id="ch0", start_time=0, end_time=1000,
             sub_frames=[TIT2(encoding=Encoding.UTF16, text="Opening")]))
tag.add(CHAP(element_id="ch1", start_time=1000, end_time=2000,
             sub_frames=[TIT2(encoding=Encoding.LATIN1, text="Closing")]))
tag.add(CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED,
             child_element_ids=["ch0", "ch1"],
             sub_frames=[TIT2(encoding=Encoding.LATIN1, text="Chapters")]))
tag.save(sys.argv[1], v2_version=int(sys.argv[2]))
PY
done

# An MP3 with chapters as ffmpeg writes them (podcasts, audio books).
cat > "$tmp/chapters.ffmetadata" <<'META'
;FFMETADATA1
title=Episode Title
artist=Fixture Artist
album=Fixture Podcast
track=7

[CHAPTER]
TIMEBASE=1/1000
START=0
END=800
title=Intro

[CHAPTER]
TIMEBASE=1/1000
START=800
END=2000
title=Main Part
META
ffmpeg "${q[@]}" -i "$tmp/plain.mp3" -i "$tmp/chapters.ffmetadata" -map 0:a -map_metadata 1 \
  -map_chapters 1 -c copy mp3_chapters_ffmpeg.mp3

# MP4 whose genre is the ID3v1 index item "gnre" (18: Rock), which mutagen
# writes back as it found it.
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 1 -c:a aac \
  -b:a 64k -metadata title="Gnre Title" -metadata artist="Fixture Artist" \
  -metadata album="Fixture Album" "$tmp/gnre.m4a"
/usr/bin/python3 - "$tmp/gnre.m4a" <<'PY'
import struct, sys
from mutagen.mp4 import MP4
f = MP4(sys.argv[1])
f.tags._failed_atoms["gnre"] = [struct.pack(">I4s2I", 18, b"data", 0, 0) + struct.pack(">H", 18)]
f.save()
PY
cp "$tmp/gnre.m4a" mp4_gnre.m4a

# WAV with both an id3 chunk and a RIFF INFO list, each with the track.
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -ac 1 \
  -c:a pcm_s16le -metadata INAM="Twin Title" -metadata IART="Fixture Artist" \
  -metadata ITRK="3" wav_id3_info.wav
/usr/bin/python3 - wav_id3_info.wav <<'PY'
import sys
from mutagen.wave import WAVE
from mutagen.id3 import TIT2, TPE1, TRCK
f = WAVE(sys.argv[1])
f.add_tags()
f.tags.add(TIT2(encoding=1, text="Twin Title"))
f.tags.add(TPE1(encoding=1, text="Fixture Artist"))
f.tags.add(TRCK(encoding=1, text="3"))
f.save(v2_version=3)
PY

# WMA with the attributes older writers set beside the standard ones: the
# zero-based WM/Track and WM/GenreID.
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" -ac 1 -c:a wmav2 \
  -b:a 32k -metadata title="Old Title" -metadata artist="Fixture Artist" -metadata genre="Rock" \
  -metadata track="3" wma_old_attributes.wma
/usr/bin/python3 - wma_old_attributes.wma <<'PY'
import sys
from mutagen.asf import ASF, ASFDWordAttribute, ASFUnicodeAttribute
f = ASF(sys.argv[1])
f.tags["WM/Track"] = [ASFDWordAttribute(2)]
f.tags["WM/GenreID"] = [ASFUnicodeAttribute("17")]
f.save()
PY

# MP3 with an ID3v2.4 tag, an APE tag and an ID3v1 tag, each with the
# title; FLAC with Vorbis comments and an ID3v2.3 tag in front.
cp "$tmp/plain.mp3" mp3_three_tags.mp3
/usr/bin/python3 - mp3_three_tags.mp3 <<'PY'
import sys
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, TIT2, TPE1
ape = APEv2()
ape["Title"] = "Three Title"
ape["Artist"] = "Fixture Artist"
ape.save(sys.argv[1])
tag = ID3()
tag.add(TIT2(encoding=3, text="Three Title"))
tag.add(TPE1(encoding=3, text="Fixture Artist"))
tag.save(sys.argv[1], v2_version=4, v1=2)
PY
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 1 -c:a flac \
  -metadata title="Twin Title" -metadata artist="Fixture Artist" flac_id3.flac
/usr/bin/python3 - flac_id3.flac <<'PY'
import sys
from mutagen.id3 import ID3, TIT2, TPE1
tag = ID3()
tag.add(TIT2(encoding=1, text="Twin Title"))
tag.add(TPE1(encoding=1, text="Fixture Artist"))
tag.save(sys.argv[1], v2_version=3)
PY

# AIFF as ffmpeg writes it with an ID3v2 chunk: the title in its own NAME
# chunk too.
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -ac 1 \
  -c:a pcm_s16be -write_id3v2 1 -metadata title="Old Title" -metadata artist="Fixture Artist" \
  -metadata album="Fixture Album" aiff_name_id3.aiff
