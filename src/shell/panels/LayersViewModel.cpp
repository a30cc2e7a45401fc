/*
 * Keeps the layers panel's rows in step with the active document and turns row gestures into
 * engine edits. RefreshLayers reads the engine's layers top first, has SyncLayerRows reuse or
 * rebuild the rows, then settles the selection, the collapsed groups and the filter. The selection
 * is one selected index plus a list of chosen ids, which is handed to the document when it
 * changes. Moves and drops work on gaps between rows and treat a group with its descendants as one
 * run of rows below its header. Row indices hold only until the rows are next reordered or
 * rebuilt.
 */
#include "shell/panels/LayersViewModel.h"

#include <algorithm>
#include <unordered_set>

#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/NewDocumentNames.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/LayerAncestors.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/text/ITextEditing.h"
#include "shell/tools/IShapeSelection.h"

namespace zamo {
namespace {

// The panel's choice of layers, handed to the document, whose history keeps
// it around the edits of the stack.
void HandOverChoice(const std::shared_ptr<EngineService>& engine, const std::vector<uint64_t>& ids) {
    if (engine) engine->ChooseLayers(ids);
}

// The row after the last of the source's level (its group's end, or the row
// count at the top level); -1 for a row outside the list.
int32_t DropScopeEnd(const LayersViewModel& vm, int32_t source, const std::unordered_map<uint64_t, int32_t>& rows) {
    const auto& layers = vm.Layers();
    const auto count = static_cast<int32_t>(layers.size());
    if (source < 0 || source >= count) return -1;
    const auto& parent = layers[static_cast<size_t>(source)]->ParentId();
    if (!parent) return count;
    auto it = rows.find(*parent);
    // The -1 makes IsDropBoundaryAllowedCore refuse each gap, so a layer whose parent has no row
    // cannot be dropped anywhere.
    if (it == rows.end()) return -1;
    // A group header at row 2 with three descendants fills rows 2 to 5, so the gap that ends its
    // level is 2 + 3 + 1 = 6.
    return it->second + vm.CountDescendantRows(it->second) + 1;
}

}  // namespace

#define ZAMO_COMMAND_OWNER LayersViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYERS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

LayersViewModel::LayersViewModel(EditorContext& context)
    : FeatureViewModel(context),
      filter_(context, *this, layerInfos_),
      properties_(context, *this),
      locks_(context, *this),
      solo_(context, *this),
      boundsZoom_(context, *this),
      links_(context, *this),
      masks_(context, *this),
      grouping_(context, *this),
      artboards_(context),
      arrange_(context, *this),
      visibilityDrag_(context, *this),
      parts_{&filter_, &properties_, &locks_,     &solo_,    &boundsZoom_,    &links_,
             &masks_,  &grouping_,   &artboards_, &arrange_, &visibilityDrag_} {
    // The parts' notices reach the views as this feature's own.
    for (FeatureViewModel* part : parts_) {
        Follow(part->PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
        Follow(part->PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
    }
    context.Offer<ILayerSelection>(*this);
    FollowDocument([this] { OnDocumentChanged(); }, [this] { OnDocumentChanged(); });
    // The rows' import notes are sentences in the user's language: the rows
    // re-read them on a switch.
    Follow(context.Translations().LanguageChanged, [this] { RefreshLayers(); });
}

// A sweep over the eyes still held is recorded while every part is alive.
LayersViewModel::~LayersViewModel() { visibilityDrag_.EndVisibilityDrag(); }

void LayersViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    for (FeatureViewModel* part : parts_) part->Register(registry);
}

// ---- Rows ----

void LayersViewModel::OnDocumentChanged() {
    // What the panels keep per document goes when the document closes.
    const EngineManager* engines = Context().Engines();
    // Without an engine manager only the active document counts as open. The argument is compared
    // by address and not dereferenced, so a key left by a destroyed document can still be tested.
    auto isOpen = [this, engines](const EngineService* engine) {
        if (!engines) return engine == Context().ActiveDocument().get();
        const auto& documents = engines->Documents();
        return std::any_of(documents.begin(), documents.end(), [&](const auto& d) { return d.get() == engine; });
    };
    // The keys hold raw engine addresses: an entry that outlived its document could match a later
    // document created at the same address and give its groups a foreign expansion state.
    std::erase_if(layerExpansion_, [&](const auto& entry) { return !isOpen(entry.first.first); });
    // A solo made in a document that closed has nothing left to restore.
    if (solo_.SoloDocument() && !isOpen(solo_.SoloDocument())) ForgetSolo();
    RefreshLayers();
}

// The depth of a row is the number of its ancestors that are in the list: a layer in a group that
// itself lies in a top-level group gets 2. The result is parallel to topFirst, so entry i belongs
// to row i.
std::vector<int32_t> LayersViewModel::LayerDepths(const std::vector<LayerInfo>& topFirst) const {
    std::unordered_map<uint64_t, std::optional<uint64_t>> parents;
    for (const LayerInfo& info : topFirst) parents[info.Id] = info.ParentId;
    std::vector<int32_t> depths;
    depths.reserve(topFirst.size());
    for (const LayerInfo& info : topFirst) {
        int32_t depth = 0;
        WalkLayerAncestors(
            info.ParentId,
            [&](uint64_t id) {
                auto it = parents.find(id);
                return it == parents.end() ? std::nullopt : it->second;
            },
            [&](uint64_t id) {
                // An ancestor id without a layer in the list is not counted, so a layer with an
                // unknown parent is drawn at the top level.
                if (!parents.contains(id)) return false;
                ++depth;
                return true;
            });
        depths.push_back(depth);
    }
    return depths;
}

// Rebuilds what the panel shows from the active document. A call that arrives while a refresh runs
// returns at once, and OnSelectedLayerIndexChanged tests the same flag, so setting the index here
// neither changes the active layer nor shrinks the choice. The Reset guard clears the flag on each
// way out, an exception included.
void LayersViewModel::RefreshLayers() {
    if (refreshingLayers_) return;
    refreshingLayers_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{refreshingLayers_};
    ++LayerRefreshCount;

    const auto engine = Context().ActiveDocument();
    std::vector<LayerInfo> infos;
    if (engine) infos = engine->Layers();
    // Row 0 is the top of the stack, while the engine lists from the bottom: its order 1, 2, 3
    // becomes rows 3, 2, 1. MoveLayerSubtreeToBoundary reverses in the same way before it compares
    // orders.
    std::reverse(infos.begin(), infos.end());
    SyncLayerRows(infos);
    // Zero means no active layer. The selected index then stays -1 unless a row has that id, and
    // the fallback to the active layer further down is skipped.
    const uint64_t active = engine ? engine->ActiveLayerId() : 0;
    int32_t selected = -1;
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i]->Id() == active) selected = static_cast<int32_t>(i);
    // The hook stays out of it while the rows are rebuilt.
    SetSelectedLayerIndex(selected);
    // Copied so that the views are notified only when the list has really changed by the end of
    // the steps below.
    const std::vector<uint64_t> previousIds = selectedLayerIds_;
    // The document's choice is the panel's own, but for an edit of the stack
    // or a move through the history, which leave the choice that fits them.
    const auto isActive = [active](uint64_t id) { return id == active; };
    if (engine && std::any_of(engine->ChosenLayerIds().begin(), engine->ChosenLayerIds().end(), isActive))
        selectedLayerIds_ = engine->ChosenLayerIds();
    std::unordered_set<uint64_t> shown;
    shown.reserve(layers_.size());
    for (const auto& row : layers_) shown.insert(row->Id());
    // Ids whose layers are gone must leave the choice, or later commands on the chosen layers
    // would address layers that no longer exist.
    std::erase_if(selectedLayerIds_, [&](uint64_t id) { return !shown.contains(id); });
    // The active layer has to be among the chosen. If layer 9 became active while both lists still
    // hold {4, 7}, the document's list is not taken above, the panel's lacks 9 as well, and the
    // choice becomes {9}.
    if (active && std::none_of(selectedLayerIds_.begin(), selectedLayerIds_.end(), isActive))
        selectedLayerIds_ = {active};
    // The panels highlight these rows: a new, removed or re-activated layer moves the highlight.
    if (selectedLayerIds_ != previousIds) OnPropertyChanged("SelectedLayerIds");
    HandOverChoice(Context().ActiveDocument(), selectedLayerIds_);
    UpdateLayerPanelVisibility();
    filter_.ApplyLayerFilters();
    RaiseSelectedLayerProperties();
}

