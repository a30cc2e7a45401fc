#include "shell/panels/LayersViewModel.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "core/NumberText.h"
#include "document/BlendModes.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/RemoveArtboardDialogViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/text/ITextEditing.h"
#include "shell/tools/IShapeSelection.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayersViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYERS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view ColorLabelName(LayerColorLabel label) {
    switch (label) {
        case LayerColorLabel::Red: return "Red";
        case LayerColorLabel::Orange: return "Orange";
        case LayerColorLabel::Yellow: return "Yellow";
        case LayerColorLabel::Green: return "Green";
        case LayerColorLabel::Blue: return "Blue";
        case LayerColorLabel::Violet: return "Violet";
        case LayerColorLabel::Gray: return "Gray";
        default: return "";
    }
}

// Calls step with each ancestor id of a layer, nearest first; a cycle or a
// missing parent ends the walk.
template <typename Parent, typename Step>
void WalkAncestors(std::optional<uint64_t> parent, Parent&& parentOf, Step&& step) {
    std::unordered_set<uint64_t> seen;
    while (parent && seen.insert(*parent).second) {
        if (!step(*parent)) return;
        parent = parentOf(*parent);
    }
}

}  // namespace

LayersViewModel::LayersViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<ILayerSelection>(*this);
    FollowDocument([this] { OnDocumentChanged(); }, [this] { OnDocumentChanged(); });
}

LayersViewModel::~LayersViewModel() = default;

void LayersViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The selection announces these (RaiseLinkCommandStates), the active
    // document's change too.
    registry.AddComputed("CanLinkSelectedLayer", [this] { return BindingValue(CanLinkSelectedLayer()); });
    registry.AddComputed("CanUnlinkSelectedLayer", [this] { return BindingValue(CanUnlinkSelectedLayer()); });
}

// ---- Rows ----

void LayersViewModel::OnDocumentChanged() {
    // What the panels keep per document goes when the document closes.
    const EngineManager* engines = Context().Engines();
    auto isOpen = [this, engines](const EngineService* engine) {
        if (!engines) return engine == Context().ActiveDocument().get();
        const auto& documents = engines->Documents();
        return std::any_of(documents.begin(), documents.end(), [&](const auto& d) { return d.get() == engine; });
    };
    std::erase_if(layerExpansion_, [&](const auto& entry) { return !isOpen(entry.first.first); });
    // A solo made in a document that closed has nothing left to restore.
    if (soloEngine_ && !isOpen(soloEngine_)) ForgetSolo();
    RefreshLayers();
}

std::vector<int32_t> LayersViewModel::LayerDepths(const std::vector<LayerInfo>& topFirst) const {
    std::unordered_map<uint64_t, std::optional<uint64_t>> parents;
    for (const LayerInfo& info : topFirst) parents[info.Id] = info.ParentId;
    std::vector<int32_t> depths;
    depths.reserve(topFirst.size());
    for (const LayerInfo& info : topFirst) {
        int32_t depth = 0;
        WalkAncestors(
            info.ParentId,
            [&](uint64_t id) {
                auto it = parents.find(id);
                return it == parents.end() ? std::nullopt : it->second;
            },
            [&](uint64_t id) {
                if (!parents.contains(id)) return false;
                ++depth;
                return true;
            });
        depths.push_back(depth);
    }
    return depths;
}

void LayersViewModel::RefreshLayers() {
    if (refreshingLayers_) return;
    refreshingLayers_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{refreshingLayers_};

    const auto engine = Context().ActiveDocument();
    std::vector<LayerInfo> infos;
    if (engine) infos = engine->Layers();
    std::reverse(infos.begin(), infos.end());
    SyncLayerRows(infos);
    const uint64_t active = engine ? engine->ActiveLayerId() : 0;
    int32_t selected = -1;
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i]->Id() == active) selected = static_cast<int32_t>(i);
    // The hook stays out of it while the rows are rebuilt.
    SetSelectedLayerIndex(selected);
    const std::vector<uint64_t> previousIds = selectedLayerIds_;
    std::erase_if(selectedLayerIds_, [&](uint64_t id) {
        return std::none_of(layers_.begin(), layers_.end(), [id](const auto& row) { return row->Id() == id; });
    });
    if (active && std::find(selectedLayerIds_.begin(), selectedLayerIds_.end(), active) == selectedLayerIds_.end())
        selectedLayerIds_ = {active};
    // The panels highlight these rows: a new, removed or re-activated layer moves the highlight.
    if (selectedLayerIds_ != previousIds) OnPropertyChanged("SelectedLayerIds");
    UpdateLayerPanelVisibility();
    ApplyLayerFilters();
    RaiseSelectedLayerProperties();
}

