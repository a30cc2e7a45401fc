#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "document/BlendMode.h"
#include "document/Layer.h"
#include "document/LayerEffect.h"
#include "engine/LayerInfo.h"
#include "shell/canvas/CanvasGeometry.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/panels/LayerItemViewModel.h"

namespace zamo {

class EngineService;
class RemoveArtboardDialogViewModel;

// The layers panel's filter by layer kind.
enum class LayerKindFilter { All = 0, Pixel = 1, Adjustment = 2, Type = 3, Shape = 4, Group = 5, Mask = 6 };

// The layers panel's selection, kind filter and search, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_LAYERS_PROPERTIES(P)                                                                                 \
    P(int32_t, SelectedLayerIndex, -1, OnSelectedLayerIndexChanged, NoAction)                                     \
    P(LayerKindFilter, SelectedLayerKindFilter, LayerKindFilter::All, OnSelectedLayerKindFilterChanged, NoAction) \
    P(std::string, LayerSearchText, std::string(), OnLayerSearchTextChanged, NoAction)

// The layer stack commands (the Layer menu, the panel's buttons and row menu).
#define ZAMO_LAYERS_COMMANDS(C)                                                                    \
    C(RelayCommand<>, AddLayerCommand, AddLayer, nullptr)                                          \
    C(RelayCommand<>, ToggleSelectedLayerLockedCommand, ToggleSelectedLayerLocked, nullptr)        \
    C(RelayCommand<>, NewGroupCommand, NewGroup, nullptr)                                          \
    C(RelayCommand<>, DuplicateLayerCommand, DuplicateLayer, nullptr)                              \
    C(RelayCommand<>, DeleteLayerCommand, DeleteLayer, nullptr)                                    \
    C(RelayCommand<>, MergeDownCommand, MergeDown, nullptr)                                        \
    C(RelayCommand<>, MergeSelectedLayersCommand, MergeSelectedLayers, nullptr)                    \
    C(RelayCommand<>, FlattenImageCommand, FlattenImage, nullptr)                                  \
    C(RelayCommand<>, MergeVisibleCommand, MergeVisible, nullptr)                                  \
    C(RelayCommand<>, LinkLayersCommand, LinkLayers, &LayersViewModel::CanLinkSelectedLayer)       \
    C(RelayCommand<>, UnlinkLayersCommand, UnlinkLayers, &LayersViewModel::CanUnlinkSelectedLayer) \
    C(RelayCommand<>, AddLayerMaskCommand, AddLayerMask, nullptr)                                  \
    C(RelayCommand<>, AddArtboardCommand, AddArtboard, nullptr)                                    \
    C(RelayCommand<>, RemoveLastArtboardCommand, RemoveLastArtboard, nullptr)                      \
    C(RelayCommand<>, OpenRemoveArtboardCommand, OpenRemoveArtboard, nullptr)                      \
    C(RelayCommand<>, MoveLayerUpCommand, MoveLayerUp, nullptr)                                    \
    C(RelayCommand<>, MoveLayerDownCommand, MoveLayerDown, nullptr)                                \
    C(RelayCommand<>, MoveLayerToTopCommand, MoveLayerToTop, nullptr)                              \
    C(RelayCommand<>, MoveLayerToBottomCommand, MoveLayerToBottom, nullptr)                        \
    C(RelayCommand<LayerKindFilter>, SetLayerKindFilterCommand, SetLayerKindFilter, nullptr)       \
    C(RelayCommand<>, ClearLayerKindFilterCommand, ClearLayerKindFilter, nullptr)                  \
    C(RelayCommand<>, ClearLayerSearchCommand, ClearLayerSearch, nullptr)

// The layers of the active document: the panel's rows (top of the stack
// first), which of them are chosen, the kind filter and search, the chosen
// layer's properties, solo views, links and masks, the stack commands and the
// ordering by drag and drop. It follows the active document and offers its
// choice of layer (ILayerSelection); another layer chosen ends the shape
// inspector's choice of shape (IShapeSelection), a text layer chosen with the
// text tool opens for editing (ITextEditing), and an open SVG edit refuses
// the edits that would remove or replace its layer (ISvgEditing).
class LayersViewModel final : public FeatureViewModel, public ILayerSelection {
public:
    using LayerRowPtr = std::shared_ptr<LayerItemViewModel>;

    explicit LayersViewModel(EditorContext& context);
    ~LayersViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_LAYERS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYERS_COMMANDS, LayersViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // After every change of the active document or of which one is active.
    void OnDocumentChanged();

