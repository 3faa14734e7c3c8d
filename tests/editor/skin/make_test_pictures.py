#!/usr/bin/env python3
"""Writes the test skin's pictures: solid colours the preview tests look for by pixel.

  tests/editor/skin/make_test_pictures.py [output folder]

Python 3 standard library only; running it again gives the same bytes.
"""
import struct
import sys
import zlib
from pathlib import Path


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))


def solid(r, g, b, a=255):
    return lambda x, y: (r, g, b, a)


# id: (width, height, pixel function). The tests repeat these colours.
PICTURES = {
    79: (16, 16, solid(10, 200, 10)),
    83: (16, 16, solid(200, 10, 200)),
    86: (16, 16, solid(128, 64, 0)),
    90: (16, 16, solid(250, 250, 0)),
    # The background tile: a black corner pixel marks where each tile starts, and the
    # last column is transparent (it shows white).
    125: (20, 10, lambda x, y: (0, 0, 0, 255) if (x, y) == (0, 0)
          else (0, 0, 0, 0) if x == 19 else (200, 220, 255, 255)),
    # Half transparent, so the gradient shows through.
    149: (32, 32, solid(0, 0, 255, 128)),
    175: (16, 16, solid(0, 160, 160)),
    185: (16, 16, solid(255, 128, 0)),
    234: (16, 16, solid(90, 30, 200)),
    # Background tiles of other sizes: one pixel, and 3 x 2 pixels of six colours, so that
    # a tile out of place shows.
    '125_1x1': (1, 1, solid(30, 140, 90)),
    '125_3x2': (3, 2, lambda x, y: (50 + 60 * x, 70 + 90 * y, 230 - 40 * x - 70 * y, 255)),
    # An avatar whose decoded pixels take a quarter of a megabyte.
    '149_256': (256, 256, solid(0, 90, 30)),
}


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    for ident, (w, h, pixel) in PICTURES.items():
        (out / f'{ident}.png').write_bytes(png(w, h, pixel))
    (out / 'not_a_picture.png').write_bytes(b'This text stands where a PNG file should be.\r\n')


if __name__ == '__main__':
    main()