// Takes one of two paths. If the document and the number of layers are the same and each layer
// finds a row whose structure still matches, the rows are reused and updated in place. Otherwise
// all rows are detached and built anew, with the remembered expansion of the groups. Expects the
// infos top first.
void LayersViewModel::SyncLayerRows(const std::vector<LayerInfo>& infos) {
    const auto engine = Context().ActiveDocument();
    const std::vector<int32_t> depths = LayerDepths(infos);
    const uint64_t active = engine ? engine->ActiveLayerId() : 0;
    layerInfos_ = infos;
    // The same layers in another order (an arrange, its undo) keep their
    // rows, pictures and all: only the order changes.
    std::vector<LayerRowPtr> kept;
    // The owner is compared by address. MoveLayerSubtreeToBoundary sets it to null to make this
    // test fail and so force a rebuild.
    const bool sameLayers = engine.get() == layerRowsOwner_ && layers_.size() == infos.size();
    if (sameLayers) {
        std::unordered_map<uint64_t, LayerRowPtr> byId;
        byId.reserve(layers_.size());
        for (const auto& row : layers_) byId.emplace(row->Id(), row);
        kept.reserve(infos.size());
        for (size_t i = 0; i < infos.size(); ++i) {
            auto it = byId.find(infos[i].Id);
            // A row is moved out of the map once it is used, so a second info with the same id
            // finds a null pointer here and leads to a rebuild rather than to one row listed
            // twice.
            if (it == byId.end() || !it->second || !it->second->MatchesStructure(infos[i], depths[i])) break;
            kept.push_back(std::move(it->second));
        }
    }
    // The loop above breaks at the first mismatch, which leaves kept shorter than infos: one layer
    // that does not fit is enough to rebuild all rows.
    if (sameLayers && kept.size() == infos.size()) {
        // Has to be worked out before layers_ is replaced. Views are told of a list reset only
        // when the order differs; other changes reach them through each row's Synchronize.
        const bool reordered = !std::equal(kept.begin(), kept.end(), layers_.begin(), layers_.end());
        layers_ = std::move(kept);
        if (engine) engine->SyncTileLayers();
        for (size_t i = 0; i < infos.size(); ++i) layers_[i]->Synchronize(infos[i], infos[i].Id == active, true);
        if (reordered) {
            LayersReset();
            OnPropertyChanged("Layers");
        }
        return;
    }
    // Clearing the list need not destroy a row, since others may share it, as the visibility sweep
    // does during a pass. The rows are therefore detached explicitly first.
    for (const auto& row : layers_) row->Detach();
    layers_.clear();
    // The expansion callback given to the rows below stores its state under this owner, so it must
    // name the new document before any of them can report a change.
    layerRowsOwner_ = engine.get();
    for (size_t i = 0; i < infos.size(); ++i) {
        // Stays empty for a layer with no remembered state, which leaves the initial expansion to
        // the row itself.
        std::optional<bool> expanded;
        if (auto it = layerExpansion_.find({engine.get(), infos[i].Id}); it != layerExpansion_.end())
            expanded = it->second;
        auto row = std::make_shared<LayerItemViewModel>(
            engine.get(), infos[i], depths[i], expanded,
            [this](LayerItemViewModel& r) {
                // Remembers the state per document and layer id, so that a later rebuild can hand
                // it to the row that replaces this one.
                layerExpansion_[{layerRowsOwner_, r.Id()}] = r.Disclosure().IsExpanded();
                UpdateLayerPanelVisibility();
            },
            [this](LayerItemViewModel& r, bool visible) { OnLayerRowVisibilityChanged(r, visible); });
        row->SetIsActive(infos[i].Id == active);
        row->SetBeforeDocumentEdit([this](LayerItemViewModel& r) { EndTextEditOn(r.Id()); });
        layers_.push_back(std::move(row));
    }
    // Rebuilds to an empty list are not counted until one has produced rows; from then on each
    // rebuild counts.
    if (!infos.empty() || layerRowRebuilds_ > 0) ++layerRowRebuilds_;
    LayersReset();
    OnPropertyChanged("Layers");
}

