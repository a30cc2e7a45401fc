#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class EngineService;
class LayerItemViewModel;
class LayersViewModel;

// The layers panel's solo view: one layer shown alone, with the visibility
// recorded when it began so a second solo of that layer restores it.
class LayerSoloViewModel final : public FeatureViewModel {
public:
    using LayerVisibility = std::vector<std::pair<uint64_t, bool>>;

    LayerSoloViewModel(EditorContext& context, LayersViewModel& layers);

    void Register(BindingRegistry&) override {}

    // Shows only this layer: it and its groups visible, what it holds as it
    // was when the solo began, everything else hidden; one undo entry. A solo
    // of another layer keeps what was recorded first, and a second solo of
    // the same layer restores that.
    void ToggleLayerSolo(LayerItemViewModel& row);
    bool IsLayerSoloActive() const { return visibilityBefore_.has_value(); }
    // A solo view belongs to the step it was made in: a move in the history
    // or a hand-made visibility change forgets what it would restore.
    void ForgetSolo();
    // The document the solo was made in; none while no solo is active.
    const EngineService* SoloDocument() const { return engine_; }
    // Every layer's visibility, bottom first.
    static LayerVisibility CaptureLayerVisibility(const EngineService& engine);
    // What a solo of the layer shows: see ToggleLayerSolo.
    static LayerVisibility BuildLayerSoloVisibility(const EngineService& engine, uint64_t layerId,
                                                    const LayerVisibility& recorded);

private:
    LayersViewModel& layers_;
    // The visibility recorded when the solo began, in which document and
    // for which layer; none while no solo is active.
    std::optional<LayerVisibility> visibilityBefore_;
    uint64_t layerId_ = 0;
    const EngineService* engine_ = nullptr;
};

}  // namespace zamo
