#!/usr/bin/env python3
"""Draws the program's own small pictures and writes them where the build
takes them from:

  resources/program/Ressourcen/Animation_*.gif   busy-window animations
  src/controls/images/*.png                      icons of the controls
  src/app/windows/images/*.png                   logos of the busy windows and the about box
  src/shared/images/*.png                        form logos of the dialogs' headers

The generated files are committed; run this again after changing a drawing:
  python3 src/controls/assets/make_assets.py
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
from gif89a import Frame, write_gif, write_png  # noqa: E402


# ---------------------------------------------------------------- RGBA canvas
class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3:
                c = c + (255,)
            a = c[3] / 255.0
            if a >= 1.0:
                self.px[y * self.w + x] = c
                return
            r0, g0, b0, a0 = self.px[y * self.w + x]
            na = a + a0 / 255.0 * (1 - a)
            if na <= 0:
                return
            mix = [int(round((c[i] * a + (r0, g0, b0)[i] * a0 / 255.0 * (1 - a)) / na))
                   for i in range(3)]
            self.px[y * self.w + x] = (mix[0], mix[1], mix[2], int(round(na * 255)))

    def rect(self, x0, y0, w, h, c):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.put(x, y, c)

    def vgradient(self, x0, y0, w, h, top, bottom):
        for y in range(h):
            t = y / max(1, h - 1)
            c = tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(3))
            for x in range(w):
                self.put(x0 + x, y0 + y, c)

    def disc(self, cx, cy, r, c, inner=0.0):
        """Filled circle (or ring when inner > 0), anti-aliased by 4x4 sampling."""
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                hits = 0
                for sy in range(4):
                    for sx in range(4):
                        dx = x + (sx + 0.5) / 4 - cx
                        dy = y + (sy + 0.5) / 4 - cy
                        d = math.hypot(dx, dy)
                        if inner <= d <= r:
                            hits += 1
                if hits:
                    a = (c[3] if len(c) == 4 else 255) * hits / 16
                    self.put(x, y, (c[0], c[1], c[2], int(a)))

    def rounded(self, x0, y0, w, h, rad, c):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                cx = min(max(x + 0.5, x0 + rad), x0 + w - rad)
                cy = min(max(y + 0.5, y0 + rad), y0 + h - rad)
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= rad:
                    self.put(x, y, c)

    def png(self, path):
        write_png(path, self.w, self.h, self.px)


def cylinder(cv, x, y, w, h, body, top):
    """A small database drum."""
    cv.rect(x, y + 3, w, h - 6, body)
    for yy in (y + 3, y + h - 3):
        for xx in range(x, x + w):
            t = (xx + 0.5 - x - w / 2) / (w / 2)
            dy = int(round(3 * math.sqrt(max(0.0, 1 - t * t))))
            for k in range(-dy, dy + 1):
                cv.put(xx, yy + k, top if yy == y + 3 else body)


# ---------------------------------------------------------------- icons
def icon_tavlin(path):
    cv = Canvas(32, 32)
    cv.rounded(1, 1, 30, 30, 6, (30, 80, 160))
    cv.vgradient(3, 3, 26, 12, (70, 130, 210), (40, 95, 180))
    cv.rounded(1, 1, 30, 30, 6, (255, 255, 255, 0))
    cv.disc(16, 16, 11, (245, 245, 250), inner=3.2)
    cv.disc(16, 16, 7.5, (180, 205, 240), inner=3.2)
    cv.disc(16, 16, 2.2, (30, 80, 160))
    cv.png(path)


def icon_zintra(path):
    cv = Canvas(32, 32)
    cv.rounded(2, 6, 28, 20, 3, (60, 60, 60))
    for i, col in enumerate([(250, 180, 40), (240, 130, 30), (220, 80, 30)]):
        cv.rect(5 + i * 8, 10, 6, 12, col)
    for x in range(4, 29, 4):
        cv.rect(x, 7, 2, 2, (230, 230, 230))
        cv.rect(x, 23, 2, 2, (230, 230, 230))
    cv.png(path)


def icon_orvane(path):
    cv = Canvas(32, 32)
    cv.rect(2, 4, 28, 24, (90, 110, 140))
    cv.rect(3, 5, 26, 22, (235, 238, 244))
    cv.rect(3, 5, 26, 8, (255, 255, 255))
    cv.rect(5, 7, 4, 4, (40, 100, 190))
    cv.rect(11, 7, 12, 2, (20, 20, 20))
    cv.rect(11, 10, 15, 1, (120, 120, 120))
    cv.rect(3, 13, 26, 1, (160, 170, 185))
    cv.png(path)


def icon_esmolt(path):
    cv = Canvas(32, 32)
    cv.disc(16, 16, 13, (95, 110, 135))
    for k in range(8):
        a = k * math.pi / 4
        cv.disc(16 + 12 * math.cos(a), 16 + 12 * math.sin(a), 3.2, (95, 110, 135))
    cv.disc(16, 16, 9, (160, 175, 200))
    cv.disc(16, 16, 4.5, (0, 0, 0, 0))
    cv.px = [(0, 0, 0, 0) if (math.hypot(i % 32 + 0.5 - 16, i // 32 + 0.5 - 16) < 4.5) else p
             for i, p in enumerate(cv.px)]
    cv.png(path)


def icon_database(path, arrows):
    cv = Canvas(32, 32)
    cylinder(cv, 6, 4, 20, 24, (60, 120, 190), (140, 185, 235))
    cv.rect(6, 13, 20, 1, (40, 90, 150))
    cv.rect(6, 20, 20, 1, (40, 90, 150))
    if arrows == "in":
        for k in range(5):
            cv.rect(1 + k, 14 + k // 2, 1, 4 - k // 2 * 2 if k < 4 else 1, (240, 160, 30))
            cv.rect(30 - k, 14 + k // 2, 1, 4 - k // 2 * 2 if k < 4 else 1, (240, 160, 30))
    else:
        cv.rect(18, 22, 12, 3, (50, 170, 70))
        for k in range(5):
            cv.rect(26 + k, 19 + k, 1, 9 - 2 * k, (50, 170, 70))
    cv.png(path)


def icon_settings(path):
    # A gear beside a slider: the options of the program.
    cv = Canvas(32, 32)
    cx, cy = 13, 13
    for k in range(8):
        a = k * math.pi / 4
        cv.disc(cx + 9.5 * math.cos(a), cy + 9.5 * math.sin(a), 2.8, (70, 90, 120))
    cv.disc(cx, cy, 10, (70, 90, 120))
    cv.disc(cx, cy, 7, (150, 170, 200))
    cv.px = [(0, 0, 0, 0) if (math.hypot(i % 32 + 0.5 - cx, i // 32 + 0.5 - cy) < 3.5) else p
             for i, p in enumerate(cv.px)]
    cv.rounded(17, 24, 14, 4, 2, (40, 100, 190))
    cv.disc(27, 26, 3.5, (250, 250, 250))
    cv.disc(27, 26, 3.5, (40, 100, 190), inner=2.4)
    cv.png(path)


def icon_wizard(path):
    # A wand with a star: the first-start assistant.
    cv = Canvas(32, 32)
    for k in range(20):
        cv.rect(4 + k, 27 - k, 3, 3, (60, 60, 70) if k < 14 else (230, 230, 240))
    star = (250, 190, 40)
    cx, cy = 22, 9
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        for t in range(12):
            r = t * 0.6
            cv.disc(cx + r * math.cos(a), cy + r * math.sin(a), 1.6 - t * 0.1, star)
    cv.disc(cx, cy, 3, star)
    cv.disc(9, 8, 1.3, (250, 210, 90))
    cv.disc(28, 20, 1.1, (250, 210, 90))
    cv.png(path)


def icon_statistics(path):
    # A bar chart on an axis.
    cv = Canvas(32, 32)
    cv.rect(3, 3, 2, 26, (60, 60, 70))
    cv.rect(3, 27, 27, 2, (60, 60, 70))
    for i, (h, col) in enumerate([(10, (50, 170, 70)), (18, (40, 100, 190)),
                                  (14, (240, 160, 30)), (22, (200, 60, 50))]):
        cv.rect(7 + i * 6, 27 - h, 5, h, col)
    cv.png(path)


def icon_backup(path):
    # A database drum with its copy behind it and a green arrow into the copy.
    cv = Canvas(32, 32)
    cylinder(cv, 12, 2, 17, 20, (150, 165, 185), (200, 210, 225))
    cylinder(cv, 3, 9, 17, 21, (60, 120, 190), (140, 185, 235))
    cv.rect(3, 17, 17, 1, (40, 90, 150))
    cv.rect(3, 23, 17, 1, (40, 90, 150))
    cv.rect(22, 24, 3, 6, (50, 170, 70))
    for k in range(5):
        cv.rect(19 + k, 24 - 4 + k, 9 - 2 * k, 1, (50, 170, 70))
    cv.png(path)


def sidebar(path):
    w, h = 74, 210
    cv = Canvas(w, h)
    cv.vgradient(0, 0, w, h, (25, 60, 125), (110, 160, 220))
    for y in range(h):
        for x in range(w):
            if (x + y) % 14 == 0:
                cv.put(x, y, (255, 255, 255, 28))
    for i in range(5):
        cv.disc(37, 150 + i * 0, 34 - i * 6, (255, 255, 255, 18 + i * 6), inner=30 - i * 6)
    cv.png(path)


# ---------------------------------------------------------------- animations
def anim_compression(path):
    # Ten blocks; a bright head with a fading tail walks across them.
    w, h, n = 256, 28, 10
    pal = [(0, 0, 0), (200, 205, 215), (40, 95, 180), (90, 140, 215), (150, 185, 235),
           (255, 255, 255), (0, 0, 0), (0, 0, 0)]
    TRANS = 7
    frames = []
    for f in range(n + 3):
        px = [TRANS] * (w * h)
        for b in range(n):
            d = f - b
            col = {0: 2, 1: 3, 2: 4}.get(d, 1)
            x0 = 3 + b * 25
            for y in range(5, 23):
                for x in range(x0, x0 + 20):
                    px[y * w + x] = col
        frames.append(Frame(w, h, px, delay_cs=9, transparent=TRANS, disposal=2))
    write_gif(path, w, h, pal, frames)


def anim_migration(path):
    # An old and a new database; records travel from the one to the other.
    w, h = 56, 40
    pal = [(0, 0, 0), (150, 150, 155), (200, 200, 205), (40, 95, 180), (140, 185, 235),
           (240, 160, 30), (255, 255, 255), (1, 1, 1)]
    TRANS = 7
    frames = []
    steps = 6
    for f in range(steps):
        cv = [[TRANS] * w for _ in range(h)]

        def drum(x0, body, top):
            for y in range(10, 34):
                for x in range(x0, x0 + 14):
                    cv[y][x] = body
            for x in range(x0, x0 + 14):
                t = (x + 0.5 - x0 - 7) / 7
                dy = int(round(2 * math.sqrt(max(0.0, 1 - t * t))))
                for k in range(-dy, dy + 1):
                    cv[10 + k][x] = top
                    cv[33 + k][x] = body
        drum(2, 1, 2)
        drum(40, 3, 4)
        for k in range(3):
            x = 18 + ((f + k * 6) % 18)
            for y in range(19, 23):
                for xx in range(x, min(x + 3, 39)):
                    cv[y][xx] = 5
        px = [c for row in cv for c in row]
        frames.append(Frame(w, h, px, delay_cs=8, transparent=TRANS, disposal=2))
    write_gif(path, w, h, pal, frames)


def anim_brenvik(path):
    # Optimised: a whole disc first, then small partial frames, each a dot
    # one step further around the disc.
    w, h = 48, 48
    pal = [(0, 0, 0), (170, 175, 185), (215, 218, 225), (40, 95, 180), (250, 250, 250),
           (120, 125, 135), (0, 0, 0), (1, 1, 1)]
    TRANS = 7
    base = [TRANS] * (w * h)
    for y in range(h):
        for x in range(w):
            d = math.hypot(x + 0.5 - 24, y + 0.5 - 24)
            if d <= 22:
                base[y * w + x] = 1 if d > 21 else (2 if d > 7 else (5 if d > 4 else TRANS))
    frames = [Frame(w, h, base, delay_cs=10, transparent=TRANS, disposal=1)]
    for k in range(8):
        a = -math.pi / 2 + k * math.pi / 4
        cx, cy = 24 + 14 * math.cos(a), 24 + 14 * math.sin(a)
        left, top = int(round(cx - 4)), int(round(cy - 4))
        px = []
        for y in range(8):
            for x in range(8):
                d = math.hypot(left + x + 0.5 - cx, top + y + 0.5 - cy)
                px.append(3 if d <= 3.6 else 2)
        frames.append(Frame(8, 8, px, left=left, top=top, delay_cs=10,
                            transparent=TRANS, disposal=1))
    write_gif(path, w, h, pal, frames)


def icon_brenvik(path):
    """The DVD look-up: a disc with a magnifying glass."""
    cv = Canvas(32, 32)
    cv.disc(13, 13, 12, (150, 165, 190))
    cv.disc(13, 13, 11, (215, 225, 240))
    cv.disc(13, 13, 4, (150, 165, 190))
    cv.disc(13, 13, 2, (0, 0, 0, 0))
    cv.disc(22, 22, 7, (40, 70, 120))
    cv.disc(22, 22, 5, (235, 242, 252))
    for i in range(6):
        cv.rect(26 + i // 2, 26 + i // 2, 3, 3, (40, 70, 120))
    cv.png(path)


def blank_cover(path):
    """The stand-in picture of a DVD without a stored cover: a grey case
    with a disc outline, as the DVD look-up's detail page shows it."""
    w, h = 130, 185
    pal = [(255, 255, 255), (200, 200, 200), (150, 150, 150), (235, 235, 235)]
    px = [0] * (w * h)
    cx, cy, r_out, r_in = w // 2, h // 2, 48, 10
    for y in range(h):
        for x in range(w):
            edge = x < 3 or y < 3 or x >= w - 3 or y >= h - 3
            d = math.hypot(x - cx, y - cy)
            if edge:
                px[y * w + x] = 2
            elif abs(d - r_out) < 1.5 or abs(d - r_in) < 1.5:
                px[y * w + x] = 2
            elif d < r_out:
                px[y * w + x] = 3
            else:
                px[y * w + x] = 1
    write_gif(path, w, h, pal, [Frame(w, h, px)])


