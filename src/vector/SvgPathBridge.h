#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vector/VectorTypes.h"

// Flattens SVG path markup into point lists. The SVG library sits above this
// one (its renderer draws with these primitives), so its parser and
// tessellator reach this library through a flattener that a program linking
// both installs at start-up; until one is installed, markup flattens to
// nothing.
namespace zamo::vector::SvgPathBridge {

// The dash pattern of the first styled sub-path, which a flat path's stroke
// follows.
struct DashStyle {
    // Dash and gap lengths in the markup's units.
    std::vector<float> DashArray;
    // SVG's line caps (butt 0, round 1, square 2) and joins (miter 0, round
    // 1, bevel 2).
    int32_t LineCap = 0;
    int32_t LineJoin = 0;
};

// Flat path markup as the shape rasteriser fills it.
struct FlatPath {
    // One point list per sub-path, the document's view box mapped onto the
    // box.
    Outline Contours;
    // The document's fill rule is even-odd.
    bool EvenOdd = false;
    // The width of the document's view box, which scales its dashes.
    float ViewBoxWidth = 0;
    // None when no sub-path is styled.
    std::optional<DashStyle> Dashes;
};

// Parses the markup and flattens it onto the box (x1, y1)-(x2, y2). Parse
// errors propagate to the caller.
using Flattener = FlatPath (*)(std::string_view markup, int32_t closing, float x1, float y1, float x2, float y2);

// Installs the flattener for every thread; null removes it.
void SetFlattener(Flattener flattener);

// Cuts one stroked polyline into dashes by the dash lengths from the offset
// and outlines each with the width, caps and joins: polygons that together
// cover the stroke.
using StrokeOutliner = std::vector<PointList> (*)(std::span<const PointF> points, bool closed, int32_t cap,
                                                  int32_t join, std::span<const float> dashes, float width,
                                                  float miterLimit, float dashOffset);

// Installs the outliner dashed flat paths are stroked with; null removes it.
// Until one is installed dashed paths are stroked solid.
void SetStrokeOutliner(StrokeOutliner outliner);
StrokeOutliner InstalledStrokeOutliner();

// Blank or whitespace markup gives an empty outline without parsing;
// otherwise the installed flattener's result (empty when none is).
Outline ToPoints(std::string_view markup, int32_t closing, float x1, float y1, float x2, float y2);
// The same with the document's fill rule.
FlatPath Flatten(std::string_view markup, int32_t closing, float x1, float y1, float x2, float y2);

}  // namespace zamo::vector::SvgPathBridge
