#pragma once

#include <string_view>

#include "vector/SvgPathBridge.h"

namespace zamo::svg {

// Path markup parsed and flattened for the vector shape code: the sub-paths
// of three or more points on the box, with the document's fill rule; with
// closing 1 closed sub-paths end with a copy of their first point.
vector::SvgPathBridge::FlatPath FlattenForVector(std::string_view markup, int32_t closing, float x1, float y1, float x2,
                                                 float y2);

// Installs FlattenForVector as the vector library's path flattener, the
// stroke outliner its dashed strokes are cut with and the scene renderer its
// SVG shapes with scenes are drawn through.
void InstallVectorPathFlattener();

}  // namespace zamo::svg
