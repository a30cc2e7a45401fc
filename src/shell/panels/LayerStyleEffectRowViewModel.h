#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

class EngineService;
class LayerEffect;

// The display label of an effect kind ("BevelEmboss" reads "Bevel & Emboss");
// an unknown kind reads as itself.
std::string LayerEffectLabelFor(std::string_view kind);

// One effect listed under a layer's row in the layers panel: whether the
// layer holds an effect of this kind and whether it is on. Switching it
// changes the layer in the document as one history entry.
class LayerStyleEffectRowViewModel : public ViewModelBase {
public:
    LayerStyleEffectRowViewModel(EngineService* engine, uint64_t layerId, std::string kind, std::string label);

    const std::string& Kind() const { return kind_; }
    const std::string& Label() const { return label_; }
    uint64_t LayerId() const { return layerId_; }
    // False once the layer has left the document.
    bool HasEffect() const;
    // The first effect of this kind is on; false without one.
    bool IsEnabled() const;
    // Switches the first effect of this kind ("Layer Effects"); nothing
    // without one.
    void SetIsEnabled(bool value);

private:
    const LayerEffect* FirstEffect() const;

    EngineService* engine_;
    uint64_t layerId_;
    std::string kind_;
    std::string label_;
};

}  // namespace zamo
