#include <algorithm>
#include <memory>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineFilters.h"
#include "engine/LayerPixelOps.h"

// Edits that make or rewrite whole layers for the Filter menu's retouch
// commands and adjustment layers, each recorded as the user takes it back.
namespace zamo {

bool EngineFilters::SetCurvesAdjustment(uint64_t layerId, std::vector<std::pair<uint16_t, uint16_t>> points,
                                        const std::vector<uint8_t>& table) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(layerId);
    if (!layer || layer->Locked || !layer->Adjustment || layer->Adjustment->Kind != AdjustmentKind::Curves ||
        table.size() != 256)
        return false;
    const std::shared_ptr<const Layer> before = Layer::CloneLayer(*layer);
    layer->Adjustment->LutR = layer->Adjustment->LutG = layer->Adjustment->LutB = table;
    layer->CurvePoints = std::move(points);
    const std::shared_ptr<const Layer> after = Layer::CloneLayer(*layer);
    document.MarkStructuralChange();
    document.Modified = true;
    // The entry finds the layer by id, wherever it moved since.
    Document* const owner = &document;
    auto restore = [owner, layerId](const Layer& saved, LayerList& layers) {
        const auto it =
            std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l && l->Id == layerId; });
        if (it == layers.end()) return;
        *it = Layer::CloneLayer(saved);
        owner->MarkStructuralChange();
    };
    document.PushAction([restore, before](LayerList& layers) { restore(*before, layers); },
                        [restore, after](LayerList& layers) { restore(*after, layers); }, "Curves",
                        LayerOps::EstimateLayerSnapshotBytes(*before) + LayerOps::EstimateLayerSnapshotBytes(*after));
    return true;
}

void EngineFilters::SeparateFrequencies(uint64_t layerId, const JsonValue* blurParameters) {
    Document& document = engine_.RecordingDocument();
    const Layer* source = document.GetLayerById(layerId);
    if (!source) throw InvalidOperationError("The layer could not be copied");
    const std::vector<uint8_t> original(source->Pixels.begin(), source->Pixels.end());
    const std::string name = source->Name;
    // Each copy is its own history entry, so undo takes the whole split away
    // again.
    const uint64_t lowId = engine_.LayerList().DuplicateLayerUndoable(layerId);
    if (lowId == 0) throw InvalidOperationError("The layer could not be copied");
    document.GetLayerByIdMut(lowId)->Name = name + " — Low Frequency";
    ApplyFilter("gaussian_blur", blurParameters);
    const Layer& lowLayer = *document.GetLayerById(lowId);
    const std::vector<uint8_t> low(lowLayer.Pixels.begin(), lowLayer.Pixels.end());
    const uint64_t highId = engine_.LayerList().DuplicateLayerUndoable(lowId);
    if (highId == 0) throw InvalidOperationError("The layer could not be copied");
    document.GetLayerByIdMut(highId)->Name = name + " — High Frequency";
    engine_.Painting().SetLayerPixels(highId, LayerPixelOps::HighFrequency(original, low));
    engine_.LayerProperties().SetLayerBlendMode(highId, BlendMode::LinearLight);
    document.Modified = true;
}

}  // namespace zamo
