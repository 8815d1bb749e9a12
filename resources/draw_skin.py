#!/usr/bin/python3
"""Draws the player's art: the 44 skin bitmaps, the decorative picture and the window icon.

Run it by hand after changing the art, and commit what it writes beside it:

    /usr/bin/python3 resources/draw_skin.py [--preview DIR]

It writes resources/skin/<NAME>.bmp (8-bit, bottom-up, all sharing one 256-colour table),
resources/Image15.jpg (106 x 85, baseline), resources/icon.ico (32 x 32, 16 colours) and the
desktop's icon, resources/icons/hicolor/<N>x<N>/apps/org.brovex.Player.png (16 to 256, RGBA). For
screens at 200 % (Qt's "@2x" convention) it also writes resources/skin/<NAME>@2x.bmp (twice the
size, the same colour table) and resources/Image15@2x.jpg (212 x 170), drawn by the same code.
With --preview it also writes skin_sheet.png (every bitmap at 4x), skin_mock.png (the window) and
skin_mock_4x.png (its button rows at 4x) into DIR, to look at the art before committing it.
The output is the same on every run. Needs Debian's python3-pil.
"""

import argparse
import struct
from collections import namedtuple
from dataclasses import dataclass
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

RESOURCES = Path(__file__).resolve().parent

# Shapes are drawn this many times larger and reduced at the end, which anti-aliases their edges.
SUPERSAMPLE = 8

# The player draws a bitmap with every pixel of its bottom-left pixel's colour left out, so the
# window shows through. This colour marks those pixels and appears nowhere in the art itself.
KEY = (255, 0, 255)
# A pixel less covered than this (of 255) becomes key; a more covered one is blended over the
# surface the bitmap sits on, which keeps anti-aliased edges right on that surface.
KEY_BELOW_COVERAGE = 40

WINDOW = (0, 0, 0)
TITLE_BAND = (30, 30, 30)
START_PANEL = (21, 21, 21)
PLAYLIST = (0, 128, 255)
SEEK_BAR = (128, 128, 255)
WHITE = (255, 255, 255)

# Two-colour vertical gradients (top, bottom) of the art's accents.
ACCENT = ((160, 225, 255), (20, 128, 245))
AMBER = ((255, 214, 100), (228, 146, 28))
PAGE = ((246, 248, 252), (184, 192, 208))
GREEN = ((150, 240, 130), (52, 184, 70))
RED = ((255, 118, 100), (208, 36, 32))
STEEL = ((150, 160, 180), (90, 98, 116))
FOLDER_BACK = ((200, 140, 40), (150, 96, 20))
LETTER = ((255, 255, 255), (110, 200, 255))
RING = ((170, 170, 255), (0, 84, 210))
DISC = ((44, 50, 68), (6, 7, 10))
INK = (120, 130, 150)   # the lines drawn on a page or a label
FOLD = (140, 148, 168)  # the turned-down corner of a page
SLOT = (40, 46, 60)     # the opening in a floppy disk's shutter
SHADOW = (0, 0, 0)

Gradient = namedtuple("Gradient", "top bottom y0 y1")


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


# --- Drawing surface -----------------------------------------------------------------------------

