#!/usr/bin/env python3
"""Draws the stored images of the Latin content with ImageMagick.

    draw_images.py [OUTPUT-DIR]

Run once by hand when a picture changes; the PNG files it writes are
committed under images/ and loaded into the content database from there.
Every picture is drawn here from plain shapes and the DejaVu and Open Sans
fonts, so the set belongs to this project.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SERIF_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf"

NAVY = "#24356a"
ROMAN_RED = "#8b1e1e"
GOLD = "#e2b13c"
GOLD_DARK = "#a87a17"


def convert():
    # The distribution's binary, not a wrapper earlier on the path.
    for candidate in ("/usr/bin/convert-im6.q16", "/usr/bin/convert"):
        if os.path.exists(candidate):
            return candidate
    return shutil.which("convert")


def draw(out_dir, name, size, background, commands):
    args = [convert(), "-size", size, "xc:" + background]
    for c in commands:
        args += c
    # PNG32: every image with an alpha channel, whatever its colours.
    args += ["-strip", "PNG32:" + os.path.join(out_dir, name)]
    subprocess.run(args, check=True)


def shape(fill, stroke, width, primitive):
    return ["-fill", fill, "-stroke", stroke, "-strokewidth", str(width), "-draw", primitive]


def text(font, pointsize, fill, gravity, offset, words):
    return ["-font", font, "-pointsize", str(pointsize), "-fill", fill, "-stroke", "none",
            "-gravity", gravity, "-annotate", offset, words, "-gravity", "NorthWest"]


def toolbar(out):
    # One 8-pixel column tiled across the bar; its height sets the bar's.
    draw(out, "toolbar_background.png", "8x44", "#4a4a4a", [
        ["(", "-size", "8x43", "gradient:#5e5e5e-#3c3c3c", ")", "-geometry", "+0+1",
         "-composite"],
        shape("#7a7a7a", "none", 0, "rectangle 0,0 7,0"),
        shape("#2a2a2a", "none", 0, "rectangle 0,43 7,43"),
    ])
    arrow_left = "polygon 6,18 18,6 18,13 30,13 30,23 18,23 18,30"
    arrow_right = "polygon 30,18 18,6 18,13 6,13 6,23 18,23 18,30"
    for name, arrow in (("left_arrow.png", arrow_left), ("right_arrow.png", arrow_right)):
        draw(out, name, "36x36", "none", [
            shape("#00000060", "none", 0,
                                                 "translate 1,1 " + arrow),
            shape("#f4f4f4", "#c8c8c8", 1, arrow),
        ])
    draw(out, "home.png", "36x36", "none", [
        shape("#00000060", "none", 0, "translate 1,1 polygon 18,5 32,18 28,18 28,31 8,31 8,18 4,18"),
        shape("#f4f4f4", "#c8c8c8", 1, "polygon 18,5 32,18 28,18 28,31 8,31 8,18 4,18"),
        shape("#4a4a4a", "none", 0, "rectangle 15,22 21,31"),
        shape("#4a4a4a", "none", 0, "rectangle 23,20 26,23"),
    ])
    draw(out, "latin.png", "36x36", "none", [
        shape(ROMAN_RED, GOLD, 2, "roundrectangle 3,3 32,32 6,6"),
        text(SERIF_BOLD, 20, GOLD, "Center", "+0+0", "L"),
    ])
    draw(out, "toolbar_program_icon.png", "36x36", "none", [
        shape(NAVY, "#f4f4f4", 2, "circle 18,18 18,3"),
        text(SERIF_BOLD, 19, "#f4f4f4", "Center", "+0+1", "V"),
    ])


def home_page(out):
    draw(out, "Button-Latin.png", "200x64", "none", [
        shape("#00000050", "none", 0, "roundrectangle 4,5 197,62 12,12"),
        ["(", "-size", "194x56", "gradient:#3b5aa8-" + NAVY, ")", "-geometry", "+2+2",
         "-compose", "Over", "-composite"],
        # Cut the gradient's corners back to the rounded shape.
        ["(", "-size", "200x64", "xc:none", "-fill", "white", "-draw",
         "roundrectangle 2,2 195,57 12,12", ")", "-compose", "DstIn", "-composite",
         "-compose", "Over"],
        shape("#00000050", "none", 0, "roundrectangle 4,60 197,62 1,1"),
        shape("none", GOLD, 2, "roundrectangle 3,3 194,56 11,11"),
        text(SANS_BOLD, 26, "#ffffff", "Center", "+0-3", "Latin"),
    ])
    draw(out, "horzdivider.png", "4x120", "none", [
        shape("#cacaca", "none", 0, "rectangle 1,0 2,119"),
    ])


# The larger score box: a rounded rectangle with a drop shadow in each score
# colour, cut into the eight pieces around its centre cell (columns 10, 93
# and 17 pixels wide; rows 10, 40 and 17 pixels high).
SCORE_COLOURS = [("green", "#40a033"), ("yellow", "#ffffa0"), ("orange", "#f07033"),
                 ("red", "#a04033")]
SCORE_BOX_PIECES = [
    ("top-left", 0, 0, 10, 10), ("top-middle", 10, 0, 93, 10), ("top-right", 103, 0, 17, 10),
    ("left", 0, 10, 10, 40), ("right", 103, 10, 17, 40),
    ("bottom-left", 0, 50, 10, 17), ("bottom-middle", 10, 50, 93, 17),
    ("bottom-right", 103, 50, 17, 17),
]


def score_box_images(out):
    for colour, fill in SCORE_COLOURS:
        whole = [convert(), "-size", "120x67", "xc:none",
                 "-fill", "#00000070", "-draw", "roundrectangle 5,5 114,62 9,9", "-blur", "0x2",
                 "-fill", fill, "-stroke", "none", "-draw", "roundrectangle 0,0 109,56 9,9"]
        for piece, x, y, w, h in SCORE_BOX_PIECES:
            name = "rounded-rectangle-dropshadow-%s-%s.png" % (colour, piece)
            args = whole + ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-strip",
                            "PNG32:" + os.path.join(out, name)]
            subprocess.run(args, check=True)


def trophy(out):
    cup = "path 'M 34,20 L 94,20 L 90,58 Q 86,80 64,84 Q 42,80 38,58 Z'"
    draw(out, "trophy.png", "128x128", "none", [
        shape("none", GOLD_DARK, 6, "path 'M 36,28 Q 14,28 18,46 Q 22,60 40,64'"),
        shape("none", GOLD_DARK, 6, "path 'M 92,28 Q 114,28 110,46 Q 106,60 88,64'"),
        shape(GOLD, GOLD_DARK, 2, cup),
        shape("#fff2b0", "none", 0, "path 'M 44,26 L 50,26 L 48,60 Q 46,66 44,60 Z'"),
        shape(GOLD, GOLD_DARK, 2, "rectangle 58,84 70,98"),
        shape(GOLD, GOLD_DARK, 2, "roundrectangle 44,98 84,106 3,3"),
        shape(NAVY, "#1a264d", 2, "roundrectangle 36,106 92,120 3,3"),
        shape("#fff2b0", GOLD_DARK, 1,
              "polygon 64,36 67,45 76,45 69,51 72,60 64,54 56,60 59,51 52,45 61,45"),
    ])


# The About page's four portraits: a bust on a coloured ground with the
# emblem of the person's part in the work.
PORTRAITS = [
    ("portrait-lexicographer.png", "#c9d6ee", "#5a4632", "book"),
    ("portrait-grammarian.png", "#e8d9c0", "#3c4a63", "laurel"),
    ("portrait-scribe.png", "#d7e8d0", "#6b2f2f", "quill"),
    ("portrait-engineer.png", "#eed6d0", "#2f4f4f", "gear"),
]


def emblem(kind):
    if kind == "book":
        return [shape("#fdf8ec", "#5a4632", 2, "polygon 52,84 68,80 68,104 52,108"),
                shape("#fdf8ec", "#5a4632", 2, "polygon 68,80 84,84 84,108 68,104")]
    if kind == "laurel":
        leaves = []
        for i in range(5):
            y = 26 + i * 5
            leaves.append(shape("#4f7a2e", "none", 0, "ellipse %d,%d 5,2 0,360" % (30 + i, y)))
            leaves.append(shape("#4f7a2e", "none", 0, "ellipse %d,%d 5,2 0,360" % (66 - i, y)))
        return leaves
    if kind == "quill":
        return [shape("#fdf8ec", "#8a8a8a", 1, "path 'M 62,108 Q 70,86 86,74 Q 80,92 62,108 Z'"),
                shape("none", "#333333", 2, "line 62,108 58,114")]
    return [shape("#b8b8b8", "#555555", 2, "circle 72,96 72,86"),
            shape("#eed6d0", "#555555", 2, "circle 72,96 72,92")] + \
        [shape("#b8b8b8", "#555555", 1, "rectangle %d,%d %d,%d" % r)
         for r in ((70, 82, 74, 86), (70, 106, 74, 110), (58, 94, 62, 98), (82, 94, 86, 98))]


def portraits(out):
    for name, ground, robe, kind in PORTRAITS:
        draw(out, name, "96x120", ground, [
            shape(robe, "none", 0, "ellipse 48,122 40,38 180,360"),
            shape("#e9c8a8", "#b08a6a", 1, "rectangle 42,62 54,80"),
            shape("#f0d2b4", "#b08a6a", 1, "ellipse 48,44 17,21 0,360"),
            shape("#4a3a2a", "none", 0, "ellipse 48,28 17,9 180,360"),
            shape("#3a2a1a", "none", 0, "circle 42,44 42,46"),
            shape("#3a2a1a", "none", 0, "circle 54,44 54,46"),
            shape("none", "#a0644a", 1, "arc 42,50 54,58 20,160"),
        ] + emblem(kind) + [
            shape("none", "#00000040", 2, "rectangle 0,0 95,119"),
        ])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "images")
    os.makedirs(out, exist_ok=True)
    toolbar(out)
    home_page(out)
    score_box_images(out)
    trophy(out)
    portraits(out)


if __name__ == "__main__":
    main()
