#!/usr/bin/env python3
"""Writes the answer fixtures of the disc TOC tests: READ TOC/PMA/ATIP
answers of format 0 (TOC) and format 5 (CD-Text) as a drive returns them.
CD-Text packs carry their CRC (CRC-16/CCITT over bytes 0-15, inverted).

    python3 make_fixtures.py   # writes the .bin files beside this script
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def toc(first, last, starts, leadout, adr=0x10, control=0x00):
    """Header and one descriptor per track plus the lead-out (MSF)."""
    body = b""
    for i, frames in enumerate(list(starts) + [leadout]):
        m, rest = divmod(frames, 75 * 60)
        s, f = divmod(rest, 75)
        number = 0xAA if i == len(starts) else first + i
        body += bytes([0, adr | control, number, 0, 0, m, s, f])
    return struct.pack(">H", len(body) + 2) + bytes([first, last]) + body


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc ^ 0xFFFF


def packs(kind, strings, first_track=0, seq_start=0, block=0):
    """Packs of one type: strings for album (track 0) and the tracks in
    order, each ended by a 0 byte, cut into 12-byte pieces."""
    text = b"".join(s.encode("cp1252") + b"\0" for s in strings)
    out = []
    track = first_track
    pos = 0
    seq = seq_start
    while pos < len(text):
        piece = text[pos:pos + 12].ljust(12, b"\0")
        head = bytes([kind, track, seq, (block << 4) | min(pos_in_string(text, pos), 15)])
        data = head + piece
        out.append(data + struct.pack(">H", crc16(data)))
        # the track of the first character of the next pack
        track += text[pos:pos + 12].count(b"\0")
        pos += 12
        seq += 1
    return out


def pos_in_string(text, pos):
    start = text.rfind(b"\0", 0, pos) + 1
    return pos - start


def cdtext(all_packs):
    body = b"".join(all_packs)
    return struct.pack(">H", len(body) + 2) + b"\0\0" + body


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    # A 12-track audio CD: tracks start at 150 and every 15000 frames.
    starts = [150 + 15000 * i for i in range(12)]
    write("toc_12_tracks.bin", toc(1, 12, starts, 150 + 15000 * 12 + 4321))
    # The three-track disc of the disc ID's worked example.
    write("toc_3_tracks.bin", toc(1, 3, [150, 18265, 35122], 51337))

    # Two tracks: album and track titles, performers for album and track 2,
    # a message for the album.
    titles = packs(0x80, ["Album B", "Song One", "Song Two"])
    performers = packs(0x81, ["Artist A", "", "Guest G"], seq_start=len(titles))
    messages = packs(0x85, ["Liner note"], seq_start=len(titles) + len(performers))
    write("cdtext_two_tracks.bin", cdtext(titles + performers + messages))


if __name__ == "__main__":
    main()
