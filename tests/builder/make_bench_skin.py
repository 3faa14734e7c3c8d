#!/usr/bin/env python3
"""Writes a skin of COUNT pictures for timing the builder.

  tests/builder/make_bench_skin.py FOLDER COUNT [SEED]

FOLDER/Files gets COUNT pictures of 2 to 60 KB (random bytes behind a PNG signature;
the builder stores them unread) spread over the eight scripts, one subfolder per script,
and the eight scripts naming them by number; graph.rc also holds the signature string.
The same arguments give the same files.
"""
import random
import sys
from pathlib import Path

SCRIPTS = ["graph", "icq", "mra", "irc", "ximss", "sip", "social", "jabber"]


def main():
    folder, count = Path(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    files = folder / "Files"
    lines = {s: [] for s in SCRIPTS}
    lines["graph"] += ["STRINGTABLE", "BEGIN", '  IDS_SIGNATURE "BXW"', "END"]
    for i in range(count):
        script = SCRIPTS[i % len(SCRIPTS)]
        name = f"{script}\\p{i:05d}.png"
        path = files / script / f"p{i:05d}.png"
        path.parent.mkdir(parents=True, exist_ok=True)
        size = rng.randint(2 * 1024, 60 * 1024)
        path.write_bytes(b"\x89PNG\r\n\x1a\n" + rng.randbytes(size - 8))
        lines[script].append(f'{100 + i // len(SCRIPTS)} RCDATA "{name}"')
    for script, body in lines.items():
        (files / f"{script}.rc").write_text("\r\n".join(body) + "\r\n", encoding="ascii")


if __name__ == "__main__":
    main()
