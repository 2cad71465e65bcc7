#!/usr/bin/env python3
"""Builds the Windows application icon (32 x 32, 16 colours) from
app_icon.txt, one character per pixel:
  .  transparent   W white   K black   B blue   R red
Usage: make_icon.py app_icon.txt app_icon.ico"""
import struct
import sys

# The standard 16-colour palette (R, G, B), in its usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
INDEX = {'.': 0, 'K': 0, 'R': 9, 'B': 12, 'W': 15}
SIZE = 32


def main(src, dst):
    rows = [line.rstrip('\n') for line in open(src)]
    if len(rows) != SIZE or any(len(r) != SIZE for r in rows):
        sys.exit(f'{src}: need {SIZE} lines of {SIZE} characters')
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        for x in range(0, SIZE, 2):
            xor.append(INDEX[row[x]] << 4 | INDEX[row[x + 1]])
        bits = 0
        for ch in row:
            bits = bits << 1 | (ch == '.')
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