void LayersViewModel::SyncLayerRows(const std::vector<LayerInfo>& infos) {
    const auto engine = Context().ActiveDocument();
    const std::vector<int32_t> depths = LayerDepths(infos);
    const uint64_t active = engine ? engine->ActiveLayerId() : 0;
    layerInfos_ = infos;
    bool reusable = engine.get() == layerRowsOwner_ && layers_.size() == infos.size();
    for (size_t i = 0; reusable && i < infos.size(); ++i) reusable = layers_[i]->MatchesStructure(infos[i], depths[i]);
    if (reusable) {
        if (engine) engine->SyncTileLayers();
        for (size_t i = 0; i < infos.size(); ++i) layers_[i]->Synchronize(infos[i], infos[i].Id == active, true);
        return;
    }
    for (const auto& row : layers_) row->Detach();
    layers_.clear();
    layerRowsOwner_ = engine.get();
    for (size_t i = 0; i < infos.size(); ++i) {
        std::optional<bool> expanded;
        if (auto it = layerExpansion_.find({engine.get(), infos[i].Id}); it != layerExpansion_.end())
            expanded = it->second;
        auto row = std::make_shared<LayerItemViewModel>(
            engine.get(), infos[i], depths[i], expanded,
            [this](LayerItemViewModel& r) {
                layerExpansion_[{layerRowsOwner_, r.Id()}] = r.IsExpanded();
                UpdateLayerPanelVisibility();
            },
            [this](LayerItemViewModel& r, bool visible) { OnLayerRowVisibilityChanged(r, visible); });
        row->SetIsActive(infos[i].Id == active);
        row->SetBeforeDocumentEdit([this](LayerItemViewModel& r) { EndTextEditOn(r.Id()); });
        layers_.push_back(std::move(row));
    }
    if (!infos.empty() || layerRowRebuilds_ > 0) ++layerRowRebuilds_;
    LayersReset();
    OnPropertyChanged("Layers");
}

std::unordered_map<uint64_t, int32_t> LayersViewModel::BuildRowIndexMap() const {
    std::unordered_map<uint64_t, int32_t> rows;
    for (size_t i = 0; i < layers_.size(); ++i) rows[layers_[i]->Id()] = static_cast<int32_t>(i);
    return rows;
}

void LayersViewModel::UpdateLayerPanelVisibility() {
    const auto rows = BuildRowIndexMap();
    auto parentOf = [&](uint64_t id) -> std::optional<uint64_t> {
        auto it = rows.find(id);
        return it == rows.end() ? std::nullopt : layers_[static_cast<size_t>(it->second)]->ParentId();
    };
    for (const auto& row : layers_) {
        bool shown = true;
        WalkAncestors(row->ParentId(), parentOf, [&](uint64_t id) {
            auto it = rows.find(id);
            if (it == rows.end()) return false;
            if (!layers_[static_cast<size_t>(it->second)]->IsExpanded()) shown = false;
            return shown;
        });
        row->SetIsPanelVisible(shown);
    }
    OnPropertyChanged("IsLayerFilterEmpty");
}

void LayersViewModel::SetLayerGroupExpansion(LayerItemViewModel& row, bool expanded) {
    layerExpansion_[{layerRowsOwner_, row.Id()}] = expanded;
    row.SetIsExpanded(expanded);
    UpdateLayerPanelVisibility();
}

// ---- Kind filter and search ----

bool LayersViewModel::LayerKindMatches(LayerKindFilter filter, const LayerInfo& info) {
    switch (filter) {
        case LayerKindFilter::All: return true;
        case LayerKindFilter::Pixel: return info.Kind == LayerType::Raster && !info.HasAdjustment;
        case LayerKindFilter::Adjustment: return info.HasAdjustment;
        case LayerKindFilter::Type: return info.Kind == LayerType::Text;
        case LayerKindFilter::Shape: return info.Kind == LayerType::Vector;
        case LayerKindFilter::Group: return info.Kind == LayerType::Group;
        case LayerKindFilter::Mask: return info.Kind == LayerType::Mask;
    }
    return false;
}

bool LayersViewModel::LayerMatchesSearch(const LayerInfo& info, std::string_view query) {
    const std::string q = Lower(query);
    if (Lower(info.Name).find(q) != std::string::npos) return true;
    if (info.ColorLabel != LayerColorLabel::None && Lower(ColorLabelName(info.ColorLabel)).find(q) != std::string::npos)
        return true;
    return std::string_view(info.Locked ? "locked" : "unlocked").starts_with(q);
}

std::string LayersViewModel::NormalizedLayerSearch() const {
    const auto first = LayerSearchText_.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = LayerSearchText_.find_last_not_of(" \t\r\n\f\v");
    return LayerSearchText_.substr(first, last - first + 1);
}

void LayersViewModel::OnSelectedLayerKindFilterChanged(LayerKindFilter) {
    OnPropertyChanged("SelectedLayerKindFilterOption");
    OnPropertyChanged("IsLayerKindFilterActive");
    ApplyLayerFilters();
}

void LayersViewModel::OnLayerSearchTextChanged(const std::string&) {
    OnPropertyChanged("NormalizedLayerSearch");
    OnPropertyChanged("IsLayerSearchActive");
    ApplyLayerFilters();
}

