/*
 * Reads and changes the lock of the row selected in the layers panel, as a whole or one aspect at
 * a time. The whole lock is written through the row, while an aspect goes to the active document's
 * engine as part of one combined flag value. Both setters end by announcing the lock states again,
 * so bound switches show what was really stored.
 */
#include "shell/panels/LayerLocksViewModel.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerLocksViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_LOCKS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

LayerLocksViewModel::LayerLocksViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {}

void LayerLocksViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

bool LayerLocksViewModel::SelectedLayerLocked() const {
    const auto* row = layers_.SelectedLayer();
    return row && row->Locked();
}

void LayerLocksViewModel::SetSelectedLayerLocked(bool locked) {
    auto* row = layers_.SelectedLayer();
    if (!row) return;
    // Unlocking through the row clears the aspects too.
    row->SetLocked(locked);
    RaiseSelectedLayerLockFlags();
}

LayerLockFlags LayerLocksViewModel::ReadSelectedLayerEffectiveLockFlags() const {
    const auto* row = layers_.SelectedLayer();
    if (!row) return LayerLockFlags::None;
    const auto engine = Context().ActiveDocument();
    if (const Layer* layer = engine ? engine->Document().GetLayerById(row->Id()) : nullptr)
        return layer->EffectiveLockFlags();
    // Without a document layer to ask, the row knows a single lock, so it reads as every aspect or
    // none.
    return row->Locked() ? LayerLockFlags::All : LayerLockFlags::None;
}

bool LayerLocksViewModel::HasSelectedLayerLock(LayerLockFlags aspect) const {
    return (ReadSelectedLayerEffectiveLockFlags() & aspect) != LayerLockFlags::None;
}

void LayerLocksViewModel::SetSelectedLayerLockAspect(LayerLockFlags aspect, bool enabled) {
    const auto* row = layers_.SelectedLayer();
    const auto engine = Context().ActiveDocument();
    if (!row || !engine || !engine->Document().GetLayerById(row->Id())) return;
    const auto flags = static_cast<int32_t>(ReadSelectedLayerEffectiveLockFlags());
    const auto bit = static_cast<int32_t>(aspect);
    const uint64_t id = row->Id();
    // A paint or position lock ends a text edit on the layer first, as a lock does.
    if (enabled) layers_.EndTextEditOn(id);
    // The bit is merged into the flags read above, so the other aspects keep their state: with
    // Transparency and Paint set, turning Paint off writes Transparency alone, and turning
    // Position on keeps both and adds the third.
    engine->SetLayerLockFlags(id, static_cast<LayerLockFlags>(enabled ? flags | bit : flags & ~bit));
    RaiseSelectedLayerLockFlags();
}

void LayerLocksViewModel::RaiseSelectedLayerLockFlags(bool all) {
    const std::pair<std::string_view, bool> states[] = {
        {"SelectedLayerLocked", SelectedLayerLocked()},
        {"SelectedLayerLockTransparency", SelectedLayerLockTransparency()},
        {"SelectedLayerLockPaint", SelectedLayerLockPaint()},
        {"SelectedLayerLockPosition", SelectedLayerLockPosition()}};
    // Changed stands left of the || so that it runs for each state even when all is set. With the
    // order reversed, a forced announcement would skip it and leave the recorded values behind.
    for (const auto& [name, on] : states)
        if (announced_.Changed(name, on) || all) OnPropertyChanged(name);
}

}  // namespace zamo