class Sketch:
    """A picture of width x height pixels, drawn SUPERSAMPLE times larger.

    Coordinates are in the picture's own pixels and may be fractional. Shapes are coverage masks
    (mode "L" images), combined with union, minus and shifted, and painted with fill().
    """

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.image = Image.new("RGBA", (width * SUPERSAMPLE, height * SUPERSAMPLE), (0, 0, 0, 0))

    def blank(self):
        return Image.new("L", self.image.size, 0)

    def _shape(self, draw):
        mask = self.blank()
        draw(ImageDraw.Draw(mask))
        return mask

    def rect(self, x0, y0, x1, y1):
        return self._shape(lambda d: d.rectangle(_box(x0, y0, x1, y1), fill=255))

    def rounded(self, x0, y0, x1, y1, radius):
        return self._shape(
            lambda d: d.rounded_rectangle(_box(x0, y0, x1, y1), radius=radius * SUPERSAMPLE, fill=255))

    def ellipse(self, x0, y0, x1, y1):
        return self._shape(lambda d: d.ellipse(_box(x0, y0, x1, y1), fill=255))

    def polygon(self, points):
        return self._shape(lambda d: d.polygon(_scaled(points), fill=255))

    def stroke(self, points, width):
        """A polyline of the given width with round joints and ends."""
        def draw(d):
            d.line(_scaled(points), fill=255, width=round(width * SUPERSAMPLE), joint="curve")
            r = width / 2
            for x, y in (points[0], points[-1]):
                d.ellipse(_box(x - r, y - r, x + r, y + r), fill=255)
        return self._shape(draw)

    def arc(self, x0, y0, x1, y1, start, end, width):
        """Part of an ellipse's outline; angles in degrees, clockwise from three o'clock."""
        return self._shape(lambda d: d.arc(_box(x0, y0, x1, y1), start, end, fill=255,
                                           width=round(width * SUPERSAMPLE)))

    def pixels(self, left, top, rows):
        """Pixel art: each "#" in rows fills one whole pixel, for lettering that must stay crisp."""
        def draw(d):
            for y, row in enumerate(rows):
                for x, cell in enumerate(row):
                    if cell == "#":
                        d.rectangle(_box(left + x, top + y, left + x + 1, top + y + 1), fill=255)
        return self._shape(draw)

    def fill(self, mask, paint, opacity=1.0):
        """Paints a colour or a Gradient through mask over what is already drawn."""
        if isinstance(paint, Gradient):
            column = Image.new("RGBA", (1, self.image.height))
            span = max(paint.y1 - paint.y0, 1e-6)
            for y in range(self.image.height):
                t = min(max(((y + 0.5) / SUPERSAMPLE - paint.y0) / span, 0.0), 1.0)
                column.putpixel((0, y), mix(paint.top, paint.bottom, t) + (255,))
            layer = column.resize(self.image.size, Image.NEAREST)
        else:
            layer = Image.new("RGBA", self.image.size, tuple(paint) + (255,))
        if opacity < 1.0:
            mask = mask.point(lambda v: round(v * opacity))
        layer.putalpha(mask)
        self.image.alpha_composite(layer)

    def render(self, size=None, sunk=False, scale=1):
        """The picture at its real size times scale (or at size), moved one pixel right and down
        when sunk."""
        image = self.image
        if sunk:
            image = Image.new("RGBA", image.size, (0, 0, 0, 0))
            image.paste(self.image, (SUPERSAMPLE, SUPERSAMPLE))
        return image.resize(size or (self.width * scale, self.height * scale), Image.BOX)


def _box(x0, y0, x1, y1):
    """Pillow's inclusive box for the area from (x0, y0) up to, not including, (x1, y1)."""
    s = SUPERSAMPLE
    return [round(x0 * s), round(y0 * s), round(x1 * s) - 1, round(y1 * s) - 1]


def _scaled(points):
    return [(x * SUPERSAMPLE, y * SUPERSAMPLE) for x, y in points]


def union(*masks):
    result = masks[0]
    for mask in masks[1:]:
        result = ImageChops.lighter(result, mask)
    return result


def minus(mask, hole):
    return ImageChops.subtract(mask, hole)


def shifted(mask, dx, dy):
    moved = Image.new("L", mask.size, 0)
    moved.paste(mask, (round(dx * SUPERSAMPLE), round(dy * SUPERSAMPLE)))
    return moved


def mask_rows(mask):
    """The first and last row (in picture pixels) that mask covers."""
    box = mask.getbbox()
    return box[1] / SUPERSAMPLE, box[3] / SUPERSAMPLE


# --- Button looks ---------------------------------------------------------------------------------

@dataclass(frozen=True)
class Look:
    """How a button looks in one state: its rim and face gradients, and how its picture is lit."""
    rim: tuple
    face: tuple
    light: float  # > 0 lightens the picture's colours towards white, < 0 darkens them
    sunk: bool    # pressed: the whole button moves one pixel right and down

    def tone(self, colour):
        if self.light >= 0:
            return mix(colour, WHITE, self.light)
        return mix(colour, SHADOW, -self.light)


NORMAL = Look(rim=((132, 140, 160), (20, 22, 28)), face=((76, 83, 98), (32, 35, 43)),
              light=0.0, sunk=False)
HOVER = Look(rim=((188, 196, 214), (36, 40, 48)), face=((108, 117, 137), (52, 57, 69)),
             light=0.4, sunk=False)
PRESSED = Look(rim=((10, 11, 14), (78, 84, 98)), face=((22, 24, 29), (46, 50, 60)),
               light=-0.3, sunk=True)


def button(width, height, radius, picture, look, scale=1):
    """A raised, rounded button with a picture on its face.

    The button leaves its last column and row free, so the pressed look can sink into them.
    """
    sketch = Sketch(width, height)
    right, bottom = width - 1, height - 1
    sketch.fill(sketch.rounded(0, 0, right, bottom, radius), Gradient(*look.rim, 0, bottom))
    sketch.fill(sketch.rounded(1, 1, right - 1, bottom - 1, radius - 1),
                Gradient(*look.face, 1, bottom - 1))
    if not look.sunk:  # a glint along the top of a raised face
        glint = minus(sketch.rounded(1, 1, right - 1, bottom - 1, radius - 1),
                      sketch.rounded(1, 2, right - 1, bottom, radius - 1))
        sketch.fill(glint, WHITE, opacity=0.18)
    picture(sketch, look)
    return sketch.render(sunk=look.sunk, scale=scale)


