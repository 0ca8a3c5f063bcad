#!/usr/bin/env python3
"""Draws the console's skin bitmaps (24-bit BMP) and its icons.

The pictures are made here, at build time, so that no large binary lives in the repository.
Shapes are drawn supersampled and box-filtered down, which anti-aliases them; text comes from
the system's TrueType fonts. The whole set takes about a second.

The places of the panels in the dialog background follow the console's fixed layout: the
controls are moved onto the pixels named below when the dialog starts.

Usage: make_skins.py OUTPUT_DIR
"""
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

FONT_LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
FONT_CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Palette: a near-black console with cool grey panels, amber for what is active, green and red
# for on and off. Night-time legibility comes from contrast, not from size.
BASE_TOP = (24, 27, 32)
BASE_BOTTOM = (14, 16, 19)
PANEL = (31, 35, 41)
PANEL_EDGE = (52, 58, 67)
WELL = (10, 11, 13)
WELL_EDGE = (62, 69, 79)
LABEL = (150, 160, 172)
TITLE = (210, 216, 224)
AMBER = (255, 170, 40)
AMBER_DIM = (120, 80, 24)
GREEN = (60, 220, 110)
GREEN_DIM = (28, 70, 42)
RED = (235, 60, 50)
RED_DIM = (80, 30, 28)
CYAN = (70, 190, 255)
KEY = (255, 0, 255)  # the thumbs' transparent colour, read from their pixel (0, 0)


def font(size, cjk=False):
    return ImageFont.truetype(FONT_CJK if cjk else FONT_LATIN, size)


def has_cjk(text):
    return any(ord(c) > 0x2E80 for c in text)


