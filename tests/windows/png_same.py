#!/usr/bin/env python3
"""png_same.py A.png B.png - whether two palette PNG pictures are the same
picture: the same size, the same colour number at every pixel and the same
palette, whatever their compression, filters and chunk layout. Exit 0 when
they are, 1 (saying how they differ) when not, 2 when one cannot be read."""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header, palette = 8, b"", None, None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if colour != 3 or interlace != 0 or depth not in (1, 2, 4, 8):
        raise ValueError("not a plain palette picture")
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - 1] if i > 0 else 0
            up, corner = previous[i], previous[i - 1] if i > 0 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        per = 8 // depth
        rows.append([(line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1) for x in range(width)])
        previous = line
    return width, height, rows, palette


def main():
    try:
        a, b = read(sys.argv[1]), read(sys.argv[2])
    except (OSError, ValueError, zlib.error, struct.error, TypeError) as e:
        print(f"png_same: {e}")
        return 2
    if a[:2] != b[:2]:
        print(f"sizes differ: {a[0]}x{a[1]} and {b[0]}x{b[1]}")
        return 1
    if a[3] != b[3]:
        print(f"palettes differ: {a[3]} and {b[3]}")
        return 1
    for y, (ra, rb) in enumerate(zip(a[2], b[2])):
        if ra != rb:
            x = next(i for i in range(len(ra)) if ra[i] != rb[i])
            print(f"pixels differ first at ({x}, {y}): colour {ra[x]} and {rb[x]}")
            return 1
    return 0


sys.exit(main())
