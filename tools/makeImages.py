#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the editor's images into images/: the ball, the link bar and the
splash logo. Black (0, 0, 0) is the mask colour: the editor draws it as
transparent. Shapes have hard edges, so no near-black fringe stays opaque
around them.

It also writes the program's icons into desktop/icons/: the logo in squares
of the sizes a desktop's icon theme asks for, tumbla-SIZE.png, on a
transparent background and with smoothed edges (a desktop draws them as they
are, with no mask colour).

    python3 tools/makeImages.py [IMAGES_FOLDER [ICONS_FOLDER]]
"""
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: a list of rows, each a list of (r, g, b) or (r, g, b, a) tuples."""
    channels = len(pixels[0][0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type None
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if channels == 4 else 2  # 8-bit RGBA or RGB
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def canvas(width, height):
    return [[(0, 0, 0)] * width for _ in range(height)]


def disc(pixels, cx, cy, radius, colour):
    """Every pixel whose centre lies inside the circle."""
    for y in range(len(pixels)):
        dy = y + 0.5 - cy
        for x in range(len(pixels[0])):
            dx = x + 0.5 - cx
            if dx * dx + dy * dy < radius * radius:
                pixels[y][x] = colour


def bar(pixels, x1, y1, x2, y2, half_width, colour):
    """Every pixel whose centre lies within half_width of the segment."""
    vx, vy = x2 - x1, y2 - y1
    length2 = vx * vx + vy * vy
    for y in range(len(pixels)):
        for x in range(len(pixels[0])):
            px, py = x + 0.5 - x1, y + 0.5 - y1
            t = max(0.0, min(1.0, (px * vx + py * vy) / length2))
            dx, dy = px - t * vx, py - t * vy
            if dx * dx + dy * dy < half_width * half_width:
                pixels[y][x] = colour


def ball_image():
    pixels = canvas(296, 296)
    disc(pixels, 148, 148, 148, (255, 255, 255))
    return pixels


def link_image():
    return [[(255, 255, 255)] * 400 for _ in range(100)]


# The logo: three balls held together by bars, resting on a floor bar.
LOGO_BALLS = [((52, 80), 34, (255, 190, 40)), ((153, 80), 34, (70, 160, 255)), ((102, 175), 40, (240, 240, 240))]
LOGO_FLOOR = ((14, 250), (191, 250), 8, (200, 60, 60))


def logo_image():
    pixels = canvas(205, 275)
    centres = [centre for centre, _, _ in LOGO_BALLS]
    for i, a in enumerate(centres):
        for b in centres[i + 1:]:
            bar(pixels, a[0], a[1], b[0], b[1], 7, (160, 160, 160))
    (fx1, fy1), (fx2, fy2), half, colour = LOGO_FLOOR
    bar(pixels, fx1, fy1, fx2, fy2, half, colour)
    for (cx, cy), radius, colour in LOGO_BALLS:
        disc(pixels, cx, cy, radius, colour)
    return pixels


ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICON_SAMPLES = 4  # per pixel and axis: edges get 16 levels of coverage


def logo_shapes():
    """The logo's shapes in drawing order, each (inside(x, y), box, colour)
    in logo pixels, box = (x0, y0, x1, y1)."""
    shapes = []

    def add_bar(ax, ay, bx, by, half, colour):
        vx, vy = bx - ax, by - ay
        length2 = vx * vx + vy * vy

        def inside(x, y):
            px, py = x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / length2))
            dx, dy = px - t * vx, py - t * vy
            return dx * dx + dy * dy < half * half

        shapes.append((inside, (min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half), colour))

    def add_disc(cx, cy, radius, colour):
        def inside(x, y):
            dx, dy = x - cx, y - cy
            return dx * dx + dy * dy < radius * radius

        shapes.append((inside, (cx - radius, cy - radius, cx + radius, cy + radius), colour))

    centres = [centre for centre, _, _ in LOGO_BALLS]
    for i, a in enumerate(centres):
        for b in centres[i + 1:]:
            add_bar(a[0], a[1], b[0], b[1], 7, (160, 160, 160))
    (fx1, fy1), (fx2, fy2), half, colour = LOGO_FLOOR
    add_bar(fx1, fy1, fx2, fy2, half, colour)
    for (cx, cy), radius, colour in LOGO_BALLS:
        add_disc(cx, cy, radius, colour)
    return shapes


def icon_image(size):
    """The 205 x 275 logo scaled into a size x size square, centred, with
    each pixel's colour and opacity from the samples its shapes cover."""
    scale = size / 275.0
    left = (275 - 205) / 2.0
    shapes = logo_shapes()
    n = ICON_SAMPLES
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            x0, y0 = px / scale - left, py / scale
            x1, y1 = (px + 1) / scale - left, (py + 1) / scale
            near = [(inside, colour) for inside, (bx0, by0, bx1, by1), colour in shapes
                    if bx0 < x1 and x0 < bx1 and by0 < y1 and y0 < by1]
            r = g = b = covered = 0
            for sy in range(n):
                y = y0 + (sy + 0.5) * (y1 - y0) / n
                for sx in range(n):
                    x = x0 + (sx + 0.5) * (x1 - x0) / n
                    top = None
                    for inside, colour in near:
                        if inside(x, y):
                            top = colour
                    if top is not None:
                        r, g, b, covered = r + top[0], g + top[1], b + top[2], covered + 1
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / covered), round(g / covered), round(b / covered), round(255 * covered / (n * n))))
        pixels.append(row)
    return pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "images")
    icons = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "desktop", "icons")
    os.makedirs(out, exist_ok=True)
    os.makedirs(icons, exist_ok=True)
    for name, make in (("cerchio200.png", ball_image), ("plat.png", link_image), ("205275.png", logo_image)):
        pixels = make()
        write_png(os.path.join(out, name), len(pixels[0]), len(pixels), pixels)
    for size in ICON_SIZES:
        write_png(os.path.join(icons, "tumbla-%d.png" % size), size, size, icon_image(size))


if __name__ == "__main__":
    main()
