#!/usr/bin/env bash
# Remakes the media fixtures of the analyser tests in this folder.
#
# Needs the encoders and tag tools only for remaking (the tests read the
# committed files): ffmpeg, flac (flac, metaflac), lame, vorbis-tools
# (oggenc, vorbiscomment), id3v2 (id3lib: ID3v1 and ID3v2.3),
# python3-mutagen (mid3v2: ID3v2.4; its APEv2 writer for the APE tag).  Tags are written by these tools, not
# by TagLib, so the tests read what another implementation wrote.
#
# The expected values in tests/media/tst_*analyser.cpp are the ones given
# here; the lengths are the encoders' own (padding included) as `mediainfo`
# prints them.
set -euo pipefail
cd "$(dirname "$0")"
q=(-hide_banner -loglevel error -y)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A 64x48 JPEG as the embedded cover.
ffmpeg "${q[@]}" -f lavfi -i "color=c=red:size=64x48" -frames:v 1 "$tmp/cover.jpg"

tone() { # tone <seconds> <rate> <channels> <out.wav>
  ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=$2:duration=$1" \
    -ac "$3" -c:a pcm_s16le "$4"
}

# MP3, MPEG-1 Layer 3, 128 kbit/s CBR, 44.1 kHz stereo; ID3v1 only, genre 0.
tone 3 44100 2 "$tmp/a.wav"
lame --quiet --noreplaygain -b 128 --cbr "$tmp/a.wav" mp3_id3v1.mp3
id3v2 -1 -t "First Title" -a "Fixture Artist" -A "Fixture Album" -y 2003 -T 3 -g 0 mp3_id3v1.mp3

# MP3, MPEG-1 Layer 3, 192 kbit/s CBR, 48 kHz stereo; ID3v2.3 with
# numeric genre "(17)" and track "3/12".
tone 2 48000 2 "$tmp/b.wav"
lame --quiet --noreplaygain -b 192 --cbr "$tmp/b.wav" mp3_id3v23.mp3
id3v2 -2 -t "Second Title" -a "Fixture Artist" -A "Fixture Album" -y 1999 -T 3/12 -g 17 mp3_id3v23.mp3

# MP3, MPEG-2 Layer 3, 64 kbit/s CBR, 22.05 kHz mono; ID3v2.4 with a full
# date, a genre text with parentheses and a front cover.
tone 4 22050 1 "$tmp/c.wav"
lame --quiet --noreplaygain -b 64 --cbr -m m "$tmp/c.wav" mp3_id3v24.mp3
mid3v2 -t "Dritter Titel äöü" -a "Fixture Artist" -A "Fixture Album" -y 2010-05-01 \
  -T 12 -g "Pop (Live)" -p "$tmp/cover.jpg:Cover:3:image/jpeg" mp3_id3v24.mp3

# MP3 as ffmpeg writes an ID3v2.3 tag: the date split into TYER "2010" and
# TDAT "0105" (1 May), no ID3v1 tag.
ffmpeg "${q[@]}" -i "$tmp/a.wav" -c:a libmp3lame -b:a 128k -id3v2_version 3 -write_id3v1 0 \
  -metadata title="Dated Title" -metadata artist="Fixture Artist" \
  -metadata album="Fixture Album" -metadata date="2010-05-01" -metadata track="8" \
  mp3_id3v23_date.mp3

# MP3 VBR (lame -V 4, a "Xing" header): the mean rate, not a frame's.
lame --quiet --noreplaygain -V 4 "$tmp/a.wav" mp3_vbr.mp3
mid3v2 -t "Vbr Title" -a "Fixture Artist" -A "Fixture Album" mp3_vbr.mp3

# MP3 as ffmpeg writes it: an ID3v2.4 tag that names only the encoder
# (TSSE), followed by a full ID3v1 tag added by id3v2: every field comes
# from the ID3v1 tag.
ffmpeg "${q[@]}" -i "$tmp/a.wav" -c:a libmp3lame -b:a 128k mp3_tsse_id3v1.mp3
id3v2 -1 -t "Tsse Title" -a "Fixture Artist" -A "Fixture Album" -y 2004 -T 6 -g 17 \
  mp3_tsse_id3v1.mp3

