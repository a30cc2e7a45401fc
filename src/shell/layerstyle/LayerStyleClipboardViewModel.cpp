/*
 * Keeps one copied effect stack for the session and applies it, or an empty stack, to the selected
 * layer. Copy fills the stack and enables Paste; Paste and Clear both end in
 * CommitOnSelectedLayer, which holds the checks and the commit. Each outcome, refusals included,
 * is told through the status message.
 */
#include "shell/layerstyle/LayerStyleClipboardViewModel.h"

#include "engine/EngineEffects.h"
#include "shell/engine/EngineService.h"
#include "shell/main/EditorContext.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/text/ITextEditing.h"

namespace zamo {

LayerStyleClipboardViewModel::LayerStyleClipboardViewModel(EditorContext& context)
    : FeatureViewModel(context),
      copy_([this] { CopyLayerStyle(); }),
      paste_([this] { PasteLayerStyle(); }, [this] { return HasCopiedLayerStyle(); }),
      clear_([this] { ClearLayerStyle(); }) {}

void LayerStyleClipboardViewModel::Register(BindingRegistry& registry) {
    registry.AddCommand("CopyLayerStyleCommand", [this]() -> ICommand& { return copy_; });
    registry.AddCommand("PasteLayerStyleCommand", [this]() -> ICommand& { return paste_; });
    registry.AddCommand("ClearLayerStyleCommand", [this]() -> ICommand& { return clear_; });
}

uint64_t LayerStyleClipboardViewModel::SelectedLayerId() const {
    const ILayerSelection* layers = Context().Find<ILayerSelection>();
    return layers ? layers->SelectedLayerId() : 0;
}

void LayerStyleClipboardViewModel::CopyLayerStyle() {
    const auto engine = Context().ActiveDocument();
    const uint64_t layerId = SelectedLayerId();
    if (!engine || layerId == 0) return SetStatusMessage("No active layer");
    EffectStack effects = engine->GetLayerEffects(layerId);
    if (effects.empty()) return SetStatusMessage("The layer has no layer style to copy.");
    // The kept stack is a clone, so editing the source layer afterwards does not change what Paste
    // gives.
    copied_ = EngineEffects::CloneLayerEffects(effects);
    // Paste's condition depends on copied_, so its command has to be told once a style is there.
    paste_.NotifyCanExecuteChanged();
    SetStatusMessage("Layer style copied.");
}

void LayerStyleClipboardViewModel::PasteLayerStyle() {
    // The command is disabled without a copy, but a direct call can still get here.
    if (!copied_) return SetStatusMessage("No layer style has been copied.");
    CommitOnSelectedLayer(EngineEffects::CloneLayerEffects(*copied_), "Layer style pasted.");
}

void LayerStyleClipboardViewModel::ClearLayerStyle() {
    const auto engine = Context().ActiveDocument();
    const uint64_t layerId = SelectedLayerId();
    // A missing document or layer passes this test on purpose: CommitOnSelectedLayer then reports
    // it.
    if (engine && layerId != 0 && engine->GetLayerEffects(layerId).empty())
        return SetStatusMessage("The layer has no layer style to clear.");
    CommitOnSelectedLayer({}, "Layer style cleared.");
}

// The checks run before the open text edit is accepted, so a refused paste or clear leaves the
// typing as it was.
void LayerStyleClipboardViewModel::CommitOnSelectedLayer(const EffectStack& effects, const char* done) {
    const auto engine = Context().ActiveDocument();
    const uint64_t layerId = SelectedLayerId();
    if (!engine || layerId == 0) return SetStatusMessage("No active layer");
    if (engine->IsLayerLocked(layerId)) return SetStatusMessage("Layer is locked; style not applied.");
    // A text being typed ends first, as at any other step: cancelled
    // afterwards, it would put its layer back under this one.
    if (ITextEditing* text = Context().Find<ITextEditing>(); text && Context().OpenTextEdit()) text->AcceptTextEdit();
    engine->CommitLayerEffects(layerId, effects);
    SetStatusMessage(done);
}

}  // namespace zamo