void LayersViewModel::ApplyLayerFilters() {
    const std::string query = NormalizedLayerSearch();
    std::vector<bool> visible(layers_.size(), true);
    if (IsLayerKindFilterActive() || !query.empty()) {
        const auto rows = BuildRowIndexMap();
        std::fill(visible.begin(), visible.end(), false);
        for (size_t i = 0; i < layers_.size(); ++i) {
            const LayerInfo& info = layerInfos_[i];
            if (!LayerKindMatches(SelectedLayerKindFilter_, info) ||
                (!query.empty() && !LayerMatchesSearch(info, query)))
                continue;
            visible[i] = true;
            // A match keeps the groups it sits in visible, so it can be reached.
            WalkAncestors(
                info.ParentId,
                [&](uint64_t id) -> std::optional<uint64_t> {
                    auto it = rows.find(id);
                    return it == rows.end() ? std::nullopt : layerInfos_[static_cast<size_t>(it->second)].ParentId;
                },
                [&](uint64_t id) {
                    auto it = rows.find(id);
                    if (it == rows.end()) return false;
                    visible[static_cast<size_t>(it->second)] = true;
                    return true;
                });
        }
    }
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i]->SetIsFilterVisible(visible[i]);
    OnPropertyChanged("IsLayerFilterEmpty");
}

bool LayersViewModel::IsLayerFilterEmpty() const {
    if (!IsLayerKindFilterActive() && !IsLayerSearchActive()) return false;
    return std::none_of(layers_.begin(), layers_.end(), [](const auto& row) { return row->IsRowVisible(); });
}

// ---- Selection ----

LayerItemViewModel* LayersViewModel::SelectedLayer() const {
    if (SelectedLayerIndex_ < 0 || static_cast<size_t>(SelectedLayerIndex_) >= layers_.size()) return nullptr;
    return layers_[static_cast<size_t>(SelectedLayerIndex_)].get();
}

uint64_t LayersViewModel::SelectedLayerId() const {
    const LayerItemViewModel* row = SelectedLayer();
    return row ? row->Id() : 0;
}

void LayersViewModel::SelectLayerRow(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) index = -1;
    if (index != SelectedLayerIndex()) return SetSelectedLayerIndex(index);
    OnSelectedLayerIndexChanged(index);
}

void LayersViewModel::OnSelectedLayerIndexChanged(int32_t index) {
    if (refreshingLayers_) return;
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) {
        // Stored as "none" before the changed notification.
        index = -1;
        SelectedLayerIndex_ = -1;
    }
    const auto engine = Context().ActiveDocument();
    selectionAnchor_ = index;
    selectedLayerIds_.clear();
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i]->SetIsActive(static_cast<int32_t>(i) == index);
    previousSelectedLayerIdForLink_ = lastSelectedLayerIdForLink_;
    lastSelectedLayerIdForLink_ = index >= 0 ? layers_[static_cast<size_t>(index)]->Id() : 0;
    if (index >= 0) {
        const uint64_t id = layers_[static_cast<size_t>(index)]->Id();
        selectedLayerIds_.push_back(id);
        if (engine && engine->ActiveLayerId() != id) engine->ChooseActiveLayer(id);
    }
    // After the switch, so the shape rows are the new layer's.
    if (IShapeSelection* shapes = Context().Find<IShapeSelection>()) shapes->ClearVectorShapeSelection();
    OnPropertyChanged("SelectedLayerIds");
    RaiseSelectedLayerProperties();
    RaiseLinkCommandStates();
    // With the text tool, a text layer chosen opens for editing.
    if (index >= 0)
        if (ITextEditing* text = Context().Find<ITextEditing>())
            text->TextLayerChosen(layers_[static_cast<size_t>(index)]->Id());
}

void LayersViewModel::ToggleLayerInSelection(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) return;
    const uint64_t id = layers_[static_cast<size_t>(index)]->Id();
    auto it = std::find(selectedLayerIds_.begin(), selectedLayerIds_.end(), id);
    if (it == selectedLayerIds_.end()) {
        selectedLayerIds_.push_back(id);
    } else if (selectedLayerIds_.size() > 1) {
        selectedLayerIds_.erase(it);
    }
    OnPropertyChanged("SelectedLayerIds");
}

void LayersViewModel::ExtendLayerSelectionTo(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) return;
    const int32_t anchor = selectionAnchor_ >= 0 ? selectionAnchor_ : index;
    SelectLayerRow(index);
    selectionAnchor_ = anchor;
    selectedLayerIds_.clear();
    for (int32_t i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
        if (layers_[static_cast<size_t>(i)]->IsRowVisible())
            selectedLayerIds_.push_back(layers_[static_cast<size_t>(i)]->Id());
    OnPropertyChanged("SelectedLayerIds");
}

// ---- Selected-layer properties, visibility and solo ----

void LayersViewModel::RaiseSelectedLayerProperties() {
    // The last two are the placed graphics' readouts of the selected layer.
    for (std::string_view name : {"SelectedLayerOpacityPercent", "SelectedLayerFillPercent", "SelectedLayerBlendMode",
                                  "SelectedLayerName", "SelectedLayerSize", "SelectedLayerVisible",
                                  "SelectedLayerHasPlacedGraphic", "SelectedLayerCanConvertToSmartObject"})
        OnPropertyChanged(name);
    RaiseSelectedLayerLockFlags();
}

