"""Minimal GIF89a and PNG writers, enough for the program's small animations,
icons and the test fixtures. Pure Python, no imaging library needed."""

import struct
import zlib


def _lzw(indices, min_code_size):
    """LZW-compresses palette indices the way GIF expects (variable code width)."""
    clear = 1 << min_code_size
    end = clear + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    width = min_code_size + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    prefix = ()
    for px in indices:
        cand = prefix + (px,)
        if cand in table:
            prefix = cand
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[cand] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        prefix = (px,)
    if prefix:
        emit(table[prefix])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def _sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


class Frame:
    """One image of an animation: a rectangle of palette indices at an offset."""

    def __init__(self, width, height, pixels, left=0, top=0, delay_cs=10,
                 transparent=None, disposal=1):
        assert len(pixels) == width * height
        self.width, self.height = width, height
        self.pixels = pixels
        self.left, self.top = left, top
        self.delay_cs = delay_cs
        self.transparent = transparent
        self.disposal = disposal


def write_gif(path, width, height, palette, frames, loop=True):
    """palette: list of (r, g, b), padded to a power of two (at least 2)."""
    size = 2
    while size < len(palette):
        size *= 2
    pal = list(palette) + [(0, 0, 0)] * (size - len(palette))
    bits = size.bit_length() - 1
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0)
    for r, g, b in pal:
        out += bytes((r, g, b))
    if loop:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in frames:
        flags = (f.disposal & 7) << 2
        if f.transparent is not None:
            flags |= 1
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, flags, f.delay_cs,
                           f.transparent or 0, 0)
        out += struct.pack("<BHHHHB", 0x2C, f.left, f.top, f.width, f.height, 0)
        min_code = max(2, bits)
        out.append(min_code)
        out += _sub_blocks(_lzw(f.pixels, min_code))
    out.append(0x3B)
    # The animated-picture control splits a file at every 00 21 F9; make sure
    # no image data happens to contain that sequence.
    assert out.count(b"\x00\x21\xF9") == len(frames), path
    with open(path, "wb") as fh:
        fh.write(out)


def write_png(path, width, height, rgba):
    """rgba: list of (r, g, b, a) rows-first."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(rgba[y * width + x])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as fh:
        fh.write(png)