    // ---- Rows ----
    const std::vector<LayerRowPtr>& Layers() const { return layers_; }
    // Raised after the rows were replaced, reordered or cleared; a change of
    // one layer's properties reaches views through that row alone.
    Event<> LayersReset;
    // Before a layer is deleted, hidden or locked: the canvas editing the
    // text of one of these layers (the layer and what it holds) commits it
    // first, so the edit neither runs on under the change nor is lost.
    Event<const std::vector<uint64_t>&> TextEditEndRequested;
    // How many times the rows were rebuilt from scratch.
    int64_t LayerRowRebuildCount() const { return layerRowRebuilds_; }
    void RefreshLayers();
    // Makes the row's layer the active one and the only one chosen, also
    // when it already is; -1 or an index out of range clears the selection.
    void SelectLayerRow(int32_t index);
    LayerItemViewModel* SelectedLayer() const override;
    uint64_t SelectedLayerId() const override;
    void ToggleSelectedLayerVisible() override { SetSelectedLayerVisible(!SelectedLayerVisible()); }
    // The layers chosen with Ctrl and Shift clicks, besides the active one.
    const std::vector<uint64_t>& SelectedLayerIds() const { return selectedLayerIds_; }
    void ToggleLayerInSelection(int32_t index);
    void ExtendLayerSelectionTo(int32_t index);
    void SetLayerGroupExpansion(LayerItemViewModel& row, bool expanded);

    // ---- Kind filter and search ----
    void SetLayerKindFilter(LayerKindFilter filter) { SetSelectedLayerKindFilter(filter); }
    void ClearLayerKindFilter() { SetSelectedLayerKindFilter(LayerKindFilter::All); }
    void ClearLayerSearch() { SetLayerSearchText(std::string()); }
    std::string NormalizedLayerSearch() const;
    bool IsLayerKindFilterActive() const { return SelectedLayerKindFilter() != LayerKindFilter::All; }
    bool IsLayerSearchActive() const { return !NormalizedLayerSearch().empty(); }
    bool IsLayerFilterEmpty() const;
    static bool LayerKindMatches(LayerKindFilter filter, const LayerInfo& info);
    static bool LayerMatchesSearch(const LayerInfo& info, std::string_view query);

    // ---- The selected layer's properties ----
    // Without a selection they read their defaults and writes change nothing.
    double SelectedLayerOpacityPercent() const;
    void SetSelectedLayerOpacityPercent(double percent);
    double SelectedLayerFillPercent() const;
    void SetSelectedLayerFillPercent(double percent);
    BlendMode SelectedLayerBlendMode() const;
    // Pass-through only means something for a group: other layers get Normal.
    void SetSelectedLayerBlendMode(BlendMode mode);
    const std::string& SelectedLayerName() const;
    // The pixel size as "640×480"; empty without a selection.
    std::string SelectedLayerSize() const;
    bool SelectedLayerVisible() const;
    // Showing or hiding a group does the same to everything inside it.
    void SetSelectedLayerVisible(bool visible);
    // Every layer blend mode in numeric order, pass-through last.
    static const std::vector<BlendMode>& BlendModeOptions();
    // The lock: Locked is the layer's lock as a whole; the three aspects are
    // bits of its effective lock flags. Setting an aspect writes the flags as
    // one "Lock Layer" step, which marks the layer locked while any is set.
    bool SelectedLayerLocked() const;
    void SetSelectedLayerLocked(bool locked);
    void ToggleSelectedLayerLocked() { SetSelectedLayerLocked(!SelectedLayerLocked()); }
    LayerLockFlags ReadSelectedLayerEffectiveLockFlags() const;
    bool SelectedLayerLockTransparency() const { return HasSelectedLayerLock(LayerLockFlags::Transparency); }
    bool SelectedLayerLockPaint() const { return HasSelectedLayerLock(LayerLockFlags::Paint); }
    bool SelectedLayerLockPosition() const { return HasSelectedLayerLock(LayerLockFlags::Position); }
    void SetSelectedLayerLockTransparency(bool on) { SetSelectedLayerLockAspect(LayerLockFlags::Transparency, on); }
    void SetSelectedLayerLockPaint(bool on) { SetSelectedLayerLockAspect(LayerLockFlags::Paint, on); }
    void SetSelectedLayerLockPosition(bool on) { SetSelectedLayerLockAspect(LayerLockFlags::Position, on); }
    void SetSelectedLayerLockAspect(LayerLockFlags aspect, bool enabled) override;
    // Shows only this layer: it and its groups visible, what it holds as it
    // was when the solo began, everything else hidden; one undo entry. A solo
    // of another layer keeps what was recorded first, and a second solo of
    // the same layer restores that.
    void ToggleLayerSolo(LayerItemViewModel& row);
    bool IsLayerSoloActive() const { return soloVisibilityBefore_.has_value(); }
    // A solo view belongs to the step it was made in: a move in the history
    // or a hand-made visibility change forgets what it would restore.
    void ForgetSolo() override {
        soloVisibilityBefore_.reset();
        soloLayerId_ = 0;
        soloEngine_ = nullptr;
    }
    // Every layer's visibility, bottom first.
    static std::vector<std::pair<uint64_t, bool>> CaptureLayerVisibility(const EngineService& engine);
    // What a solo of the layer shows: see ToggleLayerSolo.
    static std::vector<std::pair<uint64_t, bool>> BuildLayerSoloVisibility(
        const EngineService& engine, uint64_t layerId, const std::vector<std::pair<uint64_t, bool>>& recorded);
    // Selects the row and asks the canvas to fit its opaque pixels (the
    // whole layer when none are, at least 1 x 1 at its offset).
    void ZoomToLayerBounds(LayerItemViewModel& row);
    // The document rectangle the canvas showing the active document fits.
    Event<const CanvasRect&> ZoomToBoundsRequested;
    void RenameLayer(LayerItemViewModel& row, const std::string& name);