double LayersViewModel::SelectedLayerOpacityPercent() const {
    const auto* row = SelectedLayer();
    return row ? row->Opacity() * 100.0 : 100.0;
}

double LayersViewModel::SelectedLayerFillPercent() const {
    const auto* row = SelectedLayer();
    return row ? row->FillOpacity() * 100.0 : 100.0;
}

BlendMode LayersViewModel::SelectedLayerBlendMode() const {
    const auto* row = SelectedLayer();
    return row ? row->BlendMode() : BlendMode::Normal;
}

namespace {
// NaN reads as 0 rather than reaching the clamp.
float UnitFromPercent(double percent) {
    if (!(percent > 0)) return 0.0f;
    return static_cast<float>(std::min(percent, 100.0) / 100.0);
}
}  // namespace

void LayersViewModel::SetSelectedLayerOpacityPercent(double percent) {
    auto* row = SelectedLayer();
    if (!row) return;
    row->SetOpacity(UnitFromPercent(percent));
    OnPropertyChanged("SelectedLayerOpacityPercent");
}

void LayersViewModel::SetSelectedLayerFillPercent(double percent) {
    auto* row = SelectedLayer();
    if (!row) return;
    row->SetFillOpacity(UnitFromPercent(percent));
    OnPropertyChanged("SelectedLayerFillPercent");
}

void LayersViewModel::SetSelectedLayerBlendMode(BlendMode mode) {
    auto* row = SelectedLayer();
    if (!row) return;
    if (mode == BlendMode::PassThrough && !row->IsGroup()) mode = BlendMode::Normal;
    row->SetBlendMode(mode);
    OnPropertyChanged("SelectedLayerBlendMode");
}

const std::string& LayersViewModel::SelectedLayerName() const {
    static const std::string none;
    const auto* row = SelectedLayer();
    return row ? row->Name() : none;
}

std::string LayersViewModel::SelectedLayerSize() const {
    const auto* row = SelectedLayer();
    if (!row) return {};
    return std::to_string(row->Width()) + "\u00D7" + std::to_string(row->Height());
}

bool LayersViewModel::SelectedLayerVisible() const {
    const auto* row = SelectedLayer();
    return row && row->Visible();
}

void LayersViewModel::SetSelectedLayerVisible(bool visible) {
    auto* row = SelectedLayer();
    if (!row || row->Visible() == visible) return;
    row->SetVisible(visible);
    OnPropertyChanged("SelectedLayerVisible");
}

bool LayersViewModel::SelectedLayerLocked() const {
    const auto* row = SelectedLayer();
    return row && row->Locked();
}

void LayersViewModel::SetSelectedLayerLocked(bool locked) {
    auto* row = SelectedLayer();
    if (!row) return;
    // Unlocking through the row clears the aspects too.
    row->SetLocked(locked);
    RaiseSelectedLayerLockFlags();
}

LayerLockFlags LayersViewModel::ReadSelectedLayerEffectiveLockFlags() const {
    const auto* row = SelectedLayer();
    if (!row) return LayerLockFlags::None;
    const auto engine = Context().ActiveDocument();
    if (const Layer* layer = engine ? engine->Document().GetLayerById(row->Id()) : nullptr)
        return layer->EffectiveLockFlags();
    return row->Locked() ? LayerLockFlags::All : LayerLockFlags::None;
}

bool LayersViewModel::HasSelectedLayerLock(LayerLockFlags aspect) const {
    return (ReadSelectedLayerEffectiveLockFlags() & aspect) != LayerLockFlags::None;
}

void LayersViewModel::SetSelectedLayerLockAspect(LayerLockFlags aspect, bool enabled) {
    const auto* row = SelectedLayer();
    const auto engine = Context().ActiveDocument();
    if (!row || !engine || !engine->Document().GetLayerById(row->Id())) return;
    const auto flags = static_cast<int32_t>(ReadSelectedLayerEffectiveLockFlags());
    const auto bit = static_cast<int32_t>(aspect);
    const uint64_t id = row->Id();
    // A paint or position lock ends a text edit on the layer first, as a lock does.
    if (enabled) EndTextEditOn(id);
    engine->SetLayerLockFlags(id, static_cast<LayerLockFlags>(enabled ? flags | bit : flags & ~bit));
    RaiseSelectedLayerLockFlags();
}

void LayersViewModel::RaiseSelectedLayerLockFlags() {
    for (std::string_view name : {"SelectedLayerLocked", "SelectedLayerLockTransparency", "SelectedLayerLockPaint",
                                  "SelectedLayerLockPosition"})
        OnPropertyChanged(name);
}

const std::vector<BlendMode>& LayersViewModel::BlendModeOptions() {
    static const std::vector<BlendMode> options(BlendModes::All.begin(), BlendModes::All.end());
    return options;
}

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

std::vector<std::pair<uint64_t, bool>> LayersViewModel::CaptureLayerVisibility(const EngineService& engine) {
    std::vector<std::pair<uint64_t, bool>> visibility;
    for (const LayerInfo& info : engine.Layers()) visibility.emplace_back(info.Id, info.Visible);
    return visibility;
}

