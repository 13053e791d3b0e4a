#!/usr/bin/env python3
"""Draws the two pictures the generated download page carries inline (resources/publishing/):
  fallback-icon.png  280 x 280, 16 bits per channel with alpha, Display P3 colour profile: shown in place of
                     an app icon the site doesn't have yet
  product-icon.png   96 x 96, 8 bits per channel with alpha: the program's own icon in the page's footer credit
Standard library only; run it again to redraw them.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.realpath(__file__))
OUT = os.path.join(HERE, "..", "resources", "publishing")


# ---- shapes as signed distances (negative inside), in pixels ----

def rounded_rect(x, y, cx, cy, half, radius):
    qx = abs(x - cx) - half + radius
    qy = abs(y - cy) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by, width):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t) - width / 2.0


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(top, alpha, bottom):
    """Straight-alpha colour `top` with coverage `alpha` over premultiplied-free RGBA `bottom`."""
    r, g, b, a = bottom
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    blend = lambda t, s: (t * alpha + s * a * (1.0 - alpha)) / out_a  # noqa: E731
    return (blend(top[0], r), blend(top[1], g), blend(top[2], b), out_a)


# ---- the two pictures ----

def fallback_pixel(x, y, size):
    s = size / 280.0
    cx = cy = size / 2.0
    body = rounded_rect(x, y, cx, cy, 112 * s, 50 * s)
    t = y / size
    colour = mix((0.93, 0.94, 0.97), (0.78, 0.81, 0.88), t)
    pixel = over(colour, coverage(body), (0, 0, 0, 0))
    # A box with a downward arrow: "an app goes here".
    ink = (0.42, 0.46, 0.55)
    shapes = [
        segment(x, y, cx, cy - 62 * s, cx, cy + 18 * s, 14 * s),
        segment(x, y, cx - 34 * s, cy - 16 * s, cx, cy + 18 * s, 14 * s),
        segment(x, y, cx + 34 * s, cy - 16 * s, cx, cy + 18 * s, 14 * s),
        segment(x, y, cx - 62 * s, cy + 22 * s, cx - 62 * s, cy + 60 * s, 14 * s),
        segment(x, y, cx - 62 * s, cy + 60 * s, cx + 62 * s, cy + 60 * s, 14 * s),
        segment(x, y, cx + 62 * s, cy + 60 * s, cx + 62 * s, cy + 22 * s, 14 * s),
    ]
    glyph = coverage(min(shapes)) * coverage(body)
    return over(ink, glyph, pixel)


def product_pixel(x, y, size):
    s = size / 96.0
    cx = cy = size / 2.0
    body = rounded_rect(x, y, cx, cy, 44 * s, 20 * s)
    t = (x + y) / (2.0 * size)
    colour = mix((0.16, 0.45, 0.98), (0.42, 0.20, 0.86), t)
    pixel = over(colour, coverage(body), (0, 0, 0, 0))
    # A "V" that ends in a port's quay line.
    white = (1.0, 1.0, 1.0)
    v = min(segment(x, y, cx - 22 * s, cy - 22 * s, cx, cy + 18 * s, 10 * s),
            segment(x, y, cx + 22 * s, cy - 22 * s, cx, cy + 18 * s, 10 * s))
    quay = segment(x, y, cx - 24 * s, cy + 30 * s, cx + 24 * s, cy + 30 * s, 5 * s)
    pixel = over(white, coverage(v) * coverage(body), pixel)
    return over(white, 0.7 * coverage(quay) * coverage(body), pixel)


# ---- PNG with an optional ICC profile ----

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode_png(size, draw, depth, icc=None):
    maximum = (1 << depth) - 1
    fmt = ">HHHH" if depth == 16 else "BBBB"
    rows = bytearray()
    for row in range(size):
        rows.append(0)
        for column in range(size):
            r, g, b, a = draw(column + 0.5, row + 0.5, size)
            rows += struct.pack(fmt, *(int(round(max(0.0, min(1.0, c)) * maximum)) for c in (r, g, b, a)))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, depth, 6, 0, 0, 0))
    if icc is not None:
        png += chunk(b"iCCP", b"Display P3\x00\x00" + zlib.compress(icc, 9))
    return png + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def s15(value):
    return struct.pack(">i", int(round(value * 65536)))


def xyz_tag(x, y, z):
    return b"XYZ " + b"\x00" * 4 + s15(x) + s15(y) + s15(z)


def display_p3_profile():
    """A version 2 matrix/curve monitor profile for Display P3: P3 primaries, D65 white adapted to the D50
    connection space with the Bradford transform, the sRGB tone curve."""
    def xy_to_xyz(x, y):
        return (x / y, 1.0, (1.0 - x - y) / y)

    primaries = [xy_to_xyz(0.680, 0.320), xy_to_xyz(0.265, 0.690), xy_to_xyz(0.150, 0.060)]
    white = xy_to_xyz(0.3127, 0.3290)
    m = [[primaries[c][r] for c in range(3)] for r in range(3)]

    def solve(matrix, vector):
        a = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
        for i in range(3):
            pivot = max(range(i, 3), key=lambda k: abs(a[k][i]))
            a[i], a[pivot] = a[pivot], a[i]
            for k in range(3):
                if k != i:
                    f = a[k][i] / a[i][i]
                    a[k] = [a[k][j] - f * a[i][j] for j in range(4)]
        return [a[i][3] / a[i][i] for i in range(3)]

    scale = solve(m, white)
    to_xyz = [[m[r][c] * scale[c] for c in range(3)] for r in range(3)]
    bradford = [[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]]
    inverse = [[0.9869929, -0.1470543, 0.1599627], [0.4323053, 0.5183603, 0.0492912],
               [-0.0085287, 0.0400428, 0.9684867]]
    d50 = (0.9642, 1.0, 0.8249)

    def mul(a, b):
        return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]

    def apply(a, v):
        return [sum(a[r][k] * v[k] for k in range(3)) for r in range(3)]

    source, target = apply(bradford, white), apply(bradford, d50)
    adapt = mul(inverse, mul([[target[i] / source[i] if i == j else 0.0 for j in range(3)] for i in range(3)], bradford))
    adapted = mul(adapt, to_xyz)

    def srgb(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    curve = b"curv" + b"\x00" * 4 + struct.pack(">I", 1024) + b"".join(
        struct.pack(">H", int(round(srgb(i / 1023.0) * 65535))) for i in range(1024))
    name = b"Display P3"
    desc = (b"desc" + b"\x00" * 4 + struct.pack(">I", len(name) + 1) + name + b"\x00"
            + b"\x00" * 8 + b"\x00" * 3 + b"\x00" * 67)
    text = b"text" + b"\x00" * 4 + b"No copyright, use freely\x00"
    chad = b"sf32" + b"\x00" * 4 + b"".join(s15(adapt[r][c]) for r in range(3) for c in range(3))
    tags = [
        (b"desc", desc), (b"cprt", text), (b"wtpt", xyz_tag(*d50)), (b"chad", chad),
        (b"rXYZ", xyz_tag(*(adapted[r][0] for r in range(3)))),
        (b"gXYZ", xyz_tag(*(adapted[r][1] for r in range(3)))),
        (b"bXYZ", xyz_tag(*(adapted[r][2] for r in range(3)))),
        (b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve),
    ]
    offset = 128 + 4 + 12 * len(tags)
    table, data = b"", b""
    for signature, body in tags:
        while (offset + len(data)) % 4:
            data += b"\x00"
        table += signature + struct.pack(">II", offset + len(data), len(body))
        data += body
    while len(data) % 4:
        data += b"\x00"
    size = offset + len(data)
    header = (struct.pack(">I", size) + b"\x00" * 4 + bytes([2, 0x10, 0, 0]) + b"mntrRGB XYZ "
              + struct.pack(">6H", 2024, 1, 1, 0, 0, 0) + b"acsp" + b"APPL" + b"\x00" * 4 + b"\x00" * 8
              + b"\x00" * 8 + b"\x00" * 4 + s15(d50[0]) + s15(d50[1]) + s15(d50[2]) + b"\x00" * 4
              + b"\x00" * 16 + b"\x00" * 28)
    assert len(header) == 128
    return header + struct.pack(">I", len(tags)) + table + data


if __name__ == "__main__":
    with open(os.path.join(OUT, "fallback-icon.png"), "wb") as handle:
        handle.write(encode_png(280, fallback_pixel, 16, display_p3_profile()))
    with open(os.path.join(OUT, "product-icon.png"), "wb") as handle:
        handle.write(encode_png(96, product_pixel, 8))
