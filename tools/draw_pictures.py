#!/usr/bin/python3
"""Draws every picture Quillvane ships into resources/, and its desktop icon
into src/app/icons/.

The pictures are the program's own artwork, drawn here from simple shapes.
Run it again (with Debian's python3-pil) after changing a drawing:

    /usr/bin/python3 tools/draw_pictures.py
"""
import math
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
# The program's icon in the desktop's icon theme (the desktop entry names
# Icon=quillvane); installed from here into share/icons/hicolor.
APP_ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "app", "icons", "hicolor")
APP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
SS = 4  # supersampling factor

INK = (52, 73, 94, 255)
BLUE = (41, 128, 185, 255)
LIGHTBLUE = (133, 193, 233, 255)
GREEN = (39, 174, 96, 255)
RED = (192, 57, 43, 255)
ORANGE = (230, 126, 34, 255)
YELLOW = (241, 196, 15, 255)
PAPER = (250, 250, 247, 255)
GREY = (149, 165, 166, 255)
PURPLE = (142, 68, 173, 255)
WHITE = (255, 255, 255, 255)


class Canvas:
    """A square drawing surface in a 100 x 100 unit space."""

    def __init__(self, w, h=None):
        self.w, self.h = w, (h or w)
        self.img = Image.new("RGBA", (self.w * SS, self.h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        self.sx = self.w * SS / 100.0
        self.sy = self.h * SS / 100.0

    def p(self, x, y):
        return (x * self.sx, y * self.sy)

    def box(self, x0, y0, x1, y1):
        return [x0 * self.sx, y0 * self.sy, x1 * self.sx, y1 * self.sy]

    def lw(self, u):
        return max(1, int(round(u * self.sx)))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=4, r=0):
        if r:
            self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=r * self.sx, fill=fill,
                                     outline=outline, width=self.lw(width) if outline else 0)
        else:
            self.d.rectangle(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                             width=self.lw(width) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=4):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                       width=self.lw(width) if outline else 0)

    def line(self, pts, fill=INK, width=5):
        self.d.line([self.p(*q) for q in pts], fill=fill, width=self.lw(width), joint="curve")

    def poly(self, pts, fill=None, outline=None):
        self.d.polygon([self.p(*q) for q in pts], fill=fill, outline=outline)

    def arc(self, x0, y0, x1, y1, a0, a1, fill=INK, width=5):
        self.d.arc(self.box(x0, y0, x1, y1), a0, a1, fill=fill, width=self.lw(width))

    def image(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


# ---- glyphs: each draws into a Canvas in 100-unit space ----

def envelope(c, x0=12, y0=26, x1=88, y1=76, col=BLUE):
    c.rect(x0, y0, x1, y1, fill=PAPER, outline=col, width=5, r=4)
    c.line([(x0 + 2, y0 + 3), ((x0 + x1) / 2, (y0 + y1) / 2 + 4), (x1 - 2, y0 + 3)], fill=col, width=5)


def person(c, cx=50, cy=50, s=1.0, col=BLUE):
    c.ellipse(cx - 13 * s, cy - 34 * s, cx + 13 * s, cy - 8 * s, fill=col)
    c.d.pieslice(c.box(cx - 27 * s, cy - 2 * s, cx + 27 * s, cy + 52 * s), 180, 360, fill=col)


def people(c, col1=BLUE, col2=LIGHTBLUE):
    person(c, 62, 50, 0.8, col2)
    person(c, 40, 56, 0.9, col1)


def plus(c, cx, cy, r, col=GREEN):
    c.ellipse(cx - r, cy - r, cx + r, cy + r, fill=col)
    c.line([(cx - r * 0.55, cy), (cx + r * 0.55, cy)], fill=WHITE, width=r * 0.35)
    c.line([(cx, cy - r * 0.55), (cx, cy + r * 0.55)], fill=WHITE, width=r * 0.35)


def pencil(c, col=ORANGE):
    c.poly([(24, 86), (30, 66), (72, 24), (84, 36), (42, 78)], fill=col)
    c.poly([(24, 86), (30, 66), (42, 78)], fill=(245, 222, 179, 255))
    c.poly([(24, 86), (27, 77), (33, 83)], fill=INK)
    c.poly([(72, 24), (78, 18), (90, 30), (84, 36)], fill=RED)


def paper(c, x0=22, y0=10, x1=78, y1=90, lines=4, col=GREY):
    c.rect(x0, y0, x1, y1, fill=PAPER, outline=col, width=4, r=3)
    for i in range(lines):
        y = y0 + 18 + i * ((y1 - y0 - 26) / max(1, lines))
        c.line([(x0 + 9, y), (x1 - 9, y)], fill=col, width=4)


def trash(c):
    c.rect(26, 28, 74, 90, fill=GREY, r=5)
    c.rect(18, 18, 82, 28, fill=INK, r=3)
    c.rect(40, 10, 60, 19, outline=INK, width=4, r=2)
    for x in (38, 50, 62):
        c.line([(x, 38), (x, 80)], fill=WHITE, width=5)


def gear(c, cx=50, cy=50, r=38, col=INK):
    teeth = 8
    pts = []
    for i in range(teeth * 2):
        a = math.pi * 2 * i / (teeth * 2)
        rr = r if i % 2 == 0 else r * 0.75
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.poly(pts, fill=col)
    c.ellipse(cx - r * 0.62, cy - r * 0.62, cx + r * 0.62, cy + r * 0.62, fill=col)
    c.ellipse(cx - r * 0.28, cy - r * 0.28, cx + r * 0.28, cy + r * 0.28, fill=(0, 0, 0, 0))


def flag(c, col=RED):
    c.line([(26, 12), (26, 92)], fill=INK, width=7)
    c.poly([(28, 14), (80, 24), (62, 38), (80, 52), (28, 46)], fill=col)


def globe(c, col=BLUE):
    c.ellipse(12, 12, 88, 88, fill=LIGHTBLUE, outline=col, width=5)
    c.ellipse(32, 12, 68, 88, outline=col, width=4)
    c.line([(12, 50), (88, 50)], fill=col, width=4)
    c.line([(50, 12), (50, 88)], fill=col, width=4)
    c.arc(16, 22, 84, 44, 200, 340, fill=col, width=4)
    c.arc(16, 56, 84, 78, 20, 160, fill=col, width=4)


def question(c):
    c.ellipse(10, 10, 90, 90, fill=BLUE)
    c.arc(34, 22, 66, 54, 180, 400, fill=WHITE, width=9)
    c.line([(50, 54), (50, 64)], fill=WHITE, width=9)
    c.ellipse(45, 70, 55, 80, fill=WHITE)


def arrow(c, x0, y0, x1, y1, col=GREEN, width=9):
    c.line([(x0, y0), (x1, y1)], fill=col, width=width)
    a = math.atan2(y1 - y0, x1 - x0)
    h = 16
    left = (x1 - h * math.cos(a - 0.6), y1 - h * math.sin(a - 0.6))
    right = (x1 - h * math.cos(a + 0.6), y1 - h * math.sin(a + 0.6))
    tip = (x1 + 4 * math.cos(a), y1 + 4 * math.sin(a))
    c.poly([tip, left, right], fill=col)


def tray(c):
    c.line([(14, 62), (14, 88), (86, 88), (86, 62)], fill=INK, width=7)


def document_label(c, text_col, band_col):
    paper(c, 18, 8, 82, 92, lines=3)
    c.rect(18, 60, 82, 82, fill=band_col)
    for i, x in enumerate((30, 46, 62)):
        c.rect(x, 66, x + 10, 76, fill=text_col)


def calendar(c):
    c.rect(12, 18, 88, 90, fill=PAPER, outline=INK, width=4, r=5)
    c.rect(12, 18, 88, 36, fill=RED, r=5)
    for x in (30, 70):
        c.line([(x, 10), (x, 26)], fill=INK, width=6)
    for row in range(3):
        for col in range(4):
            x = 22 + col * 16
            y = 44 + row * 14
            c.rect(x, y, x + 9, y + 8, fill=GREY)


def anchor(c, col=INK):
    c.ellipse(42, 8, 58, 24, outline=col, width=5)
    c.line([(50, 24), (50, 88)], fill=col, width=7)
    c.line([(34, 36), (66, 36)], fill=col, width=6)
    c.arc(18, 42, 82, 90, 20, 160, fill=col, width=7)


def letter_a(c, col=INK, x=50, scale=1.0):
    w = 30 * scale
    c.line([(x - w, 86), (x, 14), (x + w, 86)], fill=col, width=10 * scale)
    c.line([(x - w * 0.55, 62), (x + w * 0.55, 62)], fill=col, width=8 * scale)


def palette(c):
    cols = [RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE]
    for i, col in enumerate(cols):
        a = math.pi * 2 * i / len(cols) - math.pi / 2
        cx, cy = 50 + 28 * math.cos(a), 50 + 28 * math.sin(a)
        c.ellipse(cx - 14, cy - 14, cx + 14, cy + 14, fill=col)


def align_lines(c):
    for i, w in enumerate((76, 56, 76, 46, 66)):
        y = 16 + i * 17
        c.line([(12, y), (12 + w, y)], fill=INK, width=7)


def picture(c):
    c.rect(10, 18, 90, 82, fill=LIGHTBLUE, outline=INK, width=4, r=4)
    c.poly([(14, 78), (40, 44), (58, 66), (70, 54), (86, 78)], fill=GREEN)
    c.ellipse(62, 26, 76, 40, fill=YELLOW)


def bookmark(c, col=RED):
    c.poly([(28, 8), (72, 8), (72, 92), (50, 72), (28, 92)], fill=col)


def table_rows(c):
    c.rect(12, 14, 88, 86, fill=PAPER, outline=INK, width=4, r=3)
    c.rect(12, 14, 88, 30, fill=BLUE, r=3)
    for y in (44, 58, 72):
        c.line([(20, y), (80, y)], fill=GREY, width=4)
    c.line([(40, 30), (40, 86)], fill=GREY, width=3)


def circular_arrows(c, col=GREEN):
    c.arc(16, 16, 84, 84, 200, 340, fill=col, width=10)
    c.arc(16, 16, 84, 84, 20, 160, fill=col, width=10)
    c.poly([(84, 34), (90, 54), (70, 48)], fill=col)
    c.poly([(16, 66), (10, 46), (30, 52)], fill=col)


def card(c):
    c.rect(8, 22, 92, 80, fill=PAPER, outline=INK, width=4, r=6)
    person(c, 30, 52, 0.55, BLUE)
    for y in (40, 52, 64):
        c.line([(50, y), (82, y)], fill=GREY, width=5)


def paperclip(c):
    c.arc(32, 8, 68, 40, 180, 360, fill=INK, width=6)
    c.line([(32, 24), (32, 76)], fill=INK, width=6)
    c.line([(68, 24), (68, 70)], fill=INK, width=6)
    c.arc(32, 60, 68, 92, 0, 180, fill=INK, width=6)
    c.line([(44, 28), (44, 70)], fill=INK, width=6)


def magnifier(c):
    c.ellipse(12, 12, 64, 64, fill=LIGHTBLUE, outline=INK, width=7)
    c.line([(58, 58), (88, 88)], fill=INK, width=12)


def quill(c):
    c.poly([(80, 8), (92, 14), (46, 70), (38, 66)], fill=WHITE)
    c.poly([(80, 8), (60, 20), (40, 58), (46, 62)], fill=(220, 230, 240, 255))
    c.line([(42, 66), (30, 84)], fill=INK, width=3)


# ---- icon sets ----

def toolbar_drawings():
    """Drawings for the toolbar icons, keyed by the base of their name."""
    def compose(c):
        paper(c, 16, 8, 70, 88)
        pencil(c)

    def addressbook(c):
        c.rect(14, 8, 82, 92, fill=(93, 109, 126, 255), r=6)
        c.rect(20, 14, 76, 86, fill=PAPER, r=3)
        people(c)

    def sendmail(c):
        envelope(c, 8, 30, 72, 76)
        arrow(c, 54, 20, 90, 20, GREEN, 8)

    def useradd(c):
        person(c, 42, 50, 1.0)
        plus(c, 76, 72, 16)

    def importer(c):
        tray(c)
        arrow(c, 50, 8, 50, 70)

    def exporter(c):
        tray(c)
        arrow(c, 50, 70, 50, 10, BLUE)

    def csv(c):
        document_label(c, WHITE, GREEN)

    def text(c):
        paper(c, 18, 8, 82, 92, lines=6)

    def web(c):
        globe(c)
        arrow(c, 78, 40, 78, 86, GREEN, 8)

    def general(c):
        for i, x in enumerate((28, 50, 72)):
            c.line([(x, 12), (x, 88)], fill=GREY, width=6)
            y = (30, 66, 44)[i]
            c.rect(x - 10, y - 7, x + 10, y + 7, fill=BLUE, r=3)

    def headers(c):
        paper(c, 14, 8, 86, 92, lines=0)
        for i, y in enumerate((22, 34, 46)):
            c.rect(22, y - 4, 36, y + 4, fill=BLUE)
            c.line([(42, y), (76, y)], fill=GREY, width=5)
        c.line([(22, 62), (78, 62)], fill=INK, width=3)

    def listmanager(c):
        for i in range(3):
            o = i * 10
            c.rect(14 + o, 14 + o, 70 + o, 70 + o, fill=PAPER, outline=INK, width=4, r=4)
        people(c)

    def subscribe(c):
        globe(c)
        plus(c, 76, 76, 16)

    return {
        "Compose": compose, "AddressBook": addressbook, "SendMail": sendmail, "Advanced": gear,
        "UserAdd": useradd, "Edit": pencil, "Delete": trash, "Import": importer, "Export": exporter,
        "Flag": flag, "Fields": table_rows, "SubscribePage": subscribe, "General": general,
        "SoftwareUpdate": circular_arrows, "ImportCSV": csv, "ImportText": text, "ImportWeb": web,
        "Address": card, "Attachments": paperclip, "Find": magnifier, "Headers": headers,
        "ListManager": listmanager,
    }


def app_icon(size):
    c = Canvas(size)
    c.rect(4, 4, 96, 96, fill=(44, 62, 80, 255), r=22)
    envelope(c, 14, 40, 76, 82, LIGHTBLUE)
    quill(c)
    return c.image()


def save(img, rel, fmt=None):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ext = os.path.splitext(rel)[1].lower()
    if ext in (".jpg", ".jpeg", ".bmp"):
        bg = Image.new("RGB", img.size, (255, 255, 255))
        bg.paste(img, mask=img.split()[3] if img.mode == "RGBA" else None)
        img = bg
    if ext == ".gif":
        img = img.convert("RGBA")
        alpha = img.split()[3]
        pal = img.convert("RGB").convert("P", palette=Image.ADAPTIVE, colors=255)
        mask = Image.eval(alpha, lambda a: 255 if a < 128 else 0)
        pal.paste(255, mask)
        pal.save(path, transparency=255)
        return
    if ext in (".tif", ".tiff"):
        img.save(path, compression="tiff_deflate")
        return
    img.save(path)


def draw(fn, size, h=None):
    c = Canvas(size, h)
    fn(c)
    return c.image()


def marker(kind):
    """Gutter markers: the picture on the left half, its mask on the right."""
    n = 10
    img = Image.new("RGB", (2 * n * SS, n * SS), (255, 255, 255))
    d = ImageDraw.Draw(img)
    s = SS

    def shape(dd, col, ox):
        if kind == "start":
            dd.polygon([(ox + 1 * s, 2 * s), (ox + 9 * s, 2 * s), (ox + 5 * s, 8 * s)], fill=col)
        elif kind == "end":
            dd.polygon([(ox + 1 * s, 8 * s), (ox + 9 * s, 8 * s), (ox + 5 * s, 2 * s)], fill=col)
        elif kind == "folded":
            dd.polygon([(ox + 2 * s, 1 * s), (ox + 2 * s, 9 * s), (ox + 8 * s, 5 * s)], fill=col)
        elif kind == "trail":
            for x in (2, 5, 8):
                dd.ellipse([ox + (x - 1) * s, 4 * s, ox + (x + 1) * s, 6 * s], fill=col)
        elif kind == "bookmark":
            dd.polygon([(ox + 2 * s, 1 * s), (ox + 8 * s, 1 * s), (ox + 8 * s, 9 * s), (ox + 5 * s, 6 * s),
                        (ox + 2 * s, 9 * s)], fill=col)

    shape(d, (90, 90, 90) if kind != "bookmark" else (41, 128, 185), 0)
    shape(d, (0, 0, 0), n * s)
    return img.resize((2 * n, n), Image.LANCZOS)


def strip(h, top, bottom, w=1):
    img = Image.new("RGBA", (w, h))
    for y in range(h):
        t = y / max(1, h - 1)
        col = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        for x in range(w):
            img.putpixel((x, y), col)
    return img


def checkbox(state, mode):
    c = Canvas(14)
    edge = {"Disabled": GREY, "Pressed": (30, 90, 150, 255)}.get(mode, INK)
    fill = {"Pressed": (214, 234, 248, 255), "Disabled": (236, 240, 241, 255)}.get(mode, WHITE)
    c.rect(6, 6, 94, 94, fill=fill, outline=edge, width=9, r=18)
    mark = GREY if mode == "Disabled" else BLUE
    if state == "On":
        c.line([(24, 52), (42, 72), (78, 28)], fill=mark, width=14)
    elif state == "Mixed":
        c.line([(26, 50), (74, 50)], fill=mark, width=14)
    return c.image()


def popup_piece(part, mode, dark=False, arrow_on=True, h=20):
    w = {"Left": 8, "Repeat": 1, "Right": 18}[part]
    top, bottom = ((250, 250, 250), (226, 230, 233))
    if mode == "Pressed":
        top, bottom = ((200, 214, 229), (170, 190, 210))
    if mode == "Disabled":
        top, bottom = ((244, 244, 244), (236, 236, 236))
    if dark:
        top, bottom = ((96, 110, 125), (60, 72, 85))
    img = strip(h, top, bottom, w)
    d = ImageDraw.Draw(img)
    edge = (150, 160, 170, 255) if mode != "Disabled" else (200, 200, 200, 255)
    d.line([(0, 0), (w - 1, 0)], fill=edge)
    d.line([(0, h - 1), (w - 1, h - 1)], fill=edge)
    if part == "Left":
        d.line([(0, 0), (0, h - 1)], fill=edge)
    if part == "Right":
        d.line([(w - 1, 0), (w - 1, h - 1)], fill=edge)
        if arrow_on:
            col = (255, 255, 255, 255) if dark else ((150, 150, 150, 255) if mode == "Disabled" else INK)
            d.polygon([(5, 8), (12, 8), (8, 13)], fill=col)
    return img


def small_glyph(kind, mode, w=32, h=22):
    c = Canvas(w, h)
    col = {"Disabled": (189, 195, 199, 255), "Pressed": (20, 40, 60, 255)}.get(mode, INK)
    if mode == "Pressed":
        c.rect(0, 0, 100, 100, fill=(210, 215, 220, 255))
    if kind == "add":
        c.line([(36, 50), (64, 50)], fill=col, width=7)
        c.line([(50, 28), (50, 72)], fill=col, width=10)
    elif kind == "remove":
        c.line([(36, 50), (64, 50)], fill=col, width=7)
    elif kind == "action":
        gear(c, 50, 50, 26, col)
    return c.image()


def main():
    tb = toolbar_drawings()
    # Built-in pictures read straight from the resources folder.
    for name, fn in tb.items():
        if name in ("Address", "Attachments", "Find", "Headers", "ListManager"):
            continue
        save(draw(fn, 32), "picToolbar%s.png" % name)
    save(app_icon(128), "AppIcon.jpg")
    mask = Canvas(128)
    mask.rect(0, 0, 100, 100, fill=WHITE)
    mask.rect(4, 4, 96, 96, fill=(0, 0, 0, 255), r=22)
    save(mask.image(), "AppIconMask.jpg")

    def date(c): calendar(c)
    def fonts(c): letter_a(c)
    def changefonts(c):
        letter_a(c, INK, 40, 0.8)
        arrow(c, 80, 60, 80, 16, BLUE, 6)
        arrow(c, 80, 40, 80, 88, BLUE, 6)

    sized = {
        "calendar_16x16.png": (calendar, 16), "calendar_32x32.png": (calendar, 32),
        "fonts-small.png": (fonts, 16), "Fonts32.png": (fonts, 32),
        "color small.png": (palette, 16), "color.png": (palette, 32),
        "align2.png": (align_lines, 16), "image-small.png": (picture, 16), "image.tif": (picture, 32),
        "Anchor_16x16.png": (anchor, 16), "Anchor_32x32.gif": (anchor, 32),
        "multiusers-small.png": (people, 16), "multiusers32.png": (people, 32),
        "change-fonts-small.png": (changefonts, 16), "changefonts32.png": (changefonts, 32),
        "help.png": (question, 32), "help64.png": (question, 64),
        "advanced64.png": (gear, 64), "compose64.png": (tb["Compose"], 64), "edit64.png": (pencil, 64),
        "flagred64.png": (flag, 64), "globe download64.png": (tb["ImportWeb"], 64),
        "globe64.png": (globe, 64), "mailingLists64.png": (tb["AddressBook"], 64),
        "newUser64.png": (tb["UserAdd"], 64), "sendmail64.png": (tb["SendMail"], 64),
        "softwareupdate64.png": (circular_arrows, 64), "trash64.png": (trash, 64),
        "export64.png": (tb["Export"], 64), "fields64.png": (table_rows, 64),
        "import64.png": (tb["Import"], 64), "108.png": (tb["AddressBook"], 32),
        "1081.png": (tb["AddressBook"], 16), "095.png": (tb["General"], 64),
        "csvimport64.png": (tb["ImportCSV"], 64), "textimport64.png": (tb["ImportText"], 64),
        "bookmark32.tif": (bookmark, 32), "bookmark16.png": (bookmark, 16),
    }
    for name, (fn, size) in sized.items():
        save(draw(fn, size), name)
    for kind, name in (("end", "blockEndMarker"), ("folded", "blockFoldedMarker"),
                       ("trail", "blockFoldedTrailMarker"), ("start", "blockStartMarker"),
                       ("bookmark", "bookmarksimg")):
        save(marker(kind).convert("RGBA"), name + ".bmp")
    # Action-bar strips: 1 x 22 points, the double-resolution one 2 x 44
    # pixels; the pressed strip is stretched to twice its height when drawn.
    save(strip(22, (236, 238, 240), (208, 212, 216)), "ActionBar.tiff")
    save(strip(44, (236, 238, 240), (208, 212, 216), w=2), "background-@2x.png")
    save(strip(22, (180, 188, 196), (150, 160, 170)), "actionbar-down.png")

    # Images loaded at start-up from their folders.
    save(app_icon(64), "imgGeneral/picAppIcon.png")
    save(app_icon(384), "imgGeneral/picAppIcon_384x384.png")
    for n in APP_ICON_SIZES:
        save(app_icon(n), os.path.join(APP_ICONS, "%dx%d" % (n, n), "apps", "quillvane.png"))
    save(draw(lambda c: envelope(c, 10, 24, 90, 78), 16), "imgGeneral/picQVIcon.png")
    save(draw(lambda c: person(c, 50, 52, 0.95), 16), "imgGeneral/picIconUser.png")
    save(draw(globe, 16), "imgGeneral/picListGlobal.png")
    for name, fn in tb.items():
        save(draw(fn, 32), "imgToolbarButtons/picToolbar%s.png" % name)

    for state in ("On", "Off", "Mixed"):
        for mode in ("Disabled", "Pressed", ""):
            save(checkbox(state, mode), "imgGlobal/imgFlatCheckbox/picFlatCheckbox%s%s.png" % (state, mode))
    for mode in ("Normal", "Pressed", "Disabled"):
        for part in ("Left", "Repeat", "Right"):
            save(popup_piece(part, mode), "imgGlobal/imgFlatPopup/picFlatPop%s%s.png" % (part, mode))
    menu = {
        "picFlatPopDarkLeft": popup_piece("Left", "Normal", True),
        "picFlatPopDarkRepeat": popup_piece("Repeat", "Normal", True),
        "picFlatPopDarkRightNoArrow": popup_piece("Right", "Normal", True, False),
        "picFlatPopLeft": popup_piece("Left", "Normal"),
        "picFlatPopRepeat": popup_piece("Repeat", "Normal"),
        "picFlatPopRight": popup_piece("Right", "Normal"),
        "picFlatPopRightNoArrow": popup_piece("Right", "Normal", False, False),
    }
    for name, img in menu.items():
        save(img, "imgGlobal/imgFlatPopupMenu/%s.png" % name)

    def tri(points, masked):
        c = Canvas(10)
        c.rect(0, 0, 100, 100, fill=WHITE if masked else (0, 0, 0, 0))
        c.poly(points, fill=(0, 0, 0, 255) if masked else INK)
        return c.image()
    for base, pts in (("arrow", [(15, 30), (85, 30), (50, 75)]), ("subarrow", [(30, 15), (30, 85), (75, 50)]),
                      ("varrow", [(15, 70), (85, 70), (50, 25)])):
        save(tri(pts, False), "imgGlobal/imgToolbar/%s.png" % base)
        save(tri(pts, True), "imgGlobal/imgToolbar/%smask.png" % base)

    for kind, cap in (("action", "Action"), ("add", "Add"), ("remove", "Remove")):
        save(small_glyph(kind, ""), "imgGlobal/imgUtilityButton/borderless%sImage.png" % cap)
        save(small_glyph(kind, "Disabled"), "imgGlobal/imgUtilityButton/borderless%sImageDisabled.png" % cap)
        save(small_glyph(kind, "Pressed"), "imgGlobal/imgUtilityButton/borderless%sPressed.png" % cap)
    save(strip(22, (250, 250, 250), (232, 234, 236)), "imgGlobal/imgUtilityButton/borderlessRepeat.png")
    save(strip(22, (210, 215, 220), (190, 196, 202)), "imgGlobal/imgUtilityButton/borderlessRepeatPressed.png")

    def round_piece(kind):
        h = 22
        w = {"Left": 11, "LeftWithArrow": 22, "Middle": 1, "Right": 11, "RightClose": 22, "RightPressed": 22}[kind]
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        edge = (140, 150, 160, 255)
        if kind == "Middle":
            d.rectangle([0, 0, w * SS, h * SS - 1], fill=WHITE)
            d.line([(0, SS // 2), (w * SS, SS // 2)], fill=edge, width=SS)
            d.line([(0, h * SS - SS), (w * SS, h * SS - SS)], fill=edge, width=SS)
        else:
            left = kind.startswith("Left")
            bx = [0, 0, 2 * h * SS, h * SS - 1] if left else [w * SS - 2 * h * SS, 0, w * SS - 1, h * SS - 1]
            d.rounded_rectangle(bx, radius=h * SS // 2, fill=WHITE, outline=edge, width=SS)
            if kind == "LeftWithArrow":
                d.ellipse([5 * SS, 6 * SS, 13 * SS, 14 * SS], outline=INK, width=SS * 2)
                d.polygon([(15 * SS, 9 * SS), (20 * SS, 9 * SS), (17 * SS, 13 * SS)], fill=INK)
            if kind in ("RightClose", "RightPressed"):
                col = (120, 130, 140, 255) if kind == "RightClose" else (60, 70, 80, 255)
                d.ellipse([5 * SS, 5 * SS, 17 * SS, 17 * SS], fill=col)
                d.line([(8 * SS, 8 * SS), (14 * SS, 14 * SS)], fill=WHITE, width=SS * 2)
                d.line([(14 * SS, 8 * SS), (8 * SS, 14 * SS)], fill=WHITE, width=SS * 2)
        return img.resize((w, h), Image.LANCZOS)
    for kind in ("Left", "LeftWithArrow", "Middle", "Right", "RightClose", "RightPressed"):
        save(round_piece(kind), "imgGlobal/imgRoundedEditfield/picRound%s.png" % kind)

    def custom_popup(pressed):
        c = Canvas(32, 22)
        if pressed:
            c.rect(0, 0, 100, 100, fill=(210, 215, 220, 255))
        gear(c, 38, 50, 26, INK)
        c.poly([(72, 42), (90, 42), (81, 58)], fill=INK)
        return c.image()
    save(custom_popup(False), "imgGlobal/imgUtilityButtonBar/picCustomPopup.png")
    save(custom_popup(True), "imgGlobal/imgUtilityButtonBar/picCustomPopupPressed.png")

    def cards(c):
        c.rect(20, 10, 90, 70, fill=PAPER, outline=INK, width=4, r=6)
        card(c)

    def alert(c):
        c.poly([(50, 6), (96, 90), (4, 90)], fill=YELLOW)
        c.line([(50, 34), (50, 64)], fill=INK, width=10)
        c.ellipse(44, 72, 56, 84, fill=INK)

    def resize(c):
        for o in (0, 25, 50):
            c.line([(90 - o, 90), (90, 90 - o)], fill=GREY, width=8)
    save(draw(cards, 32), "imgGlobal/imgGeneralGlobal/picGlobalCards.png")
    save(draw(alert, 16), "imgGlobal/imgGeneralGlobal/picTypeAlert.png")
    save(draw(resize, 12), "imgGlobal/imgGeneralGlobal/picResizeWidget.png")

    def setup(kind):
        def f(c):
            if kind == "Finished":
                c.ellipse(8, 8, 92, 92, fill=GREEN)
                c.line([(28, 52), (44, 68), (74, 34)], fill=WHITE, width=12)
            elif kind == "Active":
                c.ellipse(8, 8, 92, 92, fill=BLUE)
                c.ellipse(34, 34, 66, 66, fill=WHITE)
            else:
                c.ellipse(8, 8, 92, 92, outline=GREY, width=8)
        return f
    for kind in ("Finished", "Active", "FinishedNot"):
        save(draw(setup(kind), 16), "imgGlobal/imgSetup/picSetup%s.png" % kind)
    return 0


if __name__ == "__main__":
    sys.exit(main())
