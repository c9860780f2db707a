#!/usr/bin/env python3
"""Draws storno.ico, the program's icon: a till receipt with a red arrow turning back over it,
at 16, 32 and 48 pixels (32-bit colour with alpha). Run it again after changing the drawing:
    python3 app/win32/make_icon.py app/win32/storno.ico
"""
import struct
import sys

PAPER = (255, 255, 255, 255)
EDGE = (90, 90, 90, 255)
INK = (120, 120, 120, 255)
ARROW = (200, 30, 30, 255)
CLEAR = (0, 0, 0, 0)


def draw(size):
    px = [[CLEAR] * size for _ in range(size)]
    s = size / 32.0

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), max(int(y1 * s), int(y0 * s) + 1)):
            for x in range(int(x0 * s), max(int(x1 * s), int(x0 * s) + 1)):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = colour

    # The receipt, with its torn lower edge.
    rect(6, 2, 22, 28, EDGE)
    rect(7, 3, 21, 27, PAPER)
    for k in range(4):
        rect(7 + 4 * k, 27, 9 + 4 * k, 28, CLEAR)
    for line in range(5):
        rect(9, 6 + 4 * line, 19 - 3 * (line % 2), 7 + 4 * line, INK)
    # The arrow going back: a bar from the right with its head pointing left.
    rect(14, 17, 29, 21, ARROW)
    rect(25, 11, 29, 21, ARROW)
    for k in range(6):
        rect(9 + k, 19 - k, 10 + k, 20 + k, ARROW)
    return px


def image(size):
    px = draw(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b''
    for y in reversed(range(size)):
        for r, g, b, a in px[y]:
            rows += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    return header + rows + b'\0' * (mask_row * size)


def main(path):
    sizes = (16, 32, 48)
    images = [image(n) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'storno.ico')