# MP3 with an APEv2 tag (title, artist, album) and after it an ID3v1 tag
# with other texts and the year, track and genre the APE tag lacks: each
# field comes from the first tag that has it.
lame --quiet --noreplaygain -b 128 --cbr "$tmp/a.wav" mp3_ape_id3v1.mp3
python3 - <<'PY'
from mutagen.apev2 import APEv2
tag = APEv2()
tag["Title"] = "Ape Title"
tag["Artist"] = "Fixture Artist"
tag["Album"] = "Fixture Album"
tag.save("mp3_ape_id3v1.mp3")
PY
id3v2 -1 -t "Id3v1 Title" -a "Id3v1 Artist" -A "Id3v1 Album" -y 1994 -T 9 -g 8 mp3_ape_id3v1.mp3

# FLAC, 44.1 kHz stereo 16 bit; Vorbis comment with genre "(0)" and a
# picture block (FLAC pictures are not handed over).
tone 3 44100 2 "$tmp/d.wav"
flac --silent -f -o flac_tags.flac "$tmp/d.wav"
metaflac --set-tag="TITLE=Flac Title" --set-tag="ARTIST=Fixture Artist" \
  --set-tag="ALBUM=Fixture Album" --set-tag="GENRE=(0)" --set-tag="DATE=1985" \
  --set-tag="TRACKNUMBER=7" --import-picture-from="$tmp/cover.jpg" flac_tags.flac

# Ogg Vorbis, nominal 128 kbit/s, 44.1 kHz stereo; genre "(17)" and a track
# text that is no number.
oggenc --quiet -b 128 -o ogg_tags.ogg "$tmp/a.wav"
vorbiscomment -w -t "TITLE=Ogg Title" -t "ARTIST=Fixture Artist" -t "ALBUM=Fixture Album" \
  -t "GENRE=(17)" -t "DATE=2021" -t "TRACKNUMBER=A/B" ogg_tags.ogg

# MP4 (AAC LC) 128 kbit/s, 44.1 kHz stereo, with a cover.
ffmpeg "${q[@]}" -i "$tmp/a.wav" -i "$tmp/cover.jpg" -map 0:a -map 1:v -c:a aac -b:a 128k \
  -c:v copy -disposition:v attached_pic \
  -metadata title="Mp4 Title" -metadata artist="Fixture Artist" -metadata album="Fixture Album" \
  -metadata genre="Jazz" -metadata date="2015" -metadata track="5/9" mp4_aac.m4a

# MP4 (AAC LC) 64 kbit/s, 44.1 kHz mono, 1 s, tags as above without a
# cover. Its sample entry says 2 channels (MP4 writers fill that field with
# 2); the AAC configuration in the "esds" box says 1.
tone 1 44100 1 "$tmp/e.wav"
ffmpeg "${q[@]}" -i "$tmp/e.wav" -c:a aac -b:a 64k \
  -metadata title="Mono Title" -metadata artist="Fixture Artist" -metadata album="Fixture Album" \
  -metadata genre="Jazz" -metadata date="2016" -metadata track="1/2" mp4_aac_mono.m4a

# Raw AAC (ADTS) 128 kbit/s, 44.1 kHz stereo, ID3v2.4 in front.
ffmpeg "${q[@]}" -i "$tmp/a.wav" -c:a aac -b:a 128k -f adts aac_adts.aac
mid3v2 -t "Aac Title" -a "Fixture Artist" -A "Fixture Album" -g "Soul" -y 2012 -T 4 aac_adts.aac

# WMA (WMAv2) 128 kbit/s, 44.1 kHz stereo.
ffmpeg "${q[@]}" -i "$tmp/a.wav" -c:a wmav2 -b:a 128k \
  -metadata title="Wma Title" -metadata artist="Fixture Artist" -metadata album="Fixture Album" \
  -metadata genre="Classical" -metadata date="2001" -metadata track="2" wma_tags.wma

# WAV, PCM 16 bit, 8 kHz mono, RIFF INFO tags.
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=3" -ac 1 \
  -c:a pcm_s16le -metadata title="Wav Title" -metadata artist="Fixture Artist" \
  -metadata album="Fixture Album" -metadata genre="Ambient" -metadata date="2007" wav_tags.wav

