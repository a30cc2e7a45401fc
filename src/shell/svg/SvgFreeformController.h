#pragma once

#include <vector>

#include "shell/svg/SvgOverlayItem.h"
#include "svg/SvgPath.h"

namespace zamo {

class SvgCanvasMapping;
class SvgEditContext;
class SvgEditSession;
class SvgNodeController;

// Freeform strokes on a flat path in SVG edit mode: the samples a drag
// collects, their trail on the overlay, and the smoothed sub-path the
// release appends (closed when it ends near its start), which the node
// editor then selects.
class SvgFreeformController {
public:
    SvgFreeformController(SvgEditContext& context, SvgNodeController& nodes) : context_(context), nodes_(nodes) {}

    static constexpr float FreeformMinSpacingPx = 2;
    static constexpr float FreeformCloseTolerancePx = 12;

    bool IsDrawing() const { return !freeformPoints_.empty(); }
    bool HandleFreeformPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    bool HandleFreeformMove(float canvasX, float canvasY);
    void CommitFreeformStroke();
    void DrawFreeformStroke(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const;
    void Reset();

private:
    svg::SvgSubPath CloseFreeformStrokeIfNearStart(const svg::SvgSubPath& stroke) const;

    SvgEditContext& context_;
    SvgNodeController& nodes_;
    std::vector<svg::SvgPoint> freeformPoints_;
    bool freeformStrokePending_ = false;
};

}  // namespace zamo
