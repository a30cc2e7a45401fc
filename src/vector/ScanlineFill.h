#pragma once

#include <cstdint>
#include <span>

#include "document/Layer.h"
#include "document/Rgba.h"
#include "vector/VectorTypes.h"

// The raster primitives through which shapes and SVG scenes reach layer
// pixels. Every write is a Normal-mode source-over composite onto the
// layer's straight-alpha pixels; nothing outside the layer is touched and no
// geometry, however far outside or degenerate, throws. Callers mark the
// layer changed once they are done. A layer whose pixel
// buffer is shorter than Width x Height x 4 fails with an
// argument-out-of-range error ("Pixels") before anything is drawn.
namespace zamo::vector::VectorOps {

// Fills the contours (each implicitly closed; fewer than three points are
// ignored) sampling row y at y + 0.5, with the even-odd rule when evenOdd is
// set and non-zero winding otherwise. Span ends get a one-pixel horizontal
// coverage ramp. A non-finite coordinate anywhere draws nothing.
void FillContours(Layer& layer, std::span<const PointList> contours, const Rgba& color, bool evenOdd);

// Fills one closed polygon sampling row y at y itself, crossings paired in
// order (even-odd), with the same span ends as FillContours.
void FillPolygon(Layer& layer, std::span<const PointF> points, const Rgba& color);

// Composites the colour over one pixel; nothing outside the layer.
void BlendPixelPublic(Layer& layer, int32_t x, int32_t y, const Rgba& color);
// Composites the colour over the pixels x0..x1 - 1 of row y, each as
// BlendPixelPublic would; nothing outside the layer.
void BlendRunPublic(Layer& layer, int32_t x0, int32_t x1, int32_t y, const Rgba& color);
// Composites a row of straight RGBA pixels (four bytes each) over row y from
// column x0 on, each as BlendPixelPublic would, transparent ones skipped;
// nothing outside the layer.
void BlendRowPublic(Layer& layer, int32_t x0, int32_t y, std::span<const uint8_t> rgba);

// A soft-edged disc: full alpha up to hardness x radius (hardness clamped to
// 0..0.99), then a linear ramp at least two pixels long, nothing at or beyond
// the radius. A non-empty clip mask (one byte per layer pixel) lets only its
// non-zero pixels change.
void DrawFilledCircleSmooth(Layer& layer, const Rgba& color, std::span<const uint8_t> clip, float cx, float cy,
                            float radius, float hardness);

// A stroke of one segment with round ends: the sweep of discs of radius
// width / 2 at most half a pixel apart with the current hardness. Each pixel
// takes the strongest coverage of any disc and is composited once, so a
// translucent stroke keeps its colour's alpha. Equal end points draw nothing.
void DrawLine(Layer& layer, const Rgba& color, std::span<const uint8_t> clip, float x1, float y1, float x2, float y2,
              float width);

// The edge hardness DrawLine uses on this thread (1 on a thread that has not
// set it); the shape rasteriser sets it from each shape.
float CurrentHardness();
void SetCurrentHardness(float hardness);

}  // namespace zamo::vector::VectorOps
