/*
 * Runs the mask commands on the row selected in the layers panel and reports the outcome as a
 * status message. A command needs an active document and a selected row and silently does nothing
 * without them; the engine does the work, and its answer picks the message. Painting on a mask and
 * viewing it alone are separate settings of the engine, each naming one layer or none, so this
 * class keeps no copy that could go stale.
 */
#include "shell/panels/LayerMasksViewModel.h"

#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerMasksViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_MASKS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

LayerMasksViewModel::LayerMasksViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {}

void LayerMasksViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

void LayerMasksViewModel::AddLayerMask() {
    const auto engine = Context().ActiveDocument();
    const auto* row = layers_.SelectedLayer();
    if (!engine || !row) return;
    const AddedLayerMask added = engine->AddLayerMask(row->Id());
    if (added == AddedLayerMask::Refused) {
        SetStatusMessage("Layer already has a mask");
        return;
    }
    SetStatusMessage(added == AddedLayerMask::Selection ? "Layer mask added from selection" : "Layer mask added");
}

void LayerMasksViewModel::ApplyLayerMask() {
    const auto engine = Context().ActiveDocument();
    const auto* row = layers_.SelectedLayer();
    if (!engine || !row) return;
    switch (engine->ApplyLayerMask(row->Id())) {
        case EngineMasks::MaskApplication::Applied: SetStatusMessage("Layer mask applied"); break;
        case EngineMasks::MaskApplication::NoMask: SetStatusMessage("Layer has no mask"); break;
        case EngineMasks::MaskApplication::Locked: SetStatusMessage("Layer is locked; mask not applied"); break;
        case EngineMasks::MaskApplication::NotPainted:
            SetStatusMessage("Only a painted layer takes its mask into its pixels; rasterize the layer first");
            break;
    }
}

void LayerMasksViewModel::DeleteLayerMask() {
    const auto engine = Context().ActiveDocument();
    const auto* row = layers_.SelectedLayer();
    if (!engine || !row) return;
    if (!engine->DeleteLayerMask(row->Id())) {
        SetStatusMessage("Layer has no mask");
        return;
    }
    SetStatusMessage("Layer mask deleted");
}

void LayerMasksViewModel::EditLayerMask() {
    const auto engine = Context().ActiveDocument();
    const auto* row = layers_.SelectedLayer();
    if (!engine || !row) return;
    // Asks for the mask unless this very layer's mask is being edited. While layer 7's mask is
    // edited, the command on layer 7 returns to its pixels, and on layer 9 it moves the editing to
    // layer 9's mask.
    EditMaskOf(row->Id(), engine->EditingMask() != row->Id());
}

void LayerMasksViewModel::EditMaskOf(uint64_t id, bool mask) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    const Layer* layer = engine->Document().GetLayerById(id);
    // A mask is required just for turning editing on; turning it off must work even if the layer
    // or its mask is gone.
    if (mask && !(layer && layer->Mask)) {
        SetStatusMessage("Layer has no mask");
        return;
    }
    const bool editing = engine->EditingMask() == id;
    // Also covers turning off a layer whose mask is not the one being edited: that request must
    // not end the editing of another layer's mask, which the nullopt below would do.
    if (editing == mask) return;
    engine->SetEditingMask(mask ? std::optional<uint64_t>(id) : std::nullopt);
    SetStatusMessage(mask ? "Editing the layer mask: paint black to hide, white to show" : "Editing the layer pixels");
}

void LayerMasksViewModel::ShowLayerMaskAlone() {
    if (const auto* row = layers_.SelectedLayer()) ShowMaskAloneOf(row->Id());
}

void LayerMasksViewModel::ShowMaskAloneOf(uint64_t id) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    const bool shown = engine->ShownMask() == id;
    const Layer* layer = engine->Document().GetLayerById(id);
    // The mask is checked only on the way in, so a view already showing this layer can still be
    // left.
    if (!shown && !(layer && layer->Mask)) {
        SetStatusMessage("Layer has no mask");
        return;
    }
    // Here shown still holds the state before the switch. If another layer's mask is on view, it
    // is false and this layer's mask replaces that one without passing through the image.
    engine->SetShownMask(shown ? std::nullopt : std::optional<uint64_t>(id));
    SetStatusMessage(shown ? "Showing the image" : "Showing the layer mask alone: white shows, black hides");
}

}  // namespace zamo
