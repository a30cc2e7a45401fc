#include <algorithm>

#include "engine/Engine.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "vision/InpaintOps.h"

// The removal tools: Spot Removal, Smart Patch and AI object removal are
// brushed over the canvas, which only collects the points. The release
// hands them to the workspace's removal run, or, for the AI methods, shows
// the brushed area as the selection until the panel applies it.
namespace zamo {

bool CanvasController::IsRemovalTool(ToolKind tool) {
    return tool == ToolKind::SpotRemoval || tool == ToolKind::SmartPatch || tool == ToolKind::AiObjectRemoval;
}

std::vector<uint8_t> CanvasController::BuildRemovalMask(std::span<const std::pair<uint32_t, uint32_t>> points,
                                                        uint32_t width, uint32_t height, float radius) {
    // The area the removal run fills, shown as the selection.
    std::vector<uint8_t> mask = InpaintOps::BuildBrushedMask(points, width, height, std::max(1.0f, radius));
    for (uint8_t& value : mask) value = value ? 255 : 0;
    return mask;
}

std::optional<CanvasController::RemovalPath> CanvasController::RemovalOverlay() const {
    const bool brushing = !removalPoints_.empty() && IsRemovalTool(tool_);
    const auto& points = brushing ? removalPoints_ : pendingPinkPoints_;
    if (points.empty() || !engine_) return std::nullopt;
    RemovalPath path;
    path.Pending = !brushing;
    const float radius = brushing ? StrokeSize * 0.5f : pendingPinkRadiusPx_;
    path.Width = std::max(2.0, 2.0 * std::max(1.0f, radius) * camera_.LogicalScale());
    for (const auto& [x, y] : points)
        if (const std::optional<PointD> p = camera_.ToScreen(static_cast<float>(x), static_cast<float>(y)))
            path.Points.push_back(*p);
    return path;
}

void CanvasController::PressRemoval(PointF point) {
    pendingPinkPoints_.clear();
    if (workspace_) workspace_->ClearRemovalError();
    if (tool_ == ToolKind::SpotRemoval) {
        pendingStrokeSamples_.clear();
        removalPoints_.clear();
        removalPoints_.push_back(ClampToCanvas(point));
    } else if (removalPoints_.empty()) {
        removalPoints_.push_back(ClampToCanvas(point));
    }
    isDrawing_ = true;
    Repaint();
}

void CanvasController::MoveRemoval(std::optional<PointF> point) {
    if (point) removalPoints_.push_back(ClampToCanvas(*point));
    Repaint();
}

void CanvasController::ReleaseRemoval() {
    std::vector<std::pair<uint32_t, uint32_t>> points = std::move(removalPoints_);
    removalPoints_.clear();
    isDrawing_ = false;
    if (tool_ == ToolKind::SpotRemoval) {
        pendingPinkPoints_.clear();
        // The run works on the whole image; the selection it set aside is
        // handed back with the points so the run can put it back.
        std::optional<std::vector<uint8_t>> setAside;
        if (engine_ && engine_->Engine().GetSelectionMask()) {
            setAside = *engine_->Engine().GetSelectionMask();
            engine_->ApplySilently([](zamo::Engine& e) { e.ClearSelection(); });
            SelectionChanged(false);
        }
        Repaint();
        if (workspace_) {
            workspace_->RecordRecentTool();
            workspace_->RunRemovalTool(tool_, std::move(points), std::move(setAside));
        }
        return;
    }
    const float radius = StrokeSize * 0.5f;
    const bool pending = tool_ == ToolKind::AiObjectRemoval || (workspace_ && workspace_->InpaintMethodIsAi());
    if (engine_ && !points.empty() && engine_->CanvasWidth() > 0 && engine_->CanvasHeight() > 0) {
        engine_->SetSelectionMask(BuildRemovalMask(points, engine_->CanvasWidth(), engine_->CanvasHeight(), radius));
        lastSelectionIsAi_ = pending;
        if (!pending) SelectionChanged(false);
    }
    if (pending) {
        pendingPinkPoints_ = std::move(points);
        pendingPinkRadiusPx_ = radius;
        pendingPinkTool_ = tool_;
        Repaint();
        if (workspace_) workspace_->ShowStatus("Code.Status.AreaSelectedPressApplyInThePanelToApplyIt");
        return;
    }
    Repaint();
    if (workspace_) workspace_->RunRemovalTool(tool_, std::move(points), std::nullopt);
}

}  // namespace zamo
