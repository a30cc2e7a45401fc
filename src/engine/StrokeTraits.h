#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "brush/BrushStyle.h"
#include "brush/BrushTip.h"
#include "document/Point3.h"

// What the engine reads off a brush before it paints with it: which path a
// whole stroke takes, whether a stroke goes through the scratch buffer, and
// how far around its points it paints and marks the canvas changed.
namespace zamo::StrokeTraits {

// Styles that move paint already on the layer: Oil, Watercolor, WetPaint,
// Mixer, Blender, Smudge and PaletteKnife.
bool IsTransportStyle(BrushStyle style);
// Styles whose whole strokes run through the stroke pipeline rather than the
// simple stamped stroke.
bool IsSpecializedStyle(BrushStyle style);
// A stroke is wet when the tip deposits wetness or its style is wet
// (IsWetStyle).
bool IsWetStroke(const BrushTip& tip);

// True when the stroke is painted into a scratch buffer at the tip's flow and
// merged onto the layer at its opacity and blend mode, so that overlapping
// dabs never exceed the opacity: for a blend mode other than Normal, or an
// opacity or flow below 0.999; never for transport styles or tips that mix
// wet paint.
bool ShouldUseStrokeScratch(const BrushTip& tip);

// The radius marked changed around every stroke point: size x 1.5 + 8.
float BrushDirtyRadius(const BrushTip& tip);
// The radius the tip's paint can reach from a stroke point, jitter and
// scatter included; layers grow by it.
float BrushInkRadius(const BrushTip& tip);
// The tip's stamp for the Bitmap style with a usable tip mask; none otherwise.
std::optional<std::vector<uint8_t>> BrushBitmapStamp(const BrushTip& tip);

// The box around the points (least x and y, greatest x and y); none for no
// points.
std::optional<std::array<float, 4>> PointBounds(std::span<const Point3> points);

// The sum of the distances between consecutive points.
float StrokePolylineLength(std::span<const Point3> points);

}  // namespace zamo::StrokeTraits
