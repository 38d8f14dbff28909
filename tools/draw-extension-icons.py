#!/usr/bin/env python3
"""Draws the extension's toolbar icons (an orange tile with a white plate) as PNG files."""
import struct
import sys
import zlib
from pathlib import Path

ORANGE = bytes([232, 106, 51, 255])
WHITE = bytes([255, 255, 255, 255])
CLEAR = bytes([0, 0, 0, 0])


def pixel(size, x, y):
    corner = size * 0.22
    cx = min(max(x + 0.5, corner), size - corner)
    cy = min(max(y + 0.5, corner), size - corner)
    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > corner * corner:
        return CLEAR
    u, v = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
    distance = (u * u + v * v) ** 0.5
    # The plate's rim and its well.
    if 0.26 <= distance <= 0.34 or distance <= 0.16:
        return WHITE
    return ORANGE


def png(size):
    raw = b"".join(b"\0" + b"".join(pixel(size, x, y) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "extension/icons")
    for size in (16, 32, 48, 128):
        (folder / f"cuvo-{size}.png").write_bytes(png(size))
