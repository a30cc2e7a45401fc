#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
#include "shell/main/FeatureViewModel.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/panels/LayerArrangeViewModel.h"
#include "shell/panels/LayerArtboardsViewModel.h"
#include "shell/panels/LayerBoundsZoomViewModel.h"
#include "shell/panels/LayerFilterViewModel.h"
#include "shell/panels/LayerGroupingViewModel.h"
#include "shell/panels/LayerItemViewModel.h"
#include "shell/panels/LayerLinksViewModel.h"
#include "shell/panels/LayerLocksViewModel.h"
#include "shell/panels/LayerMasksViewModel.h"
#include "shell/panels/LayerPropertiesViewModel.h"
#include "shell/panels/LayerSoloViewModel.h"
#include "shell/panels/LayerVisibilityDragViewModel.h"

namespace zamo {

class EngineService;

// The layers panel's selection:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_LAYERS_PROPERTIES(P) P(int32_t, SelectedLayerIndex, -1, OnSelectedLayerIndexChanged, NoAction)

// The layer stack commands (the Layer menu, the panel's buttons and row menu).
#define ZAMO_LAYERS_COMMANDS(C)                                                 \
    C(RelayCommand<>, AddLayerCommand, AddLayer, nullptr)                       \
    C(RelayCommand<>, NewGroupCommand, NewGroup, nullptr)                       \
    C(RelayCommand<>, DuplicateLayerCommand, DuplicateLayer, nullptr)           \
    C(RelayCommand<>, DeleteLayerCommand, DeleteLayer, nullptr)                 \
    C(RelayCommand<>, MergeDownCommand, MergeDown, nullptr)                     \
    C(RelayCommand<>, MergeSelectedLayersCommand, MergeSelectedLayers, nullptr) \
    C(RelayCommand<>, FlattenImageCommand, FlattenImage, nullptr)               \
    C(RelayCommand<>, MergeVisibleCommand, MergeVisible, nullptr)               \
    C(RelayCommand<>, MoveLayerUpCommand, MoveLayerUp, nullptr)                 \
    C(RelayCommand<>, MoveLayerDownCommand, MoveLayerDown, nullptr)             \
    C(RelayCommand<>, MoveLayerToTopCommand, MoveLayerToTop, nullptr)           \
    C(RelayCommand<>, MoveLayerToBottomCommand, MoveLayerToBottom, nullptr)

// The layers of the active document: the panel's rows (top of the stack
// first), which of them are chosen, masks, the stack commands and the
// ordering by drag and drop. Its parts keep their own state and serve their
// names through it: the kind filter and search, the chosen layer's
// properties and lock, the solo view, the zoom to a layer, links and
// artboards. It follows the active document and offers its choice of layer
// (ILayerSelection); another layer chosen ends the shape inspector's choice
// of shape (IShapeSelection), a text layer chosen with the text tool opens
// for editing (ITextEditing), and an open SVG edit refuses the edits that
// would remove or replace its layer (ISvgEditing).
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
    // How many times the rows were brought up to date with the document
    // (rebuilt or in place).
    int64_t LayerRefreshCount = 0;
    void RefreshLayers();
    // Asks the canvas to commit a text edit on the layer or on what it holds.
    void EndTextEditOn(uint64_t id);
    // Makes the row's layer the active one and the only one chosen, also
    // when it already is; -1 or an index out of range clears the selection.
    // With keepChoice a row among several chosen keeps them all chosen (a
    // row menu opened on one of them acts on them all).
    void SelectLayerRow(int32_t index, bool keepChoice = false);
    LayerItemViewModel* SelectedLayer() const override;
    uint64_t SelectedLayerId() const override;
    void ToggleSelectedLayerVisible() override {
        properties_.SetSelectedLayerVisible(!properties_.SelectedLayerVisible());
    }
    // The layers chosen with Ctrl and Shift clicks, besides the active one.
    const std::vector<uint64_t>& SelectedLayerIds() const { return selectedLayerIds_; }
    void ToggleLayerInSelection(int32_t index);
    void ExtendLayerSelectionTo(int32_t index);
    void SetLayerGroupExpansion(LayerItemViewModel& row, bool expanded);
    // The row of each layer id.
    std::unordered_map<uint64_t, int32_t> BuildRowIndexMap() const;
    void RenameLayer(LayerItemViewModel& row, const std::string& name);

