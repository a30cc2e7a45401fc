#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/tools/ToolKind.h"

namespace zamo {

// Per-kind facts of the tool vocabulary: texts, icons and the predicates the
// canvas, toolbox and tool settings decide by. Pure functions of the kind.
namespace ToolKinds {

// The member name ("FloodFill"), or the decimal number of an undefined value.
std::string MemberName(ToolKind tool);

// A defined kind by member name (case-sensitive) or decimal value; none for
// anything else, since an undefined value would index the per-kind tables.
std::optional<ToolKind> Parse(std::string_view text);

// The display label; an undefined value gives its member name or number.
std::string Label(ToolKind tool);
// The keyboard hint ("B", "Ctrl+T"), empty when the tool has none.
std::string Shortcut(ToolKind tool);
// One character that stands for the tool where no icon is drawn ("•" when none).
std::string Symbol(ToolKind tool);
// The icon file name without folder or extension ("star" when none).
std::string IconFile(ToolKind tool);

bool UsesStrokeSize(ToolKind tool);
bool IsShape(ToolKind tool);
bool IsDrawTool(ToolKind tool);
bool IsTransform(ToolKind tool);
bool IsStrokeTool(ToolKind tool);
bool IsRemovalTool(ToolKind tool);
bool RequiresAiProvider(ToolKind tool);
bool IsAiFamilyTool(ToolKind tool);
bool IsRasterTool(ToolKind tool);
// The tools that make a selection, and those of them that need no model.
bool IsSelectionTool(ToolKind tool);
bool IsClassicSelectionTool(ToolKind tool);

// The 61 kinds the interface offers, in order: all but the SVG anchor-editing
// kinds (selected by the canvas itself) and PuppetWarp.
std::span<const ToolKind> All();

// The address of an icon resource and of a tool's tooltip image.
std::string IconSource(const std::string& iconFile);
std::string FeaturedImage(ToolKind tool);

}  // namespace ToolKinds

}  // namespace zamo
