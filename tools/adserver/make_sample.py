#!/usr/bin/env python3
"""Writes the sample promotion pictures of tools/adserver/sample/promo (PNG, standard library only).

    python3 tools/adserver/make_sample.py

Each picture is a poster for one of the maker's (made-up) other games: a colour gradient, an
emblem and the game's title in a blocky pixel font.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 640, 400

# 5 x 7 glyphs, one string of five characters per row.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    " ": ["00000"] * 7,
}

POSTERS = [
    # file, title, top colour, bottom colour, emblem colour, emblem
    ("sky_rally.png", "SKY RALLY", (40, 110, 200), (150, 210, 255), (255, 200, 60), "circle"),
    ("city_dash.png", "CITY DASH", (200, 70, 40), (255, 170, 90), (40, 40, 60), "diamond"),
    ("tank_clash.png", "TANK CLASH", (40, 120, 70), (160, 210, 120), (230, 230, 230), "triangle"),
]


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0,
                                                               0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside(shape, x, y):
    cx, cy, r = W // 2, 165, 95
    dx, dy = x - cx, y - cy
    if shape == "circle":
        return dx * dx + dy * dy <= r * r
    if shape == "diamond":
        return abs(dx) + abs(dy) <= r
    # triangle pointing up
    return -r <= dy <= r * 0.8 and abs(dx) <= (dy + r) * 0.6


def poster(title, top, bottom, emblem, shape):
    pixels = [[0, 0, 0] * W for _ in range(H)]
    scale = 8
    text_w = len(title) * 6 * scale - scale
    tx, ty = (W - text_w) // 2, 300
    for y in range(H):
        t = y / (H - 1)
        base = [int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
        row = pixels[y]
        for x in range(W):
            c = base
            if inside(shape, x, y):
                c = emblem
            elif inside(shape, x - 8, y - 8):
                c = [v // 2 for v in base]  # the emblem's shadow
            if x < 10 or x >= W - 10 or y < 10 or y >= H - 10:
                c = (255, 255, 255)
            row[3 * x:3 * x + 3] = c
    for i, ch in enumerate(title):
        glyph = FONT[ch]
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit != "1":
                    continue
                for yy in range(scale):
                    for xx in range(scale):
                        x = tx + (i * 6 + gx) * scale + xx
                        y = ty + gy * scale + yy
                        for ox, oy, col in ((4, 4, (0, 0, 0)), (0, 0, (255, 255, 255))):
                            pixels[y + oy][3 * (x + ox):3 * (x + ox) + 3] = col
    return pixels


if __name__ == "__main__":
    out = os.path.join(HERE, "sample", "promo")
    os.makedirs(out, exist_ok=True)
    for name, title, top, bottom, emblem, shape in POSTERS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(W, H, poster(title, top, bottom, emblem, shape)))
        print("wrote", os.path.relpath(os.path.join(out, name)))