# Audio TagLib opens but does not describe, 2 s each: AC-3 and FLAC in MP4,
# an Ogg file whose first stream is video (Theora) and its second Vorbis,
# and a WAV in the RF64 form.
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -ac 2 \
  -c:a ac3 -b:a 96k -metadata title="Ac3 Title" -metadata artist="Fixture Artist" \
  -metadata album="Fixture Album" -f mp4 mp4_ac3.m4a
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -ac 1 \
  -c:a flac -strict -2 -metadata title="Flac Mp4 Title" -metadata artist="Fixture Artist" \
  -metadata album="Fixture Album" -f mp4 mp4_flac.m4a
ffmpeg "${q[@]}" -f lavfi -i "testsrc=size=64x48:rate=5:duration=2" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=2" -map 0:v -map 1:a \
  -c:v libtheora -q:v 1 -c:a libvorbis -b:a 48k -ac 1 -metadata title="Theora Title" \
  -metadata artist="Fixture Artist" -metadata album="Fixture Album" ogg_theora_vorbis.ogg
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" -ac 1 \
  -c:a pcm_s16le -rf64 always -metadata title="Rf64 Title" -metadata artist="Fixture Artist" \
  -metadata album="Fixture Album" wav_rf64.wav
# A WAV whose data chunk is empty: the format chunk and the tag only.
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -ac 1 \
  -c:a pcm_s16le -frames:a 0 -metadata title="Empty Title" -metadata artist="Fixture Artist" \
  -metadata album="Fixture Album" wav_empty_data.wav

# Audio whose length or rate TagLib only estimates or does not read, made
# by ffmpeg alone: an MP3 of varying frame rates without a Xing or VBRI
# header (6 s, 231 frames: half quiet, half noise), an 8 kHz mono MP3 of
# 8 kbit/s (its "Info" frame is written at 24 kbit/s to hold the header),
# ALAC in MP4 (no mean rate stated), Opus in MP4 (no channels in the
# sample entry, only in its "dOps" box) and FLAC in Ogg (no sample count
# in its stream information).
tags=(-metadata artist="Fixture Artist" -metadata album="Fixture Album")
ffmpeg "${q[@]}" -f lavfi -i "anoisesrc=d=6:c=pink:r=44100:a=0.3:seed=7" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=6" \
  -filter_complex "[0][1]amix=inputs=2,volume=enable='lt(t,3)':volume=0.01" -ac 2 \
  -c:a libmp3lame -q:a 6 -write_xing 0 -metadata title="No Xing Title" "${tags[@]}" \
  mp3_vbr_no_xing.mp3
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=5" -ac 1 \
  -c:a libmp3lame -b:a 8k -metadata title="Low Rate Title" "${tags[@]}" mp3_8khz_8kbit.mp3
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 \
  -c:a alac -metadata title="Alac Title" "${tags[@]}" mp4_alac.m4a
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -ac 2 \
  -c:a libopus -b:a 64k -metadata title="Opus Mp4 Title" "${tags[@]}" -f mp4 mp4_opus.mp4
ffmpeg "${q[@]}" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 \
  -c:a flac -metadata title="Ogg Flac Title" "${tags[@]}" -f ogg ogg_flac.oga

# Video: Matroska H.264 320x240 25 fps 3 s with AAC 44.1 kHz stereo 128k.
ffmpeg "${q[@]}" -f lavfi -i "testsrc=size=320x240:rate=25:duration=3" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -c:v libx264 -preset veryfast \
  -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 -shortest video_h264_aac.mkv

# MP4 H.264 640x360 at 30000/1001 fps 2 s, 400 kbit/s, with AAC 48 kHz mono 96k.
ffmpeg "${q[@]}" -f lavfi -i "testsrc=size=640x360:rate=30000/1001:duration=2" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -c:v libx264 -preset veryfast \
  -b:v 400k -pix_fmt yuv420p -c:a aac -b:a 96k -ac 1 -shortest video_h264_aac.mp4

# AVI MPEG-4 Part 2 tagged XVID 320x240 25 fps 3 s, with MP3 44.1 kHz stereo 128k.
ffmpeg "${q[@]}" -f lavfi -i "testsrc=size=320x240:rate=25:duration=3" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -c:v mpeg4 -vtag XVID -b:v 500k \
  -c:a libmp3lame -b:a 128k -ac 2 -shortest video_xvid_mp3.avi

# AVI tagged DX50 without an audio stream.
ffmpeg "${q[@]}" -f lavfi -i "testsrc=size=160x120:rate=15:duration=2" -c:v mpeg4 -vtag DX50 \
  -b:v 200k video_divx5_noaudio.avi

