#!/usr/bin/env python3
"""Draws the editor's tool bar and list pictures and writes them to resources/icons/<name>.png.

  tools/make-icons.py [output folder]

Every picture is built from a few simple shapes (rectangles, circles, polygons, strokes),
rendered with 4 x 4 supersampling into 32-bit RGBA with transparency. Python 3 standard
library only; the PNG files are written with zlib and struct, their image data stored
without compression. Running it again gives the same bytes.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SUPERSAMPLE = 4


# ---------------------------------------------------------------------------------------
# Shapes: functions (x, y) -> bool in pixel units, pixel (i, j) covering [i, i+1) x [j, j+1).

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def ellipse(cx, cy, rx, ry=None):
    ry = rx if ry is None else ry
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def polygon(*points):
    def inside(x, y):
        hit = False
        n = len(points)
        for k in range(n):
            (xa, ya), (xb, yb) = points[k], points[(k + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                hit = not hit
        return hit
    return inside


def stroke(width, *points):
    """A line through the points, round ends and joins."""
    half = width / 2.0
    segments = list(zip(points, points[1:]))

    def inside(x, y):
        for (xa, ya), (xb, yb) in segments:
            dx, dy = xb - xa, yb - ya
            length2 = dx * dx + dy * dy
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
            if (x - xa - t * dx) ** 2 + (y - ya - t * dy) ** 2 <= half * half:
                return True
        return False
    return inside


def arc(cx, cy, r, width, start_deg, end_deg):
    """Part of a ring, angles clockwise on screen from the positive x axis."""
    r0, r1 = r - width / 2.0, r + width / 2.0

    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r0 * r0 <= d2 <= r1 * r1):
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360.0
        return (a - start_deg) % 360.0 <= (end_deg - start_deg) % 360.0
    return inside


def star(cx, cy, r_out, r_in, points=5, turn=-90.0):
    corners = []
    for k in range(points * 2):
        r = r_out if k % 2 == 0 else r_in
        a = math.radians(turn + k * 180.0 / points)
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(*corners)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def inset(shape, d=1.0):
    """The shape shrunk by d pixels (a point stays when its neighbours at distance d do)."""
    k = d * math.sqrt(0.5)
    offsets = [(d, 0), (-d, 0), (0, d), (0, -d), (k, k), (k, -k), (-k, k), (-k, -k)]
    return lambda x, y: shape(x, y) and all(shape(x + ox, y + oy) for ox, oy in offsets)


# ---------------------------------------------------------------------------------------
# Pictures

def rgba(hex_colour, alpha=255):
    v = int(hex_colour.lstrip('#'), 16)
    return (v >> 16 & 255, v >> 8 & 255, v & 255, alpha)


class Picture:
    def __init__(self, size):
        self.size = size
        self.layers = []

    def fill(self, shape, colour):
        self.layers.append((shape, rgba(colour) if isinstance(colour, str) else colour))
        return self

    def outlined(self, shape, fill, line, width=1.0):
        """The shape filled, with a line of the given width along its inner edge."""
        self.fill(shape, line)
        return self.fill(inset(shape, width), fill)

    def render(self):
        n = self.size
        sub = [(k + 0.5) / SUPERSAMPLE for k in range(SUPERSAMPLE)]
        pixels = bytearray()
        for j in range(n):
            for i in range(n):
                acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
                for sy in sub:
                    for sx in sub:
                        r = g = b = a = 0.0
                        for shape, (cr, cg, cb, ca) in self.layers:
                            if shape(i + sx, j + sy):
                                fa = ca / 255.0
                                r, g, b = cr * fa + r * (1 - fa), cg * fa + g * (1 - fa), cb * fa + b * (1 - fa)
                                a = fa + a * (1 - fa)
                        acc[0] += r
                        acc[1] += g
                        acc[2] += b
                        acc[3] += a
                count = SUPERSAMPLE * SUPERSAMPLE
                alpha = acc[3] / count
                if alpha <= 0:
                    pixels += b'\0\0\0\0'
                    continue
                pixels += bytes(min(255, round(c / count / alpha)) for c in acc[:3])
                pixels.append(round(alpha * 255))
        return bytes(pixels)


def pale(pixels):
    """A faded copy: colours drawn towards light grey, half transparent."""
    out = bytearray(pixels)
    for k in range(0, len(out), 4):
        r, g, b, a = out[k:k + 4]
        grey = 0.3 * r + 0.59 * g + 0.11 * b
        for c in range(3):
            mixed = 0.5 * out[k + c] + 0.5 * grey
            out[k + c] = round(mixed * 0.35 + 255 * 0.65)
        out[k + 3] = round(a * 0.6)
    return bytes(out)


def write_png(path, size, pixels):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + pixels[y * size * 4:(y + 1) * size * 4] for y in range(size))
    png = (b'\x89PNG\r\n\x1a\n'
           + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
           # Stored, not compressed: the editor reads such pictures itself, far faster
           # than the system's decoder, and shows dozens of them at start.
           + chunk(b'IDAT', zlib.compress(rows, 0))
           + chunk(b'IEND', b''))
    path.write_bytes(png)


# ---------------------------------------------------------------------------------------
# Colours

INK = '#3a3a3a'
PAPER = '#ffffff'
PAPER_SHADE = '#d8d8d8'
TEXT_LINE = '#9a9a9a'
DISK = '#3465a4'
DISK_DARK = '#1c3b66'
METAL = '#c9ced6'
FOLDER = '#e8b33c'
FOLDER_LIGHT = '#f9d975'
FOLDER_DARK = '#946414'
GREEN = '#44a845'
GREEN_DARK = '#1f6a22'
BLUE = '#3b7fd9'
BLUE_DARK = '#1d4c8f'
GOLD = '#e2ad26'
GOLD_DARK = '#86620e'
RED = '#e0332f'
RED_DARK = '#8c1815'
SKIN = '#f2c79b'
PERSON = '#4f6d8f'
PERSON_DARK = '#2b4158'


# ---------------------------------------------------------------------------------------
# 16 x 16: file and list commands

def page(p, x0, y0, x1, y1, ear=3):
    """A sheet of paper with a folded top right corner."""
    sheet = polygon((x0, y0), (x1 - ear, y0), (x1, y0 + ear), (x1, y1), (x0, y1))
    p.outlined(sheet, PAPER, INK)
    p.outlined(polygon((x1 - ear - 0.5, y0), (x1, y0 + ear + 0.5), (x1 - ear - 0.5, y0 + ear + 0.5)),
               PAPER_SHADE, INK)


def floppy(p, x0, y0, x1, y1):
    w, h = x1 - x0, y1 - y0
    p.outlined(polygon((x0, y0), (x1 - 2, y0), (x1, y0 + 2), (x1, y1), (x0, y1)), DISK, DISK_DARK)
    p.fill(rect(x0 + w * 0.22, y0 + 1, x1 - w * 0.22, y0 + h * 0.45), PAPER)
    p.fill(rect(x0 + w * 0.3, y0 + h * 0.17, x1 - w * 0.3, y0 + h * 0.17 + 1), TEXT_LINE)
    p.fill(rect(x0 + w * 0.3, y0 + h * 0.30, x1 - w * 0.3, y0 + h * 0.30 + 1), TEXT_LINE)
    p.fill(rect(x0 + w * 0.28, y1 - h * 0.36, x1 - w * 0.25, y1 - 1), METAL)
    p.fill(rect(x1 - w * 0.42, y1 - h * 0.30, x1 - w * 0.33, y1 - 2), DISK_DARK)


def menu_new():
    p = Picture(16)
    page(p, 3, 1, 14, 15, ear=4)
    p.outlined(star(4.5, 4.5, 4.2, 1.8), '#ffd83b', '#b58a00')
    return p


def menu_save():
    p = Picture(16)
    floppy(p, 1, 1, 15, 15)
    return p


def menu_open():
    p = Picture(16)
    back = polygon((1, 3), (6, 3), (7.5, 4.5), (14, 4.5), (14, 14), (1, 14))
    p.outlined(back, FOLDER, FOLDER_DARK)
    p.outlined(polygon((4, 7.5), (16, 7.5), (13.5, 14), (1, 14)), FOLDER_LIGHT, FOLDER_DARK)
    return p


def arrow_up(size=16):
    s = size / 16.0
    pts = [(8, 1), (15, 8), (11, 8), (11, 15), (5, 15), (5, 8), (1, 8)]
    return polygon(*[(x * s, y * s) for x, y in pts])


def menu_move_up():
    p = Picture(16)
    p.outlined(arrow_up(), GREEN, GREEN_DARK)
    return p


def menu_move_down():
    p = Picture(16)
    up = arrow_up()
    p.outlined(lambda x, y: up(x, 16 - y), GREEN, GREEN_DARK)
    return p


def menu_save_as():
    p = Picture(16)
    floppy(p, 0, 1, 12, 13)
    # a pencil lying across the lower right corner
    p.fill(stroke(4.2, (14.6, 6.6), (8.6, 12.6)), INK)
    p.fill(stroke(2.4, (14.6, 6.6), (8.6, 12.6)), GOLD)
    p.outlined(polygon((7.4, 11.0), (10.2, 13.8), (6.2, 15.0)), '#f3dcb5', INK, 0.8)
    p.fill(polygon((6.2, 15.0), (6.9, 13.0), (8.2, 14.3)), INK)
    return p


def menu_copy():
    p = Picture(16)
    p.outlined(rect(1, 1, 10, 12), PAPER, INK)
    p.outlined(rect(6, 4, 15, 15), PAPER, INK)
    for y in (7, 9, 11):
        p.fill(rect(8, y, 13, y + 1), TEXT_LINE)
    return p


def menu_defaults():
    """A circular arrow: back to the start."""
    p = Picture(16)
    cx, cy, r = 8, 8.5, 5.0
    p.fill(arc(cx, cy, r, 2.4, 300, 215), BLUE)
    a = math.radians(215)
    px, py = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)  # along the arc
    nx, ny = math.cos(a), math.sin(a)   # away from the centre
    p.outlined(polygon((px + 3.6 * tx, py + 3.6 * ty), (px + 3.0 * nx, py + 3.0 * ny),
                       (px - 3.0 * nx, py - 3.0 * ny)), BLUE, BLUE_DARK, 0.7)
    return p


def menu_magic():
    p = Picture(16)
    p.fill(stroke(3.0, (2.5, 13.5), (9.5, 6.5)), INK)
    p.fill(stroke(1.4, (2.5, 13.5), (9.5, 6.5)), '#6b6b6b')
    p.fill(stroke(1.4, (8.3, 7.7), (9.5, 6.5)), PAPER)
    p.outlined(star(11.5, 4.5, 4.3, 1.9), '#ffd83b', '#b58a00')
    for cx, cy in ((4.5, 4.5), (13.5, 10.5)):
        p.fill(union(rect(cx - 0.5, cy - 1.5, cx + 0.5, cy + 1.5), rect(cx - 1.5, cy - 0.5, cx + 1.5, cy + 0.5)),
               '#f0b400')
    return p


def spare(size):
    """A neutral placeholder for list places that no control draws."""
    p = Picture(size)
    p.outlined(round_rect(2, 2, size - 2, size - 2, 2), '#eeeeee', '#b0b0b0')
    p.fill(ellipse(size / 2, size / 2, size / 10 + 0.6), '#b0b0b0')
    return p


# ---------------------------------------------------------------------------------------
# 16 x 16: preview toggles and object kinds

def sign_authorization():
    p = Picture(16)
    key = union(ellipse(5, 5.5, 4.0),
                stroke(2.6, (7, 8), (14, 15)),
                stroke(2.0, (10.6, 11.6), (12.8, 9.4)),
                stroke(2.0, (12.6, 13.6), (14.4, 11.8)))
    p.outlined(minus(key, ellipse(4.2, 4.7, 1.4)), GOLD, GOLD_DARK)
    return p


def sign_additional():
    p = Picture(16)
    p.outlined(ellipse(8, 8, 7), BLUE, BLUE_DARK)
    p.fill(union(rect(7, 4, 9, 12), rect(4, 7, 12, 9)), PAPER)
    return p


def sign_phone():
    p = Picture(16)
    handset = union(arc(12.5, 3.5, 8.0, 3.6, 95, 175),
                    round_rect(9.5, 10.0, 15.5, 14.5, 2.0),
                    round_rect(1.5, 0.5, 6.0, 6.5, 2.0))
    p.outlined(handset, '#3c3c3c', '#111111')
    p.fill(rect(10.5, 12, 14.5, 13), '#7a7a7a')
    p.fill(rect(3, 1.5, 4, 5.5), '#7a7a7a')
    return p


def sign_client():
    p = Picture(16)
    p.outlined(round_rect(1, 2, 15, 12, 1), '#5a5a5a', '#2a2a2a')
    p.fill(rect(2.5, 3.5, 13.5, 10.5), '#5fa8ff')
    p.fill(polygon((2.5, 3.5), (9, 3.5), (2.5, 8)), '#8cc2ff')
    p.fill(rect(7, 12, 9, 14), '#5a5a5a')
    p.outlined(rect(4, 13.5, 12, 15.5), '#7a7a7a', '#2a2a2a', 0.8)
    return p


def sign_balloon():
    p = Picture(16)
    p.fill(stroke(0.9, (8, 12), (7, 13.5), (8.6, 14.8), (8, 16)), INK)
    p.outlined(polygon((6.8, 12.6), (9.2, 12.6), (8, 10.8)), RED, RED_DARK, 0.8)
    p.outlined(ellipse(8, 6.2, 5.0, 5.7), RED, RED_DARK)
    p.fill(ellipse(6.2, 4.2, 1.4, 1.9), '#ff9b96')
    return p


def sign_event():
    p = Picture(16)
    p.outlined(rect(1, 3, 15, 13), '#fff7dc', '#7a5d1e')
    p.fill(stroke(1.0, (1.6, 3.6), (8, 9), (14.4, 3.6)), '#7a5d1e')
    p.fill(stroke(0.8, (1.6, 12.4), (6, 7.8)), '#b39a5c')
    p.fill(stroke(0.8, (14.4, 12.4), (10, 7.8)), '#b39a5c')
    return p


def heart(cx, cy, s):
    return union(ellipse(cx - 2.6 * s, cy - 1.6 * s, 3.0 * s),
                 ellipse(cx + 2.6 * s, cy - 1.6 * s, 3.0 * s),
                 polygon((cx - 5.4 * s, cy - 0.6 * s), (cx + 5.4 * s, cy - 0.6 * s), (cx, cy + 5.6 * s)))


def sign_xstatus():
    p = Picture(16)
    p.outlined(heart(8, 7.4, 1.2), '#e8437a', '#8c1440')
    p.fill(ellipse(5.0, 4.6, 1.3, 1.0), '#ff9cbc')
    return p


def sign_counter():
    """A badge with a number on it."""
    p = Picture(16)
    p.outlined(round_rect(0, 3, 16, 13, 3.5), '#5f7f95', '#30475a')
    one = union(rect(5, 5, 7, 11), rect(4, 5, 5, 6))
    two = union(rect(9, 5, 13, 6), rect(12, 5, 13, 8), rect(9, 7, 13, 8), rect(9, 7, 10, 11),
                rect(9, 10, 13, 11))
    p.fill(union(one, two), PAPER)
    return p


def puzzle(x0, y0, x1, y1, knob):
    """A puzzle piece: a square with a round knob on a short neck on top and on the right."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    reach = knob * 1.05
    neck = knob * 0.5
    return union(round_rect(x0, y0, x1, y1, 1.0),
                 ellipse(cx, y0 - reach, knob), rect(cx - neck, y0 - reach, cx + neck, y0 + 1),
                 ellipse(x1 + reach, cy, knob), rect(x1 - 1, cy - neck, x1 + reach, cy + neck))