class Canvas:
    """A picture drawn at ss times its size; every coordinate is given in final pixels, counted
    from origin: a canvas whose origin is a place of a larger picture draws the same pixels there
    as that picture does (with the same ss)."""

    def __init__(self, w, h, fill, ss=4, origin=(0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.ox, self.oy = origin
        self.img = Image.new("RGB", (w * ss, h * ss), fill)
        self.draw = ImageDraw.Draw(self.img)

    def _box(self, box):
        s = self.ss
        x0, y0, x1, y1 = box[0] - self.ox, box[1] - self.oy, box[2] - self.ox, box[3] - self.oy
        return [round(x0 * s), round(y0 * s), round(x1 * s) - 1, round(y1 * s) - 1]

    def rrect(self, box, radius, fill=None, outline=None, width=1.0):
        self.draw.rounded_rectangle(self._box(box), radius=round(radius * self.ss), fill=fill,
                                    outline=outline,
                                    width=max(1, round(width * self.ss)) if outline else 0)

    def gradient_rrect(self, box, radius, top, bottom, outline=None, width=1.0):
        b = self._box(box)
        w, h = b[2] - b[0] + 1, b[3] - b[1] + 1
        grad = vertical_gradient(w, h, top, bottom)
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=round(radius * self.ss),
                                               fill=255)
        self.img.paste(grad, (b[0], b[1]), mask)
        if outline:
            self.rrect(box, radius, outline=outline, width=width)

    def ellipse(self, box, fill=None, outline=None, width=1.0):
        self.draw.ellipse(self._box(box), fill=fill, outline=outline,
                          width=max(1, round(width * self.ss)) if outline else 0)

    def line(self, points, fill, width=1.0):
        s = self.ss
        self.draw.line([((x - self.ox) * s, (y - self.oy) * s) for x, y in points], fill=fill,
                       width=max(1, round(width * s)))

    def text(self, xy, text, size, fill, anchor="mm", cjk=None):
        if cjk is None:
            cjk = has_cjk(text)
        s = self.ss
        self.draw.text(((xy[0] - self.ox) * s, (xy[1] - self.oy) * s), text,
                       font=font(round(size * s), cjk), fill=fill, anchor=anchor)

    def picture(self):
        return self.img.resize((self.w, self.h), Image.BOX)


def vertical_gradient(w, h, top, bottom):
    column = Image.new("RGB", (1, h))
    px = column.load()
    for y in range(h):
        t = y / max(1, h - 1)
        px[0, y] = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    return column.resize((w, h), Image.NEAREST)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


# --- The dialog background ------------------------------------------------------------------

# Where the controls land (client pixels of the 1204 x 700 dialog).
BAND_X = [93, 159, 229, 303, 376, 448, 519, 594, 666, 741]  # band columns, 33 wide
CHANNEL_RIGHT = [145, 312, 477, 645, 804, 957]              # right edges of the channel buttons
FADER_LEFT = [25, 195, 361, 529, 690, 849]
TAB_X = [998, 1155]
TAB_Y = [260, 330, 420]
# The level edits (channels, then the master): 33 x 19, the template's place on the grid and the
# layout's shift to the right.
LEVEL_LEFT = [107, 277, 442, 611, 770, 928, 1061]
LEVEL_TOP, LEVEL_BOTTOM = 657, 676
# The background's supersampling: a tab picture is cut from the same drawing at the same scale.
BACKGROUND_SS = 3
TAB_SIZE = 42


def panel(c, box, title=None, radius=6, flat=False):
    top = PANEL if flat else mix(PANEL, (255, 255, 255), 0.03)
    c.gradient_rrect(box, radius, top, PANEL, outline=PANEL_EDGE)
    if title:
        c.text((box[0] + 10, box[1] + 10), title, 11, LABEL, anchor="lm")


def well(c, box, radius=3):
    c.rrect(box, radius, fill=WELL, outline=WELL_EDGE, width=1)


def around(box, gap):
    """A well's box that leaves gap pixels of its inside between its outline and box."""
    return (box[0] - gap - 1, box[1] - gap - 1, box[2] + gap + 1, box[3] + gap + 1)


def channel_tab(c, x, y, highlighted):
    """The channel tab whose picture has its top-left at (x, y), with the well of the delay edit
    above it. The edit lies 2 right of the picture and 10 above it, 33 x 13, over the picture's
    first three rows: the picture carries the lower part of the edit's well, so that the well
    encloses the edit whole. The tab pictures are cut from this drawing, which the background
    holds too (unlit)."""
    c.rrect((x - 3, y + 4, x + 45, y + 45), 6, fill=mix(PANEL, WELL, 0.35), outline=PANEL_EDGE,
            width=1)
    well(c, around((x + 2, y - 10, x + 35, y + 3), 1), 2)
    ring = AMBER if highlighted else (98, 106, 118)
    cx, cy = x + 21, y + 24
    if highlighted:
        c.ellipse((cx - 18, cy - 18, cx + 18, cy + 18), fill=mix(AMBER, PANEL, 0.75))
    c.ellipse((cx - 16, cy - 16, cx + 16, cy + 16), fill=(26, 29, 34), outline=ring, width=2)
    c.ellipse((cx - 10, cy - 10, cx + 10, cy + 10),
              fill=(44, 48, 56) if not highlighted else (90, 62, 24),
              outline=mix(ring, (0, 0, 0), 0.3), width=1)
    c.ellipse((cx - 4, cy - 4, cx + 4, cy + 4), fill=ring)


def draw_background(w, h):
    ss = BACKGROUND_SS
    c = Canvas(w, h, BASE_BOTTOM, ss=ss)
    c.img.paste(vertical_gradient(w * ss, h * ss, BASE_TOP, BASE_BOTTOM), (0, 0))

    # EQ response area: the panel window covers it; its frame stays visible around it.
    c.rrect((3, 7, 983, 248), 6, fill=WELL, outline=PANEL_EDGE, width=1.5)

    # Brand block.
    panel(c, (989, 7, 1199, 132))
    c.text((1094, 50), "KSV52B", 34, TITLE)
    c.text((1094, 84), "DSP  TUNING  CONSOLE", 11, AMBER)
    c.line([(1010, 102), (1178, 102)], PANEL_EDGE, 1)
    c.text((1094, 116), "6 CH  ·  10 BAND PEQ  ·  X-OVER", 9, LABEL)

    # Band rows and slider lanes.
    panel(c, (3, 254, 845, 494), radius=6)
    rows = [("BAND", 274), ("FREQ Hz", 297), ("Q", 323), ("GAIN dB", 351)]
    for name, y in rows:
        c.text((86, y), name, 10, LABEL, anchor="rm")
    for i, x in enumerate(BAND_X):
        # the column behind the label, the three value edits and the slider
        c.rrect((x - 4, 260, x + 37, 490), 4, fill=mix(PANEL, WELL, 0.35), outline=PANEL_EDGE,
                width=1)
        # The band numbers are dark on a light plate (the marked one turns blue).
        c.rrect((x - 1, 261, x + 34, 288), 3, fill=(206, 210, 216), outline=(240, 242, 245),
                width=1)
        for y0, y1 in ((288, 307), (314, 333), (341, 360)):
            well(c, (x - 1, y0 - 1, x + 34, y1 + 1), 2)
    # dB scale beside the first slider (the slider's travel: +12 dB at its pixel 13, -24 at 120)
    for db, label in ((12, "+12"), (0, "0"), (-12, "-12"), (-24, "-24")):
        y = 361 + 13 + (12 - db) * 107 / 36
        c.text((88, y), label, 8, LABEL, anchor="rm")

    # Crossover block.
    panel(c, (851, 254, 983, 494))
    c.text((917, 268), "HIGH PASS", 10, AMBER)
    c.text((917, 380), "LOW PASS", 10, AMBER)

    # Delay block with the car seen from above and the six channel tabs around it; of one flat
    # colour, so that the tab pictures, cut at one place, fit every place.
    panel(c, (989, 138, 1199, 494), flat=True)
    c.text((999, 160), "DELAY", 12, TITLE, anchor="lm")
    c.text((1118, 160), "UNIT", 9, LABEL, anchor="rm")
    car = (1054, 236, 1144, 482)
    c.rrect(car, 30, fill=mix(PANEL, WELL, 0.5), outline=(84, 92, 104), width=1.5)
    c.rrect((1064, 270, 1134, 306), 8, fill=WELL, outline=(70, 78, 90), width=1)   # windscreen
    rear = (1064, 420, 1134, 446)
    c.rrect(rear, 8, fill=WELL, outline=(70, 78, 90), width=1)                     # rear window
    c.rrect((1068, 318, 1130, 410), 6, outline=(58, 64, 74), width=1)             # roof
    names = ["FL", "FR", "RL", "RR"]
    for i in range(6):
        channel_tab(c, TAB_X[i % 2], TAB_Y[i // 2], False)
    for i, name in enumerate(names):
        tx = 1076 if i % 2 == 0 else 1122
        c.text((tx, TAB_Y[i // 2] + 21), name, 9, LABEL)
    # The subwoofers' labels are wider than the others: each is set against its own side of the
    # rear window, inside its outline.
    inset = 4
    middle = (rear[1] + rear[3]) / 2
    c.text((rear[0] + inset, middle), "SUB L", 9, LABEL, anchor="lm")
    c.text((rear[2] - inset, middle), "SUB R", 9, LABEL, anchor="rm")
    c.text((1094, 226), "FRONT", 9, LABEL)
    c.text((1094, 472), "REAR", 9, LABEL)

    # Channel strips: button, phase, output, fader and level.
    # The level edit's well leaves a pixel of its inside around the edit.
    def level(x):
        well(c, around((x, LEVEL_TOP, x + 33, LEVEL_BOTTOM), 1), 3)
        c.text((x + 16.5, 688), "dB", 8, LABEL)

    for i in range(6):
        left, right = FADER_LEFT[i] - 7, max(CHANNEL_RIGHT[i], LEVEL_LEFT[i] + 36) + 7
        panel(c, (left, 500, right, 694))
        c.text((CHANNEL_RIGHT[i] - 31, 585), "PHASE", 8, LABEL)
        c.text((CHANNEL_RIGHT[i] - 43, 606), "OUT", 8, LABEL)
        level(LEVEL_LEFT[i])

    # Master strip and the link and connection block. The master's level edit ends 3 pixels
    # before the link button: the strip reaches as far as the well around the edit.
    panel(c, (989, 500, 1096, 694))
    c.text((1041, 514), "MASTER", 11, TITLE)
    c.text((1074, 585), "OUT", 8, LABEL)
    level(LEVEL_LEFT[6])
    panel(c, (1097, 500, 1199, 694))
    c.text((1148, 514), "LINK", 11, TITLE)
    c.text((1148, 612), "DEVICE", 9, LABEL)
    well(c, (1108, 652, 1192, 678), 3)
    return c.picture()


# --- Buttons ----------------------------------------------------------------------------------

def region_bitmap(w, h, radius):
    """Black inside, pure white outside: the shape of the button's window."""
    img = Image.new("RGB", (w, h), (255, 255, 255))
    ImageDraw.Draw(img).rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=(0, 0, 0))
    return img


def button_face(w, h, radius, text, lit, pressed=False, led=None, text_size=11):
    c = Canvas(w, h, PANEL)
    if lit:
        top, bottom, edge, ink = mix(lit, (255, 255, 255), 0.15), mix(lit, (0, 0, 0), 0.35), lit, \
            (255, 255, 255)
    else:
        top, bottom, edge, ink = (62, 68, 78), (36, 40, 47), (88, 96, 108), (196, 204, 214)
    if pressed:
        top, bottom = bottom, top
    c.gradient_rrect((0, 0, w, h), radius, top, bottom, outline=edge, width=1)
    tx = w / 2
    if led is not None:
        c.ellipse((5, h / 2 - 3, 11, h / 2 + 3), fill=led, outline=(0, 0, 0), width=0.5)
        tx = (w + 12) / 2
    c.text((tx, h / 2 + (1 if pressed else 0)), text, text_size, ink)
    return c.picture()


def channel_button(name, selected):
    w, h = 106, 32
    c = Canvas(w, h, PANEL)
    if selected:
        c.gradient_rrect((0, 0, w, h), 7, (255, 196, 90), (200, 120, 20), outline=(255, 220, 150))
        ink, sub = (20, 14, 6), (60, 36, 8)
    else:
        c.gradient_rrect((0, 0, w, h), 7, (60, 66, 76), (34, 38, 45), outline=(92, 100, 112))
        ink, sub = (220, 226, 234), LABEL
    number, label = name.split(":")
    c.text((24, h / 2), number, 13, ink)
    c.text((70, h / 2), label, 13, sub if not selected else ink, cjk=True)
    return c.picture()


# --- Sliders ----------------------------------------------------------------------------------

def slider_track(w, h, groove_x, travel, active, ticks):
    c = Canvas(w, h, mix(PANEL, WELL, 0.35))
    top, bottom = travel
    for y, major in ticks:
        half = 7 if major else 4
        c.line([(groove_x - half - 4, y), (groove_x - 5, y)], (110, 118, 130) if major else
               (74, 80, 90), 1)
        c.line([(groove_x + 5, y), (groove_x + half + 4, y)], (110, 118, 130) if major else
               (74, 80, 90), 1)
    c.rrect((groove_x - 3, top - 3, groove_x + 3, bottom + 3), 3, fill=WELL, outline=WELL_EDGE)
    if active:
        c.rrect((groove_x - 1.5, top - 1.5, groove_x + 1.5, bottom + 1.5), 1.5, fill=AMBER)
    return c.picture()


def thumb(w, h, active):
    c = Canvas(w, h, WELL)
    face_top, face_bottom = ((255, 210, 130), (210, 130, 30)) if active else \
        ((235, 238, 242), (140, 146, 156))
    c.gradient_rrect((0.5, 0.5, w - 0.5, h - 0.5), 3, face_top, face_bottom, outline=(20, 22, 26),
                     width=1)
    c.line([(2.5, h / 2), (w - 2.5, h / 2)], (20, 22, 26), 1.5)
    pic = c.picture()
    # Only the four corner pixels, which the rounded face leaves on the groove, become the
    # transparent colour; the anti-aliased edge stays blended with the groove's dark.
    px = pic.load()
    for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        px[x, y] = KEY
    return pic


# --- Channel tabs ------------------------------------------------------------------------------

def tab(highlighted):
    x, y = TAB_X[0], TAB_Y[0]
    c = Canvas(TAB_SIZE, TAB_SIZE, PANEL, ss=BACKGROUND_SS, origin=(x, y))
    channel_tab(c, x, y, highlighted)
    return c.picture()


# --- Icon ---------------------------------------------------------------------------------------

def icon_picture(size):
    c = Canvas(size, size, (0, 0, 0))
    c.rrect((0, 0, size, size), size * 0.2, fill=(22, 25, 30), outline=AMBER, width=size / 24)
    pts = []
    for i in range(33):
        x = size * (0.15 + 0.7 * i / 32)
        t = i / 32
        y = size * (0.55 - 0.22 * pow(2.71828, -((t - 0.3) ** 2) / 0.02)
                    + 0.15 * pow(2.71828, -((t - 0.75) ** 2) / 0.01))
        pts.append((x, y))
    c.line(pts, AMBER, max(1, size / 14))
    return c.picture()


def write_icon(path, sizes):
    """An icon file of 32-bit entries with an all-visible AND mask."""
    entries = []
    for s in sizes:
        pic = icon_picture(s).convert("RGBA")
        # the rounded corners are transparent
        mask = Image.new("L", (s * 4, s * 4), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, s * 4 - 1, s * 4 - 1], radius=round(s * 0.8),
                                               fill=255)
        pic.putalpha(mask.resize((s, s), Image.BOX))
        rows = []
        for y in range(s - 1, -1, -1):
            row = bytearray()
            for x in range(s):
                r, g, b, a = pic.getpixel((x, y))
                row += bytes((b, g, r, a))
            rows.append(bytes(row))
        mask_row = ((s + 31) // 32) * 4
        data = (struct.pack("<IiiHHIIiiII", 40, s, s * 2, 1, 32, 0, 0, 0, 0, 0, 0)
                + b"".join(rows) + b"\0" * (mask_row * s))
        entries.append((s, data))
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    directory = b""
    for s, data in entries:
        directory += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    save_atomically(path, header + directory + b"".join(d for _, d in entries))


def save_atomically(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def save_bmp(path, pic, size):
    assert pic.size == size, (path, pic.size, size)
    tmp = path + ".tmp"
    pic.convert("RGB").save(tmp, format="BMP")
    os.replace(tmp, path)


# --- The set ------------------------------------------------------------------------------------

CHANNEL_NAMES = ["CH1:前左", "CH2:前右", "CH3:后左", "CH4:后右", "CH5:左超低", "CH6:右超低"]
# (unchecked, checked) picture per channel
CHANNEL_BITMAPS = [(274, 284), (275, 276), (277, 278), (279, 280), (281, 282), (273, 283)]

EQ_TICKS = [(13 + 107 * k / 6, k % 2 == 0) for k in range(7)]   # 6 dB apart, +12 to -24
FADER_TICKS = [(20 + 89 * k / 6, True) for k in range(7)]       # 10 dB apart, 0 to -60


def skins():
    """(file name, picture, size) of every bitmap."""
    out = []
    background = draw_background(1206, 700)
    out.append(("bg_dialog.bmp", background.crop((0, 0, 1204, 700)), (1204, 700)))
    out.append(("bg_buttons.bmp", background.crop((0, 0, 1206, 698)), (1206, 698)))
    out.append(("tab_on.bmp", tab(True), (42, 42)))
    out.append(("tab_off.bmp", tab(False), (42, 42)))
    out.append(("eq_track.bmp", slider_track(35, 128, 18, (13, 120), False, EQ_TICKS), (35, 128)))
    out.append(("eq_track_active.bmp", slider_track(35, 128, 18, (13, 120), True, EQ_TICKS),
                (35, 128)))
    out.append(("fader_track.bmp", slider_track(42, 127, 27, (20, 109), True, FADER_TICKS),
                (42, 127)))
    out.append(("master_track.bmp", slider_track(42, 127, 27, (20, 109), True, FADER_TICKS),
                (42, 127)))
    out.append(("thumb.bmp", thumb(15, 16, False), (15, 16)))
    out.append(("thumb_active.bmp", thumb(15, 16, True), (15, 16)))

    def pair(prefix, w, h, radius, on, off):
        out.append((prefix + "_region.bmp", region_bitmap(w, h, radius), (w, h)))
        out.append((prefix + "_on.bmp", on, (w, h)))
        out.append((prefix + "_off.bmp", off, (w, h)))

    pair("output", 28, 20, 4, button_face(28, 20, 4, "ON", (30, 150, 70), text_size=9),
         button_face(28, 20, 4, "OFF", None, text_size=8))
    pair("phase", 57, 20, 4, button_face(57, 20, 4, "180°", (200, 120, 20), led=AMBER, text_size=10),
         button_face(57, 20, 4, "0°", None, led=AMBER_DIM, text_size=10))
    pair("probe", 65, 21, 5, button_face(65, 21, 5, "检测连机", (30, 110, 200), led=GREEN),
         button_face(65, 21, 5, "检测连机", None, led=RED))
    pair("link", 86, 21, 5, button_face(86, 21, 5, "输出左右联调", (200, 120, 20)),
         button_face(86, 21, 5, "输出左右联调", None))
    out.append(("eq_region.bmp", region_bitmap(65, 20, 4), (65, 20)))
    # EQ bypass: the lit face shows the EQ switched off
    out.append(("bypass_off.bmp", button_face(65, 20, 4, "EQ无效", None, led=GREEN), (65, 20)))
    out.append(("bypass_on.bmp", button_face(65, 20, 4, "EQ无效", (190, 40, 35), led=RED), (65, 20)))
    out.append(("reset_up.bmp", button_face(65, 20, 4, "重置均衡", None), (65, 20)))
    out.append(("reset_down.bmp", button_face(65, 20, 4, "重置均衡", (200, 120, 20), pressed=True),
                (65, 20)))
    out.append(("channel_region.bmp", region_bitmap(106, 32, 7), (106, 32)))
    for i, (off_id, on_id) in enumerate(CHANNEL_BITMAPS):
        out.append(("channel%d_off.bmp" % (i + 1), channel_button(CHANNEL_NAMES[i], False),
                    (106, 32)))
        out.append(("channel%d_on.bmp" % (i + 1), channel_button(CHANNEL_NAMES[i], True),
                    (106, 32)))
    return out


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name, pic, size in skins():
        save_bmp(os.path.join(out_dir, name), pic, size)
    write_icon(os.path.join(out_dir, "console.ico"), (16, 32, 48))
    # The About box shows the program's picture too, at the size of a dialog's icon.
    write_icon(os.path.join(out_dir, "about.ico"), (32,))


if __name__ == "__main__":
    main()