// The map is a snapshot of the current order and is stale as soon as the rows move. Code that asks
// about several rows builds it once and passes it on, since building it visits the whole list.
std::unordered_map<uint64_t, int32_t> LayersViewModel::BuildRowIndexMap() const {
    std::unordered_map<uint64_t, int32_t> rows;
    for (size_t i = 0; i < layers_.size(); ++i) rows[layers_[i]->Id()] = static_cast<int32_t>(i);
    return rows;
}

// A row is shown when each of its listed ancestors is expanded: in an open group inside a
// collapsed one, the layers stay hidden. Run it after the rows or an expansion state change.
void LayersViewModel::UpdateLayerPanelVisibility() {
    const auto rows = BuildRowIndexMap();
    auto parentOf = [&](uint64_t id) -> std::optional<uint64_t> {
        auto it = rows.find(id);
        return it == rows.end() ? std::nullopt : layers_[static_cast<size_t>(it->second)]->ParentId();
    };
    for (const auto& row : layers_) {
        bool shown = true;
        WalkLayerAncestors(row->ParentId(), parentOf, [&](uint64_t id) {
            auto it = rows.find(id);
            // A parent without a row cannot collapse anything, so a layer with an unknown parent
            // remains shown.
            if (it == rows.end()) return false;
            if (!layers_[static_cast<size_t>(it->second)]->Disclosure().IsExpanded()) shown = false;
            return shown;
        });
        row->SetIsPanelVisible(shown);
    }
    OnPropertyChanged("IsLayerFilterEmpty");
}

// Stores the state and updates the panel itself rather than relying on the row's own callback, so
// both are done by the time it returns.
void LayersViewModel::SetLayerGroupExpansion(LayerItemViewModel& row, bool expanded) {
    layerExpansion_[{layerRowsOwner_, row.Id()}] = expanded;
    row.Disclosure().SetIsExpanded(expanded);
    UpdateLayerPanelVisibility();
}

// ---- Selection ----

LayerItemViewModel* LayersViewModel::SelectedLayer() const {
    // The index can be -1 or lie past the end of a shortened list, and both give null. The pointer
    // is borrowed from layers_: a refresh that rebuilds the rows can destroy the row, so do not
    // keep it across one.
    if (SelectedLayerIndex_ < 0 || static_cast<size_t>(SelectedLayerIndex_) >= layers_.size()) return nullptr;
    return layers_[static_cast<size_t>(SelectedLayerIndex_)].get();
}

uint64_t LayersViewModel::SelectedLayerId() const {
    const LayerItemViewModel* row = SelectedLayer();
    return row ? row->Id() : 0;
}

// Makes a row the active one, and an index outside the list clears the selection. With keepChoice,
// pressing a layer that is already among several chosen ones keeps them all: with {5, 8} chosen, a
// press on 8 makes 8 active and leaves both chosen.
void LayersViewModel::SelectLayerRow(int32_t index, bool keepChoice) {
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) index = -1;
    // A copy, because OnSelectedLayerIndexChanged reduces selectedLayerIds_ to the one layer
    // before the choice can be restored.
    const std::vector<uint64_t> chosen = selectedLayerIds_;
    // For the row already selected the handler is called directly, so that a wider choice still
    // shrinks to this row.
    if (index != SelectedLayerIndex())
        SetSelectedLayerIndex(index);
    else
        OnSelectedLayerIndexChanged(index);
    if (!keepChoice || index < 0 || chosen.size() < 2 ||
        std::find(chosen.begin(), chosen.end(), layers_[static_cast<size_t>(index)]->Id()) == chosen.end())
        return;
    selectedLayerIds_ = chosen;
    HandOverChoice(Context().ActiveDocument(), selectedLayerIds_);
    OnPropertyChanged("SelectedLayerIds");
}

