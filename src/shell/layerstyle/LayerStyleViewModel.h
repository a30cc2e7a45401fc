#pragma once

// The layer style editor: an editable copy (the draft) of the selected
// layer's effects, shown live on the canvas through the engine's effect
// preview; Apply commits the draft as one history step, Cancel puts back
// exactly what the layer held before the edit.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "document/LayerEffect.h"
#include "io/RgbaImage.h"
#include "shell/layerstyle/LayerStyleBlendingViewModel.h"
#include "shell/layerstyle/LayerStyleEffectValuesViewModel.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/panels/LayerStyleEffectRowViewModel.h"

namespace zamo {

class EngineService;

#define ZAMO_LAYER_STYLE_PROPERTIES(P)                                                                              \
    P(std::shared_ptr<LayerStyleEffectRowViewModel>, SelectedLayerStyleEffectRow, nullptr,                          \
      OnSelectedLayerStyleEffectRowChanged, NoAction)                                                               \
    P(std::string, SelectedGlowSource, std::string("Edge"), OnSelectedGlowSourceChanged, NoAction)                  \
    P(std::shared_ptr<LayerEffect>, SelectedLayerStyleEffect, nullptr, OnSelectedLayerStyleEffectChanged, NoAction) \
    P(std::string, NewLayerEffectKind, std::string("DropShadow"), NoHook, NoAction)                                 \
    P(std::string, LayerStyleStatus, std::string("Select a renderable layer, then open Layer Style."), NoHook, NoAction)

#define ZAMO_LAYER_STYLE_COMMANDS(C)                                                           \
    C(RelayCommand<>, OpenLayerStyleDialogCommand, OpenLayerStyleDialog, nullptr)              \
    C(RelayCommand<>, OpenLayerStyleModalCommand, OpenLayerStyleModal, nullptr)                \
    C(RelayCommand<std::string>, OpenLayerStyleEffectCommand, OpenLayerStyleEffect, nullptr)   \
    C(RelayCommand<>, AddLayerEffectCommand, AddLayerEffect, nullptr)                          \
    C(RelayCommand<>, RemoveLayerEffectCommand, RemoveLayerEffect, nullptr)                    \
    C(RelayCommand<std::string>, ApplyLayerStylePresetCommand, ApplyLayerStylePreset, nullptr) \
    C(RelayCommand<>, ApplyLayerStyleEditCommand, ApplyLayerStyleEdit, nullptr)                \
    C(RelayCommand<>, ConfirmLayerStyleEditCommand, ConfirmLayerStyleEdit, nullptr)            \
    C(RelayCommand<>, CancelLayerStyleEditCommand, CancelLayerStyleEdit, nullptr)

class LayerStyleViewModel final : public FeatureViewModel, public ILayerStyleRowOwner {
public:
    using EffectPtr = std::shared_ptr<LayerEffect>;

    // The draft follows the layers panel's selected layer (ILayerSelection)
    // and the active document; the editor's floating window is the dock's
    // (IPanelDock).
    explicit LayerStyleViewModel(EditorContext& context);
    ~LayerStyleViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_LAYER_STYLE_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_STYLE_COMMANDS, LayerStyleViewModel)

public:
    void Register(BindingRegistry& registry) override;
    void Detach() override;

    // The eleven kinds in the editor's order.
    static const std::vector<std::string>& LayerEffectKinds();
    // A new effect of the kind with the editor's starting values.
    static EffectPtr CreateDefaultLayerEffect(std::string_view kind);

    // ---- The draft ----
    const std::vector<EffectPtr>& LayerStyleEffects() const { return draft_; }
    const std::vector<std::shared_ptr<LayerStyleEffectRowViewModel>>& LayerStyleEffectRows() const { return rows_; }
    // Reloads the draft from the selected layer. Moving to another layer or
    // document first drops the preview left on the one before.
    void LoadLayerStyleDraft();
    // Shows the draft on the canvas.
    void PreviewLayerStyleEffects();
    // Raised after the draft's list changed (effects added, removed or replaced).
    Event<> DraftChanged;
    // Raised after any value of the selected effect changed.
    Event<std::string_view> SelectedEffectFieldChanged;

