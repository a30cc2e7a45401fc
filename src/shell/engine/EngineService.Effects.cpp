#include "shell/engine/EngineService.h"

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

}  // namespace zamo
