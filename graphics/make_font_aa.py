#!/usr/bin/env python3
"""Draws the text printer's anti-aliased font and writes it as a C++ source.

The glyphs are the pictures of the 1-bit font (graphics/font_1bit.cpp) drawn
again as pen strokes: every set pixel is joined to its set neighbours by a
round pen of one pixel's width running through the pixel centres, so that
diagonals come out smooth, and each cell's coverage is measured on an 8 x 8
grid of samples. The 97 glyphs (characters 31 to 127, 9 rows of 8 coverage
bytes, the last two bytes of a row unused) are then packed with the library's
byte compressor, whose encoder is repeated here step for step; the native
tests check that the C++ encoder packs the unpacked font to the same bytes.

usage: make_font_aa.py FONT_1BIT_CPP OUTPUT_CPP
"""
import re
import sys

ROWS = 9
ROW_BYTES = 8
COLUMNS = 6
FIRST_CHAR = 31
GLYPHS = 97
PEN_RADIUS = 0.52
GRID = 8


def read_pictures(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    pictures = re.findall(r'Glyph\("([.# ]*)"\)', text)
    if len(pictures) != GLYPHS - 1:
        sys.exit(f"make_font_aa: expected {GLYPHS - 1} glyph pictures in {path}, found {len(pictures)}")
    return [[row for row in p.split(" ")] if p else [] for p in pictures]


def strokes(picture):
    """Segments between the centres of neighbouring set pixels (a lone pixel is a dot)."""
    on = set()
    for y, row in enumerate(picture):
        for x, c in enumerate(row):
            if c == "#":
                on.add((x, y))
    segments = []
    for (x, y) in sorted(on):
        joined = False
        for dx, dy in ((1, 0), (0, 1), (-1, 0), (0, -1)):
            if (x + dx, y + dy) in on:
                joined = True
                if (dx, dy) in ((1, 0), (0, 1)):
                    segments.append((x, y, x + dx, y + dy))
        for dx, dy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
            # A diagonal step only where no corner pixel already links the two.
            if (x + dx, y + dy) in on and (x + dx, y) not in on and (x, y + dy) not in on:
                joined = True
                if dy == 1:
                    segments.append((x, y, x + dx, y + dy))
        if not joined:
            segments.append((x, y, x, y))
    return [(x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5) for (x0, y0, x1, y1) in segments]


def distance2(px, py, seg):
    x0, y0, x1, y1 = seg
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    ex, ey = x0 + t * dx - px, y0 + t * dy - py
    return ex * ex + ey * ey


def draw(picture):
    segments = strokes(picture)
    glyph = bytearray(ROWS * ROW_BYTES)
    r2 = PEN_RADIUS * PEN_RADIUS
    for cy in range(ROWS):
        for cx in range(COLUMNS):
            near = [s for s in segments
                    if min(s[0], s[2]) - 1.5 < cx + 0.5 < max(s[0], s[2]) + 1.5
                    and min(s[1], s[3]) - 1.5 < cy + 0.5 < max(s[1], s[3]) + 1.5]
            if not near:
                continue
            hits = 0
            for sy in range(GRID):
                for sx in range(GRID):
                    px = cx + (sx + 0.5) / GRID
                    py = cy + (sy + 0.5) / GRID
                    if any(distance2(px, py, s) <= r2 for s in near):
                        hits += 1
            glyph[cy * ROW_BYTES + cx] = (hits * 255 + GRID * GRID // 2) // (GRID * GRID)
    return glyph


class Encoder:
    """The library's byte compressor (graphics/codec.cpp), encoder side."""

    SET_SIZE = 258
    MODELS = SET_SIZE * 1088
    RATES = [512 // (n + 2) for n in range(128)]
    M32 = 0xFFFFFFFF

    def __init__(self):
        self.low = 0
        self.high = self.M32
        self.models = [0x80000000] * self.MODELS
        self.contexts = [0] * 65536
        self.out = bytearray()

    def bit(self, index, b):
        m = self.models[index]
        mid = (self.low + (m >> 20) * ((self.high - self.low) >> 12)) & self.M32
        if b:
            self.high = mid
        else:
            self.low = (mid + 1) & self.M32
        n = m & 0x7F
        if n < 127:
            m += 1
        target = (1 << 23) if b else 0
        m = (m + ((((target - (m >> 9)) & self.M32) * self.RATES[n]) & self.M32 & ~0x7F)) & self.M32
        self.models[index] = m
        while (self.low ^ self.high) & 0xFF000000 == 0:
            self.out.append(self.low >> 24)
            self.low = (self.low << 8) & self.M32
            self.high = ((self.high << 8) | 0xFF) & self.M32

    def literal(self, base, x):
        high = x >> 4
        node = 1
        for i in range(3, -1, -1):
            b = (high >> i) & 1
            self.bit(base + node, b)
            node = 2 * node + b
        low_base = base + 15 + 15 * high
        node = 1
        for i in range(3, -1, -1):
            b = (x >> i) & 1
            self.bit(low_base + node, b)
            node = 2 * node + b

    def context(self, h, previous):
        e = self.contexts[h]
        p1, p2, p3, hits = e & 0xFF, (e >> 8) & 0xFF, (e >> 16) & 0xFF, e >> 24
        s = hits * 256 + previous if hits < 4 else 1024 + hits
        return p1, p2, p3, hits, s * self.SET_SIZE

    def compress(self, data):
        self.out += len(data).to_bytes(4, "little")
        h = 0
        previous = 0
        for x in data:
            p1, p2, p3, hits, s = self.context(h, previous)
            if x == p1:
                self.bit(s, 0)
                entry = (p1, p2, p3, min(hits + 1, 63))
            elif x == p2 or x == p3:
                self.bit(s, 1)
                self.bit(s + 1, 1)
                self.bit(s + 2, 0 if x == p2 else 1)
                entry = (x, p1, p3, 1) if x == p2 else (x, p1, p2, 1)
            else:
                self.bit(s, 1)
                self.bit(s + 1, 0)
                self.literal(s + 2, x)
                entry = (x, p1, p2, 0)
            self.contexts[h] = entry[0] | entry[1] << 8 | entry[2] << 16 | entry[3] << 24
            h = (h * 160 + x + 1) & 0xFFFF
            previous = x
        p1, _, _, _, s = self.context(h, previous)
        self.bit(s, 1)
        self.bit(s + 1, 0)
        self.literal(s + 2, p1)
        self.out += self.low.to_bytes(4, "big")
        return bytes(self.out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    pictures = read_pictures(sys.argv[1])
    font = bytearray(ROWS * ROW_BYTES)  # character 31 has no picture and stays blank
    for picture in pictures:
        font += draw(picture)
    packed = Encoder().compress(bytes(font))
    lines = []
    for i in range(0, len(packed), 16):
        lines.append("    " + ", ".join(f"0x{b:02X}" for b in packed[i:i + 16]) + ",")
    source = (
        "// Generated by graphics/make_font_aa.py from the 1-bit font's pictures; do not edit.\n"
        "#include \"graphics/font_aa.h\"\n\n"
        f"const std::uint8_t g_fontAAPacked[{len(packed)}] = {{\n" + "\n".join(lines) + "\n};\n"
        f"const std::size_t g_fontAAPackedSize = {len(packed)};\n")
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(source)


if __name__ == "__main__":
    main()