    // ---- The panel's parts, each with its own state and commands ----
    // The kind filter and search.
    LayerFilterViewModel& Filter() { return filter_; }
    // The selected layer's opacity, fill, blend mode, name, size and visibility.
    LayerPropertiesViewModel& Properties() { return properties_; }
    // The selected layer's lock and its aspects.
    LayerLocksViewModel& Locks() { return locks_; }
    void SetSelectedLayerLockAspect(LayerLockFlags aspect, bool enabled) override {
        locks_.SetSelectedLayerLockAspect(aspect, enabled);
    }
    // The solo view of one layer.
    LayerSoloViewModel& Solo() { return solo_; }
    void ForgetSolo() override { solo_.ForgetSolo(); }
    // The canvas fitted to one layer.
    LayerBoundsZoomViewModel& BoundsZoom() { return boundsZoom_; }
    // The sweep over the rows' eyes.
    LayerVisibilityDragViewModel& VisibilityDrag() { return visibilityDrag_; }
    // The links between layers that move together.
    LayerLinksViewModel& Links() { return links_; }
    // The chosen layer's mask.
    LayerMasksViewModel& Masks() { return masks_; }
    // The artboards of the active document.
    LayerArtboardsViewModel& Artboards() { return artboards_; }
    // True (and the SVG edit says why) when an open SVG edit of the active
    // document refuses the action, which would change its layer's geometry.
    bool RefusedDuringSvgSession(std::string_view action);

    // ---- Stack commands ----
    void AddLayer();
    void NewGroup();
    void DuplicateLayer();
    void DeleteLayer();
    void MergeDown();
    void MergeSelectedLayers();
    void FlattenImage();
    void MergeVisible();

    // ---- Ordering and drop boundaries ----
    // With one layer chosen these move its row; with several, each chosen
    // layer moves among the layers of its own level, as one step that keeps
    // the choice.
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
    void OnSelectedLayerIndexChanged(int32_t index);
    void SyncLayerRows(const std::vector<LayerInfo>& infos);
    void UpdateLayerPanelVisibility();
    std::vector<int32_t> LayerDepths(const std::vector<LayerInfo>& topFirst) const;
    bool IsDropBoundaryAllowedCore(int32_t sourceIndex, int32_t boundary, int32_t scopeEnd) const;
    int32_t CountDescendantRows(int32_t headerIndex, const std::unordered_map<uint64_t, int32_t>& rows) const;
    bool IsDescendantRow(int32_t row, uint64_t ancestorId, const std::unordered_map<uint64_t, int32_t>& rows) const;
    bool MoveLayerSubtreeToBoundary(int32_t sourceIndex, int32_t boundary, int32_t span);
    void OnLayerRowVisibilityChanged(LayerItemViewModel& row, bool visible);
    void RaiseSelectedLayerProperties();

    std::vector<LayerRowPtr> layers_;
    std::vector<LayerInfo> layerInfos_;  // the records of the rows, same order
    std::vector<uint64_t> selectedLayerIds_;
    int32_t selectionAnchor_ = -1;
    int64_t layerRowRebuilds_ = 0;
    const EngineService* layerRowsOwner_ = nullptr;
    // Group expansion chosen in the panel, per document and layer id.
    std::map<std::pair<const EngineService*, uint64_t>, bool> layerExpansion_;
    bool refreshingLayers_ = false;
    LayerFilterViewModel filter_;
    LayerPropertiesViewModel properties_;
    LayerLocksViewModel locks_;
    LayerSoloViewModel solo_;
    LayerBoundsZoomViewModel boundsZoom_;
    LayerLinksViewModel links_;
    LayerMasksViewModel masks_;
    LayerGroupingViewModel grouping_;
    LayerArtboardsViewModel artboards_;
    LayerArrangeViewModel arrange_;
    LayerVisibilityDragViewModel visibilityDrag_;
    // Every part above, in the order their names are registered.
    const std::array<FeatureViewModel*, 11> parts_;
};

}  // namespace zamo
