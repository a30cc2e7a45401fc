#!/usr/bin/env python3
"""Writes ZamoBlocks.ttf and ZamoColor.ttf, the text tests' synthetic fonts.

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
