#pragma once

#include <optional>
#include <string>
#include <vector>

#include "svg/SvgGradientOps.h"
#include "svg/SvgPatternPaint.h"

// Pattern fills and strokes for the selected nodes of a scene, written as
// raw pattern resources; a tile made from the selection; and edits of the
// tile of the pattern a node uses.
namespace zamo::svg::SvgPatternOps {

SvgSceneEditResult ApplyPattern(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgPaintRole role,
                                const SvgPatternPaint& pattern, std::string& resourceId);
// Adds a user-space pattern whose tile copies the selection (its top-left
// corner at the tile origin); the nodes themselves are not changed.
SvgSceneEditResult MakePatternFromSelection(const SvgScenePtr& document, const std::vector<Guid>& nodeIds,
                                            std::optional<SvgPatternPaint>& pattern, std::string& resourceId);
// Absent values leave their attribute as it is.
SvgSceneEditResult SetPatternTile(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgPaintRole role,
                                  std::optional<float> width, std::optional<float> height, std::optional<float> x,
                                  std::optional<float> y, std::string& resourceId);

}  // namespace zamo::svg::SvgPatternOps
