#include <algorithm>

#include "engine/Engine.h"
#include "engine/EnginePainting.h"
#include "engine/LayerPixelOps.h"

namespace zamo {
namespace {

// The tile axis tiles the canvas as it is when the mirror is set.
void StoreCanvas(MirrorTool& tool, const Document& document) {
    tool.Config.CanvasWidth = static_cast<float>(document.Width);
    tool.Config.CanvasHeight = static_cast<float>(document.Height);
}

}  // namespace

void EnginePainting::SetMirrorEnabled(bool enabled) {
    StoreCanvas(mirrorTool_, Doc());
    mirrorTool_.Config.Enabled = enabled;
}

void EnginePainting::SetMirrorCount(int32_t count) {
    StoreCanvas(mirrorTool_, Doc());
    mirrorTool_.Config.Count = std::clamp(count, 1, MirrorTool::MaxCount);
}

void EnginePainting::SetMirrorCenter(float x, float y) {
    StoreCanvas(mirrorTool_, Doc());
    mirrorTool_.Config.CenterX = x;
    mirrorTool_.Config.CenterY = y;
}

void EnginePainting::SetMirrorAxis(MirrorAxis axis) {
    StoreCanvas(mirrorTool_, Doc());
    mirrorTool_.Config.Axis = axis;
}

void EnginePainting::DrawSymmetricVectorShape(const VectorShape& shape) {
    StoreCanvas(mirrorTool_, Doc());
    const std::string& name = ShapeBase(shape).Name;
    Layer* layer = engine_.EditableActiveLayer();
    const bool added = !layer;
    if (added) {
        engine_.LayerList().AddLayer("Symmetric " + name);
        layer = engine_.EditableActiveLayer();
        if (!layer) return;
    }
    const int32_t index = Doc().ActiveLayerIndex;
    const std::vector<VectorShape> copies =
        engine_.vectorRasterizer_ ? mirrorTool_.TransformShape(shape) : std::vector<VectorShape>();
    // Only what the copies can paint is kept for the history entry, so a
    // small shape on a large layer costs its own size.
    const std::optional<std::array<float, 4>> box = EngineVectors::ShapeListPaintedBox(copies);
    const PixelRect whole = LayerPixelOps::WholeLayerRect(*layer);
    const PixelRect region =
        box ? LayerPixelOps::LayerRectOfCanvasBox(*layer, (*box)[0], (*box)[1], (*box)[2] + 1, (*box)[3] + 1)
            : PixelRect{};
    std::vector<uint8_t> before = LayerPixelOps::ExtractSubRect(layer->Pixels, layer->Width, region);
    const uint64_t generation = layer->ContentGeneration();
    const DrawOps::SelectionMask mask = engine_.Selection().LayerLocalSelectionMask(*layer);
    for (const VectorShape& copy : copies) engine_.vectorRasterizer_->RasterizeShape(*layer, copy, mask);
    std::vector<uint8_t> after = LayerPixelOps::ExtractSubRect(layer->Pixels, layer->Width, region);
    engine_.MarkPaintedRegion(*layer, region);
    engine_.MarkDocumentChanged();
    const std::string label = "Mirror Shape (" + name + ")";
    if (region == whole)
        engine_.RecordingDocument().PushDrawSnapshotFull(index, std::move(before), std::move(after), label, generation);
    else if (!region.IsEmpty())
        engine_.RecordingDocument().PushDrawSnapshotSubRect(index, std::move(before), std::move(after), region, label,
                                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                            generation);
    if (added) engine_.Rendering().ResetTileLayersFromDocument();
}

}  // namespace zamo
