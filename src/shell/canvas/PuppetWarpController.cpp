/*
 * Runs the pin gestures of a puppet warp on top of the engine's warp session. A press opens a
 * session if none is active, then grabs the pin under the pointer or adds one; moves shift that
 * pin, and the release commits. Pins are held relative to the layer, so the layer's offset is
 * subtracted on the way into the engine and added back for hit tests and drawing. The dragging
 * flag and pin index are set together at the press and reset together, and the shared
 * Pointer.Drawing flag follows them.
 */
#include "shell/canvas/PuppetWarpController.h"

#include <algorithm>
#include <cmath>

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"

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
    // Reached just for a value outside the enumerators above.
    return "";
}

}  // namespace

void PuppetWarpController::ShowRefusal(PuppetWarpStatus status) {
    switch (status) {
        case PuppetWarpStatus::NoLayer: context_.ShowStatus("Code.Status.PuppetWarpHasNoTargetLayer"); break;
        case PuppetWarpStatus::NoSelection:
            context_.ShowStatus("Code.Status.PuppetWarpRequiresAnActiveSelection");
            break;
        case PuppetWarpStatus::LockedLayer: context_.ShowStatus("Code.Status.PuppetWarpCannotEditALockedLayer"); break;
        case PuppetWarpStatus::NotRaster: context_.ShowStatus("Code.Status.PuppetWarpRequiresARasterLayer"); break;
        case PuppetWarpStatus::InvalidPin:
            context_.ShowStatus("Code.Status.PuppetWarpRejectedANonFinitePinPosition");
            break;
        // Statuses without a message of their own show their name as the message's argument.
        default: context_.ShowStatus("Code.Status.PuppetWarp0", {StatusName(status)}); break;
    }
}

std::pair<float, float> PuppetWarpController::LayerOffset() const {
    EngineService* engine = context_.Engine();
    if (!engine) return {0, 0};
    const PuppetWarpTool& tool = engine->PuppetWarp();
    // Looks up the session's own layer rather than the active one, so selecting another layer does
    // not shift the pins. Without an engine, session or layer the offset is zero.
    const Layer* layer = tool.IsActive() ? engine->Document().GetLayerById(tool.LayerId()) : nullptr;
    if (!layer) return {0, 0};
    return {static_cast<float>(Layer::WholePixels(layer->OffsetX)),
            static_cast<float>(Layer::WholePixels(layer->OffsetY))};
}

int32_t PuppetWarpController::HitTestPuppetWarpPin(float canvasX, float canvasY) const {
    EngineService* engine = context_.Engine();
    if (!engine || !engine->PuppetWarp().IsActive()) return -1;
    const PuppetWarpTool& tool = engine->PuppetWarp();
    const auto [ox, oy] = LayerOffset();
    // Turns the handle's half size on screen into document pixels, so the reach looks the same at
    // each zoom: at scale 2 it is half as many document pixels. The floor keeps a zero scale from
    // dividing by zero.
    double tolerance = PuppetWarpHandleHalfPx / std::max(0.0001, context_.Camera().LogicalScale());
    int32_t hit = -1;
    for (int32_t i = 0; i < tool.PinCount(); ++i) {
        const double d = std::hypot(double{tool.TargetXs()[static_cast<size_t>(i)]} + ox - canvasX,
                                    double{tool.TargetYs()[static_cast<size_t>(i)]} + oy - canvasY);
        if (d <= tolerance) {
            hit = i;
            // Shrinking the reach to each hit makes the nearest pin win, and on a tie the later
            // one: distances 3, 2, 2 select the third pin.
            tolerance = d;
        }
    }
    return hit;
}

void PuppetWarpController::Press(PointF point) {
    // Cleared first so that every early return below leaves no gesture running; it is set again
    // once a pin is held.
    context_.Pointer.Drawing = false;
    EngineService* engine = context_.Engine();
    if (!engine) return;
    if (!engine->PuppetWarp().IsActive()) {
        const uint64_t layer = engine->ActiveLayerId();
        const PuppetWarpStatus status = layer != 0 ? engine->BeginPuppetWarp(layer) : PuppetWarpStatus::NoLayer;
        if (status != PuppetWarpStatus::Ok) {
            ShowRefusal(status);
            context_.Repaint();
            return;
        }
    }
    int32_t index = HitTestPuppetWarpPin(point.X, point.Y);
    if (index < 0) {
        const auto [ox, oy] = LayerOffset();
        // A refused pin ends the press without a message, and a session opened just above stays
        // open.
        if (engine->AddPuppetWarpPin(point.X - ox, point.Y - oy) != PuppetWarpStatus::Ok) return;
        // Relies on the engine placing a new pin last.
        index = engine->PuppetWarp().PinCount() - 1;
    }
    dragIndex_ = index;
    dragging_ = true;
    context_.Pointer.Drawing = true;
    context_.Repaint();
}

