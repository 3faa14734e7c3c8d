#!/usr/bin/env python3
"""Consistency check of the stored window descriptions.

  tools/check-descriptions.py [repo root]

Checks, and prints every mismatch it finds (exit status 1 when there is any):
  - the English and the Russian description of the editor's main window declare the same
    components, in the same order, with the same classes, parents and event bindings;
  - the Russian description is pure ASCII;
  - both agree with the expected-controls table of the window tests
    (tests/editor/main_window_controls.inc): class, parent, place, texts, hints, start state
    after FormCreate, range, and the Russian places;
  - every picture that an image list names exists in resources/icons/ with the list's size;
  - the builder's window description parses and binds its handlers.
Python 3 standard library only.
"""
import re
import struct
import sys
from pathlib import Path


class DescriptionError(Exception):
    pass


# ---------------------------------------------------------------------------------------
# Text form of a window description

_TOKEN = re.compile(r"""
    (?P<ws>[ \t\r]+)
  | (?P<nl>\n)
  | (?P<str>(?:'(?:[^'\n]|'')*'|\#[0-9]+)+)
  | (?P<num>-?[0-9]+)
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*)
  | (?P<sym>[=:\[\],<>()+])
""", re.VERBOSE)


def _decode_string(token):
    out = []
    for piece in re.findall(r"'(?:[^']|'')*'|#[0-9]+", token):
        if piece.startswith('#'):
            out.append(chr(int(piece[1:])))
        else:
            out.append(piece[1:-1].replace("''", "'"))
    return ''.join(out)


def _tokens(text):
    pos, line = 0, 1
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise DescriptionError(f'line {line}: unexpected {text[pos]!r}')
        kind = m.lastgroup
        if kind == 'nl':
            line += 1
        elif kind != 'ws':
            yield kind, m.group(), line
        pos = m.end()


class Component:
    def __init__(self, name, cls, parent, line):
        self.name, self.cls, self.parent, self.line = name, cls, parent, line
        self.props = {}
        self.children = []

    def get(self, prop, default=None):
        return self.props.get(prop, default)


class _Parser:
    def __init__(self, text):
        self.toks = list(_tokens(text))
        self.i = 0

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else ('eof', '', 0)

    def take(self, kind=None, value=None):
        tok = self.peek()
        if (kind and tok[0] != kind) or (value is not None and tok[1] != value):
            raise DescriptionError(f'line {tok[2]}: expected {value or kind}, found {tok[1]!r}')
        self.i += 1
        return tok

    def value(self):
        kind, text, line = self.peek()
        if kind == 'str':
            self.i += 1
            s = _decode_string(text)
            while self.peek()[1] == '+':
                self.i += 1
                s += _decode_string(self.take('str')[1])
            return s
        if kind == 'num':
            self.i += 1
            return int(text)
        if kind == 'ident':
            self.i += 1
            return {'True': True, 'False': False}.get(text, text)
        if text == '[':
            self.i += 1
            members = []
            while self.peek()[1] != ']':
                members.append(self.take('ident')[1])
                if self.peek()[1] == ',':
                    self.i += 1
            self.i += 1
            return frozenset(members)
        if text == '(':
            self.i += 1
            items = []
            while self.peek()[1] != ')':
                items.append(self.value())
            self.i += 1
            return items
        if text == '<':
            self.i += 1
            items = []
            while self.peek()[1] != '>':
                self.take('ident', 'item')
                props = {}
                while self.peek()[1] != 'end':
                    name = self.take('ident')[1]
                    self.take('sym', '=')
                    props[name] = self.value()
                self.i += 1
                items.append(props)
            self.i += 1
            return items
        raise DescriptionError(f'line {line}: unexpected {text!r} as a value')

    def component(self, parent):
        line = self.take('ident', 'object')[2]
        name = self.take('ident')[1]
        self.take('sym', ':')
        comp = Component(name, self.take('ident')[1], parent, line)
        while True:
            kind, text, line = self.peek()
            if text == 'end':
                self.i += 1
                return comp
            if text == 'object':
                comp.children.append(self.component(comp))
                continue
            name = self.take('ident')[1]
            self.take('sym', '=')
            if name in comp.props:
                raise DescriptionError(f'line {line}: {comp.name}.{name} set twice')
            comp.props[name] = self.value()


