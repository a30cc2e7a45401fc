/*
 * Computes overlay geometry on request and changes nothing: each method reads the tool, pointer,
 * modifiers and camera, and returns an empty optional when its overlay should not show. Positions
 * known in canvas units are converted through the camera, while the pointer is already in screen
 * units. A failed conversion also means no overlay.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "shell/canvas/CanvasController.h"

// The rings the canvas draws about the pointer (the brush footprint and the
// eyedropper's sampled square), the gradient drag and the angle label of a
// line drag.
namespace zamo {

namespace {

bool ShowsBrushRing(ToolKind tool) {
    switch (tool) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser:
        case ToolKind::Spray:
        case ToolKind::Recolor:
        case ToolKind::RedEyeRemoval:
        case ToolKind::SpotRemoval:
        case ToolKind::SmartPatch:
        case ToolKind::AiObjectRemoval: return true;
        default: return false;
    }
}

}  // namespace

std::optional<CanvasController::PointerRing> CanvasController::BrushRing() const {
    if (!currentPointerPos_ || !ShowsBrushRing(tool_)) return std::nullopt;
    // A held modifier that switches to a temporary tool hides the ring, as the next press would
    // not paint.
    if (HoldKeyTools::ResolveTemporaryTool(tool_, currentModifiers_, QuickMaskActive()) != TemporaryTool::None)
        return std::nullopt;
    const CanvasToolOptions options = ToolOptions();
    float size = StrokeSize;
    // These tools can carry a size of their own; where it is absent, the ring keeps StrokeSize.
    if (tool_ == ToolKind::Recolor && options.RecolorSize) size = *options.RecolorSize;
    if (tool_ == ToolKind::RedEyeRemoval && workspace_) size = options.RedEyeSize;
    if (tool_ == ToolKind::SpotRemoval && options.SpotRemovalSize) size = *options.SpotRemovalSize;
    // The size is a diameter in canvas units, so 40 at scale 1.5 gives a radius of 30. The minimum
    // of 2 keeps a tiny brush visible when zoomed out.
    const double radius = std::max(2.0, size * camera_.LogicalScale() * 0.5);
    // During a resize drag the ring stays at its anchor, since the pointer's travel then sets the
    // size, not the place.
    const PointD centre = isResizingBrush_ && resizeAnchorScreen_ ? *resizeAnchorScreen_ : *currentPointerPos_;
    return PointerRing{centre, radius};
}

std::optional<CanvasRect> CanvasController::EyedropperSquare() const {
    const bool picking =
        tool_ == ToolKind::Eyedropper ||
        HoldKeyTools::ResolveTemporaryTool(tool_, currentModifiers_, QuickMaskActive()) == TemporaryTool::Eyedropper;
    const uint32_t n = ToolOptions().EyedropperSampleSize;
    // A sample of one pixel needs no frame.
    if (!picking || n <= 1 || !currentPointerPos_) return std::nullopt;
    const std::optional<PointF> at = camera_.ToCanvas(currentPointerPos_->X, currentPointerPos_->Y);
    if (!at) return std::nullopt;
    // The square frames whole pixels: the one under the pointer and half the
    // sample on each side.
    const float x = std::floor(at->X), y = std::floor(at->Y);
    const float half = static_cast<float>(n / 2);
    const std::optional<PointD> a = camera_.ToScreen(x - half, y - half);
    // The extra 1 reaches the far side of the last pixel: with a sample of 5 and the pointer at
    // 10.7, the square runs from 8 to 13.
    const std::optional<PointD> b = camera_.ToScreen(x + half + 1, y + half + 1);
    if (!a || !b) return std::nullopt;
    // Minimum and absolute difference give a positive size whichever corner comes first on screen.
    return CanvasRect{std::min(a->X, b->X), std::min(a->Y, b->Y), std::abs(b->X - a->X), std::abs(b->Y - a->Y)};
}

std::optional<CanvasController::GradientDrag> CanvasController::GradientDragPreview() const {
    if (!isDrawing_ || tool_ != ToolKind::Gradient || !dragStartX_ || !dragStartY_ || !currentPointerPos_)
        return std::nullopt;
    // The start is kept in canvas units and converted on each call, so it stays on the same image
    // point if the view changes during the drag.
    const std::optional<PointD> start = camera_.ToScreen(*dragStartX_, *dragStartY_);
    if (!start) return std::nullopt;
    GradientDrag drag{*start, *currentPointerPos_, StrokeColor, SecondaryColor, std::nullopt};
    const double r = std::hypot(drag.End.X - drag.Start.X, drag.End.Y - drag.Start.Y);
    // Radius stays empty for other kinds and for drags of one screen pixel or less.
    if (ToolOptions().GradientKind == 1 && r > 1) drag.Radius = r;
    return drag;
}

std::optional<CanvasController::AngleLabel> CanvasController::ShapeAngleLabel() const {
    const bool lineLike = tool_ == ToolKind::Line || tool_ == ToolKind::VectorArrow || tool_ == ToolKind::VectorArrow4;
    // The label appears only for line tools, while the drag runs with Shift held.
    if (!isDrawing_ || !lineLike || !HasAny(currentModifiers_, KeyModifiers::Shift)) return std::nullopt;
    const std::optional<ShapeDrag> drag = CurrentShapeBox();
    const std::optional<PointF> end = ShapeDragEnd();
    if (!drag || !end) return std::nullopt;
    const std::optional<PointD> at = camera_.ToScreen(end->X, end->Y);
    if (!at) return std::nullopt;
    const double s = camera_.LogicalScale();
    // Converts radians to whole degrees: 0.79 is about 45.26 and shows as 45.
    const auto degrees = static_cast<int64_t>(std::nearbyint(drag->Angle * 180.0f / std::numbers::pi_v<float>));
    // Offset and size are multiplied by the scale, so at scale 2 the label sits 30 units from the
    // line's end instead of 15.
    return AngleLabel{std::to_string(degrees) + "\u00b0", {at->X + 15 * s, at->Y + 15 * s}, 14 * s};
}

}  // namespace zamo
