#!/usr/bin/env python3
"""Writes the scope picture (assets/textures/scope.png): black around a clear round lens with
thin cross hairs, 512x512 RGBA. Run it again after changing the look."""
import math
import os
import struct
import zlib

SIZE = 512
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scope.png")


def pixel(x, y):
    c = (SIZE - 1) / 2.0
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy) / c
    if r > 0.96:
        return (0, 0, 0, 255)
    if r > 0.93:
        return (10, 10, 10, int(255 * (r - 0.93) / 0.03))
    line = abs(dx) < 1.0 or abs(dy) < 1.0
    thick = (abs(dx) < 3.0 and abs(dy) > SIZE * 0.18) or (abs(dy) < 3.0 and abs(dx) > SIZE * 0.18)
    if line or thick:
        return (0, 0, 0, 230)
    return (0, 0, 0, 0)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(OUT, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