def parse_description(text):
    parser = _Parser(text)
    root = parser.component(None)
    if parser.peek()[0] != 'eof':
        raise DescriptionError(f'line {parser.peek()[2]}: text after the last end')
    return root


def walk(comp):
    yield comp
    for child in comp.children:
        yield from walk(child)


# ---------------------------------------------------------------------------------------
# Expected-controls table

def _cpp_rows(text, table):
    body = re.search(r'%s\[\]\s*=\s*\{(.*?)\n\};' % table, text, re.S).group(1)
    body = re.sub(r'//[^\n]*', '', body)
    rows = []
    for row in re.findall(r'\{([^{}]*)\}', body):
        fields = re.findall(r'L"((?:[^"\\]|\\.)*)"|(-?\d+)', row)
        rows.append([s if num == '' else int(num) for s, num in fields])
    return rows


def load_expectations(path):
    text = path.read_text(encoding='utf-8')
    return (_cpp_rows(text, 'kControls'), _cpp_rows(text, 'kHints'),
            {r[0]: tuple(r[1:]) for r in _cpp_rows(text, 'kRussianPlaces')})


# ---------------------------------------------------------------------------------------
# What a built window shows, derived from a description

def start_after_create(comps):
    """The start state of each component once FormCreate has run."""
    down = {c.name: bool(c.get('Down')) for c in comps.values()}
    visible = {c.name: c.get('Visible', True) for c in comps.values()}
    enabled = {c.name: c.get('Enabled', True) for c in comps.values()}
    visible['btnMagic'] = False
    enabled['tbSave'] = False
    down['tbPluginSigns'] = False
    for box, check in (('colorFrame', 'cbDrawFrame'), ('colorCurFree', 'chDrawCurrentFree'),
                       ('colorNextFree', 'chDrawNextFree')):
        enabled[box] = bool(comps[check].get('Checked'))
    states = {}
    for c in comps.values():
        if c.cls in ('TCheckBox', 'TCheckBoxW', 'TRadioButton', 'TRadioButtonW'):
            state = 'checked' if c.get('Checked') else 'unchecked'
        elif c.cls == 'TToolButton' and c.get('Style') == 'tbsCheck':
            state = 'down' if down[c.name] else 'up'
        elif c.cls in ('TToolButton', 'TColorBox', 'TTimer'):
            state = ('hidden' if not visible[c.name] else
                     'enabled' if enabled[c.name] else 'disabled')
        elif c.cls == 'TLabeledEdit':
            state = c.get('Text', '')
        elif c.cls == 'TUpDown':
            state = str(c.get('Position', 0))
        elif c.cls == 'TPageControl':
            state = c.get('ActivePage', '')
        else:
            state = ''
        states[c.name] = state
    return states


def place(c):
    if c.cls in ('TTabSheet', 'TTimer', 'TImageList'):
        return (-1, -1, -1, -1)
    if c.cls == 'TToolButton':
        bar = c.parent
        return (c.get('Left'), c.get('Top'), bar.get('ButtonWidth', 23), bar.get('ButtonHeight', 22))
    return tuple(c.get(p) for p in ('Left', 'Top', 'Width', 'Height'))


def shown_text(c):
    return c.get('EditLabel.Caption', c.get('Caption', ''))


def bindings(c):
    return {k: v for k, v in c.props.items() if k.startswith('On')}


# ---------------------------------------------------------------------------------------