def main():
    res = os.path.join(ROOT, "resources", "program", "Ressourcen")
    ctl = os.path.join(ROOT, "src", "controls", "images")
    app = os.path.join(ROOT, "src", "app", "windows", "images")
    shared = os.path.join(ROOT, "src", "shared", "images")
    for d in (res, ctl, app, shared):
        os.makedirs(d, exist_ok=True)
    anim_compression(os.path.join(res, "Animation_Kompression.gif"))
    anim_migration(os.path.join(res, "Animation_Migration.gif"))
    anim_brenvik(os.path.join(res, "Animation_Brenvik.gif"))
    blank_cover(os.path.join(res, "blank_cover.gif"))
    icon_brenvik(os.path.join(ROOT, "src", "dvdlookup", "images", "brenvik.png"))
    icon_zintra(os.path.join(ctl, "zintra.png"))
    icon_orvane(os.path.join(ctl, "orvane.png"))
    icon_esmolt(os.path.join(ctl, "esmolt.png"))
    icon_tavlin(os.path.join(app, "tavlin.png"))
    icon_database(os.path.join(app, "migration.png"), "out")
    icon_database(os.path.join(app, "compression.png"), "in")
    sidebar(os.path.join(app, "sidebar.png"))
    icon_settings(os.path.join(shared, "settings.png"))
    icon_wizard(os.path.join(shared, "wizard.png"))
    icon_statistics(os.path.join(shared, "statistics.png"))
    icon_backup(os.path.join(shared, "backup.png"))


if __name__ == "__main__":
    main()
