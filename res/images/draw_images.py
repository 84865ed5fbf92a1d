#!/usr/bin/python3
"""Draws the module's pictures: the ten animation frames of the progress dialog, the list
control's image strip, its two cursors and the results dialog's icon.

The pictures are ours: plain shapes rasterised here with supersampling, written as PNG with the
standard library only. Run it from anywhere; it writes next to itself:

    /usr/bin/python3 res/images/draw_images.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Image:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [list(background) for _ in range(width * height)]

    def blend(self, x, y, color, coverage):
        if coverage <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = color
        a = a * coverage / 255.0
        dst = self.px[y * self.w + x]
        da = dst[3] / 255.0
        out_a = a + da * (1 - a)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            dst[i] = int(round((c * a + dst[i] * da * (1 - a)) / out_a))
        dst[3] = int(round(out_a * 255))

    def fill(self, inside, color, box=None, samples=4):
        """Fills the pixels whose sample points satisfy inside(x, y), antialiased."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        step = 1.0 / samples
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                self.blend(x, y, color, hits / float(samples * samples))

    def write_png(self, path, alpha=True):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                p = self.px[y * self.w + x]
                row += bytes(p if alpha else p[:3])
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6 if alpha else 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", header))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def circle(cx, cy, r):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                hit = not hit
        return hit

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return inside, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1)


def segment(xa, ya, xb, yb, width):
    dx, dy = xb - xa, yb - ya
    length = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return polygon([(xa + nx, ya + ny), (xb + nx, yb + ny), (xb - nx, yb - ny), (xa - nx, ya - ny)])


def rect(x0, y0, x1, y1):
    return (lambda x, y: x0 <= x < x1 and y0 <= y < y1), (x0, y0, x1, y1)


def draw(img, shape, color, samples=4):
    inside, box = shape
    img.fill(inside, color, box, samples)


# ---- the progress animation: a ring of twelve dots whose bright head goes round ----

def animation_frames():
    blue = (0, 120, 215)
    for frame in range(10):
        img = Image(103, 56)
        head = frame * 12 / 10.0
        for i in range(12):
            angle = 2 * math.pi * i / 12 - math.pi / 2
            cx, cy = 51.5 + 19 * math.cos(angle), 28 + 19 * math.sin(angle)
            behind = (head - i) % 12
            alpha = int(255 * max(0.15, 1 - behind / 9.0))
            draw(img, circle(cx, cy, 3.6), blue + (alpha,))
        img.write_png(os.path.join(HERE, "progress%d.png" % (130 + frame)))


# ---- the list control's image strip: twelve 16 x 16 images on magenta ----

MAGENTA = (255, 0, 255, 255)
BLACK = (0, 0, 0, 255)
GRAY = (128, 128, 128, 255)
WHITE = (255, 255, 255, 255)


def box(img, ox, frame_color):
    draw(img, rect(ox + 2, 2, ox + 14, 14), frame_color, 1)
    draw(img, rect(ox + 3, 3, ox + 13, 13), WHITE, 1)


def tick(img, ox, color):
    for shape in (segment(ox + 4.5, 8, ox + 7, 10.5, 2), segment(ox + 7, 10.5, ox + 11.5, 5, 2)):
        draw(img, shape, color, 1)


def cross(img, ox, color):
    for shape in (segment(ox + 5, 5, ox + 11, 11, 2), segment(ox + 11, 5, ox + 5, 11, 2)):
        draw(img, shape, color, 1)