std::vector<std::pair<uint64_t, bool>> LayersViewModel::BuildLayerSoloVisibility(
    const EngineService& engine, uint64_t layerId, const std::vector<std::pair<uint64_t, bool>>& recorded) {
    const std::vector<LayerInfo> infos = engine.Layers();
    std::unordered_map<uint64_t, const LayerInfo*> byId;
    for (const LayerInfo& info : infos) byId[info.Id] = &info;
    auto parentOf = [&](uint64_t id) -> std::optional<uint64_t> {
        auto it = byId.find(id);
        return it == byId.end() ? std::nullopt : it->second->ParentId;
    };
    std::unordered_set<uint64_t> shown{layerId};
    if (auto self = byId.find(layerId); self != byId.end())
        WalkAncestors(self->second->ParentId, parentOf, [&](uint64_t id) {
            shown.insert(id);
            return byId.contains(id);
        });
    auto isDescendant = [&](const LayerInfo& info) {
        bool found = false;
        WalkAncestors(info.ParentId, parentOf, [&](uint64_t id) {
            found = id == layerId;
            return !found && byId.contains(id);
        });
        return found;
    };
    std::vector<std::pair<uint64_t, bool>> desired;
    desired.reserve(infos.size());
    for (const LayerInfo& info : infos) {
        bool visible = shown.contains(info.Id);
        if (!visible && isDescendant(info)) {
            auto it = std::find_if(recorded.begin(), recorded.end(), [&](const auto& r) { return r.first == info.Id; });
            visible = it != recorded.end() ? it->second : info.Visible;
        }
        desired.emplace_back(info.Id, visible);
    }
    return desired;
}

void LayersViewModel::ToggleLayerSolo(LayerItemViewModel& row) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    if (engine.get() != soloEngine_) ForgetSolo();
    const I18nService& texts = Context().Translations();
    const std::string name[] = {row.Name()};
    std::vector<std::pair<uint64_t, bool>> recorded;
    if (!soloVisibilityBefore_) {
        recorded = CaptureLayerVisibility(*engine);
    } else if (soloLayerId_ == row.Id()) {
        recorded = std::move(*soloVisibilityBefore_);
        ForgetSolo();
        const bool changed = engine->SetLayersVisibility(recorded, "Layer Solo: restore previous visibility") > 0;
        RefreshLayers();
        ForgetSolo();
        SetStatusMessage(changed ? "Layer solo cleared" : "Layer solo already matches the recorded visibility");
        return;
    } else {
        // The restore always returns to what was shown before the first solo.
        recorded = *soloVisibilityBefore_;
    }
    const auto desired = BuildLayerSoloVisibility(*engine, row.Id(), recorded);
    const bool changed = engine->SetLayersVisibility(desired, "Layer Solo: " + row.Name()) > 0;
    RefreshLayers();
    // After the refresh: the rows following the document end no solo.
    soloVisibilityBefore_ = std::move(recorded);
    soloLayerId_ = row.Id();
    soloEngine_ = engine.get();
    SetStatusMessage(
        texts.GetString(changed ? "Code.Status.LayerIsolated0" : "Code.Status.LayerAlreadyIsolated0", name));
}

void LayersViewModel::ZoomToLayerBounds(LayerItemViewModel& row) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].get() == &row) SetSelectedLayerIndex(static_cast<int32_t>(i));
    const Layer* layer = engine->Document().GetLayerById(row.Id());
    if (!layer) return;
    RectF bounds = layer->GetOpaqueBounds();
    if (!(bounds.Width > 0) || !(bounds.Height > 0))
        bounds = {layer->OffsetX, layer->OffsetY, std::max(1.0f, static_cast<float>(layer->Width)),
                  std::max(1.0f, static_cast<float>(layer->Height))};
    ZoomToBoundsRequested(CanvasRect{bounds.X, bounds.Y, bounds.Width, bounds.Height});
    const std::string parts[] = {layer->Name, FormatFixed(bounds.Width, 0), FormatFixed(bounds.Height, 0)};
    SetStatusMessage(Context().Translations().GetString("Code.Status.ZoomedToBoundsOf01X2", parts));
}

void LayersViewModel::RenameLayer(LayerItemViewModel& row, const std::string& name) {
    const auto engine = Context().ActiveDocument();
    if (!engine || name.empty() || name == row.Name()) return;
    engine->RenameLayerUndoable(row.Id(), name);
}

// ---- Stack commands ----

// After an edit of the layer stack, which the service has shown: report.
void LayersViewModel::FinishStackEdit(std::string_view status) { SetStatusMessage(std::string(status)); }

void LayersViewModel::AddLayer() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    const std::string name = "Layer " + std::to_string(engine->Layers().size() + 1);
    engine->AddLayer(name);
    FinishStackEdit("Layer added");
}

void LayersViewModel::NewGroup() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    int32_t groups = 0;
    for (const LayerInfo& info : engine->Layers()) groups += info.Kind == LayerType::Group ? 1 : 0;
    engine->AddGroup("Group " + std::to_string(groups + 1));
    FinishStackEdit("Group created");
}

