#pragma once

#include <array>

#include "document/Point2.h"
#include "shell/canvas/CropHandle.h"

// The crop rectangle kept at an aspect ratio (width over height) and on a
// canvas of width x height: rectangles are left, top, right, bottom in
// document pixels, normalised.
namespace zamo::CropRatioOps {

using Frame = std::array<float, 4>;

// A rectangle from the anchor (brought onto the canvas first) towards `to`:
// large enough to reach the pointer on both axes, then as large as the
// canvas allows on that side of the anchor.
Frame Span(PointF anchor, PointF to, double ratio, float canvasWidth, float canvasHeight);

// `from` with its handle dragged by (dx, dy): a corner spans from the
// opposite corner; an edge moves, and the two sides beside it grow alike
// about the centre line (held there, so the canvas edge nearer to it
// limits both).
Frame Resize(const Frame& from, CropHandle handle, float dx, float dy, double ratio, float canvasWidth,
             float canvasHeight);

// `from` moved by (dx, dy) no further than the canvas edges.
Frame MoveWithin(const Frame& from, float dx, float dy, float canvasWidth, float canvasHeight);

// A rectangle of the ratio with the centre and area of `from`, shrunk and
// moved as far as it takes to lie on the canvas.
Frame Refit(const Frame& from, double ratio, float canvasWidth, float canvasHeight);

// The largest rectangle of the ratio inside `bounds`, centred in them.
Frame FitInside(const Frame& bounds, double ratio);

// The largest rectangle of the ratio in whole pixels whose every pixel is
// fully covered by a width x height image turned by the angle about the
// centre of a boxWidth x boxHeight canvas (as a straighten places it).
Frame LargestInTurned(double width, double height, double degrees, double ratio, int32_t boxWidth, int32_t boxHeight);

}  // namespace zamo::CropRatioOps