def paint_symbol(sketch, mask, look, colours=ACCENT, shadow=0.7):
    """Paints a symbol in a lit gradient over a soft shadow that lifts it off the face."""
    if shadow:
        sketch.fill(shifted(mask, 0.5, 1), SHADOW, opacity=shadow)
    y0, y1 = mask_rows(mask)
    sketch.fill(mask, Gradient(look.tone(colours[0]), look.tone(colours[1]), y0, y1))


# --- Transport buttons (28 x 25): open, previous, play, pause, stop, next -------------------------

def eject(sketch, look):
    arrow = sketch.polygon([(13.5, 5), (20.5, 12.5), (6.5, 12.5)])
    paint_symbol(sketch, union(arrow, sketch.rect(7, 15, 20, 18)), look)


def play(sketch, look):
    paint_symbol(sketch, sketch.polygon([(10, 5.5), (10, 18.5), (20.5, 12)]), look)


def pause(sketch, look):
    paint_symbol(sketch, union(sketch.rect(8, 6, 12, 18), sketch.rect(15, 6, 19, 18)), look)


def stop(sketch, look):
    paint_symbol(sketch, sketch.rounded(8, 6, 19, 18, 1), look)


def skip_marks(sketch, mirrored):
    """A bar and two triangles pointing left (previous), or their mirror image (next)."""
    shapes = [[(7, 6), (9, 6), (9, 18), (7, 18)],
              [(9, 12), (14.5, 6.5), (14.5, 17.5)],
              [(14.5, 12), (20, 6.5), (20, 17.5)]]
    if mirrored:
        shapes = [[(27 - x, y) for x, y in shape] for shape in shapes]
    return union(*(sketch.polygon(shape) for shape in shapes))


def previous(sketch, look):
    paint_symbol(sketch, skip_marks(sketch, mirrored=False), look)


def next_track(sketch, look):
    paint_symbol(sketch, skip_marks(sketch, mirrored=True), look)


# --- Save (32 x 32, shown scaled to 25 x 25) -------------------------------------------------------

def floppy(sketch, look):
    disk = sketch.polygon([(7, 6), (22, 6), (25, 9), (25, 25), (7, 25)])
    shutter = sketch.rect(11, 6, 21, 13)
    label = sketch.rounded(10, 16, 22, 25, 1)
    paint_symbol(sketch, disk, look)
    sketch.fill(shutter, Gradient(look.tone(STEEL[0]), look.tone(STEEL[1]), 6, 13))
    sketch.fill(sketch.rect(17, 7.5, 19.5, 11.5), look.tone(SLOT))
    sketch.fill(label, Gradient(look.tone(PAGE[0]), look.tone(PAGE[1]), 16, 25))
    lines = union(sketch.rect(12, 19, 20, 20), sketch.rect(12, 22, 20, 23))
    sketch.fill(lines, look.tone(INK))


# --- Switches of the bottom row (33 x 16): mute, play order, list view ----------------------------

def speaker(sketch):
    return union(sketch.rect(8, 5, 11, 10), sketch.polygon([(10.5, 5), (15, 1.5), (15, 13.5), (10.5, 10)]))


def sound_on(sketch, look):
    waves = union(sketch.arc(10.5, 3, 19.5, 12, -55, 55, 1.4),
                  sketch.arc(7.5, 0, 22.5, 15, -55, 55, 1.4))
    paint_symbol(sketch, union(speaker(sketch), waves), look)


def sound_off(sketch, look):
    paint_symbol(sketch, speaker(sketch), look, colours=STEEL)
    cross = union(sketch.stroke([(18.5, 4.5), (24.5, 10.5)], 2),
                  sketch.stroke([(18.5, 10.5), (24.5, 4.5)], 2))
    paint_symbol(sketch, cross, look, colours=RED)


def arrow_head(sketch, tip_x, y):
    return sketch.polygon([(tip_x, y), (tip_x - 4, y - 3), (tip_x - 4, y + 3)])


def list_order(sketch, look):
    arrows = union(sketch.rect(8, 4, 22, 5.5), arrow_head(sketch, 25, 4.75),
                   sketch.rect(8, 9.5, 22, 11), arrow_head(sketch, 25, 10.25))
    paint_symbol(sketch, arrows, look)


def random_order(sketch, look):
    arrows = union(sketch.stroke([(8.75, 4.75), (12, 4.75), (17, 10.25), (21.5, 10.25)], 1.5),
                   sketch.stroke([(8.75, 10.25), (12, 10.25), (17, 4.75), (21.5, 4.75)], 1.5),
                   arrow_head(sketch, 25, 4.75), arrow_head(sketch, 25, 10.25))
    paint_symbol(sketch, arrows, look)


def names_view(sketch, look):
    letter = union(sketch.rect(12, 3, 14, 12), sketch.rect(19, 3, 21, 12),
                   sketch.polygon([(12, 3), (14.5, 3), (21, 12), (18.5, 12)]))
    paint_symbol(sketch, letter, look)