    // ---- Stack commands ----
    void AddLayer();
    void NewGroup();
    void DuplicateLayer();
    void DeleteLayer();
    void MergeDown();
    void MergeSelectedLayers();
    void FlattenImage();
    void MergeVisible();
    // Linking joins the selected layer and the one selected before it (with
    // the layers already linked to either).
    bool CanLinkSelectedLayer() const;
    bool CanUnlinkSelectedLayer() const;
    void LinkLayers();
    void UnlinkLayers();
    void AddLayerMask();
    // Artboards, each change one history step: a new one covering the
    // canvas; the last one removed (its layers go to the default); the
    // removal dialog, for a document with artboards of its own.
    void AddArtboard();
    void RemoveLastArtboard();
    void OpenRemoveArtboard();

    // ---- Ordering and drop boundaries ----
    void MoveLayerUp();
    void MoveLayerDown();
    void MoveLayerToTop();
    void MoveLayerToBottom();
    void MoveLayerByIndex(int32_t index, int32_t delta);
    bool MoveLayerSubtreeToIndex(int32_t sourceIndex, int32_t targetIndex);
    bool TryMoveLayerToDropBoundary(int32_t sourceIndex, int32_t boundaryIndex);
    bool IsDropBoundaryAllowed(int32_t sourceIndex, int32_t boundaryIndex) const;
    int32_t SnapDropBoundary(int32_t sourceIndex, int32_t rawBoundary) const;
    int32_t SnapDropBoundaryInDirection(int32_t sourceIndex, int32_t rawBoundary, int32_t direction) const;
    bool CanMoveLayerIntoGroup(int32_t sourceIndex, int32_t groupIndex) const;
    bool TryMoveLayerIntoGroup(int32_t sourceIndex, int32_t groupIndex);
    int32_t CountDescendantRows(int32_t headerIndex) const;

private:
    bool RefusedDuringSvgSession(std::string_view action);
    void OnSelectedLayerIndexChanged(int32_t index);
    void OnSelectedLayerKindFilterChanged(LayerKindFilter filter);
    void OnLayerSearchTextChanged(const std::string& text);
    void SyncLayerRows(const std::vector<LayerInfo>& infos);
    void ApplyLayerFilters();
    void UpdateLayerPanelVisibility();
    std::vector<int32_t> LayerDepths(const std::vector<LayerInfo>& topFirst) const;
    bool IsDropBoundaryAllowedCore(int32_t sourceIndex, int32_t boundary,
                                   const std::unordered_map<uint64_t, int32_t>& rows) const;
    std::unordered_map<uint64_t, int32_t> BuildRowIndexMap() const;
    int32_t CountDescendantRows(int32_t headerIndex, const std::unordered_map<uint64_t, int32_t>& rows) const;
    bool IsDescendantRow(int32_t row, uint64_t ancestorId, const std::unordered_map<uint64_t, int32_t>& rows) const;
    bool MoveLayerSubtreeToBoundary(int32_t sourceIndex, int32_t boundary, int32_t span);
    void OnLayerRowVisibilityChanged(LayerItemViewModel& row, bool visible);
    void EndTextEditOn(uint64_t id);
    void ReportArtboards(std::string_view key);
    Task<> ShowRemoveArtboardDialog(std::shared_ptr<RemoveArtboardDialogViewModel> model);
    void RaiseSelectedLayerProperties();
    void RaiseSelectedLayerLockFlags();
    bool HasSelectedLayerLock(LayerLockFlags aspect) const;
    void RaiseLinkCommandStates();
    void FinishStackEdit(std::string_view status);

    std::vector<LayerRowPtr> layers_;
    std::vector<LayerInfo> layerInfos_;  // the records of the rows, same order
    std::vector<uint64_t> selectedLayerIds_;
    int32_t selectionAnchor_ = -1;
    uint64_t lastSelectedLayerIdForLink_ = 0;
    uint64_t previousSelectedLayerIdForLink_ = 0;
    int64_t layerRowRebuilds_ = 0;
    const EngineService* layerRowsOwner_ = nullptr;
    // Group expansion chosen in the panel, per document and layer id.
    std::map<std::pair<const EngineService*, uint64_t>, bool> layerExpansion_;
    bool refreshingLayers_ = false;
    // The visibility recorded when the solo began, in which document and
    // for which layer; none while no solo is active.
    std::optional<std::vector<std::pair<uint64_t, bool>>> soloVisibilityBefore_;
    uint64_t soloLayerId_ = 0;
    const EngineService* soloEngine_ = nullptr;
};

}  // namespace zamo
