/*
 * Asks the engine to link the two layers last chosen in the panel, or to unlink the selected one.
 * LayerChosen keeps the two ids that linking works on, while unlinking looks at the panel's
 * selected row. Both commands test their condition again before acting, then set a status message
 * and announce the command states. LayerChosen announces nothing, so its caller has to follow it
 * with RaiseLinkCommandStates.
 */
#include "shell/panels/LayerLinksViewModel.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerLinksViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_LINKS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

LayerLinksViewModel::LayerLinksViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {}

void LayerLinksViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    // The selection announces these (RaiseLinkCommandStates), the active
    // document's change too.
    registry.AddComputed("CanLinkSelectedLayer", [this] { return BindingValue(CanLinkSelectedLayer()); });
    registry.AddComputed("CanUnlinkSelectedLayer", [this] { return BindingValue(CanUnlinkSelectedLayer()); });
}

namespace {
std::optional<Guid> LinkGroupOf(const EngineService& engine, uint64_t id) {
    const Layer* layer = engine.Document().GetLayerById(id);
    // An empty result means either an unlinked layer or an id the document does not have.
    return layer ? layer->LinkGroupId : std::nullopt;
}
}  // namespace

bool LayerLinksViewModel::CanLinkSelectedLayer() const {
    const auto engine = Context().ActiveDocument();
    const uint64_t a = lastChosenId_, b = previousChosenId_;
    if (!engine || a == 0 || b == 0 || a == b) return false;
    const auto& rows = layers_.Layers();
    auto shown = [&](uint64_t id) {
        return std::ranges::any_of(rows, [id](const auto& row) { return row->Id() == id; });
    };
    // A remembered id can outlast its row, so both layers must still be listed.
    if (!shown(a) || !shown(b)) return false;
    const auto group = LinkGroupOf(*engine, a);
    // Two layers already in one group have nothing to gain; one linked and one unlinked layer, or
    // members of two different groups, can be linked.
    return !group || group != LinkGroupOf(*engine, b);
}

bool LayerLinksViewModel::CanUnlinkSelectedLayer() const {
    const auto engine = Context().ActiveDocument();
    const auto* row = layers_.SelectedLayer();
    return engine && row && LinkGroupOf(*engine, row->Id()).has_value();
}

void LayerLinksViewModel::LayerChosen(uint64_t id) {
    // Choosing 5, 8 and then 9 leaves 8 and 9. Choosing 9 once more leaves 9 twice, which cannot
    // be linked.
    previousChosenId_ = lastChosenId_;
    lastChosenId_ = id;
}

void LayerLinksViewModel::RaiseLinkCommandStates() {
    OnPropertyChanged("CanLinkSelectedLayer");
    OnPropertyChanged("CanUnlinkSelectedLayer");
    LinkLayersCommand().NotifyCanExecuteChanged();
    UnlinkLayersCommand().NotifyCanExecuteChanged();
}

void LayerLinksViewModel::LinkLayers() {
    const auto engine = Context().ActiveDocument();
    if (!engine || !CanLinkSelectedLayer()) return;
    const auto first = LinkGroupOf(*engine, lastChosenId_);
    const auto second = LinkGroupOf(*engine, previousChosenId_);
    std::vector<uint64_t> ids;
    // Whole groups are gathered, not just the chosen pair: if 3 is linked with 4 and 7 is
    // unlinked, choosing 3 and 7 yields all three. The test that a layer has a group matters,
    // because an empty group id equals another empty one and would draw in every unlinked layer.
    for (const auto& layer : engine->Document().Layers)
        if (layer->Id == lastChosenId_ || layer->Id == previousChosenId_ ||
            (layer->LinkGroupId && (layer->LinkGroupId == first || layer->LinkGroupId == second)))
            ids.push_back(layer->Id);
    const bool linked = engine->LinkLayers(ids);
    SetStatusMessage(linked ? I18n::T("Code.Status.LayersLinked0LayersNowMoveTogether", ids.size())
                            : std::string("Layers could not be linked."));
    RaiseLinkCommandStates();
}

void LayerLinksViewModel::UnlinkLayers() {
    const auto engine = Context().ActiveDocument();
    if (!engine || !CanUnlinkSelectedLayer()) return;
    // The selected row exists here, as CanUnlinkSelectedLayer has just tested it.
    const uint64_t id = layers_.SelectedLayer()->Id();
    const bool unlinked = engine->UnlinkLayers(std::span<const uint64_t>(&id, 1));
    SetStatusMessage(unlinked ? "Layer unlinked." : "Layer is not linked.");
    RaiseLinkCommandStates();
}

}  // namespace zamo
