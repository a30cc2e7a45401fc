#pragma once

#include <cstdint>

#include "text/FontFace.h"

// Glyph outlines as HarfBuzz draws them, in pixels with y downwards: the
// glyph's pen at (penX, baselineY), scaled from font units by size / units
// per em.
namespace zamo::text {

class GlyphSink {
public:
    virtual ~GlyphSink() = default;
    virtual void BeginGlyph() {}
    virtual void MoveTo(float x, float y) = 0;
    virtual void LineTo(float x, float y) = 0;
    // Quadratic curves arrive raised to cubics (exactly), from the pen point.
    virtual void CubicTo(float x1, float y1, float x2, float y2, float x, float y) = 0;
    virtual void ClosePath() = 0;
};

void DrawGlyph(const FontFace& face, uint32_t glyphId, float size, float penX, float baselineY, GlyphSink& sink);
// The glyph's outline, or the outlines of its colour layers when it is a
// colour glyph (whose own outline is usually empty): what its ink covers.
void DrawGlyphInk(const FontFace& face, uint32_t glyphId, float size, float penX, float baselineY, GlyphSink& sink);

}  // namespace zamo::text