void LayersViewModel::DuplicateLayer() {
    const auto engine = Context().ActiveDocument();
    const auto* row = SelectedLayer();
    if (!engine || !row) return;
    engine->DuplicateLayerUndoable(row->Id());
    FinishStackEdit("Layer duplicated");
}

bool LayersViewModel::RefusedDuringSvgSession(std::string_view action) {
    ISvgEditing* svg = Context().Find<ISvgEditing>();
    return svg && svg->TryRefuseGeometryChangeDuringSvgSession(Context().ActiveDocument().get(), action);
}

void LayersViewModel::DeleteLayer() {
    if (RefusedDuringSvgSession("delete a layer")) return;
    const auto engine = Context().ActiveDocument();
    const auto* row = SelectedLayer();
    if (!engine || !row) return;
    const uint64_t id = row->Id();
    EndTextEditOn(id);
    // A new text committed empty leaves no layer behind.
    if (!engine->Document().GetLayerById(id)) return;
    ForgetSolo();
    engine->DeleteLayer(id);
    FinishStackEdit("Layer deleted");
}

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
    const int32_t below = SelectedLayerIndex_ + CountDescendantRows(SelectedLayerIndex_, rows) + 1;
    // Only a sibling directly below can take the layer; otherwise say so
    // rather than report a merge that did not happen.
    if (below >= static_cast<int32_t>(layers_.size()) ||
        layers_[static_cast<size_t>(below)]->ParentId() != row->ParentId()) {
        SetStatusMessage("No layer below to merge into");
        return;
    }
    const auto& target = *layers_[static_cast<size_t>(below)];
    auto result = engine->MergeLayersByComposite({target.Id(), row->Id()}, target.Name());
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
    for (const auto& row : layers_)
        if (std::find(selectedLayerIds_.begin(), selectedLayerIds_.end(), row->Id()) != selectedLayerIds_.end())
            name = row->Name();  // the lowest of them names the result
    auto result = engine->MergeLayersByComposite(selectedLayerIds_, name);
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

// ---- Links and masks ----

namespace {
std::optional<Guid> LinkGroupOf(const EngineService& engine, uint64_t id) {
    const Layer* layer = engine.Document().GetLayerById(id);
    return layer ? layer->LinkGroupId : std::nullopt;
}
}  // namespace

bool LayersViewModel::CanLinkSelectedLayer() const {
    const auto engine = Context().ActiveDocument();
    const uint64_t a = lastSelectedLayerIdForLink_, b = previousSelectedLayerIdForLink_;
    if (!engine || a == 0 || b == 0 || a == b) return false;
    const auto rows = BuildRowIndexMap();
    if (!rows.contains(a) || !rows.contains(b)) return false;
    const auto group = LinkGroupOf(*engine, a);
    return !group || group != LinkGroupOf(*engine, b);
}

bool LayersViewModel::CanUnlinkSelectedLayer() const {
    const auto engine = Context().ActiveDocument();
    const auto* row = SelectedLayer();
    return engine && row && LinkGroupOf(*engine, row->Id()).has_value();
}

void LayersViewModel::RaiseLinkCommandStates() {
    OnPropertyChanged("CanLinkSelectedLayer");
    OnPropertyChanged("CanUnlinkSelectedLayer");
    LinkLayersCommand().NotifyCanExecuteChanged();
    UnlinkLayersCommand().NotifyCanExecuteChanged();
}

void LayersViewModel::LinkLayers() {
    const auto engine = Context().ActiveDocument();
    if (!engine || !CanLinkSelectedLayer()) return;
    const auto first = LinkGroupOf(*engine, lastSelectedLayerIdForLink_);
    const auto second = LinkGroupOf(*engine, previousSelectedLayerIdForLink_);
    std::vector<uint64_t> ids;
    for (const auto& layer : engine->Document().Layers)
        if (layer->Id == lastSelectedLayerIdForLink_ || layer->Id == previousSelectedLayerIdForLink_ ||
            (layer->LinkGroupId && (layer->LinkGroupId == first || layer->LinkGroupId == second)))
            ids.push_back(layer->Id);
    const bool linked = engine->LinkLayers(ids);
    SetStatusMessage(linked ? "Layers linked \u2014 " + std::to_string(ids.size()) + " layers now move together."
                            : std::string("Layers could not be linked."));
    RaiseLinkCommandStates();
}

void LayersViewModel::UnlinkLayers() {
    const auto engine = Context().ActiveDocument();
    if (!engine || !CanUnlinkSelectedLayer()) return;
    const uint64_t id = SelectedLayer()->Id();
    const bool unlinked = engine->UnlinkLayers(std::span<const uint64_t>(&id, 1));
    SetStatusMessage(unlinked ? "Layer unlinked." : "Layer is not linked.");
    RaiseLinkCommandStates();
}