def paths_view(sketch, look):
    bowl = minus(sketch.rounded(12, 3, 21, 9.5, 3), sketch.rounded(14, 5, 19, 7.5, 1))
    paint_symbol(sketch, union(sketch.rect(12, 3, 14, 12), bowl), look)


# --- Playlist buttons (35 x 15): add folder, add file, clear --------------------------------------

def plus(sketch, cx, cy):
    return union(sketch.rect(cx - 1, cy - 3.5, cx + 1, cy + 3.5), sketch.rect(cx - 3.5, cy - 1, cx + 3.5, cy + 1))


def add_folder(sketch, look):
    back = sketch.polygon([(7, 3), (11.5, 3), (13, 4.5), (20, 4.5), (20, 12), (7, 12)])
    front = sketch.polygon([(7, 6.5), (20, 6.5), (20, 12), (7, 12)])
    paint_symbol(sketch, back, look, colours=FOLDER_BACK)
    sketch.fill(front, Gradient(look.tone(AMBER[0]), look.tone(AMBER[1]), 6.5, 12))
    paint_symbol(sketch, plus(sketch, 25, 7.5), look, colours=GREEN)


def add_file(sketch, look):
    page = sketch.polygon([(9, 2), (15, 2), (18, 5), (18, 13), (9, 13)])
    paint_symbol(sketch, page, look, colours=PAGE)
    sketch.fill(sketch.polygon([(15, 2), (15, 5), (18, 5)]), look.tone(FOLD))
    lines = union(sketch.rect(10.5, 6.5, 16.5, 7.5), sketch.rect(10.5, 9, 16.5, 10))
    sketch.fill(lines, look.tone(INK))
    paint_symbol(sketch, plus(sketch, 24, 7.5), look, colours=GREEN)


def clear_list(sketch, look):
    lines = union(sketch.rect(7, 3.5, 16, 5), sketch.rect(7, 6.5, 16, 8), sketch.rect(7, 9.5, 16, 11))
    paint_symbol(sketch, lines, look, colours=PAGE)
    cross = union(sketch.stroke([(20.5, 4.25), (26, 9.75)], 2), sketch.stroke([(20.5, 9.75), (26, 4.25)], 2))
    paint_symbol(sketch, cross, look, colours=RED)


# --- Position thumb (25 x 15, on the seek bar; its top two rows are cut off by the bar) ------------

def thumb(look, scale=1):
    sketch = Sketch(25, 15)
    sketch.fill(sketch.rounded(0, 2, 24, 14, 3), Gradient(*look.rim, 2, 14))
    sketch.fill(sketch.rounded(1, 3, 23, 13, 2), Gradient(*look.face, 3, 13))
    grip = union(*(sketch.rect(x, 5, x + 1, 11) for x in (9, 12, 15)))
    paint_symbol(sketch, grip, look, shadow=0.8)
    return sketch.render(sunk=look.sunk, scale=scale)


# --- Logo, autoplay badge and the unused small shapes ----------------------------------------------

def badge_disc(sketch, x0, y0, x1, y1):
    """A dark disc in a blue ring, the frame of the logo and the autoplay badge."""
    sketch.fill(sketch.ellipse(x0, y0, x1, y1), Gradient(*RING, y0, y1))
    sketch.fill(sketch.ellipse(x0 + 3, y0 + 3, x1 - 3, y1 - 3), Gradient(*DISC, y0, y1))
    shine = minus(sketch.ellipse(x0 + 3, y0 + 3, x1 - 3, y1 - 3), sketch.ellipse(x0 + 3, y0 + 5, x1 - 3, y1 + 1))
    sketch.fill(shine, WHITE, opacity=0.25)


def monogram():
    """The letter B in a ring: the logo, and at half size the window icon."""
    sketch = Sketch(64, 64)
    badge_disc(sketch, 1, 1, 63, 63)
    outline = union(sketch.rect(20, 14, 27, 50), sketch.rounded(20, 14, 41, 33, 9),
                    sketch.rounded(20, 28, 44, 50, 10))
    holes = union(sketch.rect(27, 20, 31, 27), sketch.rounded(27, 20, 35, 27, 3.5),
                  sketch.rect(27, 34, 32, 44), sketch.rounded(27, 34, 38, 44, 4.5))
    paint_symbol(sketch, minus(outline, holes), NORMAL, colours=LETTER)
    return sketch


AUTO = """
.####. ##..## ###### .####.
##..## ##..## ..##.. ##..##
##..## ##..## ..##.. ##..##
###### ##..## ..##.. ##..##
##..## ##..## ..##.. ##..##
##..## ##..## ..##.. ##..##
##..## ##..## ..##.. ##..##
##..## .####. ..##.. .####.
"""


