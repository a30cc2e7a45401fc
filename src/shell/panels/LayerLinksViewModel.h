#pragma once

#include <cstdint>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class LayersViewModel;
class LayerLinksViewModel;

// The link commands of the Layer menu and the layer row menu.
#define ZAMO_LAYER_LINKS_COMMANDS(C)                                                             \
    C(RelayCommand<>, LinkLayersCommand, LinkLayers, &LayerLinksViewModel::CanLinkSelectedLayer) \
    C(RelayCommand<>, UnlinkLayersCommand, UnlinkLayers, &LayerLinksViewModel::CanUnlinkSelectedLayer)

// The links between layers that move together. Linking joins the layer
// chosen last in the layers panel and the one chosen before it (with the
// layers already linked to either); unlinking takes the selected layer out
// of its link.
class LayerLinksViewModel final : public FeatureViewModel {
public:
    LayerLinksViewModel(EditorContext& context, LayersViewModel& layers);

    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_LINKS_COMMANDS, LayerLinksViewModel)

public:
    void Register(BindingRegistry& registry) override;

    bool CanLinkSelectedLayer() const;
    bool CanUnlinkSelectedLayer() const;
    void LinkLayers();
    void UnlinkLayers();
    // The layer the panel chose, 0 for none; the one chosen before it is
    // the other end of the next link.
    void LayerChosen(uint64_t id);
    // Announces whether the commands can run, after the selection changed.
    void RaiseLinkCommandStates();

private:
    LayersViewModel& layers_;
    uint64_t lastChosenId_ = 0;
    uint64_t previousChosenId_ = 0;
};

}  // namespace zamo
