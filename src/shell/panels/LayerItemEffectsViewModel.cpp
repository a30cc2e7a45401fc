#include "shell/panels/LayerItemEffectsViewModel.h"

#include <utility>

#include "shell/engine/EngineService.h"
#include "shell/panels/LayerStyleEffectRowViewModel.h"

namespace zamo {

void LayerItemEffectsViewModel::SetIsEffectsExpanded(bool value) {
    if (value == isEffectsExpanded_) return;
    OnPropertyChanging("IsEffectsExpanded");
    isEffectsExpanded_ = value;
    OnPropertyChanged("EffectsGlyph");
    OnPropertyChanged("IsEffectsExpanded");
}

void LayerItemEffectsViewModel::RefreshEffectRows(EngineService* engine) {
    std::vector<std::pair<std::string, bool>> listed;
    if (engine)
        if (const Layer* layer = engine->Document().GetLayerById(layerId_))
            for (const auto& effect : layer->Effects)
                if (effect) listed.emplace_back(effect->Kind(), effect->Enabled());
    // Every refresh of the layer list re-reads the effects of every row: the
    // same effects in the same states keep their rows and tell nothing.
    if (listedEngine_ == engine && listed == listed_ && effectRows_.size() == listed.size()) return;
    listedEngine_ = engine;
    listed_ = std::move(listed);
    effectRows_.clear();
    for (const auto& [kind, enabled] : listed_)
        effectRows_.push_back(
            std::make_shared<LayerStyleEffectRowViewModel>(engine, layerId_, kind, LayerEffectLabelFor(kind)));
    OnPropertyChanged("HasEffectRows");
}

}  // namespace zamo