def sign_plugins():
    p = Picture(16)
    p.outlined(puzzle(1, 5, 11, 15, 2.3), GREEN, GREEN_DARK)
    return p


def person(p, cx, top, scale, body, dark, head=SKIN):
    """Head and shoulders."""
    s = scale
    p.outlined(minus(ellipse(cx, top + 11.5 * s, 5.6 * s, 5.0 * s), rect(-99, top + 11.5 * s, 99, 99)),
               body, dark)
    p.outlined(ellipse(cx, top + 4.3 * s, 3.0 * s, 3.3 * s), head, dark)


def sign_avatar():
    p = Picture(16)
    p.outlined(round_rect(0.5, 0.5, 15.5, 15.5, 2.0), '#d7e9fb', '#6b8fb5')
    frame_inside = inset(round_rect(0.5, 0.5, 15.5, 15.5, 2.0))
    body = minus(ellipse(8, 16.5, 6.4, 5.8), rect(-99, 16.5, 99, 99))
    p.fill(lambda x, y: body(x, y) and frame_inside(x, y), PERSON_DARK)
    p.fill(lambda x, y: inset(body)(x, y) and frame_inside(x, y), PERSON)
    p.outlined(ellipse(8, 6.8, 3.3, 3.6), SKIN, PERSON_DARK)
    p.fill(ellipse(6.8, 6.4, 0.5), INK)
    p.fill(ellipse(9.2, 6.4, 0.5), INK)
    p.fill(arc(8, 7.0, 1.7, 0.7, 30, 150), INK)
    return p


