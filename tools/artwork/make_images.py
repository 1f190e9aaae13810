#!/usr/bin/env python3
"""Draws the program's own toolbar icons, application icon and About picture.

Run from the repository root: python3 tools/artwork/make_images.py
Writes resources/icons/*.png (16 px, @2x 32 px, @4x 64 px), resources/about.bmp,
the desktop icons (hicolor theme, PNG at six sizes and SVG) for the program and
its protocol files under resources/desktop/icons/, and resources/orlo-stelvo.ico.
"""
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def png(path, pixels):
    path.write_bytes(png_bytes(pixels))


def png_bytes(pixels):
    h = len(pixels)
    w = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    return data


class Canvas:
    """Draws on a 16 x 16 design grid at any scale."""

    def __init__(self, scale):
        self.s = scale
        self.px = [[(0, 0, 0, 0)] * (16 * scale) for _ in range(16 * scale)]
        # Outline width in grid units: one pixel up to 64 px; large icons get
        # a line that still shows.
        self.line = max(1, scale // 4) / scale

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(int(y0 * self.s), int(y1 * self.s)):
            for x in range(int(x0 * self.s), int(x1 * self.s)):
                self.px[y][x] = colour

    def frame(self, x0, y0, x1, y1, fill, line):
        self.rect(x0, y0, x1, y1, line)
        t = self.line
        self.rect(x0 + t, y0 + t, x1 - t, y1 - t, fill)

    def poly(self, points, colour):
        n = 16 * self.s
        for y in range(n):
            for x in range(n):
                cx, cy = (x + 0.5) / self.s, (y + 0.5) / self.s
                inside = False
                j = len(points) - 1
                for i in range(len(points)):
                    xi, yi = points[i]
                    xj, yj = points[j]
                    if (yi > cy) != (yj > cy) and cx < (xj - xi) * (cy - yi) / (yj - yi) + xi:
                        inside = not inside
                    j = i
                if inside:
                    self.px[y][x] = colour


class SvgCanvas:
    """Records the same drawing as scalable vector shapes on the 16 x 16 grid."""

    def __init__(self):
        self.shapes = []
        self.line = 0.25

    @staticmethod
    def paint(colour):
        r, g, b, a = colour
        return f'fill="#{r:02x}{g:02x}{b:02x}"' + ("" if a == 255 else f' fill-opacity="{a / 255:.3f}"')

    def rect(self, x0, y0, x1, y1, colour):
        self.shapes.append(f'<rect x="{x0:g}" y="{y0:g}" width="{x1 - x0:g}" height="{y1 - y0:g}" {self.paint(colour)}/>')

    def frame(self, x0, y0, x1, y1, fill, line):
        t = self.line
        self.rect(x0, y0, x1, y1, line)
        self.rect(x0 + t, y0 + t, x1 - t, y1 - t, fill)

    def poly(self, points, colour):
        coords = " ".join(f"{x:g},{y:g}" for x, y in points)
        self.shapes.append(f'<polygon points="{coords}" {self.paint(colour)}/>')

    def svg(self):
        body = "\n  ".join(self.shapes)
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16">\n'
                f"  {body}\n</svg>\n")


DARK = (40, 48, 64, 255)
PAPER = (250, 250, 246, 255)
BLUE = (52, 101, 164, 255)
GREEN = (78, 154, 6, 255)
YELLOW = (237, 190, 60, 255)
GREY = (136, 138, 133, 255)
ORANGE = (230, 110, 20, 255)


def open_icon(c):
    c.frame(1, 4, 13, 14, YELLOW, DARK)
    c.rect(1, 3, 6, 4.01, DARK)
    c.poly([(3, 8), (15.5, 8), (13, 14), (1, 14)], (250, 215, 110, 255))


def load_icon(c):
    c.frame(1, 10, 15, 15, GREY, DARK)
    c.rect(6, 1, 10, 7, GREEN)
    c.poly([(3, 7), (13, 7), (8, 12)], GREEN)


def save_icon(c):
    c.frame(1, 1, 15, 15, BLUE, DARK)
    c.frame(4, 1.5, 12, 7, PAPER, DARK)
    c.frame(4.5, 10, 11.5, 14.5, GREY, DARK)


def print_icon(c):
    c.frame(4, 1, 12, 7, PAPER, DARK)
    c.frame(1, 6, 15, 12, GREY, DARK)
    c.frame(4, 10, 12, 15, PAPER, DARK)
    c.rect(12.5, 7.5, 14, 8.5, GREEN)


