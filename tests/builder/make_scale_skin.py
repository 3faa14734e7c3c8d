#!/usr/bin/env python3
"""Writes a skin whose graph.rc tests how the builder scales with its script.

  tests/builder/make_scale_skin.py FOLDER KIND N

KIND is one of
  defines   N definitions, then N raw-data lines that use them (one small picture)
  icons     N definitions, then N icon lines that use them (one icon of one image)
  names     N raw-data lines under N different names, a quarter of them in small letters
  long-line one raw-data line naming a missing file of N characters
  nul-first a NUL, then N bytes of raw-data lines
FOLDER/Files gets the script and the few files it names.
"""
import struct
import sys
from pathlib import Path


def icon_file():
    image = bytes(range(40))
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), 22) + image


def main():
    folder, kind, n = Path(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    files = folder / "Files"
    files.mkdir(parents=True, exist_ok=True)
    (files / "p.png").write_bytes(b"\x89PNG\r\n\x1a\n" + bytes(100))
    (files / "i.ico").write_bytes(icon_file())
    script = files / "graph.rc"
    with script.open("wb") as out:
        if kind in ("defines", "icons"):
            keyword, name = ("RCDATA", "p.png") if kind == "defines" else ("ICON", "i.ico")
            out.write(b"".join(b"#define IDB_PICTURE_%06d %d\r\n" % (i, 100 + i) for i in range(n)))
            out.write(b"".join(b'IDB_PICTURE_%06d %s "%s"\r\n' % (i, keyword.encode(), name.encode()) for i in range(n)))
        elif kind == "names":
            out.write(b"".join(b'%s%d RCDATA "p.png"\r\n' % (b"n" if i % 4 == 0 else b"N", i) for i in range(n)))
        elif kind == "long-line":
            out.write(b'1 RCDATA "' + b"x" * n + b'"\r\n')
        elif kind == "nul-first":
            line = b'1 RCDATA "p.png"\r\n'
            out.write(b"\0" + line * (n // len(line)))
        else:
            sys.exit(f"unknown kind {kind}")


if __name__ == "__main__":
    main()
