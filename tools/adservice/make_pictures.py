#!/usr/bin/env python3
"""Draws the sample ad pictures of the local ad service (plain PNG, no libraries needed)."""
import math
import struct
import sys
import zlib
from pathlib import Path


def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def racer(x, y, w=640, h=360):
    """A sunset over the city with a red car on the road."""
    u, v = x / w, y / h
    horizon = 0.62
    if v < horizon:
        sky = mix((40, 30, 90), (250, 140, 60), v / horizon)
        sun = math.hypot(u - 0.7, v - 0.5)
        if sun < 0.09:
            sky = mix((255, 230, 120), sky, sun / 0.09)
        # towers
        for i, (cx, top, wd) in enumerate([(0.08, 0.30, 0.06), (0.18, 0.22, 0.05), (0.3, 0.36, 0.07),
                                           (0.45, 0.18, 0.05), (0.86, 0.28, 0.07), (0.95, 0.4, 0.05)]):
            if abs(u - cx) < wd / 2 and v > top:
                sky = (25 + i * 4, 25, 45)
                if int(x / 6) % 2 == 0 and int(y / 9) % 3 == 0:
                    sky = (250, 210, 110)
        return sky
    road = mix((60, 60, 70), (30, 30, 35), (v - horizon) / (1 - horizon))
    if abs(u - 0.5) < 0.006 + (v - horizon) * 0.02 and int(v * 60) % 2 == 0:
        road = (240, 220, 90)
    # the car: body, cabin, wheels
    bx, by = (u - 0.5) / 0.22, (v - 0.8) / 0.08
    if abs(bx) < 1 and abs(by) < 1:
        road = (200, 30, 40)
    cx, cy = (u - 0.5) / 0.12, (v - 0.7) / 0.05
    if abs(cx) < 1 and abs(cy) < 1:
        road = (120, 170, 220) if abs(cx) < 0.85 else (200, 30, 40)
    for wx in (0.38, 0.62):
        if math.hypot((u - wx) * w, (v - 0.88) * h) < 14:
            road = (15, 15, 15)
    return road


def banner(x, y, w=320, h=50):
    u = x / w
    c = mix((20, 90, 160), (40, 170, 120), u)
    if math.hypot(x - 25, y - 25) < 18:
        c = (250, 200, 40)
    return c


def main(out):
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    png(out / "city-racer.png", 640, 360, lambda x, y: racer(x, y))
    png(out / "sky-coins.png", 640, 360, lambda x, y: mix((20, 120, 60), (250, 210, 60), y / 360)
        if math.hypot(x - 320, y - 180) > 90 else (255, 215, 0))
    png(out / "banner-arcade.png", 320, 50, lambda x, y: banner(x, y))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent / "content" / "pictures")
