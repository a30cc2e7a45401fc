#pragma once

#include <cstdint>
#include <span>

#include "document/Layer.h"
#include "document/Rgba.h"
#include "document/VectorShape.h"

namespace zamo::vector::VectorOps {

// The colour with its alpha scaled by the factor (rounded half to even,
// clamped to a byte).
Rgba WithAlpha(const Rgba& color, float factor);

// Draws the shape (canvas pixels, the layer covering the canvas) over what
// the layer holds: its outline filled with the fill colour (scaled by the
// layer's fill opacity and the shape's opacity) and stroked with the stroke
// colour (scaled by the shape's opacity), then marks the layer changed. Only
// strokes honour a non-empty clip mask (one byte per layer pixel). Each
// stroke pass is gathered and composited once, so joins and overlapping
// discs do not darken a translucent outline. The label goes over the shape. Connectors draw only on layers
// holding vector data, whose shapes they route between. Degenerate geometry
// (a box or points that are not finite, an arrow of no length) draws
// nothing; SVG markup that does not read fails with the parser's error.
void RasterizeShape(Layer& layer, const VectorShape& shape, std::span<const uint8_t> clip);

}  // namespace zamo::vector::VectorOps
