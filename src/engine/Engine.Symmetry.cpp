#include <algorithm>

#include "engine/Engine.h"
#include "engine/LayerPixelOps.h"

namespace zamo {
namespace {

// The tile axis tiles the canvas as it is when the mirror is set.
void StoreCanvas(MirrorTool& tool, const Document& document) {
    tool.Config.CanvasWidth = static_cast<float>(document.Width);
    tool.Config.CanvasHeight = static_cast<float>(document.Height);
}

}  // namespace

void Engine::SetMirrorEnabled(bool enabled) {
    StoreCanvas(mirrorTool_, *document_);
    mirrorTool_.Config.Enabled = enabled;
}

void Engine::SetMirrorCount(int32_t count) {
    StoreCanvas(mirrorTool_, *document_);
    mirrorTool_.Config.Count = std::clamp(count, 1, MirrorTool::MaxCount);
}

void Engine::SetMirrorCenter(float x, float y) {
    StoreCanvas(mirrorTool_, *document_);
    mirrorTool_.Config.CenterX = x;
    mirrorTool_.Config.CenterY = y;
}

void Engine::SetMirrorAxis(MirrorAxis axis) {
    StoreCanvas(mirrorTool_, *document_);
    mirrorTool_.Config.Axis = axis;
}

void Engine::DrawSymmetricVectorShape(const VectorShape& shape) {
    StoreCanvas(mirrorTool_, *document_);
    const std::string& name = ShapeBase(shape).Name;
    Layer* layer = EditableActiveLayer();
    if (!layer) {
        AddLayer("Symmetric " + name);
        layer = EditableActiveLayer();
        if (!layer) return;
    }
    const int32_t index = document_->ActiveLayerIndex;
    std::vector<uint8_t> before = layer->Pixels;
    const DrawOps::SelectionMask mask = LayerLocalSelectionMask(*layer);
    if (vectorRasterizer_) {
        for (const VectorShape& copy : mirrorTool_.TransformShape(shape))
            vectorRasterizer_->RasterizeShape(*layer, copy, mask);
    }
    MarkPaintedRegion(*layer, LayerPixelOps::WholeLayerRect(*layer));
    MarkDocumentChanged();
    RecordingDocument().PushDrawSnapshotFull(index, std::move(before), "Mirror Shape (" + name + ")");
    ResetTileLayersFromDocument();
}

}  // namespace zamo
