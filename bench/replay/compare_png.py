#!/usr/bin/env python3
"""Compares the window's screenshot (RGB, 640 x 350 with square pixels at scale 1) with a
headless shot (indexed, the EGA colours as palette), pixel by pixel. Pixels within a box
around the pointer, when given as X Y, are left out: the window draws the pointer, the page
does not hold it. Prints the count of differing pixels; exit code 0 when there are none."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, chunks, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0, path
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + length
    raw = zlib.decompress(chunks)
    bpp = {2: 3, 3: 1, 6: 4}[colour]
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    pixels = []
    for line in rows:
        for x in range(width):
            if colour == 3:
                pixels.append(palette[line[x]])
            else:
                pixels.append(tuple(line[x * bpp:x * bpp + 3]))
    return width, height, pixels


def main():
    w1, h1, a = read_png(sys.argv[1])
    w2, h2, b = read_png(sys.argv[2])
    if (w1, h1) != (w2, h2):
        print(f"sizes differ: {w1}x{h1} and {w2}x{h2}")
        return 1
    px, py = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (-100, -100)
    differ = 0
    for i, (p, q) in enumerate(zip(a, b)):
        x, y = i % w1, i // w1
        if px - 2 <= x <= px + 16 and py - 2 <= y <= py + 24:
            continue
        if p != q:
            differ += 1
    print(f"{differ} pixels differ")
    return 0 if differ == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
