#!/usr/bin/env python3
"""Draws the sample skin's status icons and writes them as .ico files.

  tools/make-sample-icons.py [output folder]   (default: samples/skin/Files/icq)

Each icon holds a 16 x 16 and a 32 x 32 image, 32 bits per pixel with an alpha channel,
stored as device-independent bitmaps with their AND mask, the form every version of the
system reads. A status icon is a round flower-like badge in the status colour with a
small mark for the status. Python 3 standard library only; running it again gives the
same bytes.
"""
import math
import struct
import sys
from pathlib import Path

SUPERSAMPLE = 4

# name: (badge colour RGB, mark)
STATUSES = {
    "online": ((0x2E, 0xB8, 0x3C), None),
    "away": ((0xF2, 0xB1, 0x1B), "clock"),
    "busy": ((0xD9, 0x30, 0x25), "bar"),
    "offline": ((0x9A, 0x9A, 0x9A), "cross"),
}


def petal_badge(cx, cy, r):
    """A five-petal flower: a circle whose radius swells at five angles."""
    def inside(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        return d <= r * (0.82 + 0.18 * math.cos(5 * a))
    return inside


def mark_shape(kind, size):
    c = size / 2
    w = max(size / 10, 1.2)
    if kind == "bar":
        return lambda x, y: abs(y - c) <= w and abs(x - c) <= size * 0.22
    if kind == "cross":
        return lambda x, y: (abs((x - c) - (y - c)) <= w * 1.2 or abs((x - c) + (y - c)) <= w * 1.2) \
            and abs(x - c) <= size * 0.2 and abs(y - c) <= size * 0.2
    if kind == "clock":
        return lambda x, y: (abs(x - c) <= w * 0.7 and c - size * 0.24 <= y <= c) or \
            (abs(y - c) <= w * 0.7 and c <= x <= c + size * 0.18)
    return lambda x, y: False


def render(size, colour, mark):
    """RGBA rows, top row first."""
    badge = petal_badge(size / 2, size / 2, size * 0.47)
    inner = petal_badge(size / 2, size / 2, size * 0.30)
    marked = mark_shape(mark, size)
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            cover = [0, 0, 0]  # badge, highlight, mark
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = i + (sx + 0.5) / SUPERSAMPLE
                    y = j + (sy + 0.5) / SUPERSAMPLE
                    if badge(x, y):
                        cover[0] += 1
                        if inner(x, y):
                            cover[1] += 1
                        if marked(x, y):
                            cover[2] += 1
            n = SUPERSAMPLE * SUPERSAMPLE
            if cover[0] == 0:
                row.append((0, 0, 0, 0))
                continue
            lighten = 0.35 * cover[1] / n
            r, g, b = (int(v + (255 - v) * lighten) for v in colour)
            m = cover[2] / max(cover[0], 1)
            r, g, b = (int(v * (1 - m) + 255 * m) for v in (r, g, b))
            row.append((r, g, b, round(255 * cover[0] / n)))
        rows.append(row)
    return rows


def dib_image(rows):
    """BITMAPINFOHEADER, the XOR bitmap (bottom-up BGRA) and the AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + xor + bytes(mask)


def ico_file(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return out + data


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "samples" / "skin" / "Files" / "icq"
    folder.mkdir(parents=True, exist_ok=True)
    for name, (colour, mark) in STATUSES.items():
        images = [(s, dib_image(render(s, colour, mark))) for s in (16, 32)]
        (folder / f"{name}.ico").write_bytes(ico_file(images))


if __name__ == "__main__":
    main()
