#pragma once

#include <string>
#include <string_view>

#include "shell/main/FeatureViewModel.h"
#include "shell/panels/LayerRowOrder.h"

namespace zamo {

class LayersViewModel;
class LayerArrangeViewModel;

// The Layer menu's Align and Distribute commands; the parameter names the
// edge or centre ("Left", "HorizontalCenter", "Right", "Top",
// "VerticalCenter", "Bottom") or the axis ("Horizontal", "Vertical").
#define ZAMO_LAYER_ARRANGE_COMMANDS(C)                                     \
    C(RelayCommand<std::string>, AlignLayersCommand, AlignLayers, nullptr) \
    C(RelayCommand<std::string>, DistributeLayersCommand, DistributeLayers, nullptr)

// Lines up the layers chosen in the layers panel by their content. Two or
// more line up with each other, or with the selection's bounds when there is
// a selection; one lines up with the selection's bounds, or with the canvas.
// Distribute spaces three or more with equal gaps between them. The status
// line says what was done, or why nothing was. Several chosen layers also
// move through the stack together.
class LayerArrangeViewModel final : public FeatureViewModel {
public:
    LayerArrangeViewModel(EditorContext& context, LayersViewModel& layers);

    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_ARRANGE_COMMANDS, LayerArrangeViewModel)

public:
    void Register(BindingRegistry& registry) override;

    void AlignLayers(const std::string& target);
    void DistributeLayers(const std::string& axis);
    // Moves the chosen layers by the step, each among the layers of its own
    // level, as one step named stepName that keeps them chosen; the unmoved
    // status when none can move. False, nothing done, with fewer than two
    // chosen.
    bool ArrangeChosenLayers(LayerArrangeStep step, std::string_view stepName, std::string_view unmoved);

private:
    LayersViewModel& layers_;
};

}  // namespace zamo
