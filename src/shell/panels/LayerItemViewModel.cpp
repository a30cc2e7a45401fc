#include "shell/panels/LayerItemViewModel.h"

#include <span>

#include <stdexcept>

#include "engine/Engine.h"
#include "shell/engine/EngineService.h"

namespace zamo {

LayerItemViewModel::LayerItemViewModel(EngineService* engine, const LayerInfo& info, int32_t depth,
                                       std::optional<bool> isExpanded, ExpansionCallback expansionChanged,
                                       VisibilityCallback visibilityChanged, PropertyCallback propertyChanged)
    : engine_(engine),
      name_(info.Name),
      visible_(info.Visible),
      opacity_(info.Opacity),
      fillOpacity_(info.FillOpacity),
      blendMode_(info.BlendMode),
      locked_(info.Locked),
      expansionChanged_(std::move(expansionChanged)),
      visibilityChanged_(std::move(visibilityChanged)),
      propertyChanged_(std::move(propertyChanged)),
      id_(info.Id),
      kind_(info.Kind),
      width_(info.Width),
      height_(info.Height),
      hasVectorShapes_(info.IsVector),
      hasAdjustment_(info.HasAdjustment),
      colorLabel_(info.ColorLabel),
      hasEffects_(info.HasEffects),
      parentId_(info.ParentId),
      depth_(depth) {
    isExpanded_ = isExpanded.value_or(info.Kind == LayerType::Group && !info.Collapsed);
    RefreshThumbnail();
}

bool LayerItemViewModel::NotifyingSet(auto& field, const auto& value, std::string_view name) {
    if (PropertyEquals(field, value)) return false;
    OnPropertyChanging(name);
    field = value;
    return true;
}

template <typename F>
void LayerItemViewModel::Guarded(F&& edit) {
    const bool previous = synchronizing_;
    synchronizing_ = true;
    try {
        edit();
    } catch (...) {
        synchronizing_ = previous;
        throw;
    }
    synchronizing_ = previous;
}

void LayerItemViewModel::SetName(const std::string& value) {
    if (!NotifyingSet(name_, value, "Name")) return;
    OnPropertyChanged("Name");
}

void LayerItemViewModel::SetVisible(bool value) {
    if (!NotifyingSet(visible_, value, "Visible")) return;
    if (!synchronizing_) {
        // A group's eye also sets its layers: the owner records the group
        // and its layers as one entry.
        const bool ownerRecords = IsGroup() && visibilityChanged_;
        if (engine_ && !ownerRecords) {
            const std::pair<uint64_t, bool> change{id_, value};
            engine_->SetLayersVisibility(std::span(&change, 1), "Toggle Visibility: " + name_);
        }
        if (visibilityChanged_) visibilityChanged_(*this, value);
    }
    OnPropertyChanged("Visible");
}

// A layer property the engine stores without history: the row stores it,
// hands it to the engine and recomposites.
template <typename T, typename Edit>
void LayerItemViewModel::EngineProperty(T& field, const T& value, std::string_view name, Edit&& edit) {
    if (!NotifyingSet(field, value, name)) return;
    if (!synchronizing_ && engine_) {
        engine_->Apply(edit);
    }
    OnPropertyChanged(name);
}

void LayerItemViewModel::SetOpacity(float value) {
    EngineProperty(opacity_, value, "Opacity", [&](Engine& e) { e.SetLayerOpacity(id_, value); });
}

void LayerItemViewModel::SetFillOpacity(float value) {
    EngineProperty(fillOpacity_, value, "FillOpacity", [&](Engine& e) { e.SetLayerFillOpacity(id_, value); });
}

void LayerItemViewModel::SetBlendMode(::zamo::BlendMode value) {
    EngineProperty(blendMode_, value, "BlendMode", [&](Engine& e) { e.SetLayerBlendMode(id_, value); });
}

void LayerItemViewModel::SetLocked(bool value) {
    if (!NotifyingSet(locked_, value, "Locked")) return;
    if (!synchronizing_) {
        if (engine_) {
            engine_->Apply([this, value](Engine& e) { e.LockLayer(id_, value); });
        }
        if (propertyChanged_) propertyChanged_(*this, "Locked");
    }
    OnPropertyChanged("Locked");
}

void LayerItemViewModel::SetIsActive(bool value) {
    if (!NotifyingSet(isActive_, value, "IsActive")) return;
    OnPropertyChanged("IsActive");
}

void LayerItemViewModel::SetIsExpanded(bool value) {
    if (!NotifyingSet(isExpanded_, value, "IsExpanded")) return;
    OnPropertyChanged("ExpansionGlyph");
    if (IsGroup() && expansionChanged_) expansionChanged_(*this);
    OnPropertyChanged("IsExpanded");
}

void LayerItemViewModel::SetIsPanelVisible(bool value) {
    if (!NotifyingSet(isPanelVisible_, value, "IsPanelVisible")) return;
    OnPropertyChanged("IsRowVisible");
    OnPropertyChanged("IsPanelVisible");
}

void LayerItemViewModel::SetIsFilterVisible(bool value) {
    if (!NotifyingSet(isFilterVisible_, value, "IsFilterVisible")) return;
    OnPropertyChanged("IsRowVisible");
    OnPropertyChanged("IsFilterVisible");
}

void LayerItemViewModel::SetHasEffects(bool value) {
    if (!NotifyingSet(hasEffects_, value, "HasEffects")) return;
    OnPropertyChanged("HasEffects");
}

void LayerItemViewModel::SetThumbnail(PresentationBitmapPtr value) {
    if (!NotifyingSet(thumbnail_, value, "Thumbnail")) return;
    OnPropertyChanged("Thumbnail");
}

void LayerItemViewModel::SetColorLabel(LayerColorLabel label) {
    if (!NotifyingSet(colorLabel_, label, "ColorLabel")) return;
    OnPropertyChanged("ColorLabel");
    OnPropertyChanged("HasColorLabel");
}

std::string LayerItemViewModel::TypeBadge() const {
    if (hasAdjustment_) return "A";
    switch (kind_) {
        case LayerType::Vector: return "V";
        case LayerType::Text: return "T";
        case LayerType::Mask: return "M";
        case LayerType::Group: return "G";
        default: return "R";
    }
}

std::string LayerItemViewModel::ExpansionGlyph() const {
    if (!IsGroup()) return " ";
    return isExpanded_ ? "v" : ">";
}

void LayerItemViewModel::SetVisibleFromCascade(bool visible) {
    Guarded([&] { SetVisible(visible); });
}

void LayerItemViewModel::SynchronizeLockFromModel(bool locked) {
    Guarded([&] { SetLocked(locked); });
}

bool LayerItemViewModel::MatchesStructure(const LayerInfo& info, int32_t depth) const {
    return info.Id == id_ && info.Kind == kind_ && info.Width == width_ && info.Height == height_ &&
           info.IsVector == hasVectorShapes_ && info.HasAdjustment == hasAdjustment_ && info.ParentId == parentId_ &&
           depth == depth_;
}

void LayerItemViewModel::Synchronize(const LayerInfo& info, bool active, bool tilesSynchronized) {
    if (info.Id != id_) throw std::invalid_argument("Layer metadata ID does not match the reusable row.");
    Guarded([&] {
        SetName(info.Name);
        SetVisible(info.Visible);
        SetOpacity(info.Opacity);
        SetFillOpacity(info.FillOpacity);
        SetBlendMode(info.BlendMode);
        SetLocked(info.Locked);
        SetHasEffects(info.HasEffects);
        SetColorLabel(info.ColorLabel);
        SetIsActive(active);
        RefreshThumbnail(tilesSynchronized);
    });
}

void LayerItemViewModel::Rebind(EngineService* engine) {
    if (!engine) throw std::invalid_argument("engine");
    engine_ = engine;
}

void LayerItemViewModel::RefreshThumbnail(bool tilesSynchronized) {
    if (!engine_) return;
    if (!tilesSynchronized) engine_->ApplySilently([](Engine& e) { e.SyncTileLayers(); });
    const Engine& engine = engine_->Engine();
    // Sampling a large layer costs; a refresh of the list after an edit of
    // one layer must not resample the other five hundred.
    const uint64_t revision = engine.LayerContentGeneration(id_);
    if (thumbnail_ && revision == thumbnailRevision_) return;
    thumbnailRevision_ = revision;
    SetThumbnail(engine_->GetLayerThumbnail(id_, ThumbnailSize));
}

}  // namespace zamo