// Carries a new index through to the rest of the program: the choice becomes this one layer, the
// rows are marked, the engine switches its active layer, and shape selection, links and text
// editing are told. During a refresh it does nothing, since there the document leads and the panel
// follows.
void LayersViewModel::OnSelectedLayerIndexChanged(int32_t index) {
    if (refreshingLayers_) return;
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) {
        // Stored as "none" before the changed notification.
        index = -1;
        SelectedLayerIndex_ = -1;
    }
    const auto engine = Context().ActiveDocument();
    // The fixed end of a later range selection. ExtendLayerSelectionTo saves its own anchor first
    // because this line overwrites it.
    selectionAnchor_ = index;
    selectedLayerIds_.clear();
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i]->SetIsActive(static_cast<int32_t>(i) == index);
    links_.LayerChosen(index >= 0 ? layers_[static_cast<size_t>(index)]->Id() : 0);
    if (index >= 0) {
        const uint64_t id = layers_[static_cast<size_t>(index)]->Id();
        selectedLayerIds_.push_back(id);
        if (engine && engine->ActiveLayerId() != id) {
            // Another layer ends the editing of a mask: its frame goes, and
            // the status line no longer asks to paint it.
            const bool editedMask = engine->EditingMask().has_value();
            // The mask state is read before this call and again after it, so the row pictures
            // refresh and the message appears only when this very switch ended a mask edit.
            engine->ChooseActiveLayer(id);
            if (editedMask && !engine->EditingMask()) {
                for (const auto& row : layers_) row->Pictures().RefreshMask();
                SetStatusMessage("Editing the layer pixels");
            }
        }
    }
    // Comes after the switch of the active layer: RefreshLayers takes over the document's choice
    // only if it contains the active layer.
    HandOverChoice(Context().ActiveDocument(), selectedLayerIds_);
    // After the switch, so the shape rows are the new layer's.
    if (IShapeSelection* shapes = Context().Find<IShapeSelection>()) shapes->ClearVectorShapeSelection();
    OnPropertyChanged("SelectedLayerIds");
    RaiseSelectedLayerProperties();
    links_.RaiseLinkCommandStates();
    // With the text tool, a text layer chosen opens for editing.
    if (index >= 0)
        if (ITextEditing* text = Context().Find<ITextEditing>())
            text->TextLayerChosen(layers_[static_cast<size_t>(index)]->Id());
}

// Adds a layer to the choice or takes it out, without touching the active layer or the range
// anchor. The last chosen layer cannot be taken out. New ids go to the end, so the list follows
// the order of the clicks, not of the rows.
void LayersViewModel::ToggleLayerInSelection(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) return;
    const uint64_t id = layers_[static_cast<size_t>(index)]->Id();
    auto it = std::find(selectedLayerIds_.begin(), selectedLayerIds_.end(), id);
    if (it == selectedLayerIds_.end()) {
        selectedLayerIds_.push_back(id);
    } else if (selectedLayerIds_.size() > 1) {
        selectedLayerIds_.erase(it);
    }
    HandOverChoice(Context().ActiveDocument(), selectedLayerIds_);
    OnPropertyChanged("SelectedLayerIds");
}

// Chooses the rows between the anchor and this one, in either direction: with the anchor at 5 and
// index 2, the shown rows 2 to 5 are chosen from top to bottom. Rows hidden in the panel are left
// out.
void LayersViewModel::ExtendLayerSelectionTo(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) return;
    // With no anchor yet, the range is the row itself.
    const int32_t anchor = selectionAnchor_ >= 0 ? selectionAnchor_ : index;
    SelectLayerRow(index);
    // SelectLayerRow has moved the anchor to index. Putting it back lets the next extension turn
    // around the same row: after 2 to 5, extending to 1 gives 1 to 2, not 1 to 5.
    selectionAnchor_ = anchor;
    selectedLayerIds_.clear();
    for (int32_t i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
        if (layers_[static_cast<size_t>(i)]->IsRowVisible())
            selectedLayerIds_.push_back(layers_[static_cast<size_t>(i)]->Id());
    HandOverChoice(Context().ActiveDocument(), selectedLayerIds_);
    OnPropertyChanged("SelectedLayerIds");
}

// ---- Visibility ----

void LayersViewModel::RaiseSelectedLayerProperties() {
    properties_.RaiseSelectedLayerProperties();
    locks_.RaiseSelectedLayerLockFlags(false);
}

// For a single layer this only ends the solo. For a group it gives the descendants the same state
// and sends the header and all of them to the engine in one call, under one description.
void LayersViewModel::OnLayerRowVisibilityChanged(LayerItemViewModel& row, bool visible) {
    // A hand-made visibility change ends the solo: restoring would undo it.
    ForgetSolo();
    if (row.IsGroup()) {
        std::vector<std::pair<uint64_t, bool>> changes{{row.Id(), visible}};
        const auto rows = BuildRowIndexMap();
        if (auto it = rows.find(row.Id()); it != rows.end()) {
            for (int32_t i = 1; i <= CountDescendantRows(it->second, rows); ++i) {
                auto& child = *layers_[static_cast<size_t>(it->second + i)];
                child.SetVisibleFromCascade(visible);
                changes.emplace_back(child.Id(), visible);
            }
        }
        if (const auto engine = Context().ActiveDocument())
            engine->SetLayersVisibility(changes, "Toggle Visibility: " + row.Name());
    }
}

void LayersViewModel::RenameLayer(LayerItemViewModel& row, const std::string& name) {
    const auto engine = Context().ActiveDocument();
    // An empty or unchanged name returns here, before the engine is asked for an undoable rename.
    if (!engine || name.empty() || name == row.Name()) return;
    engine->RenameLayerUndoable(row.Id(), name);
}

// ---- Stack commands ----

void LayersViewModel::AddLayer() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // The number is the count of layers plus one, groups included: a document with three entries
    // gets a layer numbered 4.
    const std::string name = NewDocumentNames::NumberedLayer(static_cast<int64_t>(engine->Layers().size()) + 1);
    engine->AddLayer(name);
    SetStatusMessage("Layer added");
}

