#!/usr/bin/env python3
"""Draws the shop and upgrade windows' icons as 128x128 PNG files next to this script.

Plain Python (no imaging library): every icon is a list of filled shapes painted in order, each
sampled 4x4 per pixel for smooth edges. Run it again after changing a shape or a colour.
"""
import math
import os
import struct
import zlib

SIZE = 128
SS = 4  # samples per pixel along each axis


def png(path, pixels):
    height, width = len(pixels), len(pixels[0]) // 4
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(layers, width=SIZE, height=SIZE):
    """Coordinates: y from -1 (bottom) to 1 (top); x spans the same units (-w/h .. w/h)."""
    aspect = width / height
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            r = g = b = a = 0.0
            for shape, color in layers:
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        x = (((px + (sx + 0.5) / SS) / width) * 2 - 1) * aspect
                        y = 1 - ((py + (sy + 0.5) / SS) / height) * 2
                        if shape(x, y):
                            hits += 1
                if not hits:
                    continue
                cov = hits / (SS * SS) * color[3] / 255
                # "over" compositing, straight alpha
                na = cov + a * (1 - cov)
                if na > 0:
                    r = (color[0] * cov + r * a * (1 - cov)) / na
                    g = (color[1] * cov + g * a * (1 - cov)) / na
                    b = (color[2] * cov + b * a * (1 - cov)) / na
                a = na
            row += [int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)]
        rows.append(row)
    return rows


def circle(cx, cy, rad):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rrect(x0, y0, x1, y1, rad):
    def f(x, y):
        qx = max(x0 + rad - x, 0, x - (x1 - rad))
        qy = max(y0 + rad - y, 0, y - (y1 - rad))
        return x0 <= x <= x1 and y0 <= y <= y1 and qx * qx + qy * qy <= rad * rad
    return f


def polygon(points):
    def f(x, y):
        inside = False
        n = len(points)
        for i in range(n):
            x0, y0 = points[i]
            x1, y1 = points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
                inside = not inside
        return inside
    return f


def thick_line(points, width):
    def seg(x, y, a, b):
        ax, ay = a
        bx, by = b
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= width * width
    return lambda x, y: any(seg(x, y, points[i], points[i + 1]) for i in range(len(points) - 1))


def heart(scale, dy=0.0):
    def f(x, y):
        x, y = x / scale, (y - dy) / scale
        return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0
    return f


def star(points, inner, outer, rot=0.0):
    pts = []
    for i in range(points * 2):
        ang = rot + math.pi * i / points
        rad = outer if i % 2 == 0 else inner
        pts.append((rad * math.sin(ang), rad * math.cos(ang)))
    return polygon(pts)


WHITE = (255, 255, 255, 255)
SHADOW = (0, 0, 0, 70)
ICONS = {
    "health": [
        (heart(0.74, -0.06), SHADOW),
        (heart(0.72, -0.0), (226, 58, 72, 255)),
        (heart(0.5, 0.06), (244, 96, 104, 255)),
        (circle(-0.3, 0.3, 0.12), (255, 210, 210, 255)),
    ],
    "damage": [
        (star(8, 0.42, 0.95, 0.2), (232, 98, 36, 255)),
        (star(8, 0.3, 0.68, 0.2), (250, 168, 52, 255)),
        (circle(0, 0, 0.26), (255, 232, 150, 255)),
    ],
    "firerate": [
        (polygon([(0.18, 0.95), (-0.55, -0.08), (-0.05, -0.08), (-0.22, -0.95), (0.58, 0.12), (0.06, 0.12), (0.3, 0.95)]),
         (250, 204, 40, 255)),
        (polygon([(0.14, 0.78), (-0.38, 0.0), (0.02, 0.0), (-0.08, -0.6), (0.4, 0.06), (0.0, 0.06)]),
         (255, 236, 130, 255)),
    ],
    "coin": [
        (circle(0, 0, 0.92), (196, 132, 20, 255)),
        (circle(0, 0.04, 0.86), (250, 196, 44, 255)),
        (ring(0, 0.04, 0.56, 0.66), (214, 152, 26, 255)),
        (rrect(-0.12, -0.34, 0.12, 0.42, 0.06), (214, 152, 26, 255)),
    ],
    "ad": [
        (rrect(-0.92, -0.68, 0.92, 0.68, 0.22), (62, 170, 96, 255)),
        (rrect(-0.84, -0.6, 0.84, 0.6, 0.16), (84, 198, 118, 255)),
        (polygon([(-0.26, 0.38), (-0.26, -0.38), (0.42, 0.0)]), WHITE),
    ],
    "lock": [
        (lambda x, y: y >= 0.2 and ring(0, 0.22, 0.34, 0.52)(x, y), (205, 210, 220, 255)),
        (rrect(-0.52, 0.0, -0.34, 0.24, 0.0), (205, 210, 220, 255)),
        (rrect(0.34, 0.0, 0.52, 0.24, 0.0), (205, 210, 220, 255)),
        (rrect(-0.68, -0.9, 0.68, 0.08, 0.14), (160, 168, 184, 255)),
        (rrect(-0.6, -0.82, 0.6, 0.0, 0.1), (196, 202, 214, 255)),
        (circle(0, -0.34, 0.13), (90, 96, 110, 255)),
        (rrect(-0.05, -0.66, 0.05, -0.36, 0.03), (90, 96, 110, 255)),
    ],
    "check": [
        (circle(0, 0, 0.92), (52, 176, 92, 255)),
        (thick_line([(-0.48, 0.02), (-0.14, -0.34), (0.5, 0.34)], 0.13), WHITE),
    ],
}

# Tile backgrounds of the skin tab, 150 x 170 (drawn at half the tile's canvas size).
TILE_W, TILE_H = 150, 170
TA = TILE_W / TILE_H
TILES = {
    "tile_normal": [
        (rrect(-TA, -1, TA, 1, 0.2), (27, 49, 87, 255)),
        (rrect(-TA + 0.03, -0.97, TA - 0.03, 0.97, 0.18), (31, 56, 98, 255)),
    ],
    "tile_equipped": [
        (rrect(-TA, -1, TA, 1, 0.2), (255, 200, 61, 255)),
        (rrect(-TA + 0.07, -0.93, TA - 0.07, 0.93, 0.15), (33, 62, 110, 255)),
    ],
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, layers in ICONS.items():
        png(os.path.join(here, name + ".png"), render(layers))
        print("wrote", name + ".png")
    for name, layers in TILES.items():
        png(os.path.join(here, name + ".png"), render(layers, TILE_W, TILE_H))
        print("wrote", name + ".png")
