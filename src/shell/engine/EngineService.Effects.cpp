/*
 * Layer effect edits and layer merges pass through here to the engine, and the presentation is
 * refreshed afterwards. Calls that find nothing to do return before the refresh where the engine
 * can tell. MergeLayersByComposite does more itself: it renders the chosen layers through the
 * engine and gives the document the finished pixels.
 */
#include "shell/engine/EngineService.h"

#include <unordered_set>

#include "core/Numerics.h"

namespace zamo {

void EngineService::PreviewLayerEffects(uint64_t layerId, const Engine::EffectStack& effects) {
    engine_->PreviewLayerEffects(layerId, effects);
    RefreshAndNotify();
}

void EngineService::CommitLayerEffects(uint64_t layerId, const Engine::EffectStack& effects) {
    engine_->CommitLayerEffects(layerId, effects);
    RefreshAndNotify();
}

void EngineService::CancelLayerEffectsPreview(uint64_t layerId) {
    engine_->CancelLayerEffectsPreview(layerId);
    RefreshAndNotify();
}

void EngineService::CommitAllPendingLayerEffectsPreviews() {
    if (!engine_->HasPendingLayerEffectsPreview()) return;
    engine_->CommitAllPendingLayerEffectsPreviews();
    RefreshAndNotify();
}

void EngineService::DiscardAllPendingLayerEffectsPreviews() {
    if (!engine_->HasPendingLayerEffectsPreview()) return;
    engine_->DiscardAllPendingLayerEffectsPreviews();
    RefreshAndNotify();
}

bool EngineService::ToggleLayerEffects(uint64_t layerId) {
    const bool on = engine_->ToggleLayerEffects(layerId);
    RefreshAndNotify();
    return on;
}

void EngineService::FlattenLayers() {
    engine_->FlattenLayers();
    RefreshAndNotify();
}

bool EngineService::MergeVisible() {
    if (!engine_->MergeVisible()) return false;
    RefreshAndNotify();
    return true;
}

bool EngineService::MergeDown(uint64_t upperLayerId) {
    if (!engine_->MergeDown(upperLayerId)) return false;
    RefreshAndNotify();
    return true;
}

// Works in three steps: widen the chosen ids by their parent groups, composite with all other
// layers excluded, then let the document replace the layers in ids with the result. The document
// gets the original ids, not the widened set.
Document::MergeResult EngineService::MergeLayersByComposite(const std::vector<uint64_t>& ids, std::string name) {
    zamo::Engine& core = *engine_;
    // Queued strokes enter the history before the merge, so that undo steps back in the order the
    // edits were made.
    core.CommitPendingStrokeHistory();
    Document& document = core.MutableDocument();
    std::unordered_set<uint64_t> merged(ids.begin(), ids.end());
    // The merged layers' groups stay in so their children are reached.
    for (uint64_t id : ids) {
        const Layer* layer = document.GetLayerById(id);
        std::unordered_set<uint64_t> seen;
        // Climbs from the layer to its outermost group. The seen set ends the walk if parent links
        // form a loop, and an unknown id has no parent to start from.
        for (auto parent = layer ? layer->ParentId : std::nullopt; parent && seen.insert(*parent).second;) {
            merged.insert(*parent);
            const Layer* group = document.GetLayerById(*parent);
            parent = group ? group->ParentId : std::nullopt;
        }
    }
    // The compositor takes the layers to leave out, so the set is inverted: with layers 1 to 5 and
    // layer 3 inside group 5, merging 3 keeps {3, 5} and excludes {1, 2, 4}.
    Engine::LayerIdSet excluded;
    for (const auto& layer : document.Layers)
        if (!merged.contains(layer->Id)) excluded.insert(layer->Id);
    // Through the engine, so the merged pixels carry the layers' effects.
    std::vector<uint8_t> pixels(CheckedRgbaBytes(document.Width, document.Height));
    core.CompositeInto(pixels, 0, 0, document.Width, document.Height, &excluded);
    // The merged layer is new to the tile mirror, which takes it up at the
    // next sync by its id.
    auto result = document.MergeLayers(ids, std::move(pixels), std::move(name));
    if (result) RefreshAndNotifyOnce();
    return result;
}

}  // namespace zamo