void LayersViewModel::NewGroup() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    engine->AddGroup(NextGroupName(*engine));
    SetStatusMessage("Group created");
}

void LayersViewModel::DuplicateLayer() {
    const auto engine = Context().ActiveDocument();
    if (!engine || !SelectedLayer()) return;
    // Every chosen layer, each copy above its original, the copies chosen.
    const std::vector<uint64_t> copies = engine->DuplicateLayersUndoable(selectedLayerIds_);
    SetStatusMessage(copies.size() > 1 ? "Layers duplicated" : "Layer duplicated");
}

// True tells the caller to stop. Commands ask this before they change anything, and the action
// text completes the refusal. Where no SVG editing is offered, nothing is refused.
bool LayersViewModel::RefusedDuringSvgSession(std::string_view action) {
    ISvgEditing* svg = Context().Find<ISvgEditing>();
    return svg && svg->TryRefuseGeometryChangeDuringSvgSession(Context().ActiveDocument().get(), action);
}

void LayersViewModel::DeleteLayer() {
    if (RefusedDuringSvgSession("delete a layer")) return;
    const auto engine = Context().ActiveDocument();
    if (!engine || !SelectedLayer()) return;
    // Ending a text edit below can remove a layer and refresh the rows, which rewrites
    // selectedLayerIds_; the loops need a list that stays put.
    const std::vector<uint64_t> chosen = selectedLayerIds_;
    for (const uint64_t id : chosen) EndTextEditOn(id);
    // A new text committed empty leaves no layer behind.
    std::vector<uint64_t> ids;
    for (const uint64_t id : chosen)
        if (engine->Document().GetLayerById(id)) ids.push_back(id);
    // Reached with nothing left when the only chosen layer was such a text. The solo is then kept,
    // because no layer is deleted.
    if (ids.empty()) return;
    ForgetSolo();
    if (!engine->DeleteLayers(ids)) {
        SetStatusMessage("An image keeps at least one layer: the chosen layers are all it has");
        return;
    }
    SetStatusMessage(ids.size() > 1 ? "Layers deleted" : "Layer deleted");
}

// Announces the layer together with the descendants of a group, since an edit may be open on a
// text inside it. An id without a row is still announced on its own.
void LayersViewModel::EndTextEditOn(uint64_t id) {
    std::vector<uint64_t> ids{id};
    const auto rows = BuildRowIndexMap();
    if (auto it = rows.find(id); it != rows.end())
        for (int32_t i = 1; i <= CountDescendantRows(it->second, rows); ++i)
            ids.push_back(layers_[static_cast<size_t>(it->second + i)]->Id());
    TextEditEndRequested(ids);
}

void LayersViewModel::MergeDown() {
    if (RefusedDuringSvgSession("merge layers")) return;
    const auto engine = Context().ActiveDocument();
    const auto* row = SelectedLayer();
    if (!engine || !row) return;
    const auto rows = BuildRowIndexMap();
    // The next row outside the selected layer's run: a group at row 2 with three descendants is
    // followed by row 2 + 3 + 1 = 6. For a plain layer it is simply the next row.
    const int32_t below = SelectedLayerIndex_ + CountDescendantRows(SelectedLayerIndex_, rows) + 1;
    // Only a sibling directly below can take the layer; otherwise say so
    // rather than report a merge that did not happen.
    if (below >= static_cast<int32_t>(layers_.size()) ||
        layers_[static_cast<size_t>(below)]->ParentId() != row->ParentId()) {
        SetStatusMessage("No layer below to merge into");
        return;
    }
    const auto& target = *layers_[static_cast<size_t>(below)];
    // The merge keeps what the canvas shows: a hidden layer's pixels would
    // be left out of the merged layer and lost with it.
    if (!row->Visible() || !target.Visible()) {
        SetStatusMessage("Show both layers to merge them down");
        return;
    }
    // An adjustment layer holds no pixels to take the layer: the merge would
    // put the layer alone in its place and drop the adjustment from every
    // layer below.
    if (const Layer* below = engine->Document().GetLayerById(target.Id()); below && below->Adjustment) {
        SetStatusMessage("The layer below is an adjustment layer, which has no pixels to merge into");
        return;
    }
    // A group goes down with all its layers, and a group below takes the
    // layer with all of its own, as one layer showing what they showed.
    std::vector<uint64_t> ids;
    std::vector<uint64_t> lower;
    // The lower header must come first, because ids is copied to lower right after its pass. With
    // a plain layer at row 1 selected and a group at row 2 holding two layers, lower gets rows 2
    // to 4 and ids then gains row 1.
    for (const int32_t header : {below, SelectedLayerIndex_}) {
        const int32_t count = CountDescendantRows(header, rows);
        for (int32_t i = header; i <= header + count; ++i) {
            const auto& layer = *layers_[static_cast<size_t>(i)];
            // A hidden layer inside would be left out and lost.
            if (i > header && !layer.Visible()) {
                SetStatusMessage("Show every layer of the group to merge it down");
                return;
            }
            ids.push_back(layer.Id());
        }
        if (header == below) lower = ids;
    }
    // Fade blends the merged layer back towards the lower one alone.
    auto result = engine->MergeLayersByComposite(ids, target.Name(), "Merge Down", lower);
    // The engine's own reason for a refusal is shown when there is one, and the general sentence
    // otherwise.
    SetStatusMessage(result                   ? "Layer merged down"
                     : result.Refusal.empty() ? "Layers could not be merged"
                                              : result.Refusal);
}