# MPEG-1 program stream 352x288 25 fps 2 s with MPEG-1 Layer 2 audio.
ffmpeg "${q[@]}" -f lavfi -i "testsrc=size=352x288:rate=25:duration=2" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -c:v mpeg1video -b:v 1000k \
  -c:a mp2 -b:a 192k -f mpeg video_mpeg1.mpg

# Damaged files: empty, cut inside the headers, random bytes under an audio
# or video extension (fixed seed, so the files come out the same).
: > damaged_empty.mp3
: > damaged_empty.mkv
head -c 120 flac_tags.flac > damaged_truncated.flac
head -c 600 mp4_aac.m4a > damaged_truncated.m4a
head -c 200 video_h264_aac.mkv > damaged_truncated.mkv
# Cut in the middle of its audio: header and tag still read.
head -c 25600 mp3_id3v23.mp3 > truncated_audio.mp3
# The ID3v2.3 MP3 with one wrong byte in its first frame's id ("tIT2"):
# TagLib's parse stops there, other readers take the frames after it.
python3 - <<'PY'
data = bytearray(open("mp3_id3v23.mp3", "rb").read())
assert data[10:14] == b"TIT2"
data[10] = ord("t")
open("mp3_bad_first_frame_id.mp3", "wb").write(data)
PY
# The FLAC and Ogg Vorbis files with a Vorbis comment that counts 1000
# comments in its few bytes: TagLib reads none of it, other readers the
# comments it holds.
python3 - <<'PY'
import struct

def crc32_ogg(data):
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc

def comment_count_at(block, start):
    vendor = struct.unpack("<I", block[start:start + 4])[0]
    return start + 4 + vendor

# FLAC: the count of the Vorbis comment block raised to 1000.
d = bytearray(open("flac_tags.flac", "rb").read())
pos = 4
while True:
    kind, length = d[pos] & 0x7F, int.from_bytes(d[pos + 1:pos + 4], "big")
    if kind == 4:
        at = comment_count_at(d, pos + 4)
        d[at:at + 4] = struct.pack("<I", 1000)
        break
    pos += 4 + length
open("flac_short_comment.flac", "wb").write(d)

# Ogg Vorbis: the same in the comment packet, which starts the second page;
# the page's checksum made anew.
d = bytearray(open("ogg_tags.ogg", "rb").read())
first = 27 + d[26] + sum(d[27:27 + d[26]])
segments = d[first + 26]
body = first + 27 + segments
assert d[body:body + 7] == b"\x03vorbis"
at = comment_count_at(d, body + 7)
d[at:at + 4] = struct.pack("<I", 1000)
size = 27 + segments + sum(d[first + 27:first + 27 + segments])
d[first + 22:first + 26] = bytes(4)
d[first + 22:first + 26] = struct.pack("<I", crc32_ogg(bytes(d[first:first + size])))
open("ogg_short_comment.ogg", "wb").write(d)
PY
# A Musepack (SV7) header of 27 hours in 3 KB behind an ID3v2 header that
# claims 22 MB: TagLib gives that length and a bit rate below 0.
python3 - <<'PY'
import struct
def synchsafe(n): return bytes([(n >> 21) & 0x7f, (n >> 14) & 0x7f, (n >> 7) & 0x7f, n & 0x7f])
id3 = b"ID3\x04\x00\x00" + synchsafe(22000000) + bytes(90)
sv7 = b"MP+\x07" + struct.pack("<II", 411257, 0) + bytes(44)
open("damaged_negative_rate.mpc", "wb").write(id3 + sv7 + bytes((i * 37) % 251 for i in range(3000)))
PY
# An MP4 file under an audio extension that holds only a video stream.
ffmpeg "${q[@]}" -f lavfi -i "testsrc=size=160x120:rate=15:duration=1" -c:v libx264 \
  -preset veryfast -pix_fmt yuv420p -metadata title="No Audio" damaged_noaudio.m4a
python3 - <<'PY'
import random
r = random.Random(22)
for name, size in (("damaged_random.mp3", 48000), ("damaged_random.ogg", 20000),
                   ("damaged_random.aac", 20000),
                   ("damaged_random.wma", 20000), ("damaged_random.avi", 40000)):
    with open(name, "wb") as f:
        f.write(bytes(r.getrandbits(8) for _ in range(size)))
PY
