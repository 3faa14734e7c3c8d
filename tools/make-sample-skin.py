#!/usr/bin/env python3
"""Draws the sample skin's pictures and writes the sample skin's files.

  tools/make-sample-skin.py [sample skin folder]

Writes, into samples/skin/ by default:
  Files/<name>.png     one picture for every id the editor asks of a picture module,
                       drawn with the shapes of tools/make-icons.py
  _skin/extended.cfg   a layout: the built-in default layout with a taller compact view
                       and a multi-line nickname in the full view
Files/graph.rc and _skin/tincala.ini are written by hand and kept as they are.
Python 3 standard library only; running it again gives the same bytes.
"""
import importlib.util
import json
import sys
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location('make_icons', TOOLS / 'make-icons.py')
icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(icons)
Picture, rect, round_rect, ellipse, polygon, stroke, union, minus = (
    icons.Picture, icons.rect, icons.round_rect, icons.ellipse, icons.polygon, icons.stroke, icons.union,
    icons.minus)

PLUM, LAVENDER, CREAM, TEAL, AMBER, ROSE = '#7A3E9D', '#E8D9F7', '#FFF6E5', '#2A9D8F', '#E9A23B', '#D1495B'


def authorization():  # 79: a padlock waiting to be opened
    p = Picture(16)
    p.fill(minus(round_rect(4, 1, 12, 10, 4), round_rect(6, 3, 10, 10, 2)), PLUM)
    p.outlined(round_rect(2, 7, 14, 15, 1.5), AMBER, PLUM)
    return p.fill(union(ellipse(8, 10.5, 1.3), rect(7.5, 10.5, 8.5, 13)), PLUM)


def balloon():  # 83
    p = Picture(16)
    p.outlined(ellipse(8, 6.5, 5, 6), ROSE, '#8C2A38')
    p.fill(polygon((7, 12), (9, 12), (8, 13.5)), '#8C2A38')
    return p.fill(stroke(0.8, (8, 13.5), (7, 14.5), (9, 15.5)), PLUM)


def fallback():  # 86: a plain mark for anything the skin does not draw itself
    p = Picture(16)
    p.outlined(ellipse(8, 8, 6.5), LAVENDER, PLUM, 1.5)
    return p.fill(ellipse(8, 8, 2.2), PLUM)


def event():  # 90: a letter
    p = Picture(16)
    p.outlined(rect(1, 3, 15, 13), CREAM, PLUM)
    return p.fill(stroke(1.2, (1.5, 3.5), (8, 9), (14.5, 3.5)), PLUM)


def background():  # 125: the list's background, tiled
    p = Picture(24)
    p.fill(rect(0, 0, 24, 24), '#FBF7FE')
    return p.fill(union(ellipse(6, 6, 1.2), ellipse(18, 18, 1.2)), '#EADCF5')


def avatar():  # 149: a head and shoulders
    p = Picture(32)
    p.outlined(round_rect(0, 0, 32, 32, 6), LAVENDER, PLUM, 1.5)
    p.fill(ellipse(16, 12.5, 6), PLUM)
    return p.fill(minus(ellipse(16, 31, 11, 10), rect(0, 30.5, 32, 32)), PLUM)


def phone():  # 175: a handset
    p = Picture(16)
    return p.fill(stroke(3.2, (3.5, 3.5), (3.5, 7), (9, 12.5), (12.5, 12.5)), TEAL)


def status():  # 185: online, a tick in a green disc
    p = Picture(16)
    p.outlined(ellipse(8, 8, 7), '#5DBB63', '#2E7D32')
    return p.fill(stroke(1.8, (4.5, 8.5), (7, 11), (11.5, 5)), '#FFFFFF')


def video():  # 234: a camera
    p = Picture(16)
    p.outlined(round_rect(1, 4, 11, 12, 1.5), TEAL, '#1D6F65')
    return p.fill(polygon((11, 7), (15, 4.5), (15, 11.5), (11, 9)), '#1D6F65')


PICTURES = {
    'authorization': authorization, 'balloon': balloon, 'fallback': fallback, 'event': event,
    'background': background, 'avatar': avatar, 'phone': phone, 'status': status, 'video': video,
}


def extended_layout():
    text = (TOOLS.parent / 'resources/defaults/default_layout.cfg').read_bytes().decode('utf-16')
    layout = json.loads(text)
    layout['CompactView']['Height'] = 40
    layout['FullView']['NickName']['MultiLine'] = True
    out = json.dumps(layout, indent=2, separators=(',', ':'), ensure_ascii=False)
    return '\ufeff'.encode('utf-16-le') + out.replace('\n', '\r\n').encode('utf-16-le')


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else TOOLS.parent / 'samples/skin'
    (root / 'Files').mkdir(parents=True, exist_ok=True)
    (root / '_skin').mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        p = draw()
        icons.write_png(root / 'Files' / f'{name}.png', p.size, p.render())
    (root / '_skin/extended.cfg').write_bytes(extended_layout())
    print(f'{len(PICTURES)} pictures and extended.cfg written to {root}')


if __name__ == '__main__':
    main()