void LayersViewModel::MergeSelectedLayers() {
    if (RefusedDuringSvgSession("merge layers")) return;
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    if (selectedLayerIds_.size() < 2) {
        SetStatusMessage("Select at least two layers to merge");
        return;
    }
    std::string name;
    // Walks the rows and not the chosen ids, which may be in the order of the clicks: only the row
    // order makes the last match the lowest layer.
    for (const auto& row : layers_) {
        if (std::find(selectedLayerIds_.begin(), selectedLayerIds_.end(), row->Id()) == selectedLayerIds_.end())
            continue;
        // As Merge Down: a hidden layer's pixels would be left out of the
        // merged layer and lost with it.
        if (!row->Visible()) {
            SetStatusMessage("Show the chosen layers to merge them");
            return;
        }
        name = row->Name();  // the lowest of them names the result
    }
    auto result = engine->MergeLayersByComposite(selectedLayerIds_, name, "Merge Layers");
    SetStatusMessage(result ? "Layers merged" : result.Refusal.empty() ? "Layers could not be merged" : result.Refusal);
}

void LayersViewModel::FlattenImage() {
    if (RefusedDuringSvgSession("flatten the image")) return;
    const auto engine = Context().ActiveDocument();
    if (!engine || engine->Layers().empty()) return;
    // The flattened layer holds the canvas as shown, effects rendered in.
    engine->FlattenLayers();
    SetStatusMessage("Image flattened");
}

void LayersViewModel::MergeVisible() {
    if (RefusedDuringSvgSession("merge layers")) return;
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    if (!engine->MergeVisible()) {
        SetStatusMessage("Merge Visible needs at least two visible layers");
        return;
    }
    SetStatusMessage("Visible layers merged");
}

// ---- Ordering and drop boundaries ----

int32_t LayersViewModel::CountDescendantRows(int32_t headerIndex) const {
    // Builds a new index map on each call. In a loop, build the map once and use the overload that
    // takes it.
    return CountDescendantRows(headerIndex, BuildRowIndexMap());
}

// Counts the rows under a group header at any depth and stops at the first row outside the group,
// which relies on descendants following their header without a break. Zero for a plain layer, an
// empty group or an index outside the list.
int32_t LayersViewModel::CountDescendantRows(int32_t headerIndex,
                                             const std::unordered_map<uint64_t, int32_t>& rows) const {
    if (headerIndex < 0 || static_cast<size_t>(headerIndex) >= layers_.size()) return 0;
    if (!layers_[static_cast<size_t>(headerIndex)]->IsGroup()) return 0;
    const uint64_t id = layers_[static_cast<size_t>(headerIndex)]->Id();
    int32_t span = 0;
    for (size_t i = static_cast<size_t>(headerIndex) + 1; i < layers_.size(); ++i) {
        if (!IsDescendantRow(static_cast<int32_t>(i), id, rows)) break;
        ++span;
    }
    return span;
}

// Climbs from the row's parent, so a row is not its own descendant. The map must match the current
// rows, as its indices are used on layers_ directly.
bool LayersViewModel::IsDescendantRow(int32_t row, uint64_t ancestorId,
                                      const std::unordered_map<uint64_t, int32_t>& rows) const {
    if (row < 0 || static_cast<size_t>(row) >= layers_.size()) return false;
    bool found = false;
    WalkLayerAncestors(
        layers_[static_cast<size_t>(row)]->ParentId(),
        [&](uint64_t id) -> std::optional<uint64_t> {
            auto it = rows.find(id);
            return it == rows.end() ? std::nullopt : layers_[static_cast<size_t>(it->second)]->ParentId();
        },
        [&](uint64_t id) {
            if (id == ancestorId) found = true;
            return !found && rows.contains(id);
        });
    return found;
}

// Gap k lies above row k, and gap count lies below the last row. A layer may only land between
// layers of its own level. With a group at row 0, its layers at 1 and 2 and a top-level layer at
// 3, the layer at 1 may go to gaps 1, 2 and 3, and the layer at 3 to gaps 0, 3 and 4.
bool LayersViewModel::IsDropBoundaryAllowedCore(int32_t source, int32_t k, int32_t scopeEnd) const {
    const auto count = static_cast<int32_t>(layers_.size());
    if (source < 0 || source >= count || k < 0 || k > count || scopeEnd < 0) return false;
    const auto& parent = layers_[static_cast<size_t>(source)]->ParentId();
    if (!parent) return k == count || !layers_[static_cast<size_t>(k)]->ParentId();
    // The gap at the end of a group lies above a row with another parent, or above none, so the
    // comparison of parents below would refuse it.
    if (k == scopeEnd) return true;
    if (k >= count) return false;
    return layers_[static_cast<size_t>(k)]->ParentId() == parent;
}

bool LayersViewModel::IsDropBoundaryAllowed(int32_t sourceIndex, int32_t boundaryIndex) const {
    return IsDropBoundaryAllowedCore(sourceIndex, boundaryIndex, DropScopeEnd(*this, sourceIndex, BuildRowIndexMap()));
}