// The result tells whether a pin drag is in progress, not whether the pin moved: a refused or
// unmappable move still returns true.
bool PuppetWarpController::DragMove(PointD screen) {
    if (!dragging_) return false;
    EngineService* engine = context_.Engine();
    if (!engine || dragIndex_ < 0) return true;
    // Unclamped, so a pin can be pulled beyond the canvas edge.
    const PointF at = context_.Camera().ToCanvasUnclamped(screen.X, screen.Y);
    if (!std::isfinite(at.X) || !std::isfinite(at.Y)) return true;
    const auto [ox, oy] = LayerOffset();
    if (engine->MovePuppetWarpPin(dragIndex_, at.X - ox, at.Y - oy) != PuppetWarpStatus::Ok) return true;
    context_.Repaint();
    return true;
}

// Each release of a drag commits, even if the pin never moved. The drag state is reset before the
// commit, so a refusal cannot leave the gesture running.
bool PuppetWarpController::EndDrag() {
    if (!dragging_) return false;
    dragging_ = false;
    dragIndex_ = -1;
    context_.Pointer.Drawing = false;
    CommitGesture();
    context_.Repaint();
    return true;
}

void PuppetWarpController::CommitGesture() {
    EngineService* engine = context_.Engine();
    if (!engine) return;
    const PuppetWarpStatus status = engine->CommitPuppetWarp();
    // Too few pins or no change is an ordinary result while pins are still being placed, so
    // neither shows a message.
    if (status != PuppetWarpStatus::Ok && status != PuppetWarpStatus::TooFewPins &&
        status != PuppetWarpStatus::NoChanges) {
        ShowRefusal(status);
    }
}

// Abandons a drag without committing it, then ends the engine's session whether or not a drag was
// running. Pointer.Drawing is touched just when this controller was dragging, so another gesture's
// flag survives.
void PuppetWarpController::Clear() {
    const bool dragging = dragging_;
    dragging_ = false;
    dragIndex_ = -1;
    if (dragging) context_.Pointer.Drawing = false;
    if (EngineService* engine = context_.Engine()) engine->EndPuppetWarp();
}

std::optional<PuppetWarpController::PuppetWarpOverlayGeometry> PuppetWarpController::PuppetWarpOverlay() const {
    EngineService* engine = context_.Engine();
    if (!engine || context_.Tool() != ToolKind::PuppetWarp) return std::nullopt;
    const PuppetWarpTool& tool = engine->PuppetWarp();
    if (!tool.IsActive()) return std::nullopt;
    const auto [ox, oy] = LayerOffset();
    const CanvasCamera& camera = context_.Camera();
    PuppetWarpOverlayGeometry geometry;
    for (int32_t i = 0; i < tool.PinCount(); ++i) {
        const std::optional<PointD> at = camera.FromCanvas(tool.TargetXs()[static_cast<size_t>(i)] + ox,
                                                           tool.TargetYs()[static_cast<size_t>(i)] + oy);
        // A pin off the map draws nothing at all.
        if (!at) return std::nullopt;
        // Since one unmappable pin gives up the whole overlay, positions here match the engine's
        // pin indexes, which the triangles below depend on.
        geometry.Pins.push_back(*at);
    }
    const std::span<const int32_t> mesh = tool.Triangles();
    const auto count = static_cast<int32_t>(geometry.Pins.size());
    for (size_t t = 0; t + 2 < mesh.size(); t += 3) {
        const int32_t a = mesh[t], b = mesh[t + 1], c = mesh[t + 2];
        // Skips a triangle that names a pin outside the list, because the lookup below does no
        // bounds check.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        const auto pin = [&geometry](int32_t i) { return geometry.Pins[static_cast<size_t>(i)]; };
        // Edges are added per triangle, so a side shared by two appears twice: triangles 0 1 2 and
        // 2 1 3 give six edges.
        geometry.MeshEdges.emplace_back(pin(a), pin(b));
        geometry.MeshEdges.emplace_back(pin(b), pin(c));
        geometry.MeshEdges.emplace_back(pin(c), pin(a));
    }
    return geometry;
}

}  // namespace zamo