def eye(p, size, iris='#3b7fd9'):
    c = size / 2.0
    w = size * 0.47
    almond = lambda x, y: ellipse(c, c + w * 1.2, w * 1.62)(x, y) and ellipse(c, c - w * 1.2, w * 1.62)(x, y)
    p.outlined(almond, PAPER, INK, size / 16.0)
    p.fill(lambda x, y: almond(x, y) and ellipse(c, c, size * 0.22)(x, y), iris)
    p.fill(ellipse(c, c, size * 0.1), '#111111')
    p.fill(ellipse(c - size * 0.08, c - size * 0.08, size * 0.045), PAPER)


def sign_visibility():
    p = Picture(16)
    eye(p, 16)
    return p


def sign_additional_2():
    p = Picture(16)
    p.outlined(star(8, 8.6, 7.6, 3.2), '#ff9f1c', '#9a5600')
    return p


def sign_subcontacts():
    p = Picture(16)
    person(p, 10.5, 0.5, 0.85, '#9aa8b6', '#5b6876')
    person(p, 6.0, 3.0, 0.95, PERSON, PERSON_DARK)
    return p


# ---------------------------------------------------------------------------------------
# 11 x 11: the flag cells of the object list

def flag_visible():
    p = Picture(11)
    eye(p, 11)
    return p


