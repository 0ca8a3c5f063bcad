#!/usr/bin/env python3
"""Draws the console's skin bitmaps as 24-bit BMP files.

The pictures are made here, at build time, so that no large binary lives in the repository.
Usage: make_skins.py OUTPUT_DIR
"""
import os
import struct
import sys


def write_bmp(path, width, height, pixel):
    """Writes a bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y = 0 the top row."""
    row_bytes = (width * 3 + 3) & ~3
    pad = b"\0" * (row_bytes - width * 3)
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + pad)
    image = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(header + info + image)
    os.replace(tmp, path)


def dialog_background(x, y):
    """Dark brushed panel with a lighter band behind the EQ area."""
    shade = 40 + (y * 24) // 700
    if 11 <= y < 244 and 7 <= x < 979:
        shade += 10
    grain = ((x * 7 + y * 13) % 5) - 2
    v = max(0, min(255, shade + grain))
    return (v, v + 2, v + 6)


SKINS = {
    "bg_dialog.bmp": (1204, 700, dialog_background),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (w, h, pixel) in SKINS.items():
        write_bmp(os.path.join(out, name), w, h, pixel)


if __name__ == "__main__":
    main()
