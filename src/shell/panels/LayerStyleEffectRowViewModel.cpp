/*
 * Backs one effect row of a layer's style, in one of two ways. A row built with an owner forwards
 * its questions and edits to that owner; a row built with an engine and a layer id looks the
 * effect up in the document each time and commits changes itself. Adding, removing and the child
 * switches need an owner and do nothing without one. The kind string ties it together: it finds
 * the effect, the English label and the translation key.
 */
#include "shell/panels/LayerStyleEffectRowViewModel.h"

#include <algorithm>
#include <array>
#include <utility>

#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// Kinds are matched exactly, including case. The size must follow the number of entries: too small
// does not compile, too large leaves empty pairs at the end that an empty kind would match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> KindLabels{{
    {"DropShadow", "Drop Shadow"},
    {"InnerShadow", "Inner Shadow"},
    {"OuterGlow", "Outer Glow"},
    {"InnerGlow", "Inner Glow"},
    {"BevelEmboss", "Bevel & Emboss"},
    {"Satin", "Satin"},
    {"ColorOverlay", "Color Overlay"},
    {"GradientOverlay", "Gradient Overlay"},
    {"PatternOverlay", "Pattern Overlay"},
    {"Stroke", "Stroke"},
    {"Extrude3D", "3D Extrude"},
}};

const std::pair<std::string_view, std::string_view>* FindKind(std::string_view kind) {
    const auto* found =
        std::find_if(KindLabels.begin(), KindLabels.end(), [&](const auto& row) { return row.first == kind; });
    return found == KindLabels.end() ? nullptr : found;
}

}  // namespace

std::string LayerEffectLabelFor(std::string_view kind) {
    const auto* found = FindKind(kind);
    // An unknown kind is its own label, so the row still has a text: "BevelEmboss" gives "Bevel &
    // Emboss", while a kind outside the table comes back as it is.
    return std::string(found ? found->second : kind);
}

std::string LocalizedLayerEffectLabel(std::string_view kind) {
    // The table decides whether a translation is looked up at all. "Satin" asks for
    // "Ui.LayerEffectKinds.Satin"; a kind it lacks would make a key with no known text.
    return FindKind(kind) ? I18n::Get("Ui.LayerEffectKinds." + std::string(kind)) : std::string(kind);
}

LayerStyleEffectRowViewModel::LayerStyleEffectRowViewModel(EngineService* engine, uint64_t layerId, std::string kind,
                                                           std::string label)
    : engine_(engine), layerId_(layerId), kind_(std::move(kind)), label_(std::move(label)) {}

LayerStyleEffectRowViewModel::LayerStyleEffectRowViewModel(ILayerStyleRowOwner& owner, std::string kind,
                                                           std::string label, std::vector<std::string> children)
    : owner_(&owner), children_(std::move(children)), kind_(std::move(kind)), label_(std::move(label)) {}

namespace {
// The first effect of the kind in the list, or none.
template <typename Stack>
auto FirstOfKind(Stack& effects, const std::string& kind) {
    // Empty entries in the list are skipped before their kind is read.
    return std::find_if(effects.begin(), effects.end(), [&](const auto& e) { return e && e->Kind() == kind; });
}
}  // namespace

const LayerEffect* LayerStyleEffectRowViewModel::FirstEffect() const {
    const Layer* layer = engine_ ? engine_->Document().GetLayerById(layerId_) : nullptr;
    if (!layer) return nullptr;
    const auto first = FirstOfKind(layer->Effects, kind_);
    // The pointer belongs to the layer's own list, so use it at once and do not keep it across an
    // edit.
    return first == layer->Effects.end() ? nullptr : first->get();
}

bool LayerStyleEffectRowViewModel::HasEffect() const {
    return owner_ ? owner_->HasLayerEffect(kind_) : FirstEffect() != nullptr;
}

bool LayerStyleEffectRowViewModel::IsEnabled() const {
    if (owner_) return owner_->IsLayerEffectEnabled(kind_);
    const LayerEffect* effect = FirstEffect();
    return effect && effect->Enabled();
}

// U+2212 is the true minus sign, not the hyphen on the keyboard, so a comparison with "-" fails.
std::string LayerStyleEffectRowViewModel::AddRemoveGlyph() const { return HasEffect() ? "\u2212" : "+"; }

void LayerStyleEffectRowViewModel::AddOrRemove() {
    if (owner_) owner_->ToggleLayerEffectRow(kind_);
}

bool LayerStyleEffectRowViewModel::IsChildEnabled(std::string_view child) const {
    return owner_ && owner_->IsBevelChildEnabled(child);
}

void LayerStyleEffectRowViewModel::SetChildEnabled(std::string_view child, bool enabled) {
    // The child's name goes to the owner without this row's kind, so the owner must know it as a
    // bevel child.
    if (owner_) owner_->SetBevelChildEnabled(child, enabled);
}

void LayerStyleEffectRowViewModel::Refresh() {
    OnPropertyChanged("HasEffect");
    OnPropertyChanged("IsEnabled");
    OnPropertyChanged("AddRemoveGlyph");
    if (!children_.empty()) OnPropertyChanged("Children");
}

void LayerStyleEffectRowViewModel::SetIsEnabled(bool value) {
    if (owner_) {
        owner_->SetLayerEffectRowEnabled(kind_, value);
        return;
    }
    if (!engine_) return;
    auto effects = engine_->GetLayerEffects(layerId_);
    const auto first = FirstOfKind(effects, kind_);
    // Switching an effect the layer lacks adds nothing and commits nothing.
    if (first == effects.end()) return;
    (*first)->SetEnabled(value);
    // The whole list is handed back, with just the first effect of the kind switched: of two
    // strokes, the second keeps its state. IsEnabled reads that same first one.
    engine_->CommitLayerEffects(layerId_, effects);
}

}  // namespace zamo