def flag_push():
    p = Picture(11)
    p.outlined(rect(0.5, 3.5, 7.5, 10.5), '#fff7dc', INK)
    p.fill(stroke(1.6, (4.2, 6.8), (8.8, 2.2)), '#d9462b')
    p.fill(polygon((5.6, 1.0), (10.4, 0.6), (10.0, 5.4)), '#d9462b')
    return p


def flag_ignore():
    p = Picture(11)
    c = 5.5
    p.fill(union(rect(4.8, 2.5, 6.2, 8.5), rect(2.5, 4.8, 8.5, 6.2)), '#2f6fbf')
    for tip, b1, b2 in (((c, 0.2), (c - 2.6, 2.9), (c + 2.6, 2.9)),
                        ((c, 10.8), (c - 2.6, 8.1), (c + 2.6, 8.1)),
                        ((0.2, c), (2.9, c - 2.6), (2.9, c + 2.6)),
                        ((10.8, c), (8.1, c - 2.6), (8.1, c + 2.6))):
        p.fill(polygon(tip, b1, b2), '#2f6fbf')
    return p


def flag_multiline():
    p = Picture(11)
    p.outlined(rect(1, 0, 10, 11), PAPER, INK)
    for y in (2, 4, 6, 8):
        p.fill(rect(3, y, 8 if y < 8 else 6, y + 1), '#5a5a5a')
    return p


