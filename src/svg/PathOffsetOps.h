#pragma once

#include <memory>

#include "svg/SvgPath.h"

// Whole-document geometry commands of the path editor over flattened
// polylines and straight runs: offsetting, Ramer–Douglas–Peucker
// simplification and refitting straight runs with cubics. Each returns the
// very input when it changes nothing.
namespace zamo::svg::PathOffsetOps {

// Every subpath replaced by its offset (corner nodes); a positive distance
// grows closed shapes. Subpaths that collapse are left out.
std::shared_ptr<const SvgPathDocument> Offset(const std::shared_ptr<const SvgPathDocument>& document, float distance);

std::shared_ptr<const SvgPathDocument> SimplifyRdp(const std::shared_ptr<const SvgPathDocument>& document,
                                                   float tolerance);
SvgSubPath SimplifyRdp(const SvgSubPath& subPath, float tolerance);

std::shared_ptr<const SvgPathDocument> FitCurves(const std::shared_ptr<const SvgPathDocument>& document,
                                                 float tolerance);
SvgSubPath FitCurves(const SvgSubPath& subPath, float tolerance);

}  // namespace zamo::svg::PathOffsetOps