def image_strip():
    img = Image(16 * 12, 16, MAGENTA)
    draw(img, polygon([(0 + 4, 11), (0 + 12, 11), (0 + 8, 5)]), GRAY, 1)           # 0 up arrow
    draw(img, polygon([(16 + 4, 5), (16 + 12, 5), (16 + 8, 11)]), GRAY, 1)         # 1 down arrow
    box(img, 32, GRAY)                                                              # 2 empty box
    box(img, 48, GRAY)
    tick(img, 48, (0, 90, 200, 255))                                                # 3 blue tick
    box(img, 64, GRAY)
    tick(img, 64, (0, 150, 0, 255))                                                 # 4 green tick
    box(img, 80, GRAY)
    cross(img, 80, (200, 0, 0, 255))                                                # 5 red cross
    draw(img, rect(96 + 4, 7, 96 + 12, 14), (200, 160, 0, 255), 1)                  # 6 padlock
    for shape in (rect(96 + 5, 3, 96 + 6, 7), rect(96 + 10, 3, 96 + 11, 7), rect(96 + 5, 2, 96 + 11, 3)):
        draw(img, shape, (90, 90, 90, 255), 1)
    for shape in (rect(112 + 6, 2, 112 + 7, 13), rect(112 + 9, 4, 112 + 10, 14),    # 7 paper clip
                  rect(112 + 6, 2, 112 + 10, 3), rect(112 + 7, 13, 112 + 10, 14)):
        draw(img, shape, (90, 90, 90, 255), 1)
    box(img, 128, BLACK)
    tick(img, 128, BLACK)                                                           # 8 framed tick
    box(img, 144, BLACK)
    cross(img, 144, BLACK)                                                          # 9 framed cross
    draw(img, rect(160 + 2, 2, 160 + 14, 14), WHITE, 1)                             # 10 hatched square
    for k in range(-12, 13, 3):
        draw(img, (lambda x, y, k=k: 162 <= x < 174 and 2 <= y < 14 and abs((x - 160) - y - k) < 0.8,
                   (162, 2, 174, 14)), (0, 0, 160, 255), 1)
    draw(img, rect(160 + 2, 2, 160 + 14, 3), BLACK, 1)
    draw(img, rect(160 + 2, 13, 160 + 14, 14), BLACK, 1)
    draw(img, rect(160 + 2, 2, 160 + 3, 14), BLACK, 1)
    draw(img, rect(160 + 13, 2, 160 + 14, 14), BLACK, 1)
    draw(img, rect(176 + 2, 2, 176 + 14, 14), BLACK, 1)                             # 11 diagonal
    draw(img, rect(176 + 3, 3, 176 + 13, 13), WHITE, 1)
    draw(img, segment(176 + 3, 13, 176 + 13, 3, 1.2), BLACK, 1)
    img.write_png(os.path.join(HERE, "imagestrip304.png"), alpha=False)


# ---- cursors: the column divider and the hyperlink hand ----

def outlined(img, shapes, fill, outline=WHITE):
    for inside, bx in shapes:
        grown = (lambda x, y, f=inside: f(x, y) or f(x - 1, y) or f(x + 1, y) or f(x, y - 1) or f(x, y + 1))
        draw(img, (grown, (bx[0] - 1, bx[1] - 1, bx[2] + 1, bx[3] + 1)), outline, 2)
    for shape in shapes:
        draw(img, shape, fill, 2)


def cursors():
    divider = Image(32, 32)
    outlined(divider, [rect(14, 6, 15, 26), rect(17, 6, 18, 26),
                       polygon([(13, 16), (7, 16), (7, 13), (2, 16), (7, 19), (7, 16)]),
                       rect(7, 15, 14, 17),
                       polygon([(18, 16), (25, 13), (30, 16), (25, 19)]),
                       rect(18, 15, 25, 17)], BLACK)
    divider.write_png(os.path.join(HERE, "divider302.png"))
    hand = Image(32, 32)
    outlined(hand, [rect(5, 0, 8, 14), rect(8, 7, 11, 14), rect(11, 8, 14, 14), rect(14, 9, 17, 16),
                    polygon([(5, 13), (17, 13), (17, 20), (14, 24), (7, 24), (2, 16), (5, 13)])], BLACK)
    hand.write_png(os.path.join(HERE, "hand303.png"))


# ---- the results dialog's icon: a shaded area with its outline ----

def icon():
    img = Image(32, 32)
    outline = [(4, 24), (9, 6), (20, 4), (28, 12), (25, 27), (12, 29)]
    draw(img, polygon(outline), (180, 230, 240, 255))
    for i in range(len(outline)):
        (xa, ya), (xb, yb) = outline[i], outline[(i + 1) % len(outline)]
        draw(img, segment(xa, ya, xb, yb, 2), (0, 90, 170, 255))
    draw(img, circle(16, 17, 3), (0, 90, 170, 255))
    img.write_png(os.path.join(HERE, "results128.png"))


if __name__ == "__main__":
    animation_frames()
    image_strip()
    cursors()
    icon()
