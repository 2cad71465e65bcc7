#!/usr/bin/env python3
"""Builds the Windows application icon (32 x 32, 16 colours) from the XPM
the Linux host uses, so both show the same picture. Every XPM colour must be
one of the standard 16; "None" is transparent.
Usage: make_icon.py hardpoint-editor.xpm app_icon.ico"""
import re
import struct
import sys

# The standard 16-colour palette, in its usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
SIZE = 32


def read_xpm(path):
    strings = re.findall(r'"([^"]*)"', open(path).read())
    width, height, colours, per_pixel = map(int, strings[0].split()[:4])
    if (width, height, per_pixel) != (SIZE, SIZE, 1):
        sys.exit(f'{path}: need a {SIZE} x {SIZE} XPM with one character per pixel')
    index = {}
    for line in strings[1:1 + colours]:
        key, value = line[0], line[1:].split()[-1]
        if value.lower() == 'none':
            index[key] = None
            continue
        rgb = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
        if rgb not in PALETTE:
            sys.exit(f'{path}: colour {value} is not one of the 16')
        index[key] = PALETTE.index(rgb)
    rows = strings[1 + colours:1 + colours + height]
    return [[index[ch] for ch in row] for row in rows]


def main(src, dst):
    pixels = read_xpm(src)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bitmaps are stored bottom-up
        colours = [0 if p is None else p for p in row]
        for x in range(0, SIZE, 2):
            xor.append(colours[x] << 4 | colours[x + 1])
        bits = 0
        for p in row:
            bits = bits << 1 | (p is None)
        mask += bits.to_bytes(SIZE // 8, 'big')
    palette = b''.join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    icondir = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    with open(dst, 'wb') as out:
        out.write(icondir + entry + image)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
