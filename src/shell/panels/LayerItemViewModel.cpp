/*
 * Holds a panel row's copy of a layer record and carries changes both ways. A user's edit stores
 * the value, hands it to the engine where the property has an engine call, and raises the change.
 * Synchronize runs the same setters under Guarded, whose flag withholds the engine calls and the
 * owner's callbacks, so a value read from the document is not written back. MatchesStructure tells
 * whether a record still fits the row, while Synchronize itself checks only the id. The four parts
 * keep their own state, and the row re-sends their notices under the same names.
 */
#include "shell/panels/LayerItemViewModel.h"

#include <initializer_list>
#include <span>
#include <stdexcept>

#include "shell/engine/EngineService.h"

namespace zamo {

LayerItemViewModel::LayerItemViewModel(EngineService* engine, const LayerInfo& info, int32_t depth,
                                       std::optional<bool> isExpanded, ExpansionCallback expansionChanged,
                                       VisibilityCallback visibilityChanged)
    : engine_(engine),
      name_(info.Name),
      visible_(info.Visible),
      opacity_(info.Opacity),
      fillOpacity_(info.FillOpacity),
      blendMode_(info.BlendMode),
      locked_(info.Locked),
      expansionChanged_(std::move(expansionChanged)),
      visibilityChanged_(std::move(visibilityChanged)),
      id_(info.Id),
      kind_(info.Kind),
      width_(info.Width),
      height_(info.Height),
      hasVectorShapes_(info.IsVector),
      hasAdjustment_(info.HasAdjustment),
      colorLabel_(info.ColorLabel),
      hasEffects_(info.HasEffects),
      parentId_(info.ParentId),
      depth_(depth),
      pictures_(engine, info.Id, info.Kind == LayerType::Group),
      marks_(info.Id),
      effects_(info.Id),
      disclosure_(info.Kind == LayerType::Group, isExpanded.value_or(info.Kind == LayerType::Group && !info.Collapsed),
                  [this] {
                      // Reads the stored member, because the constructor's argument of nearly the
                      // same name has been moved from by now.
                      if (expansionChanged_) expansionChanged_(*this);
                  }) {
    // The handlers hold a pointer to this row, as the disclosure's callback does, so the row must
    // stay at its address for as long as they can be called.
    for (ViewModelBase* part : std::initializer_list<ViewModelBase*>{&pictures_, &marks_, &effects_, &disclosure_}) {
        part->PropertyChanging.Subscribe([this](std::string_view name) { OnPropertyChanging(name); });
        part->PropertyChanged.Subscribe([this](std::string_view name) { OnPropertyChanged(name); });
    }
    pictures_.RefreshThumbnail();
    RefreshFromDocument();
}

void LayerItemViewModel::RefreshFromDocument() {
    if (engine_) {
        marks_.RefreshImportNotes(*engine_);
        pictures_.RefreshMask();
        marks_.RefreshLinked(*engine_);
    }
    // Runs without an engine too, since null is what empties the effect list.
    effects_.RefreshEffectRows(engine_);
}

// Does half of a change: it raises the changing notice and stores the value. On true the caller
// must raise the changed notice itself, after any engine call and along with the properties
// derived from the field; on false nothing was stored.
bool LayerItemViewModel::NotifyingSet(auto& field, const auto& value, std::string_view name) {
    if (PropertyEquals(field, value)) return false;
    OnPropertyChanging(name);
    field = value;
    return true;
}

template <typename F>
void LayerItemViewModel::Guarded(F&& edit) {
    // The earlier value is put back, not false, so a guarded edit inside another one does not
    // switch the engine side on again too early.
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

// The engine the edit goes to, taken before the hook runs: what the hook
// ends may rebuild the owner's rows and detach this one meanwhile.
EngineService* LayerItemViewModel::BeforeDocumentEdit(bool changes) {
    EngineService* const engine = engine_;
    if (changes && !synchronizing_ && engine && beforeDocumentEdit_) beforeDocumentEdit_(*this);
    return engine;
}

void LayerItemViewModel::SetVisible(bool value) {
    EngineService* const engine = BeforeDocumentEdit(visible_ != value);
    // The comparison is made again after the hook: if the hook's work has already brought the row
    // to this value, nothing more is sent.
    if (!NotifyingSet(visible_, value, "Visible")) return;
    if (!synchronizing_) {
        // A group's eye also sets its layers: the owner records the group
        // and its layers as one entry.
        const bool ownerRecords = IsGroup() && visibilityChanged_;
        // A group without a visibility callback has no owner to record it, so it goes to the
        // engine like a plain layer: hiding "Sky" is labelled "Toggle Visibility: Sky".
        if (engine && !ownerRecords) {
            const std::pair<uint64_t, bool> change{id_, value};
            engine->SetLayersVisibility(std::span(&change, 1), "Toggle Visibility: " + name_);
        }
        if (visibilityChanged_) visibilityChanged_(*this, value);
    }
    // Raised last, so listeners hear of the change after the engine and the owner have been told.
    OnPropertyChanged("Visible");
}

// A layer property the engine stores without history: the row stores it,
// hands it to the engine and recomposites.
template <typename T, typename Edit>
void LayerItemViewModel::EngineProperty(T& field, const T& value, std::string_view name, Edit&& edit) {
    // Unlike the eye and the lock, these properties do not run the before-edit hook.
    if (!NotifyingSet(field, value, name)) return;
    if (!synchronizing_ && engine_) {
        edit(*engine_);
    }
    OnPropertyChanged(name);
}

void LayerItemViewModel::SetOpacity(float value) {
    EngineProperty(opacity_, value, "Opacity", [&](EngineService& e) { e.SetLayerOpacity(id_, value); });
}

void LayerItemViewModel::SetFillOpacity(float value) {
    EngineProperty(fillOpacity_, value, "FillOpacity", [&](EngineService& e) { e.SetLayerFillOpacity(id_, value); });
}

void LayerItemViewModel::SetBlendMode(::zamo::BlendMode value) {
    EngineProperty(blendMode_, value, "BlendMode", [&](EngineService& e) { e.SetLayerBlendMode(id_, value); });
}

void LayerItemViewModel::SetLocked(bool value) {
    EngineService* const engine = BeforeDocumentEdit(locked_ != value);
    if (!NotifyingSet(locked_, value, "Locked")) return;
    if (!synchronizing_) {
        if (engine) engine->SetLayerLocked(id_, value);
    }
    OnPropertyChanged("Locked");
}

void LayerItemViewModel::SetIsActive(bool value) {
    if (!NotifyingSet(isActive_, value, "IsActive")) return;
    OnPropertyChanged("IsVectorActive");
    OnPropertyChanged("IsActive");
}

void LayerItemViewModel::SetIsPanelVisible(bool value) {
    if (!NotifyingSet(isPanelVisible_, value, "IsPanelVisible")) return;
    // IsRowVisible needs both flags, so it is announced when either changes, even if the other
    // still hides the row.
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

void LayerItemViewModel::SetColorLabel(LayerColorLabel label) {
    if (!NotifyingSet(colorLabel_, label, "ColorLabel")) return;
    OnPropertyChanged("ColorLabel");
    OnPropertyChanged("HasColorLabel");
    OnPropertyChanged("ColorLabelBrush");
}

uint32_t LayerItemViewModel::ColorLabelBrush() const {
    switch (colorLabel_) {
        case LayerColorLabel::Red: return 0xFFCD5C5C;
        case LayerColorLabel::Orange: return 0xFFFF8C00;
        case LayerColorLabel::Yellow: return 0xFFFFD700;
        case LayerColorLabel::Green: return 0xFF3CB371;
        case LayerColorLabel::Blue: return 0xFF6495ED;
        case LayerColorLabel::Violet: return 0xFFBA55D3;
        case LayerColorLabel::Gray: return 0xFF808080;
        default: return 0x00FFFFFF;
    }
}

std::string LayerItemViewModel::TypeIconSource() const {
    constexpr std::string_view base = "avares://Zamo.App/Assets/Icons/";
    std::string_view file;
    // An adjustment outranks the kind, here and in TypeBadge, so the two agree: a vector layer
    // with an adjustment gets adjustment.svg and "A".
    if (hasAdjustment_) {
        file = "adjustment.svg";
    } else {
        switch (kind_) {
            case LayerType::Vector: file = "vector_rect.svg"; break;
            case LayerType::Text: file = "text.svg"; break;
            case LayerType::Mask: file = "layer-mask.svg"; break;
            default: return {};
        }
    }
    return std::string(base) + std::string(file);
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

void LayerItemViewModel::SetVisibleFromCascade(bool visible) {
    // The guard also silences the visibility callback, so a nested group reached by a cascade does
    // not report back to the owner and start another.
    Guarded([&] { SetVisible(visible); });
}

void LayerItemViewModel::SynchronizeLockFromModel(bool locked) {
    Guarded([&] { SetLocked(locked); });
}

// The fields compared here have no setter and Synchronize does not copy them, so a mismatch in any
// of them calls for a new row.
bool LayerItemViewModel::MatchesStructure(const LayerInfo& info, int32_t depth) const {
    // The pixel size is not part of it: a text layer's grows with each key
    // typed into it, and the row takes the new size in place.
    return info.Id == id_ && info.Kind == kind_ && info.IsVector == hasVectorShapes_ &&
           info.HasAdjustment == hasAdjustment_ && info.ParentId == parentId_ && depth == depth_;
}

void LayerItemViewModel::Synchronize(const LayerInfo& info, bool active, bool tilesSynchronized) {
    // Checked before anything is written, so a refused record leaves the row as it was.
    if (info.Id != id_) throw std::invalid_argument("Layer metadata ID does not match the reusable row.");
    Guarded([&] {
        width_ = info.Width;
        height_ = info.Height;
        SetName(info.Name);
        SetVisible(info.Visible);
        SetOpacity(info.Opacity);
        SetFillOpacity(info.FillOpacity);
        SetBlendMode(info.BlendMode);
        SetLocked(info.Locked);
        SetHasEffects(info.HasEffects);
        SetColorLabel(info.ColorLabel);
        SetIsActive(active);
        pictures_.RefreshThumbnail(tilesSynchronized);
    });
    // Needs no guard: the refreshes only read the document and store what they find in the parts'
    // own fields.
    RefreshFromDocument();
}

void LayerItemViewModel::Detach() {
    engine_ = nullptr;
    pictures_.Detach();
    // The effect rows were built with the engine pointer, so they are dropped together with it.
    effects_.RefreshEffectRows(nullptr);
}

void LayerItemViewModel::Rebind(EngineService* engine) {
    if (!engine) throw std::invalid_argument("engine");
    engine_ = engine;
    // The pictures keep an engine pointer of their own, which has to change with the row's. Their
    // contents are not re-read until the next Synchronize.
    pictures_.Bind(engine);
    effects_.RefreshEffectRows(engine);
}

}  // namespace zamo