// Finds the allowed gap nearest to where the pointer is. For a source outside the list, or one
// with no allowed gap, the raw position comes back limited to the list.
int32_t LayersViewModel::SnapDropBoundary(int32_t sourceIndex, int32_t rawBoundary) const {
    const auto count = static_cast<int32_t>(layers_.size());
    const int32_t clamped = std::clamp(rawBoundary, 0, count);
    if (sourceIndex < 0 || sourceIndex >= count) return clamped;
    // The end of the layer's level once, not per gap: a drag over a large
    // group asks at every move.
    const int32_t scopeEnd = DropScopeEnd(*this, sourceIndex, BuildRowIndexMap());
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t k = 0; k <= count; ++k) {
        if (!IsDropBoundaryAllowedCore(sourceIndex, k, scopeEnd)) continue;
        const int64_t distance = std::abs(static_cast<int64_t>(k) - rawBoundary);
        // With equal distances the later gap wins: if gaps 0, 4 and 5 are allowed and the raw gap
        // is 2, both 0 and 4 are two away and 4 is taken.
        if (best < 0 || distance <= bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best < 0 ? clamped : best;
}

// Returns the first allowed gap from rawBoundary onwards, that gap included, going down for a
// positive direction and up for a negative one. Gives -1 when the direction is zero or the search
// runs off the list.
int32_t LayersViewModel::SnapDropBoundaryInDirection(int32_t sourceIndex, int32_t rawBoundary,
                                                     int32_t direction) const {
    if (direction == 0) return -1;
    const int32_t scopeEnd = DropScopeEnd(*this, sourceIndex, BuildRowIndexMap());
    const auto count = static_cast<int32_t>(layers_.size());
    for (int32_t k = rawBoundary; k >= 0 && k <= count; k += direction > 0 ? 1 : -1)
        if (IsDropBoundaryAllowedCore(sourceIndex, k, scopeEnd)) return k;
    return -1;
}

// Moves a layer with its descendants so that its header ends up at targetIndex, or further on in
// the same direction if that place is not on its level. False when nothing moves.
bool LayersViewModel::MoveLayerSubtreeToIndex(int32_t sourceIndex, int32_t targetIndex) {
    if (!Context().ActiveDocument() || sourceIndex < 0 || static_cast<size_t>(sourceIndex) >= layers_.size())
        return false;
    const int32_t span = CountDescendantRows(sourceIndex);
    // The highest index the header can take while its descendants still fit below it: with six
    // rows and two descendants that is 3, and the run then fills rows 3 to 5.
    const int32_t last = static_cast<int32_t>(layers_.size()) - 1 - span;
    if (last < 0) return false;
    const int32_t target = std::clamp(targetIndex, 0, last);
    if (target == sourceIndex) return false;
    const int32_t direction = target < sourceIndex ? -1 : 1;
    // Gaps are counted with the run still in its old place, so a move down has to add the run's
    // own length. Moving a plain layer from row 1 to row 3 means gap 3 + 0 + 1 = 4.
    int32_t boundary = direction < 0 ? target : target + span + 1;
    if (!IsDropBoundaryAllowed(sourceIndex, boundary)) {
        // Searching on in the same direction carries a layer across a whole group. A layer at row
        // 0 above a group at row 1 with two layers, moved down by one, asks for gap 2, finds 2 and
        // 3 inside the group and lands at gap 4.
        boundary = SnapDropBoundaryInDirection(sourceIndex, boundary, direction);
        if (boundary < 0) return false;
    }
    return MoveLayerSubtreeToBoundary(sourceIndex, boundary, span);
}

bool LayersViewModel::TryMoveLayerToDropBoundary(int32_t sourceIndex, int32_t boundaryIndex) {
    if (sourceIndex < 0 || static_cast<size_t>(sourceIndex) >= layers_.size()) return false;
    if (!IsDropBoundaryAllowed(sourceIndex, boundaryIndex)) {
        SetStatusMessage(I18n::T("Code.Status.DropCancelledTheBoundaryLiesOutsideThisLayerSReo"));
        return false;
    }
    const int32_t span = CountDescendantRows(sourceIndex);
    // Turns the gap back into the header's index after the move. The gaps directly above and below
    // the run both give sourceIndex: for source 2 with one descendant, gap 2 gives 2 and gap 4
    // gives 4 - 1 - 1 = 2.
    const int32_t target = boundaryIndex > sourceIndex + span ? boundaryIndex - span - 1 : boundaryIndex;
    if (target == sourceIndex) return false;
    return MoveLayerSubtreeToIndex(sourceIndex, target);
}

// Performs the move. It does not test the gap itself: k must be allowed for the source, and span
// must be the source's count of descendant rows, or the run would be torn apart.
bool LayersViewModel::MoveLayerSubtreeToBoundary(int32_t source, int32_t k, int32_t span) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return false;
    // The position of the run among the rows that stay. For rows A to E with B and C moving to gap
    // 5, it is 5 - 1 - 1 = 3, so the order becomes A, D, E, B, C.
    const int32_t target = source + span < k ? k - span - 1 : k;
    if (target == source) return false;
    std::vector<uint64_t> moving, remaining;
    for (size_t i = 0; i < layers_.size(); ++i) {
        const bool inSubtree = static_cast<int32_t>(i) >= source && static_cast<int32_t>(i) <= source + span;
        (inSubtree ? moving : remaining).push_back(layers_[i]->Id());
    }
    std::vector<uint64_t> wanted(remaining.begin(), remaining.begin() + target);
    wanted.insert(wanted.end(), moving.begin(), moving.end());
    wanted.insert(wanted.end(), remaining.begin() + target, remaining.end());

    // Read before the rows are rearranged, because source is an index into the old order.
    const std::string description = "Move Layer: " + layers_[static_cast<size_t>(source)]->Name();
    // The rows move first, so the views that follow the change find them in
    // place and keep them; a step the engine refuses shows as the two orders
    // parting below.
    std::unordered_map<uint64_t, LayerRowPtr> byId;
    byId.reserve(layers_.size());
    for (const auto& row : layers_) byId.emplace(row->Id(), row);
    std::vector<LayerRowPtr> rows;
    rows.reserve(wanted.size());
    for (uint64_t id : wanted)
        if (auto it = byId.find(id); it != byId.end()) rows.push_back(it->second);
    if (rows.size() == layers_.size()) layers_ = std::move(rows);
    engine->ArrangeLayers(wanted, description);
    // Rows moved by hand still carry the records of their old positions.
    std::vector<LayerInfo> infos = engine->Layers();
    std::reverse(infos.begin(), infos.end());
    // Compares the engine's order with the rows just moved, id by id. Only if they agree are the
    // new infos stored and the rows kept.
    bool inStep = infos.size() == layers_.size();
    for (size_t i = 0; inStep && i < infos.size(); ++i) inStep = infos[i].Id == layers_[i]->Id();
    if (inStep) {
        layerInfos_ = infos;
        LayersReset();
    } else {
        layerRowsOwner_ = nullptr;  // the engine refused a step: start over from its order
        RefreshLayers();
    }
    SelectLayerRow(target);
    return true;
}