def autoplay_badge(scale=1):
    sketch = Sketch(61, 53)
    badge_disc(sketch, 12.5, 0.5, 48.5, 36.5)
    paint_symbol(sketch, sketch.polygon([(25, 10), (25, 27), (39, 18.5)]), NORMAL)
    lettering = AUTO.strip("\n").splitlines()
    paint_symbol(sketch, sketch.pixels(17, 41, lettering), NORMAL, shadow=None)
    return sketch.render(scale=scale)


def small_shape(width, height, colours, scale=1):
    sketch = Sketch(width, height)
    sketch.fill(sketch.rounded(1, 1, width - 1, height - 1, (height - 2) / 2),
                Gradient(*colours, 1, height - 1))
    return sketch.render(scale=scale)


def wedge(width, height, colours, scale=1):
    sketch = Sketch(width, height)
    shape = sketch.polygon([(1, height - 1), (width - 1, 1), (width - 1, height - 1)])
    sketch.fill(shape, Gradient(*colours, 1, height - 1))
    return sketch.render(scale=scale)


# --- The skin: every bitmap by resource name ---------------------------------------------------------

def skin_art(scale=1):
    """Each resource name with its picture (RGBA, scale times the size the layout gives it) and
    the surface the player shows it on."""
    art = {}
    states = ((1, NORMAL), (2, HOVER), (3, PRESSED))
    for stem, picture in (("OPEN", eject), ("PLAY", play), ("NAZ", previous),
                          ("VP", next_track), ("ST", stop), ("PA", pause)):
        for number, look in states:
            art[f"{stem}{number}"] = button(28, 25, 4, picture, look, scale)
    for number, look in states:
        art[f"BEG{number}"] = thumb(look, scale)
    art["SAVE1"] = button(32, 32, 5, floppy, NORMAL, scale)
    art["SAVE2"] = button(32, 32, 5, floppy, PRESSED, scale)
    for name, picture, look in (("MUTE1", sound_on, NORMAL), ("MUTE22", sound_on, HOVER),
                                ("MUTE2", sound_off, NORMAL), ("MUTE11", sound_off, HOVER),
                                ("RND11", list_order, NORMAL), ("RND2", list_order, HOVER),
                                ("RND3", list_order, PRESSED), ("RND1", random_order, NORMAL),
                                ("RND22", random_order, HOVER), ("RND33", random_order, PRESSED),
                                ("N", names_view, NORMAL), ("P", paths_view, NORMAL)):
        art[name] = button(33, 16, 3, picture, look, scale)
    art["BREND"] = monogram().render(scale=scale)
    art["OD"] = button(35, 15, 3, add_folder, NORMAL, scale)
    art["FD"] = button(35, 15, 3, add_file, NORMAL, scale)
    art["CL"] = button(35, 15, 3, clear_list, NORMAL, scale)
    art["HL2"] = autoplay_badge(scale)
    art["S1"] = small_shape(18, 10, STEEL, scale)
    art["S2"] = small_shape(18, 10, ACCENT, scale)
    art["VL1"] = wedge(15, 9, STEEL, scale)
    art["VL2"] = wedge(15, 9, ACCENT, scale)
    surfaces = {name: SEEK_BAR if name.startswith("BEG") else WINDOW for name in art}
    return art, surfaces


# The size the window's layout gives each bitmap; the drawings are checked against it.
SIZES = {
    **{f"{stem}{n}": (28, 25) for stem in ("OPEN", "PLAY", "NAZ", "VP", "ST", "PA") for n in (1, 2, 3)},
    **{f"BEG{n}": (25, 15) for n in (1, 2, 3)},
    "SAVE1": (32, 32), "SAVE2": (32, 32),
    **{name: (33, 16) for name in ("MUTE1", "MUTE2", "MUTE22", "MUTE11", "RND11", "RND1", "RND2",
                                   "RND22", "RND3", "RND33", "N", "P")},
    "BREND": (64, 64), "OD": (35, 15), "FD": (35, 15), "CL": (35, 15), "HL2": (61, 53),
    "S1": (18, 10), "S2": (18, 10), "VL1": (15, 9), "VL2": (15, 9),
}


def flatten(picture, surface):
    """The picture's pixels as RGB over its surface, with None where the window shows through."""
    pixels = []
    for r, g, b, a in picture.getdata():
        if a < KEY_BELOW_COVERAGE:
            pixels.append(None)
        else:
            pixels.append(mix(surface, (r, g, b), a / 255))
    return pixels


# --- The shared palette and the BMP files -------------------------------------------------------------