def png_size(path):
    data = path.read_bytes()
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        raise DescriptionError(f'{path}: not a PNG file')
    width, height, depth, colour_type = struct.unpack('>IIBB', data[16:26])
    return width, height, depth, colour_type


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    problems = []
    note = problems.append

    en_text = (root / 'resources/editor/NimbrelEditorForm.en.txt').read_text(encoding='ascii')
    ru_bytes = (root / 'resources/editor/NimbrelEditorForm.ru.txt').read_bytes()
    if any(b > 127 for b in ru_bytes):
        note('the Russian description holds bytes outside ASCII')
    en = parse_description(en_text)
    ru = parse_description(ru_bytes.decode('ascii', errors='replace'))

    en_list, ru_list = list(walk(en)), list(walk(ru))
    shape = lambda comps: [(c.name, c.cls, c.parent.name if c.parent else '') for c in comps]
    if shape(en_list) != shape(ru_list):
        for a, b in zip(shape(en_list) + [None] * len(ru_list), shape(ru_list) + [None] * len(en_list)):
            if a != b:
                note(f'component tree differs: English {a}, Russian {b}')
                break
    for a, b in zip(en_list, ru_list):
        if a.name == b.name and bindings(a) != bindings(b):
            note(f'{a.name}: bindings differ: English {bindings(a)}, Russian {bindings(b)}')
        for prop in ('Images', 'ImageIndex', 'Style', 'Associate', 'Min', 'Max', 'Position',
                     'Checked', 'Down', 'Enabled', 'Visible', 'Selected', 'Align', 'Anchors',
                     'TabOrder', 'ActivePage', 'Text'):
            if a.name == b.name and a.get(prop) != b.get(prop):
                note(f'{a.name}.{prop} differs: English {a.get(prop)!r}, Russian {b.get(prop)!r}')

    controls, hints, ru_places = load_expectations(root / 'tests/editor/main_window_controls.inc')
    en_by, ru_by = {c.name: c for c in en_list}, {c.name: c for c in ru_list}
    en_start, ru_start = start_after_create(en_by), start_after_create(ru_by)
    for name, cls, parent, left, top, width, height, en_txt, ru_txt, start, lo, hi in controls:
        for lang, comps, starts, text in (('English', en_by, en_start, en_txt),
                                          ('Russian', ru_by, ru_start, ru_txt)):
            c = comps.get(name)
            if c is None:
                note(f'{lang}: {name} is missing')
                continue
            want_place = ru_places.get(name, (left, top, width, height)) if lang == 'Russian' \
                else (left, top, width, height)
            got = {
                'class': (c.cls, cls),
                'parent': (c.parent.name if c.parent else '', parent),
                'place': (place(c), tuple(want_place)),
                'text': (shown_text(c), text),
                'start': (starts[name], start),
                'range': ((c.get('Min', 0), c.get('Max', 0)) if c.cls == 'TUpDown' else (-1, -1),
                          (lo, hi)),
            }
            for what, (have, want) in got.items():
                if have != want:
                    note(f'{lang}: {name} {what} is {have!r}, the table says {want!r}')
    for name, en_hint, ru_hint in hints:
        for lang, comps, hint in (('English', en_by, en_hint), ('Russian', ru_by, ru_hint)):
            if name in comps and comps[name].get('Hint', '') != hint:
                note(f'{lang}: {name} hint is {comps[name].get("Hint", "")!r}, the table says {hint!r}')
    listed = {row[0] for row in controls}
    for c in en_list:
        if c.cls not in ('TImageList', 'TNimbrelEditorForm') and c.name not in listed:
            note(f'{c.name} ({c.cls}) is not in the expected-controls table')
    hinted = {row[0] for row in hints}
    for c in en_list:
        if c.get('Hint') and c.name not in hinted:
            note(f'{c.name} has a hint that the table does not list')

    icons = root / 'resources/icons'
    for c in en_list:
        if c.cls != 'TImageList':
            continue
        for item in c.get('Pictures', []):
            path = icons / (item['Name'] + '.png')
            if not path.exists():
                note(f'{c.name}: picture {path.name} is missing')
                continue
            w, h, depth, colour_type = png_size(path)
            if (w, h) != (c.get('Width'), c.get('Height')) or (depth, colour_type) != (8, 6):
                note(f'{c.name}: {path.name} is {w} x {h}, depth {depth}, colour type {colour_type}')

    frm = parse_description((root / 'resources/builder/frm.txt').read_text(encoding='ascii'))
    handlers = {v for c in walk(frm) for v in bindings(c).values()}
    for wanted in ('TntFormCreate', 'TntFormDestroy', 'btnBuildClick', 'btnUsedClick'):
        if wanted not in handlers:
            note(f'builder window: {wanted} is not bound')

    for p in problems:
        print(p)
    print(f'{len(en_list)} components checked, {len(problems)} problem(s)')
    return 1 if problems else 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except DescriptionError as e:
        print(e)
        sys.exit(1)