void LayersViewModel::AddLayerMask() {
    const auto engine = Context().ActiveDocument();
    const auto* row = SelectedLayer();
    if (!engine || !row) return;
    // The mask reveals what is selected and hides the rest; without a
    // selection it starts fully white.
    const AddedLayerMask added = engine->AddLayerMask(row->Id());
    if (added == AddedLayerMask::Refused) {
        SetStatusMessage("Layer already has a mask");
        return;
    }
    FinishStackEdit(added == AddedLayerMask::Selection ? "Layer mask added from selection" : "Layer mask added");
}

// ---- Artboards ----

// "Artboard added (2 artboards)" in the user's language.
void LayersViewModel::ReportArtboards(std::string_view key) {
    const auto engine = Context().ActiveDocument();
    const std::vector<std::string> count{std::to_string(engine ? engine->Document().Artboards.size() : 0)};
    SetStatusMessage(Context().Translations().GetString(key, count));
}

void LayersViewModel::AddArtboard() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    engine->AddCanvasArtboard();
    ReportArtboards("Code.Status.ArtboardAdded0Artboards");
}

void LayersViewModel::RemoveLastArtboard() {
    const auto engine = Context().ActiveDocument();
    if (!engine || !engine->RemoveLastArtboard()) return;
    ReportArtboards("Code.Status.ArtboardRemoved0Artboards");
}

void LayersViewModel::OpenRemoveArtboard() {
    const auto engine = Context().ActiveDocument();
    if (!engine || engine->Document().Artboards.size() < 2) return;
    if (!Context().DialogHost()) {
        SetStatusMessage("Remove Artboard needs a dialog host in this environment");
        return;
    }
    auto model = std::make_shared<RemoveArtboardDialogViewModel>(engine);
    model->Applied = [this] { ReportArtboards("Code.Status.ArtboardRemoved0Artboards"); };
    // The dialog keeps its model; the task owns itself until the dialog closes.
    ShowRemoveArtboardDialog(std::move(model));
}

Task<> LayersViewModel::ShowRemoveArtboardDialog(std::shared_ptr<RemoveArtboardDialogViewModel> model) {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::exception_ptr failure;
    try {
        co_await dialogs->ShowRemoveArtboard(model);
    } catch (...) {
        failure = std::current_exception();
    }
    // Nobody awaits this task: a dialog that could not be shown is reported.
    if (failure && *alive) ReportCommandFailure(failure);
}

// ---- Ordering and drop boundaries ----

int32_t LayersViewModel::CountDescendantRows(int32_t headerIndex) const {
    return CountDescendantRows(headerIndex, BuildRowIndexMap());
}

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

