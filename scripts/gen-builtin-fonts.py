#!/usr/bin/env python3
"""Writes database/entities/fonts/OdBuiltInFontData.cpp: the engine's three built-in SHX fonts
(default text font, GDT symbol font, blank font) in the in-memory table form that
OdShxFont::initFromTable reads: count x {code u16, offset u32} followed by the data bytes, all
little-endian. The text fonts' data is the image of a "1.1" shape file; its size is fixed, so the
definitions are padded with zero bytes.

Glyphs are single strokes on a grid 4 wide, 7 high above the baseline and 2 below, scaled by 3
(above 21, below 6, advance 18). A stroke is a list of "x,y" points; "C x,y,r" is a full circle.
"""

import sys

SCALE = 3
ADVANCE = 18
ABOVE, BELOW, MODES = 21, 6, 2

GLYPHS = {
    ' ': '',
    '!': '2,7 2,2 | 2,0 2,1',
    '"': '1,7 1,5 | 3,7 3,5',
    '#': '1,0 1,7 | 3,0 3,7 | 0,2 4,2 | 0,5 4,5',
    '$': '4,6 1,6 0,5 1,4 3,4 4,3 3,1 0,1 | 2,7 2,0',
    '%': '0,0 4,7 | 0,7 0,6 1,6 1,7 0,7 | 3,1 3,0 4,0 4,1 3,1',
    '&': '4,0 1,5 1,6 2,7 3,6 3,5 0,2 0,1 1,0 2,0 4,2',
    "'": '2,7 2,5',
    '(': '3,7 2,6 1,4 1,3 2,1 3,0',
    ')': '1,7 2,6 3,4 3,3 2,1 1,0',
    '*': '2,6 2,2 | 0,5 4,3 | 0,3 4,5',
    '+': '2,6 2,2 | 0,4 4,4',
    ',': '2,1 2,0 1,-1',
    '-': '0,4 4,4',
    '.': '2,0 2,1',
    '/': '0,0 4,7',
    '0': '1,0 0,1 0,6 1,7 3,7 4,6 4,1 3,0 1,0 | 0,1 4,6',
    '1': '1,6 2,7 2,0 | 1,0 3,0',
    '2': '0,6 1,7 3,7 4,6 4,4 0,0 4,0',
    '3': '0,6 1,7 3,7 4,6 4,5 3,4 4,3 4,1 3,0 1,0 0,1 | 1,4 3,4',
    '4': '3,0 3,7 0,2 4,2',
    '5': '4,7 0,7 0,4 3,4 4,3 4,1 3,0 1,0 0,1',
    '6': '4,6 3,7 1,7 0,6 0,1 1,0 3,0 4,1 4,3 3,4 0,4',
    '7': '0,7 4,7 1,0',
    '8': '1,4 0,5 0,6 1,7 3,7 4,6 4,5 3,4 1,4 0,3 0,1 1,0 3,0 4,1 4,3 3,4',
    '9': '0,1 1,0 3,0 4,1 4,6 3,7 1,7 0,6 0,4 1,3 4,3',
    ':': '2,4 2,5 | 2,0 2,1',
    ';': '2,4 2,5 | 2,1 2,0 1,-1',
    '<': '4,6 0,4 4,2',
    '=': '0,5 4,5 | 0,3 4,3',
    '>': '0,6 4,4 0,2',
    '?': '0,6 1,7 3,7 4,6 4,5 2,3 2,2 | 2,0 2,1',
    '@': '3,2 1,2 1,5 3,5 3,2 4,2 4,6 3,7 1,7 0,6 0,1 1,0 4,0',
    'A': '0,0 2,7 4,0 | 1,3 3,3',
    'B': '0,0 0,7 3,7 4,6 4,5 3,4 0,4 | 3,4 4,3 4,1 3,0 0,0',
    'C': '4,6 3,7 1,7 0,6 0,1 1,0 3,0 4,1',
    'D': '0,0 0,7 3,7 4,6 4,1 3,0 0,0',
    'E': '4,7 0,7 0,0 4,0 | 0,4 3,4',
    'F': '4,7 0,7 0,0 | 0,4 3,4',
    'G': '4,6 3,7 1,7 0,6 0,1 1,0 3,0 4,1 4,3 2,3',
    'H': '0,0 0,7 | 4,0 4,7 | 0,4 4,4',
    'I': '1,7 3,7 | 2,7 2,0 | 1,0 3,0',
    'J': '4,7 4,1 3,0 1,0 0,1',
    'K': '0,0 0,7 | 4,7 0,3 | 1,4 4,0',
    'L': '0,7 0,0 4,0',
    'M': '0,0 0,7 2,4 4,7 4,0',
    'N': '0,0 0,7 4,0 4,7',
    'O': '1,0 0,1 0,6 1,7 3,7 4,6 4,1 3,0 1,0',
    'P': '0,0 0,7 3,7 4,6 4,5 3,4 0,4',
    'Q': '1,0 0,1 0,6 1,7 3,7 4,6 4,1 3,0 1,0 | 2,2 4,0',
    'R': '0,0 0,7 3,7 4,6 4,5 3,4 0,4 | 2,4 4,0',
    'S': '4,6 3,7 1,7 0,6 0,5 1,4 3,4 4,3 4,1 3,0 1,0 0,1',
    'T': '0,7 4,7 | 2,7 2,0',
    'U': '0,7 0,1 1,0 3,0 4,1 4,7',
    'V': '0,7 2,0 4,7',
    'W': '0,7 1,0 2,4 3,0 4,7',
    'X': '0,0 4,7 | 0,7 4,0',
    'Y': '0,7 2,4 4,7 | 2,4 2,0',
    'Z': '0,7 4,7 0,0 4,0',
    '[': '3,7 1,7 1,0 3,0',
    '\\': '0,7 4,0',
    ']': '1,7 3,7 3,0 1,0',
    '^': '0,5 2,7 4,5',
    '_': '0,-1 4,-1',
    '`': '1,7 2,6',
    'a': '4,5 4,0 | 4,4 3,5 1,5 0,4 0,1 1,0 3,0 4,1',
    'b': '0,7 0,0 | 0,4 1,5 3,5 4,4 4,1 3,0 1,0 0,1',
    'c': '4,4 3,5 1,5 0,4 0,1 1,0 3,0 4,1',
    'd': '4,7 4,0 | 4,4 3,5 1,5 0,4 0,1 1,0 3,0 4,1',
    'e': '0,3 4,3 4,4 3,5 1,5 0,4 0,1 1,0 3,0 4,1',
    'f': '4,7 3,7 2,6 2,0 | 1,5 3,5',
    'g': '4,5 4,-1 3,-2 1,-2 0,-1 | 4,4 3,5 1,5 0,4 0,1 1,0 3,0 4,1',
    'h': '0,7 0,0 | 0,4 1,5 3,5 4,4 4,0',
    'i': '2,5 2,0 | 2,6 2,7',
    'j': '3,5 3,-1 2,-2 1,-2 | 3,6 3,7',
    'k': '0,7 0,0 | 4,5 0,2 | 1,3 4,0',
    'l': '2,7 2,0',
    'm': '0,0 0,5 | 0,4 1,5 2,4 2,0 | 2,4 3,5 4,4 4,0',
    'n': '0,0 0,5 | 0,4 1,5 3,5 4,4 4,0',
    'o': '1,0 0,1 0,4 1,5 3,5 4,4 4,1 3,0 1,0',
    'p': '0,5 0,-2 | 0,4 1,5 3,5 4,4 4,1 3,0 1,0 0,1',
    'q': '4,5 4,-2 | 4,4 3,5 1,5 0,4 0,1 1,0 3,0 4,1',
    'r': '0,0 0,5 | 0,3 2,5 4,5',
    's': '4,4 3,5 1,5 0,4 1,3 3,2 4,1 3,0 1,0 0,1',
    't': '2,7 2,1 3,0 4,0 | 1,5 3,5',
    'u': '0,5 0,1 1,0 3,0 4,1 | 4,5 4,0',
    'v': '0,5 2,0 4,5',
    'w': '0,5 1,0 2,3 3,0 4,5',
    'x': '0,0 4,5 | 0,5 4,0',
    'y': '0,5 2,0 | 4,5 1,-2',
    'z': '0,5 4,5 0,0 4,0',
    '{': '3,7 2,7 1,6 1,5 0,4 1,3 1,1 2,0 3,0',
    '|': '2,7 2,-1',
    '}': '1,7 2,7 3,6 3,5 4,4 3,3 3,1 2,0 1,0',
    '~': '0,5 1,6 3,5 4,6',
}

