#pragma once

// Copy, Paste and Clear Layer Style: the selected layer's effects copied for
// the session, put on another layer, or taken off, each change one history
// step of the layer's effects.

#include <optional>

#include "engine/EffectStack.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class LayerStyleClipboardViewModel final : public FeatureViewModel {
public:
    explicit LayerStyleClipboardViewModel(EditorContext& context);

    void Register(BindingRegistry& registry) override;

    void CopyLayerStyle();
    // Paste takes the copied style, as often as wanted: each layer gets
    // effects of its own, which later edits of one leave the others without.
    void PasteLayerStyle();
    void ClearLayerStyle();
    bool HasCopiedLayerStyle() const { return copied_.has_value(); }

private:
    uint64_t SelectedLayerId() const;
    // The effects a layer is given: one step, unless the layer refuses
    // (locked), which the status line says.
    void CommitOnSelectedLayer(const EffectStack& effects, const char* done);

    std::optional<EffectStack> copied_;
    RelayCommand<> copy_, paste_, clear_;
};

}  // namespace zamo
