/*
 * Configures the mirror tool and draws a shape together with its mirrored copies. The setters and
 * the drawing method refresh the stored canvas size first, so the copies are computed for the
 * current document. Drawing rasterizes the copies into the editable active layer, marks the
 * touched region dirty and records the pixels before and after as one history entry.
 */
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
    // A count of 0 or less becomes 1, and a large one stops at MaxCount.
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
    // Without an editable active layer a new one is added and looked up again. If that gives none
    // either, nothing is drawn.
    Layer* layer = EditableActiveLayer();
    const bool added = !layer;
    if (added) {
        AddLayer("Symmetric " + name);
        layer = EditableActiveLayer();
        if (!layer) return;
    }
    // Read after the possible AddLayer, so that the history entry names the layer that is really
    // drawn on.
    const int32_t index = document_->ActiveLayerIndex;
    const std::vector<VectorShape> copies =
        vectorRasterizer_ ? mirrorTool_.TransformShape(shape) : std::vector<VectorShape>();
    // Only what the copies can paint is kept for the history entry, so a
    // small shape on a large layer costs its own size.
    const std::optional<std::array<float, 4>> box = EngineVectors::ShapeListPaintedBox(copies);
    const PixelRect whole = LayerPixelOps::WholeLayerRect(*layer);
    // The far edges are moved out by one so that pixels touched by the edge itself are inside the
    // region; changes outside it would be missing from the undo data.
    const PixelRect region =
        box ? LayerPixelOps::LayerRectOfCanvasBox(*layer, (*box)[0], (*box)[1], (*box)[2] + 1, (*box)[3] + 1)
            : PixelRect{};
    // The old pixels and the content generation must be taken before the first copy is rasterized,
    // as the history entry stores them as the state to return to.
    std::vector<uint8_t> before = LayerPixelOps::ExtractSubRect(layer->Pixels, layer->Width, region);
    const uint64_t generation = layer->ContentGeneration();
    const DrawOps::SelectionMask mask = selection_.LayerLocalSelectionMask(*layer);
    // Without a rasterizer the list is empty, so the pointer is not used.
    for (const VectorShape& copy : copies) vectorRasterizer_->RasterizeShape(*layer, copy, mask);
    std::vector<uint8_t> after = LayerPixelOps::ExtractSubRect(layer->Pixels, layer->Width, region);
    MarkPaintedRegion(*layer, region);
    MarkDocumentChanged();
    const std::string label = "Mirror Shape (" + name + ")";
    // RecordingDocument commits queued strokes first, which keeps the entries in drawing order. An
    // empty region records none.
    if (region == whole)
        RecordingDocument().PushDrawSnapshotFull(index, std::move(before), std::move(after), label, generation);
    else if (!region.IsEmpty())
        RecordingDocument().PushDrawSnapshotSubRect(index, std::move(before), std::move(after), region, label,
                                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, generation);
    if (added) ResetTileLayersFromDocument();
}

}  // namespace zamo