void LayersViewModel::MoveLayerByIndex(int32_t index, int32_t delta) {
    const auto count = static_cast<int32_t>(layers_.size());
    if (index < 0 || index >= count) return;
    // Row 0 is the top, so a negative delta moves up. This tests only the ends of the whole list;
    // the limits of the layer's level are applied in MoveLayerSubtreeToIndex.
    if (index + delta < 0 || index + delta >= count) {
        SetStatusMessage(delta < 0 ? "The layer is already at the top of its level"
                                   : "The layer is already at the bottom of its level");
        return;
    }
    MoveLayerSubtreeToIndex(index, index + delta);
}

void LayersViewModel::MoveLayerUp() {
    // When ArrangeChosenLayers returns false, the selected row alone moves up by one.
    if (!arrange_.ArrangeChosenLayers(LayerArrangeStep::Forward, "Move Layer Up", {}))
        MoveLayerByIndex(SelectedLayerIndex_, -1);
}

void LayersViewModel::MoveLayerDown() {
    if (!arrange_.ArrangeChosenLayers(LayerArrangeStep::Backward, "Move Layer Down", {}))
        MoveLayerByIndex(SelectedLayerIndex_, 1);
}

void LayersViewModel::MoveLayerToTop() {
    if (arrange_.ArrangeChosenLayers(LayerArrangeStep::ToFront, "Bring to Front",
                                     "The chosen layers are already at the top of their levels"))
        return;
    const int32_t source = SelectedLayerIndex_;
    if (source < 0) return;
    // The top of the layer's own level: inside a group that is the first
    // gap of the group, not the top of the whole stack.
    const int32_t boundary = SnapDropBoundaryInDirection(source, 0, 1);
    // With a group at row 0 and its layers at 1 to 3, the search for the layer at 3 starts at gap
    // 0 and stops at gap 1. For the layer at 1 the result equals the source, and the message
    // appears instead.
    if (boundary < 0 || boundary >= source ||
        !MoveLayerSubtreeToBoundary(source, boundary, CountDescendantRows(source)))
        SetStatusMessage("The layer is already at the top of its level");
}

void LayersViewModel::MoveLayerToBottom() {
    if (arrange_.ArrangeChosenLayers(LayerArrangeStep::ToBack, "Send to Back",
                                     "The chosen layers are already at the bottom of their levels"))
        return;
    const int32_t source = SelectedLayerIndex_;
    if (source < 0) return;
    const int32_t span = CountDescendantRows(source);
    const int32_t boundary = SnapDropBoundaryInDirection(source, static_cast<int32_t>(layers_.size()), -1);
    // For a layer already at the bottom the gap is source + span + 1, which passes the first test;
    // MoveLayerSubtreeToBoundary then finds the target equal to the source and returns false,
    // which brings up the message.
    if (boundary <= source + span || !MoveLayerSubtreeToBoundary(source, boundary, span))
        SetStatusMessage("The layer is already at the bottom of its level");
}

bool LayersViewModel::CanMoveLayerIntoGroup(int32_t sourceIndex, int32_t groupIndex) const {
    const auto count = static_cast<int32_t>(layers_.size());
    if (sourceIndex < 0 || sourceIndex >= count || groupIndex < 0 || groupIndex >= count) return false;
    if (sourceIndex == groupIndex || !layers_[static_cast<size_t>(groupIndex)]->IsGroup()) return false;
    // A group cannot go into one of its own descendants, which would make it its own ancestor.
    return !IsDescendantRow(groupIndex, layers_[static_cast<size_t>(sourceIndex)]->Id(), BuildRowIndexMap());
}

bool LayersViewModel::TryMoveLayerIntoGroup(int32_t sourceIndex, int32_t groupIndex) {
    const auto engine = Context().ActiveDocument();
    if (!engine || !CanMoveLayerIntoGroup(sourceIndex, groupIndex)) return false;
    // A shared pointer and not a reference: RefreshLayers may rebuild the rows, and the group's
    // name is still needed for the message afterwards.
    auto group = layers_[static_cast<size_t>(groupIndex)];
    // Opened before the move, and remembered by layer id, so that a rebuild during the move or the
    // refresh finds the group expanded and shows the layer in it.
    SetLayerGroupExpansion(*group, true);
    const uint64_t source = layers_[static_cast<size_t>(sourceIndex)]->Id();
    if (!engine->ReparentLayerIntoGroup(source, group->Id())) return false;
    RefreshLayers();
    SetStatusMessage(I18n::T("Code.Status.LayerMovedInto0", group->Name()));
    return true;
}

}  // namespace zamo
