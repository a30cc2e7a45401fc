/*
 * Turns presses and drags on the canvas into pin edits of the engine's warp session, and reads the
 * session back as overlay geometry. A press starts a session on the active layer if none is
 * running, then takes the pin under the pointer or adds one. puppetWarpDragIndex_ carries that pin
 * to the drag updates, with -1 meaning no pin is held. Pin positions are read from the engine on
 * each use, so the hit test and the overlay follow the session's current targets.
 */
#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"

// The canvas side of the puppet warp: pins are kept by the engine's tool in
// the session layer's own pixels; the canvas works in document pixels and
// converts with the layer's whole-pixel offset, where its pixels are drawn.
namespace zamo {

namespace {

const char* StatusName(PuppetWarpStatus status) {
    switch (status) {
        case PuppetWarpStatus::Ok: return "Ok";
        case PuppetWarpStatus::NoSession: return "NoSession";
        case PuppetWarpStatus::NoLayer: return "NoLayer";
        case PuppetWarpStatus::NoSelection: return "NoSelection";
        case PuppetWarpStatus::LockedLayer: return "LockedLayer";
        case PuppetWarpStatus::NotRaster: return "NotRaster";
        case PuppetWarpStatus::InvalidPin: return "InvalidPin";
        case PuppetWarpStatus::TooFewPins: return "TooFewPins";
        case PuppetWarpStatus::NoChanges: return "NoChanges";
    }
    return "";
}

}  // namespace

// Statuses without a message of their own go through the default case, which puts the enumerator's
// name into a general message.
void CanvasController::ShowPuppetWarpRefusal(PuppetWarpStatus status) {
    if (!workspace_) return;
    switch (status) {
        case PuppetWarpStatus::NoLayer: workspace_->ShowStatus("Code.Status.PuppetWarpHasNoTargetLayer"); break;
        case PuppetWarpStatus::NoSelection:
            workspace_->ShowStatus("Code.Status.PuppetWarpRequiresAnActiveSelection");
            break;
        case PuppetWarpStatus::LockedLayer:
            workspace_->ShowStatus("Code.Status.PuppetWarpCannotEditALockedLayer");
            break;
        case PuppetWarpStatus::NotRaster: workspace_->ShowStatus("Code.Status.PuppetWarpRequiresARasterLayer"); break;
        case PuppetWarpStatus::InvalidPin:
            workspace_->ShowStatus("Code.Status.PuppetWarpRejectedANonFinitePinPosition");
            break;
        default: workspace_->ShowStatus("Code.Status.PuppetWarp0", {StatusName(status)}); break;
    }
}

// Without an engine, a session or its layer the offset is zero, so callers can add or subtract it
// without a check. The layer is looked up by the session's own id, which need not be the active
// layer.
std::pair<float, float> CanvasController::PuppetWarpLayerOffset() const {
    if (!engine_) return {0, 0};
    const PuppetWarpTool& tool = engine_->Engine().PuppetWarp();
    const Layer* layer = tool.IsActive() ? engine_->Engine().GetDocument().GetLayerById(tool.LayerId()) : nullptr;
    if (!layer) return {0, 0};
    return {static_cast<float>(Layer::WholePixels(layer->OffsetX)),
            static_cast<float>(Layer::WholePixels(layer->OffsetY))};
}

int32_t CanvasController::HitTestPuppetWarpPin(float canvasX, float canvasY) const {
    if (!engine_ || !engine_->Engine().PuppetWarp().IsActive()) return -1;
    const PuppetWarpTool& tool = engine_->Engine().PuppetWarp();
    const auto [ox, oy] = PuppetWarpLayerOffset();
    // The handle has a fixed size on screen, so its reach in document pixels shrinks as the view
    // is enlarged: at a scale of 2 it is half of PuppetWarpHandleHalfPx. The lower bound keeps a
    // zero scale from dividing by zero.
    double tolerance = PuppetWarpHandleHalfPx / std::max(0.0001, camera_.LogicalScale());
    int32_t hit = -1;
    for (int32_t i = 0; i < tool.PinCount(); ++i) {
        const double d = std::hypot(double{tool.TargetXs()[static_cast<size_t>(i)]} + ox - canvasX,
                                    double{tool.TargetYs()[static_cast<size_t>(i)]} + oy - canvasY);
        // Each hit narrows the reach to its own distance, so the nearest pin wins. With pins 3 and
        // then 2 away, the second replaces the first; at equal distances the later pin is taken.
        if (d <= tolerance) {
            hit = i;
            tolerance = d;
        }
    }
    return hit;
}

// isDrawing_ starts out false and becomes true only once a pin is held, so a refused press leaves
// no drag behind.
void CanvasController::HandlePuppetWarpPress(PointF point) {
    isDrawing_ = false;
    if (!engine_) return;
    if (!engine_->Engine().PuppetWarp().IsActive()) {
        const uint64_t layer = engine_->ActiveLayerId();
        const PuppetWarpStatus status = layer != 0 ? engine_->BeginPuppetWarp(layer) : PuppetWarpStatus::NoLayer;
        if (status != PuppetWarpStatus::Ok) {
            ShowPuppetWarpRefusal(status);
            Repaint();
            return;
        }
    }
    int32_t index = HitTestPuppetWarpPin(point.X, point.Y);
    if (index < 0) {
        const auto [ox, oy] = PuppetWarpLayerOffset();
        // Pins are stored relative to the layer: with an offset of (100, 40), a press at (130, 50)
        // adds a pin at (30, 10).
        if (engine_->AddPuppetWarpPin(point.X - ox, point.Y - oy) != PuppetWarpStatus::Ok) return;
        // The new pin is taken to be the last in the list, so after a fourth pin the index is 3.
        index = engine_->Engine().PuppetWarp().PinCount() - 1;
    }
    puppetWarpDragIndex_ = index;
    puppetWarpDragging_ = true;
    isDrawing_ = true;
    Repaint();
}

void CanvasController::UpdatePuppetWarpDrag(PointD screen) {
    if (!engine_ || puppetWarpDragIndex_ < 0) return;
    const PointF at = camera_.ToCanvasUnclamped(screen.X, screen.Y);
    // A position that isn't finite is dropped, and the pin stays where the last good move put it.
    if (!std::isfinite(at.X) || !std::isfinite(at.Y)) return;
    const auto [ox, oy] = PuppetWarpLayerOffset();
    if (engine_->MovePuppetWarpPin(puppetWarpDragIndex_, at.X - ox, at.Y - oy) != PuppetWarpStatus::Ok) return;
    Repaint();
}

void CanvasController::CommitPuppetWarpGesture() {
    if (!engine_) return;
    const PuppetWarpStatus status = engine_->CommitPuppetWarp();
    // Too few pins or no changes are ordinary results while pins are still being placed, so they
    // pass without a message.
    if (status != PuppetWarpStatus::Ok && status != PuppetWarpStatus::TooFewPins &&
        status != PuppetWarpStatus::NoChanges) {
        ShowPuppetWarpRefusal(status);
    }
}

void CanvasController::ClearPuppetWarp() {
    // isDrawing_ is shared with the other tools, so it is cleared only if a pin drag was under
    // way. The flag must be read before the next line resets it.
    const bool dragging = puppetWarpDragging_;
    puppetWarpDragging_ = false;
    puppetWarpDragIndex_ = -1;
    if (dragging) isDrawing_ = false;
    if (!engine_) return;
    engine_->EndPuppetWarp();
}

std::optional<CanvasController::PuppetWarpOverlayGeometry> CanvasController::PuppetWarpOverlay() const {
    if (!engine_ || tool_ != ToolKind::PuppetWarp) return std::nullopt;
    const PuppetWarpTool& tool = engine_->Engine().PuppetWarp();
    if (!tool.IsActive()) return std::nullopt;
    const auto [ox, oy] = PuppetWarpLayerOffset();
    PuppetWarpOverlayGeometry geometry;
    for (int32_t i = 0; i < tool.PinCount(); ++i) {
        const std::optional<PointD> at = camera_.FromCanvas(tool.TargetXs()[static_cast<size_t>(i)] + ox,
                                                            tool.TargetYs()[static_cast<size_t>(i)] + oy);
        // A pin off the map draws nothing at all.
        if (!at) return std::nullopt;
        geometry.Pins.push_back(*at);
    }
    const std::span<const int32_t> mesh = tool.Triangles();
    const auto count = static_cast<int32_t>(geometry.Pins.size());
    // Three indices make one triangle, and a trailing incomplete group is skipped: 7 indices give
    // two triangles. An edge shared by two triangles is added twice.
    for (size_t t = 0; t + 2 < mesh.size(); t += 3) {
        const int32_t a = mesh[t], b = mesh[t + 1], c = mesh[t + 2];
        // The indices point into geometry.Pins, which has one entry per pin in the same order. A
        // triangle with an index outside that range is left out.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        const auto pin = [&geometry](int32_t i) { return geometry.Pins[static_cast<size_t>(i)]; };
        geometry.MeshEdges.emplace_back(pin(a), pin(b));
        geometry.MeshEdges.emplace_back(pin(b), pin(c));
        geometry.MeshEdges.emplace_back(pin(c), pin(a));
    }
    return geometry;
}

}  // namespace zamo
