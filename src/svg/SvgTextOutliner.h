#pragma once

#include <string>
#include <vector>

#include "svg/SvgScene.h"

// Replaces the text nodes of a scene by the outlines of their glyphs, laid
// out exactly as the rasteriser draws them, so that the scene no longer
// depends on installed fonts.
namespace zamo::svg::SvgTextOutliner {

// The scene with every convertible text node replaced, or the same scene
// instance when nothing changed; what could not be done faithfully is
// appended to diagnostics when given. A text node becomes a path node with
// the text's identity, placement and style whose closed subpaths of corner
// nodes are the glyph contours; one whose spans paint differently becomes a
// group of such paths, one per paint, so the colours stay. Text on a path
// stays text. A null scene fails with an argument-null error ("scene").
SvgScenePtr ConvertTextToPaths(const SvgScenePtr& scene, std::vector<std::string>* diagnostics);

}  // namespace zamo::svg::SvgTextOutliner