def app_icon(c):
    c.frame(2, 1, 14, 15, PAPER, DARK)
    for y in (4, 6, 8):
        c.rect(4, y, 12, y + 0.75, GREY)
    c.poly([(8, 9.5), (13, 12), (8, 14.5), (3, 12)], ORANGE)
    c.rect(7.5, 11.5, 8.5, 12.5, YELLOW)


def protocol_icon(c):
    """A protocol file: a sheet with a folded corner, text lines and the weld mark."""
    c.poly([(2.5, 0.5), (10, 0.5), (13.5, 4), (13.5, 15.5), (2.5, 15.5)], DARK)
    t = c.line
    c.poly([(2.5 + t, 0.5 + t), (10 - t / 2, 0.5 + t), (13.5 - t, 4 + t / 2), (13.5 - t, 15.5 - t), (2.5 + t, 15.5 - t)], PAPER)
    c.poly([(10, 0.5), (10, 4), (13.5, 4)], GREY)
    for y in (5.5, 7.5):
        c.rect(4.5, y, 11.5, y + 0.75, GREY)
    c.rect(4.5, 3.5, 8.5, 4.25, GREY)
    c.poly([(8, 9.5), (12, 11.75), (8, 14), (4, 11.75)], ORANGE)
    c.rect(7.5, 11.25, 8.5, 12.25, YELLOW)


def ico(path, images):
    """A Windows icon file: small sizes as 32-bit bitmaps, 256 px as PNG."""
    entries = []
    for pixels in images:
        size = len(pixels)
        if size >= 256:
            entries.append((size, png_bytes(pixels)))
            continue
        rows = b"".join(b"".join(bytes((p[2], p[1], p[0], p[3])) for p in row) for row in reversed(pixels))
        mask_row = ((size + 31) // 32) * 4
        mask = b""
        for row in reversed(pixels):
            bits = bytearray(mask_row)
            for x, p in enumerate(row):
                if p[3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
        entries.append((size, header + rows + mask))
    data = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, blob in entries:
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    path.write_bytes(data + b"".join(blob for _, blob in entries))


def about_bmp(path):
    """95 x 63 pixels, 16 colours: a weld seam with its arc under a protocol sheet."""
    palette = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
               (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
               (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    w, h = 95, 63
    img = [[4] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if y > 44:
                img[y][x] = 8 if (x + y) % 7 else 7
            if 46 <= y <= 49 and x < 60:
                img[y][x] = 3 if x % 4 else 11
            dx, dy = x - 62, y - 46
            if dx * dx + dy * dy * 3 < 40:
                img[y][x] = 15
            elif dx * dx + dy * dy * 3 < 110:
                img[y][x] = 11
            if 58 <= x <= 66 and 12 <= y <= 40:
                img[y][x] = 7 if x != 62 else 15
            if 8 <= x <= 44 and 6 <= y <= 40:
                img[y][x] = 15
                if y % 5 == 0 and 12 <= x <= 40 and y < 38:
                    img[y][x] = 8
    row_bytes = ((w + 1) // 2 + 3) & ~3
    pixels = b""
    for y in range(h - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(w):
            if x % 2 == 0:
                row[x // 2] |= img[y][x] << 4
            else:
                row[x // 2] |= img[y][x]
        pixels += bytes(row)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(pal)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    path.write_bytes(header + info + pal + pixels)


def main():
    icons = ROOT / "resources" / "icons"
    icons.mkdir(parents=True, exist_ok=True)
    for name, draw in (("open", open_icon), ("load", load_icon), ("save", save_icon),
                       ("print", print_icon), ("orlo-stelvo", app_icon)):
        for scale, suffix in ((1, ""), (2, "@2x"), (4, "@4x")):
            c = Canvas(scale)
            draw(c)
            png(icons / f"{name}{suffix}.png", c.px)
    about_bmp(ROOT / "resources" / "about.bmp")
    desktop_icons(ROOT / "resources" / "desktop" / "icons" / "hicolor")


def desktop_icons(theme):
    drawn = {}
    for name, context, draw in (("orlo-stelvo", "apps", app_icon),
                                ("application-x-orlo-stelvo-protocol", "mimetypes", protocol_icon)):
        for size in (16, 32, 48, 64, 128, 256):
            c = Canvas(size // 16)
            draw(c)
            drawn[name, size] = c.px
            folder = theme / f"{size}x{size}" / context
            folder.mkdir(parents=True, exist_ok=True)
            png(folder / f"{name}.png", c.px)
        vector = SvgCanvas()
        draw(vector)
        folder = theme / "scalable" / context
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{name}.svg").write_text(vector.svg())
    ico(ROOT / "resources" / "orlo-stelvo.ico", [drawn["orlo-stelvo", size] for size in (16, 32, 48, 256)])


if __name__ == "__main__":
    main()
