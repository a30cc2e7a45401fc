#pragma once

#include <optional>
#include <span>
#include <vector>

#include "svg/SvgPath.h"
#include "vector/VectorTypes.h"

// Turns a stroked polyline into polygons to fill with the non-zero rule:
// split on the dash pattern, each piece outlined with the width, joins and
// caps. On the inner side of a turn the offset lines cross; the non-zero
// rule keeps that crossing filled.
namespace zamo::svg::PathStrokeOutliner {

using Polygon = std::vector<SvgPoint>;

// Open pieces give one polygon each (left side forward, end cap, right side
// backward, start cap). A closed undashed polyline gives two rings, the
// left side forward and the right side backward, joined at every vertex
// including the closing one.
std::vector<Polygon> BuildOutline(std::span<const SvgPoint> points, bool closed, SvgLineCap cap, SvgLineJoin join,
                                  std::span<const float> dashArray, float width, float miterLimit, float dashOffset);

// More dashes than this are never cut from one line: a fine pattern along
// a long line would take time and memory without end.
inline constexpr double MaxDashes = 100'000;

// How many dashes the pattern cuts from a line of this length (1 when it
// dashes nothing).
double DashCount(std::span<const float> dashArray, double length);

// The pieces of the polyline that the dash pattern draws; the polyline
// itself when the pattern dashes nothing, is invalid (a negative entry) or
// would cut more than MaxDashes dashes from it (a pattern that fine draws
// like a solid line).
std::vector<Polygon> SplitOnDashes(const Polygon& points, std::span<const float> dashArray, float dashOffset,
                                   bool& dashed);

// BuildOutline in the form the vector library strokes dashed flat paths
// with (SVG's cap and join numbers), and its installation there.
std::vector<vector::PointList> OutlineForVector(std::span<const PointF> points, bool closed, int32_t cap, int32_t join,
                                                std::span<const float> dashes, float width, float miterLimit,
                                                float dashOffset);
void InstallForVector();

}  // namespace zamo::svg::PathStrokeOutliner