def shared_palette(flat_pictures):
    """256 colours: the key, a grey ramp and the window's own colours, then the colours the art
    needs. Each bitmap first names its own 32 main colours and those are pooled, so that a rare
    accent (a red cross, an amber folder) is served as well as the large grey faces."""
    fixed = [KEY, WINDOW, WHITE, TITLE_BAND, START_PANEL, PLAYLIST, SEEK_BAR]
    fixed += [(v, v, v) for v in range(16, 255, 16)]
    fixed = list(dict.fromkeys(fixed))
    pool = []
    for pixels in flat_pictures:
        pool += main_colours([c for c in pixels if c is not None], 32, Image.Quantize.MEDIANCUT)
    adaptive = main_colours(pool, 256 - len(fixed), Image.Quantize.MAXCOVERAGE)
    palette = list(dict.fromkeys(fixed + [c for c in adaptive if c != KEY]))
    palette += [WINDOW] * (256 - len(palette))  # unused entries; the table always has 256
    return palette


def main_colours(colours, count, method):
    strip = Image.new("RGB", (len(colours), 1))
    strip.putdata(colours)
    found = strip.quantize(colors=count, method=method, dither=Image.Dither.NONE).getpalette()
    return [tuple(found[i:i + 3]) for i in range(0, min(len(found), 3 * count), 3)]


def colour_distance(a, b):
    """A cheap perceptual distance ("redmean") between two RGB colours."""
    mean_red = (a[0] + b[0]) / 2
    dr, dg, db = a[0] - b[0], a[1] - b[1], a[2] - b[2]
    return (2 + mean_red / 256) * dr * dr + 4 * dg * dg + (2 + (255 - mean_red) / 256) * db * db


class PaletteMapper:
    """Maps colours to their nearest palette entry, and None to the reserved entry, which is kept
    for None alone (the key of a skin bitmap, the transparent pixels of the icon)."""

    def __init__(self, palette, reserved):
        self.palette = palette
        self.reserved = reserved
        self.cache = {}

    def index(self, colour):
        if colour is None:
            return self.reserved
        if colour not in self.cache:
            self.cache[colour] = min((i for i in range(len(self.palette)) if i != self.reserved),
                                     key=lambda i: colour_distance(colour, self.palette[i]))
        return self.cache[colour]


def bmp_bytes(width, height, indices, palette):
    """An uncompressed 8-bit Windows BMP: 14-byte file header, 40-byte info header, a 256-entry
    colour table, then the rows bottom-up, each padded to a multiple of 4 bytes."""
    stride = (width + 3) & ~3
    rows = b"".join(bytes(indices[y * width:(y + 1) * width]) + bytes(stride - width)
                    for y in reversed(range(height)))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 0, 0, 256, 0)
    return file_header + info_header + table + rows


def flat_skin(scale):
    """Each bitmap's pixels over its surface (see flatten), checked against the layout's sizes."""
    art, surfaces = skin_art(scale)
    if set(art) != set(SIZES):
        raise SystemExit(f"drawn and expected bitmaps differ: {sorted(set(art) ^ set(SIZES))}")
    flat = {}
    for name, picture in art.items():
        size = (SIZES[name][0] * scale, SIZES[name][1] * scale)
        if picture.size != size:
            raise SystemExit(f"{name} is drawn at {picture.size}, the layout needs {size}")
        flat[name] = flatten(picture, surfaces[name])
        width, height = picture.size
        if flat[name][(height - 1) * width] is not None:
            raise SystemExit(f"{name}: the bottom-left pixel must be the key colour")
    return flat


def write_skin(folder):
    """The bitmaps at 1x and at 2x. The colour table is chosen for the 1x art and serves both."""
    flat = flat_skin(1)
    palette = shared_palette([flat[name] for name in sorted(flat)])
    mapper = PaletteMapper(palette, reserved=palette.index(KEY))
    folder.mkdir(parents=True, exist_ok=True)
    for scale, suffix in ((1, ""), (2, "@2x")):
        if scale != 1:
            flat = flat_skin(scale)
        for name in sorted(flat):
            width, height = SIZES[name][0] * scale, SIZES[name][1] * scale
            indices = [mapper.index(c) for c in flat[name]]
            (folder / f"{name}{suffix}.bmp").write_bytes(bmp_bytes(width, height, indices, palette))


# --- The decorative picture: a glowing equaliser -------------------------------------------------------

