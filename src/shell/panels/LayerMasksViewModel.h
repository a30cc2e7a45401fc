#pragma once

#include <cstdint>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class LayersViewModel;
class LayerMasksViewModel;

// The mask commands of the Layer menu, the layers panel's button and the
// layer row menu.
#define ZAMO_LAYER_MASKS_COMMANDS(C)                                    \
    C(RelayCommand<>, AddLayerMaskCommand, AddLayerMask, nullptr)       \
    C(RelayCommand<>, ApplyLayerMaskCommand, ApplyLayerMask, nullptr)   \
    C(RelayCommand<>, DeleteLayerMaskCommand, DeleteLayerMask, nullptr) \
    C(RelayCommand<>, EditLayerMaskCommand, EditLayerMask, nullptr)     \
    C(RelayCommand<>, ShowLayerMaskAloneCommand, ShowLayerMaskAlone, nullptr)

// The mask of the layer chosen in the layers panel: added (from the
// selection when there is one), taken into a painted layer's pixels, or
// deleted, each one history step.
class LayerMasksViewModel final : public FeatureViewModel {
public:
    LayerMasksViewModel(EditorContext& context, LayersViewModel& layers);

    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_MASKS_COMMANDS, LayerMasksViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The mask reveals what is selected and hides the rest; without a
    // selection it starts fully white.
    void AddLayerMask();
    void ApplyLayerMask();
    void DeleteLayerMask();
    // Whether the brush tools paint the chosen layer's mask rather than its
    // pixels: Edit Layer Mask switches it, a click on a row's mask picture
    // turns it on for that layer and one on its own picture off.
    void EditLayerMask();
    void EditMaskOf(uint64_t id, bool mask);
    // Whether the canvas shows the chosen layer's mask alone, in greys, in
    // place of the image: Show Layer Mask Alone switches it, as an Alt+click
    // on a row's mask picture does for that layer.
    void ShowLayerMaskAlone();
    void ShowMaskAloneOf(uint64_t id);

private:
    LayersViewModel& layers_;
};

}  // namespace zamo