DEGREE = 'C 2,6,1'
PLUS_MINUS = '2,6 2,2 | 0,4 4,4 | 0,0 4,0'
DIAMETER = 'C 2,3,2 | 0,0 4,6'
GDT_SYMBOLS = {
    130: '0,0 4,0 | 2,0 2,6',      # perpendicularity
    131: '0,0 2,6 | 2,0 4,6',      # parallelism
    132: '0,1 3,1 4,4 1,4 0,1',    # flatness
}

DIRECTIONS = [(2, 0), (2, 1), (2, 2), (1, 2), (0, 2), (-1, 2), (-2, 2), (-2, 1),
              (-2, 0), (-2, -1), (-2, -2), (-1, -2), (0, -2), (1, -2), (2, -2), (2, -1)]


def signed(value):
    assert -128 <= value <= 127, value
    return value & 0xFF


def segment(dx, dy):
    """One vector byte when the step is a direction times a length of 1 to 15, else code 8."""
    for index, (ux, uy) in enumerate(DIRECTIONS):
        for length in range(1, 16):
            # Directions are stored doubled so that the half steps stay integral.
            if ux * length == 2 * dx and uy * length == 2 * dy:
                return [(length << 4) | index]
    return [8, signed(dx), signed(dy)]


def encode(strokes):
    code = []
    pen = (0, 0)
    for stroke in [s.strip() for s in strokes.split('|') if s.strip()]:
        if stroke.startswith('C '):
            cx, cy, r = (int(v) for v in stroke[2:].split(','))
            start = (SCALE * (cx + r), SCALE * cy)
            code += [2] + segment(start[0] - pen[0], start[1] - pen[1]) + [1, 10, SCALE * r, 0]
            pen = start
            continue
        points = [tuple(SCALE * int(v) for v in p.split(',')) for p in stroke.split()]
        code += [2] + segment(points[0][0] - pen[0], points[0][1] - pen[1]) + [1]
        pen = points[0]
        for point in points[1:]:
            code += segment(point[0] - pen[0], point[1] - pen[1])
            pen = point
    code += [2] + segment(ADVANCE - pen[0], -pen[1])
    return [0] + [b for b in code if b is not None] + [0]


