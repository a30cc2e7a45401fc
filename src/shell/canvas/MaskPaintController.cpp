#include "shell/canvas/MaskPaintController.h"

#include <cmath>

#include "document/Document.h"
#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

namespace {

// The grey a colour paints into a mask: its luminance.
uint8_t Grey(const Rgba& colour) {
    return static_cast<uint8_t>(std::lround(0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2]));
}

}  // namespace

bool MaskPaintController::Press(PointF point, float pressure) {
    EngineService* engine = context_.Engine();
    if (!engine || !ToolKinds::IsDrawTool(context_.Tool())) return false;
    const uint64_t activeId = engine->ActiveLayerId();
    std::optional<uint64_t> editing = engine->EditingMask();
    if (!editing || *editing != activeId) {
        // An adjustment layer's pixels are never shown: the brush paints
        // where it acts, its mask, as soon as it has one.
        const Layer* active = engine->Document().GetLayerById(activeId);
        if (!active || !active->Adjustment || !active->Mask) return false;
        engine->SetEditingMask(activeId);
        editing = engine->EditingMask();
        if (!editing || *editing != activeId) return false;
    }
    if (!engine->BeginMaskStroke()) {
        context_.Pointer.Drawing = false;
        context_.ShowStatus("Code.Status.TheLayerIsLockedItsMaskCannotBePainted");
        return true;
    }
    painting_ = true;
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
    const double hardness = workspace ? workspace->BrushHardness() / 100 : 0;
    const uint8_t grey = context_.Tool() == ToolKind::Eraser ? 255 : Grey(context_.StrokeColor);
    engine->MaskStrokeTo(point.X, point.Y, grey, context_.StrokeSize, static_cast<float>(hardness), 1.0f, pressure);
}

}  // namespace zamo
