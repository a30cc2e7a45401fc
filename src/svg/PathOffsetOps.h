#pragma once

#include <memory>
#include <span>

#include "svg/SvgPath.h"

// Whole-document geometry commands of the path editor over flattened
// polylines and straight runs: offsetting, Ramer–Douglas–Peucker
// simplification, refitting straight runs with cubics and turning strokes
// into filled outlines. Each returns the
// very input when it changes nothing.
namespace zamo::svg::PathOffsetOps {

// Every subpath replaced by its offset (corner nodes); a positive distance
// grows closed shapes. Subpaths that collapse are left out.
std::shared_ptr<const SvgPathDocument> Offset(const std::shared_ptr<const SvgPathDocument>& document, float distance);

// Every subpath replaced by the closed outline polygons of its stroke
// (corner nodes, the subpath's style kept). The outlines cross themselves
// on the inner side of turns, so the result fills by the non-zero rule.
// The same document for a width that is not finite or not above 0, or
// when no outline came out.
std::shared_ptr<const SvgPathDocument> StrokeToPath(const std::shared_ptr<const SvgPathDocument>& document,
                                                    SvgLineCap cap, SvgLineJoin join, std::span<const float> dashArray,
                                                    float width, float miterLimit, float dashOffset);

std::shared_ptr<const SvgPathDocument> SimplifyRdp(const std::shared_ptr<const SvgPathDocument>& document,
                                                   float tolerance);
SvgSubPath SimplifyRdp(const SvgSubPath& subPath, float tolerance);

std::shared_ptr<const SvgPathDocument> FitCurves(const std::shared_ptr<const SvgPathDocument>& document,
                                                 float tolerance);
SvgSubPath FitCurves(const SvgSubPath& subPath, float tolerance);

}  // namespace zamo::svg::PathOffsetOps
