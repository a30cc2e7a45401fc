/*
 * Groups the selected layers of the active document or dissolves the selected group. The engine
 * does the work and its return value picks the status message; without a document or a selected
 * row both commands do nothing.
 */
#include "shell/panels/LayerGroupingViewModel.h"

#include <string>
#include <vector>

#include "shell/engine/EngineService.h"
#include "shell/engine/NewDocumentNames.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerGroupingViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_GROUPING_COMMANDS)
#undef ZAMO_COMMAND_OWNER

LayerGroupingViewModel::LayerGroupingViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {}

// Numbers by counting the groups at any level the engine lists, not by reading their names: with
// two groups the next gets number 3.
std::string NextGroupName(const EngineService& engine) {
    int32_t groups = 0;
    for (const LayerInfo& info : engine.Layers()) groups += info.Kind == LayerType::Group ? 1 : 0;
    return NewDocumentNames::NumberedGroup(groups + 1);
}

void LayerGroupingViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

void LayerGroupingViewModel::GroupLayers() {
    const auto engine = Context().ActiveDocument();
    const auto* row = layers_.SelectedLayer();
    if (!engine || !row) return;
    std::vector<uint64_t> ids = layers_.SelectedLayerIds();
    // With no ids reported as selected, the current row alone is grouped.
    if (ids.empty()) ids.push_back(row->Id());
    // Zero means no group was made.
    if (engine->GroupLayers(ids, NextGroupName(*engine)) == 0) {
        SetStatusMessage("Layers of different groups cannot be grouped.");
        return;
    }
    SetStatusMessage("Layers grouped");
}

void LayerGroupingViewModel::UngroupLayers() {
    const auto engine = Context().ActiveDocument();
    const auto* row = layers_.SelectedLayer();
    if (!engine || !row) return;
    if (!engine->UngroupLayer(row->Id())) {
        // The engine refuses in both cases with the same false, so the row's kind decides which
        // explanation is shown.
        SetStatusMessage(row->IsGroup() ? "This group cannot be ungrouped without changing the picture: its mask, "
                                          "blend mode, opacity, clipping or style, or layers clipped to it, shape its "
                                          "layers. Reset those first, or keep the group."
                                        : "Select a group to ungroup");
        return;
    }
    SetStatusMessage("Layers ungrouped");
}

}  // namespace zamo
