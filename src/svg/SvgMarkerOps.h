#pragma once

#include <optional>
#include <string>
#include <vector>

#include "svg/SvgMarkerPaint.h"

// Markers for the start, mid or end slot of the selected nodes, written as
// raw marker resources, and edits of the marker a node's slot uses.
namespace zamo::svg::SvgMarkerOps {

SvgSceneEditResult ApplyMarker(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgMarkerSlot slot,
                               const SvgMarkerPaint& marker, std::string& resourceId);
// Absent values leave their attribute as it is; degrees alone mean a fixed
// angle.
SvgSceneEditResult SetMarkerShape(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgMarkerSlot slot,
                                  std::optional<float> width, std::optional<float> height, std::optional<float> refX,
                                  std::optional<float> refY, std::optional<SvgMarkerOrient> orientation,
                                  std::optional<float> degrees, std::optional<bool> scalesWithStroke,
                                  std::string& resourceId);
// Markers write at most four decimals.
std::string Num(float value);

}  // namespace zamo::svg::SvgMarkerOps
