#include <algorithm>
#include <memory>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineFilters.h"
#include "engine/LayerPixelOps.h"

// Edits that make or rewrite whole layers for the Filter menu's retouch
// commands and adjustment layers, each recorded as the user takes it back.
namespace zamo {

namespace {

// Changes an adjustment layer of the kind through change(layer) as one
// entry named step, which finds the layer by id wherever it moved since;
// false for a missing, locked or other layer.
template <typename Change>
bool RecordAdjustmentChange(Document& document, uint64_t layerId, AdjustmentKind kind, std::string step,
                            const Change& change) {
    Layer* layer = document.GetLayerByIdMut(layerId);
    if (!layer || layer->Locked || !layer->Adjustment || layer->Adjustment->Kind != kind) return false;
    const std::shared_ptr<const Layer> before = Layer::CloneLayer(*layer);
    change(*layer);
    const std::shared_ptr<const Layer> after = Layer::CloneLayer(*layer);
    document.MarkStructuralChange();
    document.Modified = true;
    Document* const owner = &document;
    auto restore = [owner, layerId](const Layer& saved, LayerList& layers) {
        const auto it =
            std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l && l->Id == layerId; });
        if (it == layers.end()) return;
        *it = Layer::CloneLayer(saved);
        owner->MarkStructuralChange();
    };
    document.PushAction([restore, before](LayerList& layers) { restore(*before, layers); },
                        [restore, after](LayerList& layers) { restore(*after, layers); }, std::move(step),
                        LayerOps::EstimateLayerSnapshotBytes(*before) + LayerOps::EstimateLayerSnapshotBytes(*after));
    return true;
}

}  // namespace

bool EngineFilters::SetCurvesAdjustment(uint64_t layerId, std::vector<std::pair<uint16_t, uint16_t>> points,
                                        const std::vector<uint8_t>& table) {
    if (table.size() != 256) return false;
    return RecordAdjustmentChange(engine_.RecordingDocument(), layerId, AdjustmentKind::Curves, "Curves",
                                  [&](Layer& layer) {
                                      layer.Adjustment->LutR = layer.Adjustment->LutG = layer.Adjustment->LutB = table;
                                      layer.CurvePoints = std::move(points);
                                  });
}

bool EngineFilters::SetAdjustment(uint64_t layerId, const Adjustment& adjustment, std::string step) {
    return RecordAdjustmentChange(engine_.RecordingDocument(), layerId, adjustment.Kind, std::move(step),
                                  [&](Layer& layer) { layer.Adjustment = adjustment; });
}

void EngineFilters::SeparateFrequencies(uint64_t layerId, const JsonValue* blurParameters) {
    Document& document = engine_.RecordingDocument();
    const Layer* source = document.GetLayerById(layerId);
    if (!source) throw InvalidOperationError("The layer could not be copied");
    // Refused before anything is made: a blur refused on the copy would
    // leave the copy behind.
    RequireFilterable(*source, "gaussian_blur");
    const std::vector<uint8_t> original(source->Pixels.begin(), source->Pixels.end());
    const std::string name = source->Name;
    // Every change is a step of its own, folded into one at the end: undo
    // takes the whole split away, and redo makes both layers as they were
    // left, names, pixels and blend mode included. A step that fails leaves
    // the ones before it.
    const int32_t first = document.History.NextNodeId();
    const uint64_t lowId = engine_.LayerList().DuplicateLayerUndoable(layerId);
    if (lowId == 0) throw InvalidOperationError("The layer could not be copied");
    engine_.LayerList().RenameLayer(lowId, name + " — Low Frequency");
    ApplyFilter("gaussian_blur", blurParameters);
    const Layer& lowLayer = *document.GetLayerById(lowId);
    auto low = std::make_shared<const std::vector<uint8_t>>(lowLayer.Pixels.begin(), lowLayer.Pixels.end());
    const BlendMode lowMode = lowLayer.BlendMode;
    const uint64_t highId = engine_.LayerList().DuplicateLayerUndoable(lowId);
    if (highId == 0) throw InvalidOperationError("The layer could not be copied");
    engine_.LayerList().RenameLayer(highId, name + " — High Frequency");
    auto high = std::make_shared<const std::vector<uint8_t>>(LayerPixelOps::HighFrequency(original, *low));
    if (!engine_.Painting().SetLayerPixels(highId, *high)) throw InvalidOperationError("The layer could not be copied");
    engine_.LayerProperties().SetLayerBlendMode(highId, BlendMode::LinearLight);
    Document* const owner = &document;
    const auto detail = [owner, highId](const std::shared_ptr<const std::vector<uint8_t>>& pixels, BlendMode mode) {
        return [owner, highId, pixels, mode](LayerList& layers) {
            Layer* layer = LayerOps::FindLayerIn(layers, highId);
            if (!layer || layer->Pixels.size() != pixels->size()) return;
            std::copy(pixels->begin(), pixels->end(), layer->Pixels.begin());
            layer->BlendMode = mode;
            owner->MarkLayerPixelsChanged(*layer);
            owner->MarkStructuralChange();
        };
    };
    document.PushAction(detail(low, lowMode), detail(high, BlendMode::LinearLight), "Frequency Separation",
                        static_cast<int64_t>(low->size() + high->size()));
    document.History.MergeSince(first, "Frequency Separation");
    document.Modified = true;
}

}  // namespace zamo