def flag_locked():
    p = Picture(11)
    p.fill(arc(5.5, 4.4, 2.6, 1.5, 180, 360), '#7a7a7a')
    p.fill(rect(2.15, 4.3, 3.65, 5.5), '#7a7a7a')
    p.fill(rect(7.35, 4.3, 8.85, 5.5), '#7a7a7a')
    p.outlined(round_rect(1, 5, 10, 11, 1), GOLD, GOLD_DARK)
    p.fill(rect(5, 7, 6, 9.5), GOLD_DARK)
    return p


# ---------------------------------------------------------------------------------------
# 12 x 12: the two pictures of the plugin area

def plug_a():
    p = Picture(12)
    p.outlined(puzzle(0, 4, 8, 12, 1.8), BLUE, BLUE_DARK)
    return p


def plug_b():
    p = Picture(12)
    p.outlined(puzzle(0, 4, 8, 12, 1.8), '#ff9f1c', '#9a5600')
    return p


PICTURES = {
    # tool bar pictures of the file and list commands, 16 x 16
    'menu_new': menu_new, 'menu_save': menu_save, 'menu_open': menu_open,
    'menu_move_up': menu_move_up, 'menu_move_down': menu_move_down, 'menu_save_as': menu_save_as,
    'menu_copy': menu_copy, 'menu_defaults': menu_defaults, 'menu_magic': menu_magic,
    'menu_spare_9': lambda: spare(16), 'menu_spare_10': lambda: spare(16),
    # preview toggles and object kinds, 16 x 16
    'sign_authorization': sign_authorization, 'sign_additional': sign_additional,
    'sign_phone': sign_phone, 'sign_client': sign_client, 'sign_balloon': sign_balloon,
    'sign_event': sign_event, 'sign_xstatus': sign_xstatus, 'sign_counter': sign_counter,
    'sign_plugins': sign_plugins, 'sign_avatar': sign_avatar, 'sign_visibility': sign_visibility,
    'sign_additional_2': sign_additional_2, 'sign_spare_12': lambda: spare(16),
    'sign_spare_13': lambda: spare(16), 'sign_subcontacts': sign_subcontacts,
    'sign_spare_15': lambda: spare(16),
    # plugin area, 12 x 12
    'plug_a': plug_a, 'plug_b': plug_b,
}

# object list flag cells, 11 x 11: a full-colour picture for a set flag, a pale one for a clear flag
FLAGS = {'flag_visible': flag_visible, 'flag_push': flag_push, 'flag_ignore': flag_ignore,
         'flag_multiline': flag_multiline, 'flag_locked': flag_locked}


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / 'resources/icons'
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        p = draw()
        write_png(out / f'{name}.png', p.size, p.render())
    for name, draw in FLAGS.items():
        p = draw()
        pixels = p.render()
        write_png(out / f'{name}_on.png', p.size, pixels)
        write_png(out / f'{name}_off.png', p.size, pale(pixels))
    print(f'{len(PICTURES) + 2 * len(FLAGS)} pictures written to {out}')


if __name__ == '__main__':
    main()
