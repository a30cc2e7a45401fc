#include "shell/panels/LayerItemViewModel.h"

#include <stdexcept>

#include "shell/EngineService.h"
#include "shell/panels/LayerVisibilityEdit.h"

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

void LayerItemViewModel::AfterPropertyEdit() {
    if (engine_) engine_->RefreshComposite();
}

void LayerItemViewModel::SetName(const std::string& value) {
    if (!NotifyingSet(name_, value, "Name")) return;
    OnPropertyChanged("Name");
}

void LayerItemViewModel::SetVisible(bool value) {
    if (!NotifyingSet(visible_, value, "Visible")) return;
    if (!synchronizing_) {
        if (engine_) {
            ApplyLayerVisibility(engine_->Engine().MutableDocument(), {{id_, value}}, "Toggle Visibility: " + name_);
            engine_->Engine().BumpLayerPropertyGeneration(id_);
            engine_->RefreshComposite();
        }
        if (visibilityChanged_) visibilityChanged_(*this, value);
    }
    OnPropertyChanged("Visible");
}

void LayerItemViewModel::SetOpacity(float value) {
    if (!NotifyingSet(opacity_, value, "Opacity")) return;
    if (!synchronizing_ && engine_) {
        engine_->Engine().SetLayerOpacity(id_, value);
        AfterPropertyEdit();
    }
    OnPropertyChanged("Opacity");
}

void LayerItemViewModel::SetFillOpacity(float value) {
    if (!NotifyingSet(fillOpacity_, value, "FillOpacity")) return;
    if (!synchronizing_ && engine_) {
        engine_->Engine().SetLayerFillOpacity(id_, value);
        AfterPropertyEdit();
    }
    OnPropertyChanged("FillOpacity");
}

void LayerItemViewModel::SetBlendMode(::zamo::BlendMode value) {
    if (!NotifyingSet(blendMode_, value, "BlendMode")) return;
    if (!synchronizing_ && engine_) {
        engine_->Engine().SetLayerBlendMode(id_, value);
        AfterPropertyEdit();
    }
    OnPropertyChanged("BlendMode");
}

void LayerItemViewModel::SetLocked(bool value) {
    if (!NotifyingSet(locked_, value, "Locked")) return;
    if (!synchronizing_) {
        if (engine_) {
            engine_->Engine().LockLayer(id_, value);
            engine_->NotifyDocumentChanged();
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

void LayerItemViewModel::Synchronize(const LayerInfo& info, bool active) {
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
        RefreshThumbnail();
    });
}

void LayerItemViewModel::Rebind(EngineService* engine) {
    if (!engine) throw std::invalid_argument("engine");
    engine_ = engine;
}

void LayerItemViewModel::RefreshThumbnail() {
    if (engine_) SetThumbnail(engine_->GetLayerThumbnail(id_, ThumbnailSize));
}

}  // namespace zamo
