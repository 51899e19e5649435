#!/usr/bin/env python3
"""Draws the medium icons that the catalogue migration stores into tblMedium
and writes them as 32x32 Windows icons (.ico, 32-bit BMP inside) into

  resources/program/Ressourcen/Migrationsdaten/V2.2, V2.4, V2.5

Each icon is a disc in the medium's colour with a short label. The generated
files are committed; run this again after changing a drawing:
  python3 src/db/migration/assets/make_icons.py
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))
OUT = os.path.join(ROOT, "resources", "program", "Ressourcen", "Migrationsdaten")
SIZE = 32

# 3x5 pixel glyphs of the letters the labels use.
GLYPHS = {
    "A": ["010", "101", "111", "101", "101"],
    "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"],
    "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"],
    "G": ["011", "100", "101", "101", "011"],
    "H": ["101", "101", "111", "101", "101"],
    "I": ["111", "010", "010", "010", "111"],
    "K": ["101", "110", "100", "110", "101"],
    "L": ["100", "100", "100", "100", "111"],
    "M": ["101", "111", "111", "101", "101"],
    "O": ["010", "101", "101", "101", "010"],
    "P": ["110", "101", "110", "100", "100"],
    "R": ["110", "101", "110", "101", "101"],
    "V": ["101", "101", "101", "101", "010"],
    "W": ["101", "101", "111", "111", "101"],
    "X": ["101", "101", "010", "101", "101"],
    "4": ["101", "101", "111", "001", "001"],
}

# (folder, file name, label, disc colour)
ICONS = [
    ("V2.2", "MPC.ico", "MPC", (52, 120, 196)),
    ("V2.2", "APE.ico", "APE", (46, 150, 96)),
    ("V2.2", "MP4.ico", "MP4", (200, 110, 40)),
    ("V2.2", "WAV.ico", "WAV", (120, 90, 180)),
    ("V2.2", "MKV.ico", "MKV", (180, 60, 70)),
    ("V2.2", "Ogm.ico", "OGM", (90, 140, 60)),
    ("V2.2", "MOV.ico", "MOV", (60, 130, 150)),
    ("V2.2", "RM.ico", "RM", (150, 80, 40)),
    ("V2.2", "WMA2.ico", "WMA", (40, 90, 170)),
    ("V2.2", "DivX2.ico", "DIVX", (70, 70, 80)),
    ("V2.2", "WMV2.ico", "WMV", (30, 120, 190)),
    ("V2.4", "Blu-ray Disc.ico", "BD", (20, 80, 200)),
    ("V2.4", "HD DVD.ico", "HD", (170, 30, 40)),
    ("V2.4", "WMV HD.ico", "WHD", (30, 140, 170)),
    ("V2.5", "MPEG4.ico", "MP4", (110, 60, 160)),
    ("V2.5", "LP.ico", "LP", (30, 30, 30)),
]


def draw(label, colour):
    """RGBA rows, top row first."""
    px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    c = (SIZE - 1) / 2.0
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - c, y - c)
            if d > 15.5:
                continue
            # Soft edge, a lighter ring and the centre hole of a disc.
            alpha = 255 if d < 14.8 else int(255 * (15.5 - d) / 0.7)
            shade = 1.0 - 0.25 * (y / SIZE)
            r, g, b = (int(v * shade) for v in colour)
            if 12.5 < d < 14.0:
                r, g, b = (min(255, v + 60) for v in (r, g, b))
            if d < 3.0:
                alpha = 0
            elif d < 4.2:
                r, g, b = 230, 230, 230
            px[y][x] = (r, g, b, alpha)
    # Label band across the lower half.
    scale = 2 if len(label) <= 3 else 1
    width = len(label) * 3 * scale + (len(label) - 1) * scale
    x0 = (SIZE - width) // 2
    y0 = 19
    for i, ch in enumerate(label):
        glyph = GLYPHS[ch]
        gx = x0 + i * 4 * scale
        for gy, row in enumerate(glyph):
            for gxi, bit in enumerate(row):
                if bit != "1":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        x, y = gx + gxi * scale + sx, y0 + gy * scale + sy - (5 * scale) // 2
                        if 0 <= x < SIZE and 0 <= y < SIZE:
                            px[y][x] = (255, 255, 255, 255)
    return px


def ico_bytes(px):
    h = len(px)
    w = len(px[0])
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(px):  # bottom-up
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_row = ((w + 31) // 32) * 4
    mask = bytes(mask_row * h)  # the alpha channel decides; the AND mask is empty
    image = header + bytes(colour) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    for folder, name, label, colour in ICONS:
        path = os.path.join(OUT, folder)
        os.makedirs(path, exist_ok=True)
        with open(os.path.join(path, name), "wb") as f:
            f.write(ico_bytes(draw(label, colour)))


if __name__ == "__main__":
    main()
