#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/svg/SvgOverlayItem.h"
#include "shell/tools/ToolKind.h"
#include "svg/SvgScene.h"

namespace zamo {

class SvgCanvasMapping;
class SvgEditContext;
class SvgEditSession;

// Scene shapes drawn by dragging in SVG edit mode with the line, rectangle,
// ellipse, polygon and star tools: the box under way, its preview and the
// shape it adds to the scene at the release.
class SvgShapeCreateController {
public:
    explicit SvgShapeCreateController(SvgEditContext& context) : context_(context) {}

    static constexpr float MinShapeCreatePx = 2;
    static constexpr int DefaultPolygonSides = 6;
    static constexpr int DefaultStarPoints = 5;
    static constexpr float DefaultStarInnerRatio = 0.5f;

    static bool IsShapeTool(std::optional<ToolKind> tool);
    // The shape the tool draws from start to end, or none while either side
    // of its box (the line's length) is under minExtent; label names it.
    static svg::SvgNodePtr BuildShapeCreateNode(ToolKind tool, svg::SvgPoint start, svg::SvgPoint end, float minExtent,
                                                std::string& label);

    bool IsDrawing() const { return shapeCreateTool_.has_value(); }
    bool HandleShapeCreatePress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    void HandleShapeCreateMove(const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    // Adds the drawn shape to the session's scene (none: drops the drag).
    void Release(SvgEditSession* session);
    void DrawShapeCreatePreview(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const;
    void Reset() { shapeCreateTool_.reset(); }

private:
    void CommitShapeCreate(SvgEditSession& session, ToolKind tool);

    SvgEditContext& context_;
    std::optional<ToolKind> shapeCreateTool_;
    svg::SvgPoint shapeCreateStart_, shapeCreateCurrent_;
};

}  // namespace zamo
