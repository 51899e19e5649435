#!/usr/bin/env python3
"""Writes the GIF fixtures of the controls tests into this folder.

Run from anywhere: python3 tests/data/controls/make_fixtures.py
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "src", "controls", "assets"))
from gif89a import Frame, write_gif  # noqa: E402

# Index 0 is black padding so the palette never ends right before a frame.
PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
           (255, 255, 255), (0, 0, 0), (0, 0, 0)]
RED, GREEN, BLUE, YELLOW, WHITE = 1, 2, 3, 4, 5


def solid(w, h, colour, **kw):
    return Frame(w, h, [colour] * (w * h), **kw)


def out(name):
    return os.path.join(HERE, name)


# Three whole frames; the last one stays 40 s (delay 4000 hundredths).
write_gif(out("three_frames.gif"), 20, 10, PALETTE,
          [solid(20, 10, RED, delay_cs=5), solid(20, 10, GREEN, delay_cs=7),
           solid(20, 10, BLUE, delay_cs=4000)])

# Optimised: a whole first frame, then two partial frames at (10, 5) and (20, 0).
write_gif(out("optimised.gif"), 30, 20, PALETTE,
          [solid(30, 20, WHITE, delay_cs=10),
           solid(8, 6, RED, left=10, top=5, delay_cs=20),
           solid(8, 6, GREEN, left=20, top=0, delay_cs=30)])

# One frame only.
write_gif(out("single.gif"), 12, 12, PALETTE, [solid(12, 12, YELLOW, delay_cs=25)])

# The second frame has no delay: the animation stops on it.
write_gif(out("zero_delay.gif"), 10, 10, PALETTE,
          [solid(10, 10, RED, delay_cs=5), solid(10, 10, GREEN, delay_cs=0),
           solid(10, 10, BLUE, delay_cs=5)])

# A file with the right extension but no GIF inside.
with open(out("not_a_gif.gif"), "wb") as fh:
    fh.write(b"This is plain text, not a picture.\n")
