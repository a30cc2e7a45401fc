/*
 * Shows one layer alone by writing a visibility for each layer of the document, and puts the
 * earlier state back when the same layer is toggled again. The first solo records what was
 * visible; moving to another layer reuses that record, so the way back leads to the state before
 * the first solo. The record, the layer's id and the document are set and cleared together, and
 * they are stored after the layers panel has been refreshed.
 */
#include "shell/panels/LayerSoloViewModel.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/panels/LayerAncestors.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

LayerSoloViewModel::LayerSoloViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {}

void LayerSoloViewModel::ForgetSolo() {
    visibilityBefore_.reset();
    layerId_ = 0;
    // A plain pointer that does not keep the document alive; ToggleLayerSolo uses it just to
    // compare addresses.
    engine_ = nullptr;
}

LayerSoloViewModel::LayerVisibility LayerSoloViewModel::CaptureLayerVisibility(const EngineService& engine) {
    LayerVisibility visibility;
    for (const LayerInfo& info : engine.Layers()) visibility.emplace_back(info.Id, info.Visible);
    return visibility;
}

LayerSoloViewModel::LayerVisibility LayerSoloViewModel::BuildLayerSoloVisibility(const EngineService& engine,
                                                                                 uint64_t layerId,
                                                                                 const LayerVisibility& recorded) {
    const std::vector<LayerInfo> infos = engine.Layers();
    std::unordered_map<uint64_t, const LayerInfo*> byId;
    // The map points into infos, which must therefore stay unchanged while the map is in use.
    for (const LayerInfo& info : infos) byId[info.Id] = &info;
    auto parentOf = [&](uint64_t id) -> std::optional<uint64_t> {
        auto it = byId.find(id);
        return it == byId.end() ? std::nullopt : it->second->ParentId;
    };
    // The layer and its enclosing groups are shown whatever was recorded, since a hidden group
    // would hide the layer too. With layer 5 in group 1 and layer 9 beside the group, a solo of 5
    // shows 1 and 5 and hides 9.
    std::unordered_set<uint64_t> shown{layerId};
    if (auto self = byId.find(layerId); self != byId.end())
        WalkLayerAncestors(self->second->ParentId, parentOf, [&](uint64_t id) {
            shown.insert(id);
            return byId.contains(id);
        });
    auto isDescendant = [&](const LayerInfo& info) {
        bool found = false;
        WalkLayerAncestors(info.ParentId, parentOf, [&](uint64_t id) {
            found = id == layerId;
            return !found && byId.contains(id);
        });
        return found;
    };
    LayerVisibility desired;
    desired.reserve(infos.size());
    for (const LayerInfo& info : infos) {
        bool visible = shown.contains(info.Id);
        if (!visible && isDescendant(info)) {
            auto it = std::find_if(recorded.begin(), recorded.end(), [&](const auto& r) { return r.first == info.Id; });
            // Layers inside a soloed group get their recorded state back, so one hidden before
            // stays hidden. A layer the record does not know, such as one added since, keeps its
            // present visibility.
            visible = it != recorded.end() ? it->second : info.Visible;
        }
        desired.emplace_back(info.Id, visible);
    }
    return desired;
}

void LayerSoloViewModel::ToggleLayerSolo(LayerItemViewModel& row) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // A record made in another document holds that document's layer ids, so it must not be applied
    // to this one.
    if (engine.get() != engine_) ForgetSolo();
    const I18nService& texts = Context().Translations();
    const std::string name[] = {row.Name()};
    LayerVisibility recorded;
    if (!visibilityBefore_) {
        recorded = CaptureLayerVisibility(*engine);
    } else if (layerId_ == row.Id()) {
        // Moved out first, because ForgetSolo clears the member that holds it.
        recorded = std::move(*visibilityBefore_);
        ForgetSolo();
        const bool changed = engine->SetLayersVisibility(recorded, "Layer Solo: restore previous visibility") > 0;
        layers_.RefreshLayers();
        ForgetSolo();
        SetStatusMessage(changed ? "Layer solo cleared" : "Layer solo already matches the recorded visibility");
        return;
    } else {
        // The restore always returns to what was shown before the first solo.
        recorded = *visibilityBefore_;
    }
    const auto desired = BuildLayerSoloVisibility(*engine, row.Id(), recorded);
    // When nothing had to change, the solo still begins: the record is stored below, and the next
    // toggle of this layer ends it.
    const bool changed = engine->SetLayersVisibility(desired, "Layer Solo: " + row.Name()) > 0;
    layers_.RefreshLayers();
    // After the refresh: the rows following the document end no solo.
    visibilityBefore_ = std::move(recorded);
    layerId_ = row.Id();
    engine_ = engine.get();
    SetStatusMessage(
        texts.GetString(changed ? "Code.Status.LayerIsolated0" : "Code.Status.LayerAlreadyIsolated0", name));
}

}  // namespace zamo
