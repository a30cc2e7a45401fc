/*
 * Drives layer effects through a cycle of preview, then commit or cancel, and folds layers
 * together. The engine holds the previews, and the presentation is refreshed at each stage so the
 * canvas follows. Flattening and the merges first end a held gesture, then change the layers and
 * refresh. The merge by composite does more here than hand the work on: it gathers the surrounding
 * groups, has the pixels rendered, checks the clipping and prepares what a later fade needs.
 */
#include "shell/engine/EffectEdits.h"

#include <unordered_set>

#include "core/Numerics.h"
#include "shell/engine/EngineEditing.h"

namespace zamo {

EffectStack EffectEdits::GetLayerEffects(uint64_t layerId) const { return Core().Effects().GetLayerEffects(layerId); }

bool EffectEdits::HasPendingLayerEffectsPreview() const { return Core().Effects().HasPendingLayerEffectsPreview(); }

void EffectEdits::PreviewLayerEffects(uint64_t layerId, const EffectStack& effects) {
    Core().Effects().PreviewLayerEffects(layerId, effects);
    RefreshAndNotify();
}

void EffectEdits::CommitLayerEffects(uint64_t layerId, const EffectStack& effects,
                                     const std::optional<EngineEffects::EditStart>& start) {
    Core().Effects().CommitLayerEffects(layerId, effects, start);
    RefreshAndNotify();
}

void EffectEdits::CancelLayerEffectsPreview(uint64_t layerId) {
    Core().Effects().CancelLayerEffectsPreview(layerId);
    RefreshAndNotify();
}

void EffectEdits::CommitAllPendingLayerEffectsPreviews() {
    // With nothing pending there is no recomposite and no Changed, so callers need not ask first.
    if (!Core().Effects().HasPendingLayerEffectsPreview()) return;
    Core().Effects().CommitAllPendingLayerEffectsPreviews();
    RefreshAndNotify();
}

void EffectEdits::DiscardAllPendingLayerEffectsPreviews() {
    if (!Core().Effects().HasPendingLayerEffectsPreview()) return;
    Core().Effects().DiscardAllPendingLayerEffectsPreviews();
    RefreshAndNotify();
}

bool EffectEdits::ToggleLayerEffects(uint64_t layerId) {
    const bool on = Core().Effects().ToggleLayerEffects(layerId);
    RefreshAndNotify();
    return on;
}

void EffectEdits::FlattenLayers() {
    EndHeldGesture();
    Core().Merging().FlattenLayers();
    RefreshAndNotify();
}

bool EffectEdits::MergeVisible() {
    EndHeldGesture();
    // A refusal skips the refresh, but a gesture that was held has been ended by then and stays
    // ended.
    if (!Core().Merging().MergeVisible()) return false;
    RefreshAndNotify();
    return true;
}

bool EffectEdits::MergeDown(uint64_t upperLayerId) {
    EndHeldGesture();
    if (!Core().Merging().MergeDown(upperLayerId)) return false;
    RefreshAndNotify();
    return true;
}

Document::MergeResult EffectEdits::MergeLayersByComposite(const std::vector<uint64_t>& ids, std::string name,
                                                          std::string description,
                                                          const std::vector<uint64_t>& fadeFrom) {
    EndHeldGesture();
    zamo::Engine& core = Core();
    core.History().CommitPendingStrokeHistory();
    Document& document = core.MutableDocument();
    const Engine::LayerIdSet merged(ids.begin(), ids.end());
    // The groups around the merged layers stay in so their children are
    // reached; their own look goes on showing on the merged layer, which
    // takes their place within them, so it is not drawn into its pixels.
    Engine::LayerIdSet around;
    for (uint64_t id : ids) {
        const Layer* layer = document.GetLayerById(id);
        // Remembers the groups visited, so a parent chain that loops back on itself ends the walk.
        // For layer 5 in group 3 in group 2, around becomes {3, 2}, or {2} when 3 is merged too.
        std::unordered_set<uint64_t> seen;
        for (auto parent = layer ? layer->ParentId : std::nullopt; parent && seen.insert(*parent).second;) {
            if (!merged.contains(*parent)) around.insert(*parent);
            const Layer* group = document.GetLayerById(*parent);
            parent = group ? group->ParentId : std::nullopt;
        }
    }
    // Through the engine, so the merged pixels carry the layers' effects.
    std::vector<uint8_t> pixels(CheckedRgbaBytes(document.Width, document.Height));
    using Clipping = EngineRendering::MergedClipping;
    const Clipping clipping = core.Rendering().CompositeMergedInto(pixels, merged, around);
    // This refusal comes before the layers are merged, so they stay separate.
    if (clipping == Clipping::Mixed) return {false, std::string(MergeAcrossClippingRefusal)};
    std::shared_ptr<const std::vector<uint8_t>> before;
    if (!fadeFrom.empty()) {
        std::vector<uint8_t> alone(pixels.size());
        // Has to run before MergeLayers, while the separate layers still exist. When 4 and 5 are
        // merged with fadeFrom {4}, this buffer holds what 4 shows by itself.
        core.Rendering().CompositeMergedInto(alone, Engine::LayerIdSet(fadeFrom.begin(), fadeFrom.end()), around);
        before = std::make_shared<const std::vector<uint8_t>>(std::move(alone));
    }
    // The merged layer is new to the tile mirror, which takes it up at the
    // next sync by its id.
    auto result =
        document.MergeLayers(ids, std::move(pixels), std::move(name), description, clipping == Clipping::Kept);
    if (!result) return result;
    if (before) {
        // Counts on MergeLayers having made the new layer the active one. Its pixels are copied
        // below, so painting on it later leaves the fade's stored result alone.
        const Layer& merged = *document.ActiveLayerRef();
        document.LastFadeOperation = FadeOperation{document.ActiveLayerIndex,
                                                   merged.Id,
                                                   std::move(before),
                                                   std::make_shared<const std::vector<uint8_t>>(merged.Pixels),
                                                   std::nullopt,
                                                   std::move(description),
                                                   std::nullopt,
                                                   nullptr};
    }
    RefreshAndNotifyOnce();
    return result;
}

void EffectEdits::SetLayerRendering(uint64_t layerId, std::optional<std::optional<BlendIfRanges>> blendIf,
                                    std::optional<float> globalLightAngle) {
    // The two levels of optional tell three requests apart: outer empty keeps the layer's ranges,
    // outer set with inner empty removes them, and both set replaces them.
    if (blendIf) Core().LayerProperties().SetLayerBlendIf(layerId, std::move(*blendIf));
    if (globalLightAngle) Core().LayerProperties().SetGlobalLightAngle(*globalLightAngle);
    RefreshAndNotifyOnce();
}

}  // namespace zamo