def shape_file(shapes, data_size):
    """Image of a "1.1" shape file holding the shapes, padded to data_size; returns the image and
    each code's offset in it."""
    header = b'AutoCAD-86 shapes 1.1\r\n\x1a'
    codes = sorted(shapes)
    index = bytearray()
    for code in codes:
        index += code.to_bytes(2, 'little') + len(shapes[code]).to_bytes(2, 'little')
    image = bytearray(header)
    image += codes[0].to_bytes(2, 'little') + codes[-1].to_bytes(2, 'little')
    image += len(codes).to_bytes(2, 'little') + index
    offsets = {}
    for code in codes:
        offsets[code] = len(image)
        image += bytes(shapes[code])
    assert len(image) <= data_size, (len(image), data_size)
    image += bytes(data_size - len(image))
    return image, offsets


def table(shapes, data_size):
    image, offsets = shape_file(shapes, data_size)
    entries = bytearray()
    for code in sorted(offsets):
        entries += code.to_bytes(2, 'little') + offsets[code].to_bytes(4, 'little')
    return entries + image


def text_font(name, symbols):
    shapes = {0: list(name.encode()) + [0, ABOVE, BELOW, MODES, 0],
              10: [0, 2, 8, 0, signed(-30), 0]}
    for char, strokes in GLYPHS.items():
        shapes[ord(char)] = encode(strokes)
    shapes.update(symbols)
    return shapes


def main(output):
    default = text_font('default', {256: encode(DEGREE), 257: encode(PLUS_MINUS),
                                    258: encode(DIAMETER)})
    signs = {256: encode(DEGREE), 257: encode(PLUS_MINUS), 258: encode(DIAMETER)}
    gdt = text_font('gdt', {**signs, 126: encode(DEGREE), 96: encode(PLUS_MINUS),
                            110: encode(DIAMETER)})
    gdt.update({code: encode(strokes) for code, strokes in GDT_SYMBOLS.items()})
    blank = [0, 2, 8, ADVANCE, 0, 0] + [0] * 4
    fonts = [('odBuiltInDefaultFont', table(default, 4998)),
             ('odBuiltInGdtFont', table(gdt, 4832)),
             ('odBuiltInBlankFont', (32).to_bytes(2, 'little') + (0).to_bytes(4, 'little') +
              bytes(blank))]
    with open(output, 'w') as out:
        out.write('// Generated by scripts/gen-builtin-fonts.py; edit the script, not this file.\n')
        out.write('#include "database/entities/fonts/OdBuiltInFontData.h"\n\n')
        out.write('// clang-format off\n')
        for name, data in fonts:
            out.write(f'const OdUInt8 {name}[{len(data)}] = {{\n')
            for start in range(0, len(data), 24):
                out.write('  ' + ', '.join(str(b) for b in data[start:start + 24]) + ',\n')
            out.write('};\n\n')
        out.write('// clang-format on\n')


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'database/entities/fonts/OdBuiltInFontData.cpp')
