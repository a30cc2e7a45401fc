#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "brush/BrushTip.h"
#include "brush/DabOps.h"
#include "document/BlendMode.h"
#include "document/Layer.h"
#include "document/Point3.h"
#include "document/Rgba.h"

// The editing engine's direct drawing: a whole brush stroke in one call,
// straight lines, filled circles, rectangles and ellipses, the flood fill, and
// writing a stroke's scratch buffer back into a layer. Positions are layer
// pixels; everything clips to the layer and nothing fails for positions
// outside it. A pixel whose four bytes lie beyond the layer's buffer reads as
// transparent black and is never written. An operation that writes a pixel
// marks the layer changed: its content generation advanced, and its effect cache invalidated.
namespace zamo::DrawOps {

// One byte per layer pixel. The shapes and the fill draw a pixel only when
// its byte lies inside the mask and is not 0; the byte does not scale alpha.
using SelectionMask = std::optional<std::span<const uint8_t>>;

// A whole stroke of capped round dabs, or stamped ones for a Bitmap tip with a
// tip mask, spaced Spacing x Size apart; the procedural styles are not run
// here. A tip of no size draws nothing.
void DrawBrushStroke(const DabOps::DabTarget& target, std::span<const Point3> points, const Rgba& colour,
                     const BrushTip& tip, bool erase, std::span<uint8_t> coverage,
                     std::optional<std::span<const uint8_t>> base);

// A round-capped line of overlapping discs of the given width, two per pixel
// of length; nothing for a line of no length.
void DrawLine(Layer& layer, const Rgba& colour, SelectionMask mask, float x0, float y0, float x1, float y1,
              float width);

// A disc with a one-pixel anti-aliased edge whose outer limit is the radius.
void DrawFilledCircle(Layer& layer, const Rgba& colour, SelectionMask mask, float cx, float cy, float radius);

// An axis-aligned rectangle without anti-aliasing; corners in either order.
void DrawFilledRect(Layer& layer, const Rgba& colour, SelectionMask mask, float x0, float y0, float x1, float y1);

// An axis-aligned ellipse without anti-aliasing; a zero radius draws nothing.
void DrawFilledEllipse(Layer& layer, const Rgba& colour, SelectionMask mask, float cx, float cy, float rx, float ry);

// Replaces the 4-connected region of pixels that match the start pixel's
// colour within the tolerance (each compared with the start colour, so the
// tolerance does not accumulate). Nothing happens when the start is outside
// the layer or the mask, or already matches the fill colour.
void FloodFill(Layer& layer, int32_t x, int32_t y, const Rgba& fill, uint8_t tolerance, SelectionMask mask);

// Every channel differs by at most the tolerance.
bool ColorMatch(const Rgba& pixel, const Rgba& reference, uint8_t tolerance);

// Writes one pixel when it lies inside the layer and its buffer.
void SetPixel(Layer& layer, int32_t x, int32_t y, const Rgba& rgba);

// Writes the region [x0, x1) x [y0, y1) of a stroke's scratch buffer into the
// layer over the base (the layer's pixels before the stroke) in the blend
// mode, at the opacity (clamped to 0..1). Each pixel is recomputed from the
// base, so doing it twice gives the same pixels as once. PassThrough and
// values outside the enumeration raise InvalidOperationError.
void CompositeStrokeScratch(Layer& layer, std::span<const uint8_t> base, std::span<const uint8_t> scratch, uint32_t x0,
                            uint32_t y0, uint32_t x1, uint32_t y1, float opacity, bool erase, BlendMode mode);

}  // namespace zamo::DrawOps
