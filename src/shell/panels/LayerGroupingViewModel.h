#pragma once

#include <string>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class EngineService;
class LayersViewModel;
class LayerGroupingViewModel;

// The name a new group takes: "Group " and one more than the document's
// groups.
std::string NextGroupName(const EngineService& engine);

// The grouping commands of the Layer menu and the layer row menu.
#define ZAMO_LAYER_GROUPING_COMMANDS(C)                         \
    C(RelayCommand<>, GroupLayersCommand, GroupLayers, nullptr) \
    C(RelayCommand<>, UngroupLayersCommand, UngroupLayers, nullptr)

// The layers chosen in the layers panel gathered into a new group where
// the topmost of them was, or the chosen group dissolved into its parent,
// each one history step.
class LayerGroupingViewModel final : public FeatureViewModel {
public:
    LayerGroupingViewModel(EditorContext& context, LayersViewModel& layers);

    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_GROUPING_COMMANDS, LayerGroupingViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The chosen layers, or the selected one when none is chosen beside it.
    void GroupLayers();
    void UngroupLayers();

private:
    LayersViewModel& layers_;
};

}  // namespace zamo
