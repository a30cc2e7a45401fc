#pragma once

#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolKinds.h"

// How the canvas sorts the tools among its gesture families where more than
// one family asks.
namespace zamo::CanvasToolFamilies {

// The clone stamp and the recolor brush: strokes that ride the canvas's
// sample queue into an engine tool.
inline bool IsToolStroke(ToolKind tool) { return tool == ToolKind::CloneStamp || tool == ToolKind::Recolor; }

// Tools whose moves never become stroke samples: shapes, vector selection
// and the removal tools collect their own points.
inline bool CollectsOwnPoints(ToolKind tool) {
    return ToolKinds::IsShape(tool) || tool == ToolKind::VectorSelect || ToolKinds::IsRemovalTool(tool);
}

}  // namespace zamo::CanvasToolFamilies
