#!/usr/bin/env python3
"""Draws the weapon icons (weapon bar, shop, reward windows) as 128x128 PNG files next to this
script, and writes their Sprite assets one folder up. Side views of each gun, muzzle to the right.

Plain Python (no imaging library): each icon is a list of filled shapes painted in order, each
sampled 4x4 per pixel for smooth edges. Run it again after changing a shape or a colour.
"""
import json
import os
import struct
import zlib

SIZE = 256
SS = 4
HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(layers):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = a = 0.0
            for shape, color in layers:
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        x = ((px + (sx + 0.5) / SS) / SIZE) * 2 - 1
                        y = 1 - ((py + (sy + 0.5) / SS) / SIZE) * 2
                        if shape(x, y):
                            hits += 1
                if not hits:
                    continue
                cov = hits / (SS * SS) * color[3] / 255
                na = cov + a * (1 - cov)
                if na > 0:
                    r = (color[0] * cov + r * a * (1 - cov)) / na
                    g = (color[1] * cov + g * a * (1 - cov)) / na
                    b = (color[2] * cov + b * a * (1 - cov)) / na
                a = na
            row += [int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)]
        rows.append(row)
    return rows


def box(x0, y0, x1, y1, rad=0.0):
    def f(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        if rad <= 0:
            return True
        cx = min(max(x, x0 + rad), x1 - rad)
        cy = min(max(y, y0 + rad), y1 - rad)
        return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad
    return f


def circle(cx, cy, rad):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad


def poly(points):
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


def hexc(h, a=255):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


OUT = hexc("#0A1426")  # outline, the HUD's dark navy
DARK = hexc("#2B3138")
GUN = hexc("#59626E")
LIGHT = hexc("#9AA5B1")


def outlined(shapes, grow=0.06):
    """Each shape drawn over a darker copy of itself grown by `grow`, for contrast on any slot."""
    layers = []
    for kind, args, color in shapes:
        if kind == "box":
            x0, y0, x1, y1, *rest = args
            layers.append((box(x0 - grow, y0 - grow, x1 + grow, y1 + grow, (rest[0] if rest else 0) + grow), OUT))
        elif kind == "circle":
            cx, cy, rad = args
            layers.append((circle(cx, cy, rad + grow), OUT))
    for kind, args, color in shapes:
        if kind == "box":
            layers.append((box(*args), color))
        elif kind == "circle":
            layers.append((circle(*args), color))
        elif kind == "poly":
            layers.append((poly(args), color))
    return layers


ICONS = {
    "MinigunIcon": [("box", (-0.8, -0.25, -0.2, 0.25, 0.08), GUN), ("box", (-0.2, -0.2, 0.85, -0.08), DARK),
                    ("box", (-0.2, -0.06, 0.85, 0.06), DARK), ("box", (-0.2, 0.08, 0.85, 0.2), DARK),
                    ("box", (0.1, -0.26, 0.2, 0.26), LIGHT), ("box", (0.6, -0.26, 0.7, 0.26), LIGHT),
                    ("box", (-0.7, -0.55, -0.45, -0.25, 0.05), DARK)],
    "ShotgunIcon": [("box", (-0.9, -0.3, -0.35, 0.05, 0.1), hexc("#8A6440")), ("box", (-0.4, -0.05, 0.85, 0.07), DARK),
                    ("box", (-0.4, 0.09, 0.85, 0.21), DARK), ("box", (-0.2, -0.2, 0.4, -0.07, 0.05), hexc("#8A6440"))],
    "LaserIcon": [("box", (-0.85, -0.3, -0.05, 0.25, 0.12), hexc("#E4E8EE")), ("box", (-0.1, -0.12, 0.6, 0.1), DARK),
                  ("box", (-0.05, -0.2, 0.05, 0.18), hexc("#38D6FF")), ("box", (0.25, -0.2, 0.35, 0.18), hexc("#38D6FF")),
                  ("circle", (0.7, -0.01, 0.14), hexc("#B8FBFF"))],
    "BurstCannonIcon": [("box", (-0.85, -0.35, -0.1, 0.3, 0.1), hexc("#6E7B52")), ("box", (-0.1, -0.1, 0.7, 0.1), DARK),
                        ("box", (0.6, -0.17, 0.88, 0.17, 0.04), DARK), ("circle", (-0.45, -0.02, 0.12), LIGHT)],
    "RocketPodIcon": [("box", (-0.8, -0.45, 0.4, 0.45, 0.1), hexc("#A8362C")), ("circle", (0.55, 0.2, 0.14), hexc("#E8E8E8")),
                      ("circle", (0.55, -0.2, 0.14), hexc("#E8E8E8")), ("box", (0.35, 0.08, 0.55, 0.32), hexc("#E8E8E8")),
                      ("box", (0.35, -0.32, 0.55, -0.08), hexc("#E8E8E8"))],
    "RailgunIcon": [("box", (-0.85, -0.28, -0.2, 0.22, 0.08), hexc("#3A4558")), ("box", (-0.25, 0.08, 0.9, 0.18), hexc("#9FE8FF")),
                    ("box", (-0.25, -0.22, 0.9, -0.12), hexc("#9FE8FF")), ("box", (-0.25, -0.06, 0.9, 0.03), DARK)],
    "MortarIcon": [("box", (-0.75, -0.7, 0.75, -0.45, 0.06), hexc("#6E7B52")),
                   ("poly", [(-0.35, -0.45), (0.05, -0.45), (0.65, 0.75), (0.3, 0.9)], hexc("#5A6844")),
                   ("box", (-0.55, -0.45, -0.4, 0.0), LIGHT), ("box", (0.3, -0.45, 0.45, 0.0), LIGHT)],
    "FlamethrowerIcon": [("circle", (-0.55, -0.05, 0.32), hexc("#C0392B")), ("box", (-0.3, -0.08, 0.6, 0.06), LIGHT),
                         ("poly", [(0.55, -0.16), (0.55, 0.14), (0.95, 0.3), (0.8, 0.0), (0.95, -0.3)], hexc("#FF9A2E"))],
}


def main():
    for name, shapes in ICONS.items():
        file = name[:-4].lower() + ".png"
        png(os.path.join(HERE, file), render(outlined(shapes)))
        asset = {"type": "Sprite", "texture": "assets/weapons/icons/" + file, "textureSize": [SIZE, SIZE]}
        with open(os.path.join(HERE, "..", name + ".json"), "w") as f:
            json.dump(asset, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