    // ---- What the editor shows ----
    // The edited layer as the canvas shows it, at most 64 pixels on its
    // longer side; none without a layer on the canvas. Rebuilt after every
    // preview, so it never lags behind the canvas.
    const std::optional<RgbaImage>& LayerStylePreview() const { return stylePreview_; }
    // The selected effect's picture: a pattern overlay's colour pattern, or
    // the grey texture of a bevel; none without a usable one.
    const std::optional<RgbaImage>& LayerStyleTexturePreview() const { return texturePreview_; }
    // The layer's rectangle of the document's composite, clipped to the
    // canvas, sampled every m-th pixel with m = max(1, ceil(longer side /
    // maxDimension)).
    static std::optional<RgbaImage> BuildStyledPreview(const EngineService& engine, uint64_t layerId,
                                                       uint32_t maxDimension);
    bool HasSelectedLayerStyleEffect() const { return SelectedLayerStyleEffect() != nullptr; }
    std::string SelectedLayerStyleEffectLabel() const;
    // The kind whose section shows: the selected effect's kind, "" without
    // one (a kind outside the eleven shows the standard section).
    std::string SelectedSectionKind() const;

    // ---- Row edits ----
    bool HasLayerEffect(std::string_view kind) const override;
    bool IsLayerEffectEnabled(std::string_view kind) const override;
    void SetLayerEffectRowEnabled(std::string_view kind, bool enabled) override;
    void ToggleLayerEffectRow(std::string_view kind) override;
    bool IsBevelChildEnabled(std::string_view childKind) const override;
    void SetBevelChildEnabled(std::string_view childKind, bool enabled) override;
    void AddLayerEffect();
    void RemoveLayerEffect();

    // ---- Values of the selected effect ----
    LayerStyleEffectValuesViewModel& Values() { return values_; }

    // ---- Global light and blend-if ----
    LayerStyleBlendingViewModel& Blending() { return blending_; }

    // ---- Commands ----
    void OpenLayerStyleDialog();
    void OpenLayerStyleModal();
    void OpenLayerStyleEffect(const std::string& kind);
    void ApplyLayerStylePreset(const std::string& presetId);
    // Define New: commits the draft as one "Layer Effects" step; stays open.
    void ApplyLayerStyleEdit();
    // After an undo, redo or history jump: the draft is read again from the
    // layer, since the step put back other effects than the draft holds.
    void OnHistoryChanged();
    // OK: Define New, then the editor's windows close; they stay open when
    // the layer is locked and refuses it.
    void ConfirmLayerStyleEdit();
    // Puts back the effects, blend-if ranges and global light from before
    // the edit, then the editor's windows close.
    void CancelLayerStyleEdit();

    // ---- The modal view ----
    // Raised when OK or Cancel ends the edit: the modal view closes.
    Event<> ModalCloseRequested;
    // The modal view closed; closed by other means than OK or Cancel (the
    // Escape key, its title bar), it cancels the edit once.
    void OnModalClosed();
    bool IsModalOpen() const { return modalOpen_; }

private:
    std::shared_ptr<EngineService> ActiveEngine() const;
    // The active layer of the layers panel; 0 for none.
    uint64_t SelectedLayerId() const;
    bool HasEditableTarget() const { return SelectedLayerId() != 0 && ActiveEngine() != nullptr; }
    EffectPtr FirstOfKind(std::string_view kind) const;
    void SelectEffect(EffectPtr effect);
    void AppendAndSelect(EffectPtr effect);
    void SyncLayerStyleEffectRows();
    void SyncLayerStyleEffectRowSelection();
    void SyncAndPreview();
    void OnSelectedLayerStyleEffectRowChanged(const std::shared_ptr<LayerStyleEffectRowViewModel>& row);
    void OnSelectedLayerStyleEffectChanged(const EffectPtr& effect);
    void OnSelectedGlowSourceChanged(const std::string& source);
    void OnEffectPropertyChanged(std::string_view name);
    void CloseEditorWindows();
    void UpdateLayerStylePreview();
    void UpdateLayerStyleTexturePreview();
    // Where the history stood when the draft was last read or committed.
    std::pair<int32_t, int32_t> HistoryMark() const;

    LayerStyleBlendingViewModel blending_;
    LayerStyleEffectValuesViewModel values_;
    std::vector<EffectPtr> draft_;
    std::vector<std::shared_ptr<LayerStyleEffectRowViewModel>> rows_;
    ScopedSubscription observedEffect_;
    std::weak_ptr<EngineService> draftEngine_;
    uint64_t draftLayerId_ = 0;
    std::optional<RgbaImage> stylePreview_;
    std::optional<RgbaImage> texturePreview_;
    std::pair<int32_t, int32_t> historyMark_{-1, -1};
    bool suppressRowSelection_ = false;
    bool committing_ = false;
    bool modalOpen_ = false;
    bool modalResolved_ = false;
};

}  // namespace zamo