def equaliser_picture(scale=1):
    """Eleven glowing equaliser bars over their reflection, on black. The picture is 106 x 85
    (times scale), but its right four columns fall outside the window, so the art centres on the
    102 that show. Lengths are in the 1x picture's pixels; area() turns a box of them into
    Pillow's inclusive box at scale."""
    def area(x0, y0, x1, y1):  # from (x0, y0) up to, not including, (x1, y1)
        return [x0 * scale, y0 * scale, x1 * scale - 1, y1 * scale - 1]

    width, height = 106 * scale, 85 * scale
    floor = 58  # the row of the floor line, in 1x pixels
    glow = Image.new("RGB", (width, height), WINDOW)
    ImageDraw.Draw(glow).ellipse(area(14, 30, 89, 73), fill=(0, 60, 150))
    glow = glow.filter(ImageFilter.GaussianBlur(12 * scale))
    picture = Image.composite(glow, Image.new("RGB", (width, height), WINDOW),
                              edge_fade(width, height, 14, scale))

    bars = Image.new("RGB", (width, height), WINDOW)
    draw = ImageDraw.Draw(bars)
    levels = [5, 8, 11, 14, 12, 15, 13, 10, 12, 7, 4]  # lit segments of each bar
    peaks = [7, 10, 13, 15, 14, 15, 15, 12, 13, 9, 6]   # the segment where its peak marker floats
    for bar, (level, peak) in enumerate(zip(levels, peaks)):
        x = 8 + bar * 8
        for segment in range(level):
            y = floor - 3 * segment
            draw.rectangle(area(x, y - 2, x + 6, y), fill=segment_colour(segment / 14))
        y = floor - 3 * peak
        draw.rectangle(area(x, y - 2, x + 6, y), fill=(235, 245, 255))
    picture = ImageChops.add(picture, bars.filter(ImageFilter.GaussianBlur(3 * scale)).point(lambda v: v * 7 // 10))
    picture = ImageChops.lighter(picture, bars)

    top, bottom = floor * scale, (floor + 1) * scale  # the floor line's rows
    depth = height - bottom
    reflection = bars.crop((0, top - depth, width, top)).transpose(Image.FLIP_TOP_BOTTOM)
    fading = Image.linear_gradient("L").resize((width, depth)).point(lambda v: (255 - v) * 30 // 100)
    below = picture.crop((0, bottom, width, height))
    reflected = Image.composite(reflection, Image.new("RGB", (width, depth), WINDOW), fading)
    picture.paste(ImageChops.lighter(below, reflected), (0, bottom))

    for x in range(width):  # the floor line, brightest in the middle of the shown part
        strength = max(0.0, 1 - abs((x + 0.5) / scale - 0.5 - 50.5) / 50.5) ** 0.7
        for y in range(top, bottom):
            picture.putpixel((x, y), mix(picture.getpixel((x, y)), SEEK_BAR, strength))
    return picture


def edge_fade(width, height, margin, scale=1):
    """A mask that rises from 0 at the picture's border to full inside margin (1x) pixels, so the
    picture melts into the black window with no visible edge."""
    def ramp(distance):
        return min(distance / (margin * scale), 1.0)
    mask = Image.new("L", (width, height))
    mask.putdata([round(255 * ramp(min(x, y, width - 5 * scale - x, height - scale - y)) ** 2)
                  for y in range(height) for x in range(width)])
    return mask


def segment_colour(t):
    """Blue at the floor, through cyan, to near white at the top of the scale."""
    if t < 0.6:
        return mix((0, 96, 255), (40, 210, 255), t / 0.6)
    return mix((40, 210, 255), (220, 245, 255), (t - 0.6) / 0.4)


def write_picture(path, scale=1):
    equaliser_picture(scale).save(path, "JPEG", quality=92, subsampling=0, progressive=False, optimize=False)


# --- The window icon ---------------------------------------------------------------------------------

def icon_bytes(picture):
    """A one-image ICO: 32 x 32 with a 16-colour table (4 bits per pixel) and a 1-bit mask.

    Pixels less than half covered are left out through the mask; they use entry 0, black, which
    keeps them transparent under the icon format's XOR-and-mask drawing.
    """
    width, height = picture.size
    pixels = [(r, g, b) if a > 128 else None for r, g, b, a in picture.getdata()]
    palette = [WINDOW] + main_colours([p for p in pixels if p is not None], 15, Image.Quantize.MEDIANCUT)
    palette += [WINDOW] * (16 - len(palette))
    mapper = PaletteMapper(palette, reserved=0)
    indices = [mapper.index(p) for p in pixels]

    colour_bytes, mask_bytes = b"", b""
    for y in reversed(range(height)):
        row = indices[y * width:(y + 1) * width]
        colour_bytes += bytes((row[x] << 4) | row[x + 1] for x in range(0, width, 2))
        bits = 0
        for p in pixels[y * width:(y + 1) * width]:
            bits = (bits << 1) | (1 if p is None else 0)
        mask_bytes += bits.to_bytes(width // 8, "big")
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 4, 0,
                         len(colour_bytes) + len(mask_bytes), 0, 0, 16, 0)
    image = header + table + colour_bytes + mask_bytes
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def write_icon(path):
    path.write_bytes(icon_bytes(monogram().render(size=(32, 32))))


# The sizes of the desktop's icon theme (hicolor) that the installed program brings.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def write_icon_sizes(folder):
    """The window icon's design in full colour for the desktop: <folder>/<N>x<N>/apps/<id>.png."""
    for size in ICON_SIZES:
        path = folder / f"{size}x{size}" / "apps" / "org.brovex.Player.png"
        path.parent.mkdir(parents=True, exist_ok=True)
        monogram().render(size=(size, size)).save(path, optimize=True)


# --- Preview for review (not part of the product) ---------------------------------------------------

def load_as_player_does(path):
    """A skin bitmap as the player shows it: its bottom-left pixel's colour made transparent."""
    image = Image.open(path).convert("RGBA")
    key = image.getpixel((0, image.height - 1))
    image.putdata([(0, 0, 0, 0) if p == key else p for p in image.getdata()])
    return image


def write_preview(folder, skin_folder):
    folder.mkdir(parents=True, exist_ok=True)
    skin = {name: load_as_player_does(skin_folder / f"{name}.bmp") for name in SIZES}
    label_font = ImageFont.load_default()

    sheet = Image.new("RGB", (1480, 900), (64, 64, 70))
    x, y, row_height = 12, 12, 0
    for name in SIZES:
        big = skin[name].resize((skin[name].width * 4, skin[name].height * 4), Image.NEAREST)
        if x + big.width > sheet.width - 12:
            x, y, row_height = 12, y + row_height + 24, 0
        tile = Image.new("RGB", big.size, WINDOW)
        tile.paste(big, mask=big)
        sheet.paste(tile, (x, y))
        ImageDraw.Draw(sheet).text((x, y + big.height + 4), name, fill=WHITE, font=label_font)
        x += big.width + 12
        row_height = max(row_height, big.height)
    sheet.crop((0, 0, sheet.width, y + row_height + 24)).save(folder / "skin_sheet.png")

    window = mock_window(skin)
    window.save(folder / "skin_mock.png")
    bottom = window.crop((0, 340, 402, 415))
    bottom.resize((402 * 4, 75 * 4), Image.NEAREST).save(folder / "skin_mock_4x.png")


def mock_window(skin):
    """The window roughly as the player lays it out, with the skin in its normal states."""
    window = Image.new("RGB", (402, 415), WINDOW)
    draw = ImageDraw.Draw(window)
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)
    except OSError:
        font = ImageFont.load_default()
    draw.rectangle([0, 0, 401, 23], fill=TITLE_BAND)
    draw.text((201, 12), "Brovex Tindal Player for nothing", fill=(0, 128, 128), font=font, anchor="mm")
    draw.rectangle([6, 25, 297, 344], fill=PLAYLIST)
    for row, text in enumerate(("01 - Intro.mp3", "02 - Песня.ogg", "03 - Finale.wav")):
        draw.text((8, 26 + 13 * row), text, fill=WINDOW, font=font)
    draw.text((303, 106), "Песен: 3", fill=(0, 0, 255), font=font)
    draw.text((303, 141), "№ дорожки: 1", fill=(128, 128, 0), font=font)
    for row, text in enumerate(("повтор трека", "повтор списка", "без повторов")):
        draw.text((316, 184 + 18 * row), text, fill=(255, 255, 0), font=font)
    window.paste(Image.open(RESOURCES / "Image15.jpg").convert("RGB"), (300, 240))
    draw.rectangle([154, 380, 318, 393], fill=WINDOW)
    draw.rectangle([158, 386, 314, 388], fill=(90, 90, 96))
    draw.rectangle([308, 381, 313, 392], fill=(200, 200, 210))
    draw.rectangle([0, 399, 401, 411], fill=SEEK_BAR)
    draw.line([0, 399, 401, 399], fill=WHITE)
    draw.line([0, 399, 0, 411], fill=WHITE)
    draw.line([0, 411, 401, 411], fill=(64, 64, 128))
    draw.line([401, 399, 401, 411], fill=(64, 64, 128))
    placed = [("OPEN1", 8, 352), ("NAZ1", 41, 352), ("PLAY1", 74, 352), ("PA1", 107, 352),
              ("ST1", 140, 352), ("VP1", 174, 352), ("FD", 246, 357), ("OD", 287, 357),
              ("RND11", 7, 379), ("MUTE1", 41, 379), ("CL", 76, 379), ("N", 115, 378),
              ("BREND", 314, 31), ("HL2", 331, 328)]
    for name, left, top in placed:
        window.paste(skin[name], (left, top), skin[name])
    save = skin["SAVE1"].resize((25, 25), Image.LANCZOS)
    window.paste(save, (208, 352), save)
    seek = window.crop((0, 399, 402, 412))
    seek.paste(skin["BEG1"], (121, -2), skin["BEG1"])
    window.paste(seek, (0, 399))
    return window


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", type=Path, help="also write review images into this folder")
    args = parser.parse_args()
    write_skin(RESOURCES / "skin")
    write_picture(RESOURCES / "Image15.jpg")
    write_picture(RESOURCES / "Image15@2x.jpg", scale=2)
    write_icon(RESOURCES / "icon.ico")
    write_icon_sizes(RESOURCES / "icons" / "hicolor")
    if args.preview:
        write_preview(args.preview, RESOURCES / "skin")


if __name__ == "__main__":
    main()
