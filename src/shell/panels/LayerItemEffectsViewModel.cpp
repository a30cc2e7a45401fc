#include "shell/panels/LayerItemEffectsViewModel.h"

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
    effectRows_.clear();
    if (engine)
        if (const Layer* layer = engine->Document().GetLayerById(layerId_))
            for (const auto& effect : layer->Effects)
                if (effect)
                    effectRows_.push_back(std::make_shared<LayerStyleEffectRowViewModel>(
                        engine, layerId_, effect->Kind(), LayerEffectLabelFor(effect->Kind())));
    OnPropertyChanged("HasEffectRows");
}

}  // namespace zamo
