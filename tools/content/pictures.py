"""Small pictures drawn in code: shapes given as signed distance functions (negative inside, in
pixels), rendered with smooth edges, and written as RGBA PNG files.

A shape is a function (x, y) -> distance, with y down from the top-left corner. `union`,
`subtract` and `intersect` combine shapes; `draw` paints a fill colour with a dark outline around
it on a transparent picture."""

import math
import struct
import zlib


# --- shapes ---------------------------------------------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def box(cx, cy, hw, hh, radius=0.0):
    """A rectangle of half sizes hw, hh, its corners rounded by `radius`."""
    def d(x, y):
        qx = abs(x - cx) - hw + radius
        qy = abs(y - cy) - hh + radius
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - radius
    return d


def segment(ax, ay, bx, by, width):
    """A stroke from a to b with round ends."""
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * h, py - vy * h) - width / 2
    return d


def polygon(points):
    """A closed polygon (any winding)."""
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * h, py - vy * h))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -best if inside else best
    return d


def star(cx, cy, outer, inner, points=5, turn=-90):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def grow(shape, by):
    return lambda x, y: shape(x, y) - by


# --- pictures -------------------------------------------------------------------------------------

class Picture:
    def __init__(self, width, height=None):
        self.width = width
        self.height = height or width
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.width * self.height)]

    def paint(self, shape, color, soft=1.0):
        """Lays `color` (r, g, b, a; 0..255) over the picture where `shape` is."""
        r, g, b, a = [c / 255.0 for c in color]
        for y in range(self.height):
            row = y * self.width
            for x in range(self.width):
                d = shape(x + 0.5, y + 0.5)
                if d >= soft:
                    continue
                cover = a * min(1.0, 0.5 - d / (2 * soft)) if d > -soft else a
                if cover <= 0:
                    continue
                p = self.px[row + x]
                out_a = cover + p[3] * (1 - cover)
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * cover + p[i] * p[3] * (1 - cover)) / out_a if out_a else 0
                p[3] = out_a

    def paint_rows(self, color_of_row):
        """A vertical gradient: `color_of_row(v)` for v = 0 (top) .. 1 (bottom)."""
        for y in range(self.height):
            c = [v / 255.0 for v in color_of_row(y / max(1, self.height - 1))]
            for x in range(self.width):
                self.px[y * self.width + x] = list(c)

    def png(self):
        rows = []
        for y in range(self.height):
            row = bytearray([0])
            for x in range(self.width):
                p = self.px[y * self.width + x]
                row += bytes(max(0, min(255, int(round(v * 255)))) for v in p)
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


WHITE = (255, 255, 255, 255)
OUTLINE = (16, 20, 28, 190)


def draw(shape, size=128, fill=WHITE, outline=OUTLINE, outline_width=5.0):
    """An icon: `shape` in `fill` over a dark outline, on transparency."""
    p = Picture(size)
    if outline:
        p.paint(grow(shape, outline_width), outline)
    p.paint(shape, fill)
    return p
