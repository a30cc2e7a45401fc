/*
 * Paints grey dabs into a layer mask for as long as one press lasts. Press decides whether the
 * mask is the target and opens the engine's mask stroke, DragMove adds dabs, and Release or Cancel
 * close it through Finish. The painting_ flag ties them together: without an accepted press the
 * later calls return false, which leaves the event to other handlers.
 */
#include "shell/canvas/MaskPaintController.h"

#include <cmath>

#include "document/Document.h"
#include "engine/EngineMasks.h"
#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

Rgba MaskPaintController::Grey(const Rgba& colour) {
    const uint8_t grey = EngineMasks::Luminance(colour);
    return {grey, grey, grey, 255};
}

// More than a query: for an adjustment layer with a mask it switches the engine to editing that
// mask, then reads the state back and reports a target only if the switch took effect.
std::optional<uint64_t> MaskPaintController::MaskTarget(EngineService& engine) {
    const uint64_t activeId = engine.ActiveLayerId();
    if (engine.EditingMask() == activeId) return activeId;
    // An adjustment layer's pixels are never shown: the tools paint where it
    // acts, its mask, as soon as it has one.
    const Layer* active = engine.Document().GetLayerById(activeId);
    if (!active || !active->Adjustment || !active->Mask) return std::nullopt;
    engine.EditMaskForStroke(activeId);
    if (engine.EditingMask() != activeId) return std::nullopt;
    return activeId;
}

bool MaskPaintController::Press(PointF point, float pressure, bool erasing) {
    EngineService* engine = context_.Engine();
    if (!engine || !ToolKinds::IsDrawTool(context_.Tool()) || !MaskTarget(*engine)) return false;
    // A refused stroke still returns true, so the press counts as handled and is not offered on as
    // a stroke on the pixels.
    if (!engine->BeginMaskStroke()) {
        context_.Pointer.Drawing = false;
        context_.ShowStatus("Code.Status.TheLayerIsLockedItsMaskCannotBePainted");
        return true;
    }
    painting_ = true;
    // Held for the whole stroke, so letting go of the erase key midway does not change what the
    // remaining dabs paint.
    erasing_ = erasing;
    context_.Pointer.Drawing = true;
    PaintAt(point, pressure);
    context_.Repaint();
    return true;
}

bool MaskPaintController::DragMove(PointF point, float pressure) {
    if (!painting_) return false;
    PaintAt(point, pressure);
    context_.Repaint();
    return true;
}

bool MaskPaintController::Release() { return Finish(true); }

bool MaskPaintController::Cancel() { return Finish(false); }

bool MaskPaintController::Finish(bool keep) {
    if (!painting_) return false;
    // Cleared first and whether or not an engine is left, so a Release that follows a Cancel finds
    // nothing to finish.
    painting_ = false;
    context_.Pointer.Drawing = false;
    if (EngineService* engine = context_.Engine()) keep ? engine->EndMaskStroke() : engine->CancelMaskStroke();
    context_.Repaint();
    return true;
}

void MaskPaintController::PaintAt(PointF point, float pressure) {
    EngineService* engine = context_.Engine();
    if (!engine) return;
    const ICanvasWorkspace* workspace = context_.Workspace();
    // The workspace gives hardness as a percentage and the engine call takes a fraction: 80
    // becomes 0.8. Without a workspace the dab is fully soft.
    const double hardness = workspace ? workspace->BrushHardness() / 100 : 0;
    const uint8_t grey = erasing_ || context_.Tool() == ToolKind::Eraser ? 255 : Grey(context_.StrokeColor)[0];
    engine->MaskStrokeTo(point.X, point.Y, grey, context_.StrokeSize, static_cast<float>(hardness), 1.0f, pressure);
}

}  // namespace zamo