bool LayersViewModel::IsDescendantRow(int32_t row, uint64_t ancestorId,
                                      const std::unordered_map<uint64_t, int32_t>& rows) const {
    if (row < 0 || static_cast<size_t>(row) >= layers_.size()) return false;
    bool found = false;
    WalkAncestors(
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

bool LayersViewModel::IsDropBoundaryAllowedCore(int32_t source, int32_t k,
                                                const std::unordered_map<uint64_t, int32_t>& rows) const {
    const auto count = static_cast<int32_t>(layers_.size());
    if (source < 0 || source >= count || k < 0 || k > count) return false;
    const auto& parent = layers_[static_cast<size_t>(source)]->ParentId();
    if (!parent) return k == count || !layers_[static_cast<size_t>(k)]->ParentId();
    auto it = rows.find(*parent);
    if (it == rows.end()) return false;
    const int32_t end = it->second + CountDescendantRows(it->second, rows) + 1;
    if (k == end) return true;
    if (k >= count) return false;
    return layers_[static_cast<size_t>(k)]->ParentId() == parent;
}

bool LayersViewModel::IsDropBoundaryAllowed(int32_t sourceIndex, int32_t boundaryIndex) const {
    return IsDropBoundaryAllowedCore(sourceIndex, boundaryIndex, BuildRowIndexMap());
}

int32_t LayersViewModel::SnapDropBoundary(int32_t sourceIndex, int32_t rawBoundary) const {
    const auto count = static_cast<int32_t>(layers_.size());
    const int32_t clamped = std::clamp(rawBoundary, 0, count);
    if (sourceIndex < 0 || sourceIndex >= count) return clamped;
    const auto rows = BuildRowIndexMap();
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t k = 0; k <= count; ++k) {
        if (!IsDropBoundaryAllowedCore(sourceIndex, k, rows)) continue;
        const int64_t distance = std::abs(static_cast<int64_t>(k) - rawBoundary);
        if (best < 0 || distance <= bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best < 0 ? clamped : best;
}

int32_t LayersViewModel::SnapDropBoundaryInDirection(int32_t sourceIndex, int32_t rawBoundary,
                                                     int32_t direction) const {
    if (direction == 0) return -1;
    const auto rows = BuildRowIndexMap();
    const auto count = static_cast<int32_t>(layers_.size());
    for (int32_t k = rawBoundary; k >= 0 && k <= count; k += direction > 0 ? 1 : -1)
        if (IsDropBoundaryAllowedCore(sourceIndex, k, rows)) return k;
    return -1;
}

bool LayersViewModel::MoveLayerSubtreeToIndex(int32_t sourceIndex, int32_t targetIndex) {
    if (!Context().ActiveDocument() || sourceIndex < 0 || static_cast<size_t>(sourceIndex) >= layers_.size())
        return false;
    const int32_t span = CountDescendantRows(sourceIndex);
    const int32_t last = static_cast<int32_t>(layers_.size()) - 1 - span;
    if (last < 0) return false;
    const int32_t target = std::clamp(targetIndex, 0, last);
    if (target == sourceIndex) return false;
    const int32_t direction = target < sourceIndex ? -1 : 1;
    int32_t boundary = direction < 0 ? target : target + span + 1;
    if (!IsDropBoundaryAllowed(sourceIndex, boundary)) {
        boundary = SnapDropBoundaryInDirection(sourceIndex, boundary, direction);
        if (boundary < 0) return false;
    }
    return MoveLayerSubtreeToBoundary(sourceIndex, boundary, span);
}

bool LayersViewModel::TryMoveLayerToDropBoundary(int32_t sourceIndex, int32_t boundaryIndex) {
    if (sourceIndex < 0 || static_cast<size_t>(sourceIndex) >= layers_.size()) return false;
    if (!IsDropBoundaryAllowed(sourceIndex, boundaryIndex)) {
        SetStatusMessage(
            "Drop cancelled: the boundary lies outside this layer's reorder scope \u2014 drop the row onto "
            "the group itself to move it into that group.");
        return false;
    }
    const int32_t span = CountDescendantRows(sourceIndex);
    const int32_t target = boundaryIndex > sourceIndex + span ? boundaryIndex - span - 1 : boundaryIndex;
    if (target == sourceIndex) return false;
    return MoveLayerSubtreeToIndex(sourceIndex, target);
}

bool LayersViewModel::MoveLayerSubtreeToBoundary(int32_t source, int32_t k, int32_t span) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return false;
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

    const std::string description = "Move Layer: " + layers_[static_cast<size_t>(source)]->Name();
    // The rows move first, so the views that follow the change find them in
    // place and keep them; a step the engine refuses shows as the two orders
    // parting below.
    std::vector<LayerRowPtr> rows;
    for (uint64_t id : wanted)
        for (const auto& row : layers_)
            if (row->Id() == id) rows.push_back(row);
    if (rows.size() == layers_.size()) layers_ = std::move(rows);
    engine->ArrangeLayers(wanted, description);
    // Rows moved by hand still carry the records of their old positions.
    std::vector<LayerInfo> infos = engine->Layers();
    std::reverse(infos.begin(), infos.end());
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
    if (index < 0 || index >= count || index + delta < 0 || index + delta >= count) return;
    MoveLayerSubtreeToIndex(index, index + delta);
}

void LayersViewModel::MoveLayerUp() { MoveLayerByIndex(SelectedLayerIndex_, -1); }
void LayersViewModel::MoveLayerDown() { MoveLayerByIndex(SelectedLayerIndex_, 1); }

void LayersViewModel::MoveLayerToTop() {
    const int32_t source = SelectedLayerIndex_;
    if (source < 0) return;
    // The top of the layer's own level: inside a group that is the first
    // gap of the group, not the top of the whole stack.
    const int32_t boundary = SnapDropBoundaryInDirection(source, 0, 1);
    if (boundary < 0 || boundary >= source ||
        !MoveLayerSubtreeToBoundary(source, boundary, CountDescendantRows(source)))
        SetStatusMessage("The layer is already at the top of its level");
}

void LayersViewModel::MoveLayerToBottom() {
    const int32_t source = SelectedLayerIndex_;
    if (source < 0) return;
    const int32_t span = CountDescendantRows(source);
    const int32_t boundary = SnapDropBoundaryInDirection(source, static_cast<int32_t>(layers_.size()), -1);
    if (boundary <= source + span || !MoveLayerSubtreeToBoundary(source, boundary, span))
        SetStatusMessage("The layer is already at the bottom of its level");
}

bool LayersViewModel::CanMoveLayerIntoGroup(int32_t sourceIndex, int32_t groupIndex) const {
    const auto count = static_cast<int32_t>(layers_.size());
    if (sourceIndex < 0 || sourceIndex >= count || groupIndex < 0 || groupIndex >= count) return false;
    if (sourceIndex == groupIndex || !layers_[static_cast<size_t>(groupIndex)]->IsGroup()) return false;
    return !IsDescendantRow(groupIndex, layers_[static_cast<size_t>(sourceIndex)]->Id(), BuildRowIndexMap());
}

bool LayersViewModel::TryMoveLayerIntoGroup(int32_t sourceIndex, int32_t groupIndex) {
    const auto engine = Context().ActiveDocument();
    if (!engine || !CanMoveLayerIntoGroup(sourceIndex, groupIndex)) return false;
    auto group = layers_[static_cast<size_t>(groupIndex)];
    SetLayerGroupExpansion(*group, true);
    const uint64_t source = layers_[static_cast<size_t>(sourceIndex)]->Id();
    if (!engine->ReparentLayerIntoGroup(source, group->Id())) return false;
    RefreshLayers();
    SetStatusMessage("Layer moved into " + group->Name());
    return true;
}

}  // namespace zamo
