#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

class EngineService;
class LayerStyleEffectRowViewModel;

// The effects under a layers-panel row: one switchable row per effect of the
// layer, and whether they are shown.
class LayerItemEffectsViewModel : public ViewModelBase {
public:
    explicit LayerItemEffectsViewModel(uint64_t layerId) : layerId_(layerId) {}

    const std::vector<std::shared_ptr<LayerStyleEffectRowViewModel>>& EffectRows() const { return effectRows_; }
    bool HasEffectRows() const { return !effectRows_.empty(); }
    bool IsEffectsExpanded() const { return isEffectsExpanded_; }
    void SetIsEffectsExpanded(bool value);
    void ToggleEffectsExpanded() { SetIsEffectsExpanded(!isEffectsExpanded_); }
    std::string EffectsGlyph() const { return isEffectsExpanded_ ? "v" : ">"; }

    // Lists the layer's effects anew, when they or their switches changed;
    // none without an engine.
    void RefreshEffectRows(EngineService* engine);

private:
    uint64_t layerId_ = 0;
    // What the rows were made from: the engine, and each effect's kind and switch.
    EngineService* listedEngine_ = nullptr;
    std::vector<std::pair<std::string, bool>> listed_;
    std::vector<std::shared_ptr<LayerStyleEffectRowViewModel>> effectRows_;
    bool isEffectsExpanded_ = false;
};

}  // namespace zamo
