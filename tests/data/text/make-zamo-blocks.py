#!/usr/bin/env python3
"""Writes ZamoBlocks.ttf, ZamoColor.ttf and ZamoPictures.ttf, the text tests' synthetic fonts.

Units per em 1000, so at 20 px one pixel is 50 units. The glyphs are
rectangles on whole pixels at 20 px (coverage is exactly 0 or 255 in any
rasteriser); "O" is a diamond of quadratic curves for the curve tests.
  A: advance 500, box x 0..500, y 0..700
  B: advance 500, box x 0..400, y 0..700
  space: advance 250, no outline
  O: advance 600, quadratic diamond inside x 50..550, y 0..600
Kerning: A followed by B is -50. Ascender 800, descender -200.
ZamoColor.ttf has one colour glyph (COLR version 0) for "C": advance 500,
a red box x 0..500, y 0..700 under a box x 100..400, y 200..500 in the
text's own colour (palette index 0xFFFF).
Run: python3 make-zamo-blocks.py (needs python3-fonttools).
"""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def diamond():
    pen = TTGlyphPen(None)
    pen.moveTo((300, 0))
    pen.qCurveTo((50, 0), (50, 300))
    pen.qCurveTo((50, 600), (300, 600))
    pen.qCurveTo((550, 600), (550, 300))
    pen.qCurveTo((550, 0), (300, 0))
    pen.closePath()
    return pen.glyph()


order = [".notdef", "space", "A", "B", "O"]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B", 0x4F: "O"})
empty = TTGlyphPen(None).glyph()
fb.setupGlyf({".notdef": box(0, 0, 500, 700), "space": empty, "A": box(0, 0, 500, 700),
              "B": box(0, 0, 400, 700), "O": diamond()})
fb.setupHorizontalMetrics({".notdef": (500, 0), "space": (250, 0), "A": (500, 0), "B": (500, 0), "O": (600, 50)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Zamo Blocks", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200,
            fsSelection=0x40 | 0x80)
fb.setupPost()
addOpenTypeFeaturesFromString(fb.font, "feature kern { pos A B -50; } kern;")
fb.save("ZamoBlocks.ttf")


color = FontBuilder(1000, isTTF=True)
color.setupGlyphOrder([".notdef", "C", "C.back", "C.front"])
color.setupCharacterMap({0x43: "C"})
color.setupGlyf({".notdef": box(0, 0, 500, 700), "C": empty, "C.back": box(0, 0, 500, 700),
                 "C.front": box(100, 200, 400, 500)})
color.setupHorizontalMetrics({".notdef": (500, 0), "C": (500, 0), "C.back": (500, 0), "C.front": (500, 100)})
color.setupHorizontalHeader(ascent=800, descent=-200)
color.setupNameTable({"familyName": "Zamo Color", "styleName": "Regular"})
color.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200)
color.setupPost()
color.setupCPAL([[(1.0, 0.0, 0.0, 1.0)]])
color.setupCOLR({"C": [("C.back", 0), ("C.front", 0xFFFF)]}, version=0)
color.save("ZamoColor.ttf")


def png(width, height, rows):
    """A straight RGBA PNG of the rows (each a list of (r, g, b, a))."""
    import struct
    import zlib

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# ZamoPictures.ttf: colour glyphs as pictures and SVG documents.
#   P: advance 500, an sbix picture at 20 ppem of 10 x 14 pixels standing on
#      the baseline, red on its left half, blue on its right.
#   S: advance 500, a green box x 0..500, y 0..700 in an SVG document where
#      it is an element "glyph2" inside the root.
#   T: advance 500, a blue box x 100..400, y 0..300 in an SVG document whose
#      root is "glyph3" itself.
# All three also have a plain outline (a box x 0..500, y 0..700) that
# painters drawing the colour form leave out.
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import sbixStrike, sbixGlyph

pictures = FontBuilder(1000, isTTF=True)
pictures.setupGlyphOrder([".notdef", "P", "S", "T"])
pictures.setupCharacterMap({0x50: "P", 0x53: "S", 0x54: "T"})
plain = box(0, 0, 500, 700)
pictures.setupGlyf({".notdef": box(0, 0, 500, 700), "P": plain, "S": box(0, 0, 500, 700), "T": box(0, 0, 500, 700)})
pictures.setupHorizontalMetrics({".notdef": (500, 0), "P": (500, 0), "S": (500, 0), "T": (500, 0)})
pictures.setupHorizontalHeader(ascent=800, descent=-200)
pictures.setupNameTable({"familyName": "Zamo Pictures", "styleName": "Regular"})
pictures.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200)
pictures.setupPost()
strike = sbixStrike.Strike(ppem=20, resolution=72)
red, blue = (255, 0, 0, 255), (0, 0, 255, 255)
strike.glyphs["P"] = sbixGlyph.Glyph(glyphName="P", graphicType="png ", originOffsetX=0, originOffsetY=0,
                                     imageData=png(10, 14, [[red] * 5 + [blue] * 5] * 14))
sbix = newTable("sbix")
sbix.version = 1
sbix.flags = 1
sbix.strikes = {20: strike}
pictures.font["sbix"] = sbix
svg = newTable("SVG ")
svg.docList = [
    ('<svg xmlns="http://www.w3.org/2000/svg"><rect id="glyph2" y="-700" width="500" height="700" '
     'fill="#00ff00"/></svg>', 2, 2),
    ('<svg xmlns="http://www.w3.org/2000/svg" id="glyph3"><rect x="100" y="-300" width="300" height="300" '
     'fill="#0000ff"/></svg>', 3, 3),
]
svg.compressed = False
pictures.font["SVG "] = svg
pictures.save("ZamoPictures.ttf")
