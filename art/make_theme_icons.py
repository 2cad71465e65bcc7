#!/usr/bin/env python3
"""Builds the desktop's theme icons from the one picture in art/: PNGs at the
usual sizes, scaled pixel by pixel, and a scalable SVG with one square per
pixel, laid out as the hicolor theme wants them:
  OUT/SIZExSIZE/apps/NAME.png, OUT/scalable/apps/NAME.svg
Usage: make_theme_icons.py hardpoint-editor.xpm OUT NAME
The files carry no time or other varying data, so a build is reproducible."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icon import PALETTE, SIZE, read_xpm  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png(pixels, size):
    """RGBA PNG of the picture at size x size, nearest pixel."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # no filter
        source = pixels[y * SIZE // size]
        for x in range(size):
            p = source[x * SIZE // size]
            rows += bytes((0, 0, 0, 0)) if p is None else bytes(PALETTE[p] + (255,))
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b''))


def svg(pixels):
    """The picture as squares, runs of one colour along a row merged."""
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
             f'viewBox="0 0 {SIZE} {SIZE}" shape-rendering="crispEdges">']
    for y, row in enumerate(pixels):
        x = 0
        while x < SIZE:
            p = row[x]
            run = 1
            while x + run < SIZE and row[x + run] == p:
                run += 1
            if p is not None:
                r, g, b = PALETTE[p]
                parts.append(f'<rect x="{x}" y="{y}" width="{run}" height="1" '
                             f'fill="#{r:02x}{g:02x}{b:02x}"/>')
            x += run
    parts.append('</svg>')
    return '\n'.join(parts) + '\n'


def main(src, out, name):
    pixels = read_xpm(src)
    for size in SIZES:
        folder = os.path.join(out, f'{size}x{size}', 'apps')
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + '.png'), 'wb') as f:
            f.write(png(pixels, size))
    folder = os.path.join(out, 'scalable', 'apps')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + '.svg'), 'w') as f:
        f.write(svg(pixels))


if __name__ == '__main__':
    main(*sys.argv[1:4])
