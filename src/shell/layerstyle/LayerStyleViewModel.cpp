/*
 * Runs the layer style editor on a draft, a list of effects for one layer of one document.
 * Selecting another layer or document loads a new draft; edits change the draft's effects and are
 * shown through the engine as a pending preview, until Apply commits them as one history step or
 * Cancel takes them back. The selected effect, the kind rows and the small pictures are kept in
 * step with the draft through property notices. The blending part keeps its own baseline, which
 * has to be restored and remembered for the same layer as the draft. Flags hold back the reactions
 * to the class's own row selections and commits.
 */
#include "shell/layerstyle/LayerStyleViewModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "core/Numerics.h"
#include "document/ContourCurve.h"
#include "shell/dock/IFloatingPanels.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/layerstyle/LayerStylePresets.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/text/ITextEditing.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerStyleViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_STYLE_COMMANDS)
#undef ZAMO_COMMAND_OWNER

namespace {

// Shared by the two commands that open the editor, so both give the same hint when there is no
// layer to edit.
constexpr std::string_view SelectLayerText = "Select an editable renderable layer to edit its style.";

// The flag names of the sections, with the kind each one shows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> SectionFlags{{
    {"IsSelectedExtrudeEffect", "Extrude3D"},
    {"IsSelectedBevelEffect", "BevelEmboss"},
    {"IsSelectedDropShadowEffect", "DropShadow"},
    {"IsSelectedInnerShadowEffect", "InnerShadow"},
    {"IsSelectedOuterGlowEffect", "OuterGlow"},
    {"IsSelectedInnerGlowEffect", "InnerGlow"},
    {"IsSelectedSatinEffect", "Satin"},
    {"IsSelectedColorOverlayEffect", "ColorOverlay"},
    {"IsSelectedGradientOverlayEffect", "GradientOverlay"},
    {"IsSelectedPatternOverlayEffect", "PatternOverlay"},
    {"IsSelectedStrokeEffect", "Stroke"},
}};

}  // namespace

LayerStyleViewModel::LayerStyleViewModel(EditorContext& context)
    : FeatureViewModel(context), blending_(context, [this] { UpdateLayerStylePreview(); }), values_(context, *this) {
    // The parts' notices reach the views as this feature's own.
    for (FeatureViewModel* part : std::initializer_list<FeatureViewModel*>{&blending_, &values_}) {
        // Both the notice before a change and the one after it are passed on, under the part's own
        // property name.
        Follow(part->PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
        Follow(part->PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
    }
    // Builds the rows before the first notice can arrive, so handlers that refresh them find them
    // there.
    SyncLayerStyleEffectRows();
    // The draft follows the selected layer and the active document. A layer
    // added above the selected one, or the selected one deleted, keeps the
    // row index but chooses another layer: the chosen ids tell of that.
    FollowChanges([this](std::string_view name) {
        if (name == "SelectedLayerIndex" || name == "ActiveEngine" ||
            (name == "SelectedLayerIds" && SelectedLayerId() != draftLayerId_))
            LoadLayerStyleDraft();
        // This notice serves as the sign that the history may have moved. OnHistoryChanged
        // compares marks to tell whether it did.
        if (name == "CanUndo") OnHistoryChanged();
    });
}

// Answers 0 for no layer, also when no layer selection service is there; the methods below test
// for 0.
uint64_t LayerStyleViewModel::SelectedLayerId() const {
    const ILayerSelection* layers = Context().Find<ILayerSelection>();
    return layers ? layers->SelectedLayerId() : 0;
}

LayerStyleViewModel::~LayerStyleViewModel() = default;

void LayerStyleViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    blending_.Register(registry);
    registry.AddCommands(*this);
    // The computed values below depend on the selected effect alone, so they share this one
    // dependency.
    const std::vector<std::string> selected{"SelectedLayerStyleEffect"};
    registry.AddComputed(
        "HasSelectedLayerStyleEffect", [this] { return BindingValue(HasSelectedLayerStyleEffect()); }, selected);
    registry.AddComputed(
        "IsLayerStyleEmpty", [this] { return BindingValue(!HasSelectedLayerStyleEffect()); }, selected);
    registry.AddComputed(
        "SelectedLayerStyleEffectLabel", [this] { return BindingValue(SelectedLayerStyleEffectLabel()); }, selected);
    for (const auto& [flag, kind] : SectionFlags)
        registry.AddComputed(
            flag, [this, kind = kind] { return BindingValue(SelectedSectionKind() == kind); }, selected);
    registry.AddComputed(
        "IsSelectedStandardEffect",
        [this] {
            // True for an effect whose kind is none of the eleven, the case in which
            // LayerStyleSectionRows falls back to its standard rows. An empty kind means no
            // selection and shows no section.
            const std::string kind = SelectedSectionKind();
            const auto& kinds = LayerEffectKinds();
            return BindingValue(!kind.empty() && std::find(kinds.begin(), kinds.end(), kind) == kinds.end());
        },
        selected);
    values_.Register(registry);
}

// Ends the subscription whose callback uses this object, so later changes of the effect no longer
// reach it.
void LayerStyleViewModel::Detach() { observedEffect_.Reset(); }

// The order is also that of the editor's rows, which SyncLayerStyleEffectRows builds from this
// list. Kinds outside it are refused by OpenLayerStyleEffect and skipped when a preset is applied.
const std::vector<std::string>& LayerStyleViewModel::LayerEffectKinds() {
    static const std::vector<std::string> kinds{"BevelEmboss", "Stroke",       "InnerShadow",     "InnerGlow",
                                                "Satin",       "ColorOverlay", "GradientOverlay", "PatternOverlay",
                                                "OuterGlow",   "DropShadow",   "Extrude3D"};
    return kinds;
}

// Sets common values first and then the bevel's own over them, so a bevel ends with depth 100 and
// size 5 instead of 8 and 8. The effect is not yet in the draft; the caller adds it. A preset
// writes its values over these.
LayerStyleViewModel::EffectPtr LayerStyleViewModel::CreateDefaultLayerEffect(std::string_view kind) {
    auto effect = std::make_shared<LayerEffect>();
    effect->SetKind(std::string(kind));
    effect->SetEnabled(true);
    effect->SetBlendMode(BlendMode::Normal);
    effect->SetOpacity(1);
    effect->SetColor(Rgba{0, 0, 0, 255});
    effect->SetAngle(120);
    effect->SetDistance(8);
    effect->SetSize(8);
    effect->SetDepth(8);
    if (kind == "BevelEmboss") {
        effect->SetStyle(BevelStyle::InnerBevel);
        effect->SetTechnique(Technique::Smooth);
        effect->SetDirection(Direction::Up);
        effect->SetDepth(100);
        effect->SetSize(5);
        effect->SetSoften(0);
        effect->SetAngle(120);
        effect->SetAltitude(30);
        effect->SetHighlightBlend(BlendMode::Screen);
        effect->SetHighlightColor(Rgba{255, 255, 255, 255});
        effect->SetHighlightOpacity(0.75f);
        effect->SetShadowBlend(BlendMode::Multiply);
        effect->SetShadowColor(Rgba{0, 0, 0, 255});
        effect->SetShadowOpacity(0.75f);
    }
    return effect;
}

// ---- The draft ----

std::shared_ptr<EngineService> LayerStyleViewModel::ActiveEngine() const { return Context().ActiveDocument(); }

// Used for a new target as well as to read the same one again. The order matters: what belongs to
// the old target is taken back while draftEngine_ and draftLayerId_ still name it, and the new
// baseline is remembered after they have moved.
void LayerStyleViewModel::LoadLayerStyleDraft() {
    const auto engine = ActiveEngine();
    const uint64_t layerId = SelectedLayerId();
    if (engine && layerId != 0) {
        // A preview left on another layer or document would otherwise stay
        // on the canvas and be committed later by whoever commits previews.
        // The blend-if ranges and the light changed in place go back with it,
        // as Cancel takes them back: no step holds them.
        const auto previous = draftEngine_.lock();
        // Reading the same layer of the same document again keeps its pending preview and its
        // baseline, so a later Cancel still returns to where the edit began.
        const bool sameTarget = previous == engine && draftLayerId_ == layerId;
        // The preview is cancelled on the old document with the old layer id, so both are needed
        // here before they are overwritten.
        if (previous && !sameTarget && previous->HasPendingLayerEffectsPreview())
            previous->CancelLayerEffectsPreview(draftLayerId_);
        if (!sameTarget) blending_.RestoreBaseline();
        draftEngine_ = engine;
        draftLayerId_ = layerId;
        if (!sameTarget) blending_.RememberBaseline(draftEngine_, draftLayerId_);
        draft_ = engine->GetLayerEffects(layerId);
        SelectEffect(draft_.empty() ? nullptr : draft_.front());
        SetLayerStyleStatus(draft_.empty() ? "No layer styles on the selected layer. Use Add to create one."
                                           : "Live preview: " + std::to_string(draft_.size()) +
                                                 " effect(s). Apply commits one undo step.");
    } else {
        // The draft is emptied, but its document and layer id are kept. The next load can then
        // still find and cancel a preview left on that layer.
        draft_.clear();
        SelectEffect(nullptr);
        // Before any edit began the opening hint stays.
        if (draftLayerId_ != 0 || !draftEngine_.expired())
            SetLayerStyleStatus("Select a renderable layer to edit its style.");
    }
    // Taken after draftEngine_ is settled, because HistoryMark reads that document. From here on,
    // OnHistoryChanged reloads when the mark differs.
    historyMark_ = HistoryMark();
    DraftChanged();
    SyncLayerStyleEffectRows();
    OnPropertyChanged("IsLayerStyleEmpty");
    blending_.NotifyLayerBlendIfChanged();
    UpdateLayerStylePreview();
}

// Does nothing once the draft's document is closed or no longer the active one, so a late edit
// cannot draw into a document in the background.
void LayerStyleViewModel::PreviewLayerStyleEffects() {
    const auto engine = draftEngine_.lock();
    if (!engine || draftLayerId_ == 0 || engine != ActiveEngine()) return;
    engine->PreviewLayerEffects(draftLayerId_, draft_);
    // Follows the engine's preview, because the small picture is cut from the composite and would
    // otherwise show the effects as they were before.
    UpdateLayerStylePreview();
}

// Cuts the layer's visible rectangle out of the finished composite and thins it to at most
// maxDimension pixels a side. Because the composite is the source, layers above and below show in
// it too. No value is returned when there is nothing to show.
std::optional<RgbaImage> LayerStyleViewModel::BuildStyledPreview(const EngineService& engine, uint64_t layerId,
                                                                 uint32_t maxDimension) {
    const Layer* layer = engine.Document().GetLayerById(layerId);
    const int64_t canvasWidth = engine.CanvasWidth();
    const int64_t canvasHeight = engine.CanvasHeight();
    if (!layer || canvasWidth == 0 || canvasHeight == 0 || maxDimension == 0) return std::nullopt;
    // Four bytes a pixel are expected. A missing or shorter buffer gives no picture, since the
    // copy loop would read past its end.
    const auto composite = engine.DocumentCompositeBytes();
    if (!composite || static_cast<uint64_t>(composite->size()) < static_cast<uint64_t>(canvasWidth * canvasHeight * 4))
        return std::nullopt;
    // Where the compositor puts the layer: a text layer lies further off by
    // its text's offsets, so its own offsets alone sampled a blank corner.
    const auto [originX, originY] = layer->CanvasOrigin();
    // The origin is held to the 32-bit range, so that adding the layer's size below stays far from
    // the limits of 64 bits.
    const int64_t left =
        std::clamp<int64_t>(originX, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    const int64_t top =
        std::clamp<int64_t>(originY, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // The crop is the overlap of layer and canvas: a layer 50 wide at -10 on a canvas 100 wide
    // runs from 0 to 40, so 40 columns remain.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(left + layer->Width, canvasWidth);
    const int64_t y1 = std::min<int64_t>(top + layer->Height, canvasHeight);
    // A layer lying wholly outside the canvas ends here, before its negative or zero size could be
    // used for the buffer.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    const int64_t cropWidth = x1 - x0;
    const int64_t cropHeight = y1 - y0;
    // Rounded up, so the result fits: a crop of 200 by 100 with a limit of 64 gives (200 + 63) /
    // 64 = 4, and so 50 by 25. Rounded down, the step would be 3 and the width 66.
    const int64_t step = std::max<int64_t>(1, (std::max(cropWidth, cropHeight) + maxDimension - 1) / maxDimension);
    const int64_t width = std::max<int64_t>(1, cropWidth / step);
    // A thin layer keeps at least one line: at 300 by 2 the step is 5, and 2 / 5 would give no
    // rows at all.
    const int64_t height = std::max<int64_t>(1, cropHeight / step);
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            // Takes the first pixel of each block without averaging. The last column read is
            // (width - 1) * step, which lies inside the crop because width is cropWidth / step
            // rounded down, or 1.
            const size_t from = static_cast<size_t>(((y0 + y * step) * canvasWidth + x0 + x * step) * 4);
            std::copy_n(composite->begin() + static_cast<std::ptrdiff_t>(from), 4,
                        pixels.begin() + static_cast<std::ptrdiff_t>((y * width + x) * 4));
        }
    return RgbaImage(std::move(pixels), static_cast<int32_t>(width), static_cast<int32_t>(height));
}

void LayerStyleViewModel::UpdateLayerStylePreview() {
    const auto engine = draftEngine_.lock();
    // Without a document or layer the picture is emptied instead of keeping that of an earlier
    // layer.
    stylePreview_ = engine && draftLayerId_ != 0 ? BuildStyledPreview(*engine, draftLayerId_, 64) : std::nullopt;
    OnPropertyChanged("LayerStylePreview");
}

void LayerStyleViewModel::UpdateLayerStyleTexturePreview() {
    // Emptied first, so each path below that finds no usable source leaves no picture; the notice
    // at the end goes out in either case.
    texturePreview_.reset();
    const auto& effect = SelectedLayerStyleEffect();
    // A pattern overlay shows its own colour pattern; the other kinds the
    // grey texture their bevel reads.
    const bool pattern = effect && effect->Kind() == "PatternOverlay";
    const PixelSourcePtr source = !effect ? nullptr : pattern ? effect->PatternSource() : effect->TextureSource();
    if (source && source->IsUsable()) {
        // Multiplied in 64 bits: 70000 by 70000 is 4.9 billion, more than 32 bits can hold.
        const uint64_t count = uint64_t{source->Width} * source->Height;
        if (!pattern) {
            std::vector<uint8_t> pixels(static_cast<size_t>(count * 4));
            for (uint64_t i = 0; i < count; ++i) {
                // One grey sample becomes an opaque pixel: 128 turns into 128, 128, 128, 255.
                std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(i * 4), 3, source->Samples[i]);
                pixels[i * 4 + 3] = 255;
            }
            texturePreview_.emplace(std::move(pixels), static_cast<int32_t>(source->Width),
                                    static_cast<int32_t>(source->Height));
        } else if (source->Samples.size() >= count * 4) {
            // A pattern already holds four bytes a pixel, so its samples are copied as they are.
            // An 8 by 8 pattern needs 256 of them; with fewer, no picture is made.
            texturePreview_.emplace(
                std::vector<uint8_t>(source->Samples.begin(),
                                     source->Samples.begin() + static_cast<std::ptrdiff_t>(count * 4)),
                static_cast<int32_t>(source->Width), static_cast<int32_t>(source->Height));
        }
    }
    OnPropertyChanged("LayerStyleTexturePreview");
}

// A document that is gone gives a pair of -1, so that the result can still be compared with an
// earlier mark.
std::pair<int32_t, int32_t> LayerStyleViewModel::HistoryMark() const {
    const auto engine = draftEngine_.lock();
    return engine ? std::pair{engine->HistoryCurrent(), engine->HistoryLen()} : std::pair{-1, -1};
}

void LayerStyleViewModel::OnHistoryChanged() {
    const auto engine = draftEngine_.lock();
    // A pending preview means the draft is being edited, not stepped over.
    if (committing_ || !engine || draftLayerId_ == 0 || engine != ActiveEngine() ||
        engine->HasPendingLayerEffectsPreview())
        return;
    // The notice can also come without a step having been made or undone. The marks are then equal
    // and the draft, with its selected effect, stays as it is.
    if (HistoryMark() != historyMark_) LoadLayerStyleDraft();
}

std::string LayerStyleViewModel::SelectedLayerStyleEffectLabel() const {
    const auto& effect = SelectedLayerStyleEffect();
    return effect ? LayerEffectLabelFor(effect->Kind()) : std::string();
}

// Empty without a selection, which equals none of the section kinds, so each section flag is then
// false.
std::string LayerStyleViewModel::SelectedSectionKind() const {
    const auto& effect = SelectedLayerStyleEffect();
    return effect ? effect->Kind() : std::string();
}

// Searches in draft order. A draft can hold several effects of one kind, since AddLayerEffect does
// not check for one; the row methods that go through here act on the first.
LayerStyleViewModel::EffectPtr LayerStyleViewModel::FirstOfKind(std::string_view kind) const {
    const auto found =
        std::find_if(draft_.begin(), draft_.end(), [&](const EffectPtr& e) { return e && e->Kind() == kind; });
    return found == draft_.end() ? nullptr : *found;
}

void LayerStyleViewModel::SelectEffect(EffectPtr effect) { SetSelectedLayerStyleEffect(std::move(effect)); }

// The draft and the selection share the same object, so an edit made through the selection is an
// edit of the draft. Nothing is previewed here; the callers do that afterwards.
void LayerStyleViewModel::AppendAndSelect(EffectPtr effect) {
    draft_.push_back(effect);
    DraftChanged();
    SelectEffect(std::move(effect));
}

void LayerStyleViewModel::SyncLayerStyleEffectRows() {
    // The rows are made once, one for each kind, and refreshed from then on, so views can hold on
    // to them while the draft changes.
    if (rows_.empty())
        for (const std::string& kind : LayerEffectKinds())
            rows_.push_back(std::make_shared<LayerStyleEffectRowViewModel>(
                *this, kind, LayerEffectLabelFor(kind),
                kind == "BevelEmboss" ? std::vector<std::string>{"Contour", "Texture"} : std::vector<std::string>{}));
    for (const auto& row : rows_) row->Refresh();
    SyncLayerStyleEffectRowSelection();
}

void LayerStyleViewModel::SyncLayerStyleEffectRowSelection() {
    std::shared_ptr<LayerStyleEffectRowViewModel> row;
    if (const auto& effect = SelectedLayerStyleEffect()) {
        const auto found =
            std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r->Kind() == effect->Kind(); });
        if (found != rows_.end()) row = *found;
    }
    // Stops when the right row is already chosen. A missing row goes on, so that the row selection
    // is cleared together with the effect.
    if (row && row == SelectedLayerStyleEffectRow()) return;
    // Without the flag the setter's handler would select the first effect of the row's kind: with
    // two drop shadows in the draft, choosing the second would jump back to the first.
    suppressRowSelection_ = true;
    SetSelectedLayerStyleEffectRow(row);
    suppressRowSelection_ = false;
}

void LayerStyleViewModel::SyncAndPreview() {
    SyncLayerStyleEffectRows();
    PreviewLayerStyleEffects();
}

void LayerStyleViewModel::OnSelectedLayerStyleEffectRowChanged(
    const std::shared_ptr<LayerStyleEffectRowViewModel>& row) {
    // Choosing a row whose kind is not in the draft leaves the selected effect as it is; it
    // neither adds one nor clears the selection.
    if (suppressRowSelection_ || !row) return;
    if (EffectPtr effect = FirstOfKind(row->Kind())) SelectEffect(std::move(effect));
}

void LayerStyleViewModel::OnSelectedLayerStyleEffectChanged(const EffectPtr& effect) {
    // The earlier effect is let go first, so its later changes no longer trigger previews or
    // colour notices here.
    observedEffect_.Reset();
    if (effect)
        observedEffect_ =
            ScopedSubscription(effect->PropertyChanged,
                               [this](const LayerEffect&, std::string_view name) { OnEffectPropertyChanged(name); });
    // Shows the new effect's source in the glow box: 1 is Center, another number is Edge.
    if (effect) SetSelectedGlowSource(effect->Source() == 1 ? "Center" : "Edge");
    // The section flags are computed from the selected effect, so their views are told to read
    // them again, as are the texts below.
    for (const auto& [flag, kind] : SectionFlags) OnPropertyChanged(flag);
    for (std::string_view name :
         {"HasSelectedLayerStyleEffect", "IsLayerStyleEmpty", "SelectedLayerStyleEffectLabel",
          "IsSelectedStandardEffect", "LayerStyleColorHex", "LayerStyleHighlightColorHex", "LayerStyleShadowColorHex"})
        OnPropertyChanged(name);
    UpdateLayerStyleTexturePreview();
    UpdateLayerStylePreview();
}

void LayerStyleViewModel::OnSelectedGlowSourceChanged(const std::string& source) {
    // The glow's source is the effect's own field, which the renderer reads.
    if (const auto& effect = SelectedLayerStyleEffect()) effect->SetSource(source == "Center" ? 1 : 0);
}

// Runs for the selected effect's changes, whoever made them, so setting a property is enough to
// bring the canvas up to date. The notices that follow cover what is derived from that property.
void LayerStyleViewModel::OnEffectPropertyChanged(std::string_view name) {
    PreviewLayerStyleEffects();
    if (name == "Color") OnPropertyChanged("LayerStyleColorHex");
    if (name == "HighlightColor") OnPropertyChanged("LayerStyleHighlightColorHex");
    if (name == "ShadowColor") OnPropertyChanged("LayerStyleShadowColorHex");
    // The selection cannot be null here, because the subscription is held for the selected effect
    // and dropped when it changes.
    if (name == "Source") SetSelectedGlowSource(SelectedLayerStyleEffect()->Source() == 1 ? "Center" : "Edge");
    if (name == "TextureSource" || name == "PatternSource") UpdateLayerStyleTexturePreview();
    // The rows show whether the effect is on and, for the bevel, its contour and texture, so these
    // names alone need a refresh.
    if (name == "Contour" || name == "UseTexture" || name == "Enabled")
        for (const auto& row : rows_) row->Refresh();
    SelectedEffectFieldChanged(name);
}

// ---- Row edits ----

bool LayerStyleViewModel::HasLayerEffect(std::string_view kind) const { return FirstOfKind(kind) != nullptr; }

bool LayerStyleViewModel::IsLayerEffectEnabled(std::string_view kind) const {
    const EffectPtr effect = FirstOfKind(kind);
    return effect && effect->Enabled();
}

// Switching a row off keeps the effect and its values in the draft, so switching it on again
// brings them back. ToggleLayerEffectRow removes it instead.
void LayerStyleViewModel::SetLayerEffectRowEnabled(std::string_view kind, bool enabled) {
    EffectPtr effect = FirstOfKind(kind);
    if (!effect) {
        // Switching off what is not there must not create an effect.
        if (!enabled) return;
        effect = CreateDefaultLayerEffect(kind);
        AppendAndSelect(effect);
    }
    effect->SetEnabled(enabled);
    // Needed although a selected effect's setter already previews: the effect changed here may not
    // be the selected one, and then no handler hears of it.
    SyncAndPreview();
}

void LayerStyleViewModel::ToggleLayerEffectRow(std::string_view kind) {
    if (const EffectPtr effect = FirstOfKind(kind)) {
        // The search is sure to find the effect, as FirstOfKind has just taken it from this list.
        draft_.erase(std::find(draft_.begin(), draft_.end(), effect));
        DraftChanged();
        // The removed effect may have been the selected one, so the selection goes to the first
        // that remains, or to none.
        SelectEffect(draft_.empty() ? nullptr : draft_.front());
    } else {
        AppendAndSelect(CreateDefaultLayerEffect(kind));
    }
    SyncAndPreview();
}

bool LayerStyleViewModel::IsBevelChildEnabled(std::string_view childKind) const {
    const EffectPtr bevel = FirstOfKind("BevelEmboss");
    if (!bevel) return false;
    // The contour has no flag of its own: having a curve means that it is on.
    if (childKind == "Contour") return bevel->Contour() != nullptr;
    if (childKind == "Texture") return bevel->UseTexture();
    return false;
}

void LayerStyleViewModel::SetBevelChildEnabled(std::string_view childKind, bool enabled) {
    // Other names are refused first, since the last branch below would take them for the texture.
    if (childKind != "Contour" && childKind != "Texture") return;
    EffectPtr bevel = FirstOfKind("BevelEmboss");
    if (!bevel) {
        if (!enabled) return;
        bevel = CreateDefaultLayerEffect("BevelEmboss");
        AppendAndSelect(bevel);
    }
    // Switching the contour on stores a straight curve from 0, 0 to 1, 1 in place of whatever was
    // there, and switching it off drops the curve. The texture is a plain flag, so its settings
    // outlast being switched off.
    if (childKind == "Contour")
        bevel->SetContour(
            enabled ? std::make_shared<const ContourCurve>(ContourCurve{"Linear", {PointF{0, 0}, PointF{1, 1}}})
                    : nullptr);
    else
        bevel->SetUseTexture(enabled);
    SyncAndPreview();
}

void LayerStyleViewModel::AddLayerEffect() {
    // An effect for no layer would show in an editor that cannot apply it.
    if (!HasEditableTarget()) return;
    AppendAndSelect(CreateDefaultLayerEffect(NewLayerEffectKind()));
    SyncAndPreview();
}

void LayerStyleViewModel::RemoveLayerEffect() {
    // A copy of the pointer, not a reference: it keeps the effect alive while it leaves the draft
    // and the selection moves on.
    const EffectPtr selected = SelectedLayerStyleEffect();
    if (!selected) return;
    // Compares pointers, so another effect of the same kind with equal values stays in the draft.
    std::erase(draft_, selected);
    DraftChanged();
    SelectEffect(draft_.empty() ? nullptr : draft_.front());
    SyncAndPreview();
}

// ---- Commands ----

void LayerStyleViewModel::OpenLayerStyleDialog() {
    if (!HasEditableTarget()) {
        // With the layer id at 0, previews and history notices do nothing until a layer has been
        // loaded.
        draftEngine_ = ActiveEngine();
        draftLayerId_ = 0;
        SetLayerStyleStatus(std::string(SelectLayerText));
        return;
    }
    LoadLayerStyleDraft();
    if (IFloatingPanels* floating = Context().Find<IFloatingPanels>()) floating->FloatLayerStyle();
}

void LayerStyleViewModel::OpenLayerStyleModal() {
    if (!HasEditableTarget()) {
        SetLayerStyleStatus(std::string(SelectLayerText));
        return;
    }
    LoadLayerStyleDraft();
    IApplicationDialogHost* dialogs = Context().DialogHost();
    if (!dialogs) {
        SetLayerStyleStatus("Layer style needs a dialog host in this environment");
        SetStatusMessage("Layer style needs a dialog host in this environment");
        return;
    }
    // A second call while the dialog is open has read the draft again, but opens no second dialog.
    if (modalOpen_) return;
    modalOpen_ = true;
    // Stays false until the editor itself asks to close, which is how OnModalClosed tells a
    // confirmed or cancelled edit from a dialog that was just shut.
    modalResolved_ = false;
    // Nobody awaits the dialog: it ends through OnModalClosed.
    [](LayerStyleViewModel& self, IApplicationDialogHost& host, std::shared_ptr<const bool> alive) -> Task<> {
        // The lambda gets its values as parameters because a coroutine keeps those in its frame,
        // while the captures of a temporary lambda would be gone after the first suspension.
        std::exception_ptr failure;
        try {
            co_await host.ShowLayerStyle(self);
        } catch (...) {
            failure = std::current_exception();
        }
        // The view model may have been destroyed while the dialog was awaited, so alive is tested
        // before self is touched. After a failure no closing notice can be counted on, so the open
        // flag is cleared here.
        if (failure && *alive) {
            self.modalOpen_ = false;
            self.ReportCommandFailure(failure);
        }
    }(*this, *dialogs, Context().Alive());
}

void LayerStyleViewModel::OpenLayerStyleEffect(const std::string& kind) {
    const auto& kinds = LayerEffectKinds();
    // An unknown kind is turned away before the draft is loaded, so a wrong name leaves the
    // current edit untouched.
    if (kind.empty() || std::find(kinds.begin(), kinds.end(), kind) == kinds.end() || !HasEditableTarget()) return;
    LoadLayerStyleDraft();
    if (EffectPtr effect = FirstOfKind(kind)) {
        SelectEffect(std::move(effect));
    } else {
        AppendAndSelect(CreateDefaultLayerEffect(kind));
        // An added effect changes the look of the layer and has to be previewed; selecting one
        // that is already there does not.
        PreviewLayerStyleEffects();
    }
    SyncLayerStyleEffectRows();
    if (IFloatingPanels* floating = Context().Find<IFloatingPanels>()) floating->FloatLayerStyle();
}

// Replaces the whole draft with the preset's effects instead of adding to it. Nothing is
// committed: the layer shows a preview until Apply, and Cancel brings back what it had.
void LayerStyleViewModel::ApplyLayerStylePreset(const std::string& presetId) {
    const LayerStylePreset* preset = FindLayerStylePreset(presetId);
    if (!preset) return;
    if (!HasEditableTarget()) {
        SetLayerStyleStatus("Select a renderable layer to apply a style preset.");
        return;
    }
    draft_.clear();
    const auto& kinds = LayerEffectKinds();
    for (const LayerStylePresetEffect& spec : preset->Effects) {
        if (std::find(kinds.begin(), kinds.end(), spec.Kind) == kinds.end()) continue;
        EffectPtr effect = CreateDefaultLayerEffect(spec.Kind);
        // Follows the defaults, so that the preset wins where it has a value: the metallic bevel
        // goes from depth 100 to 250, while its Opacity, which the preset leaves unset, stays 1.
        spec.ApplyTo(*effect);
        draft_.push_back(std::move(effect));
    }
    DraftChanged();
    SelectEffect(draft_.empty() ? nullptr : draft_.front());
    // The name as its button shows it; the rest is translated where shown.
    SetLayerStyleStatus("Preset \"" + I18n::Text(preset->Label) + "\" loaded: " + std::to_string(draft_.size()) +
                        " effect(s). Apply commits one undo step.");
    SyncAndPreview();
}

void LayerStyleViewModel::ApplyLayerStyleEdit() {
    const auto engine = ActiveEngine();
    const uint64_t layerId = SelectedLayerId();
    if (!engine || layerId == 0) return;
    // Returns before anything is committed, so the draft and its preview remain for the user to
    // cancel or to apply once the layer is unlocked.
    if (engine->IsLayerLocked(layerId)) {
        SetLayerStyleStatus("Layer is locked; style not applied.");
        return;
    }
    // The commit's own history step is no reason to read the draft again.
    committing_ = true;
    // The commit is a step of its own, so an open text edit ends first, as
    // at any other step: cancelled afterwards it would put its layer back as
    // it began, effects and all, under the step that changed them. The
    // preview goes first, so that the text's step records none of it.
    if (ITextEditing* text = Context().Find<ITextEditing>(); text && Context().OpenTextEdit()) {
        engine->CancelLayerEffectsPreview(layerId);
        text->AcceptTextEdit();
    }
    // The blend-if ranges and the light changed in place: the step takes
    // them back with the effects.
    engine->CommitLayerEffects(layerId, draft_, blending_.EditStartOf(engine, layerId));
    // Cleared after the commit, so the history notices it raises on the way do not reload the
    // draft.
    committing_ = false;
    draftEngine_ = engine;
    draftLayerId_ = layerId;
    // The state just applied becomes the new starting point: a Cancel after further edits returns
    // to it and not to the time before Apply.
    blending_.RememberBaseline(draftEngine_, draftLayerId_);
    // Records the commit's own step as known, so a history notice arriving later does not read the
    // draft again because of it.
    historyMark_ = HistoryMark();
    UpdateLayerStylePreview();
    SetLayerStyleStatus("Layer style applied.");
}

void LayerStyleViewModel::ConfirmLayerStyleEdit() {
    // A locked layer refuses the style: the editor stays open and says so,
    // rather than closing over a preview that is neither applied nor taken
    // back. Cancel takes it back.
    const auto engine = ActiveEngine();
    // Asked before applying, because ApplyLayerStyleEdit does not report whether it went through.
    const bool refused = engine && engine->IsLayerLocked(SelectedLayerId());
    ApplyLayerStyleEdit();
    if (!refused) CloseEditorWindows();
}

void LayerStyleViewModel::CancelLayerStyleEdit() {
    const auto engine = ActiveEngine();
    const uint64_t layerId = SelectedLayerId();
    if (!engine || layerId == 0) return;
    // The preview and the blending changes are taken back first, so that the load below reads the
    // layer as it stood before the edit.
    engine->CancelLayerEffectsPreview(layerId);
    blending_.RestoreBaseline();
    LoadLayerStyleDraft();
    // Set after the load, which writes a status text of its own that would otherwise replace this
    // one.
    SetLayerStyleStatus("Layer style changes cancelled.");
    CloseEditorWindows();
}

void LayerStyleViewModel::CloseEditorWindows() {
    if (IFloatingPanels* floating = Context().Find<IFloatingPanels>()) floating->CloseLayerStyleFloatingWindow();
    if (!modalOpen_) return;
    // Set before the request, since the dialog may close during that call and OnModalClosed would
    // then take the edit as abandoned and cancel it.
    modalResolved_ = true;
    ModalCloseRequested();
}

// Ends the modal edit however the dialog was closed. If neither Confirm nor Cancel asked for it,
// the closing counts as Cancel.
void LayerStyleViewModel::OnModalClosed() {
    if (!modalOpen_) return;
    const bool resolved = modalResolved_;
    // Cleared before cancelling, because CancelLayerStyleEdit closes the editor's windows and
    // would otherwise ask a dialog that is already closed to close again.
    modalOpen_ = false;
    modalResolved_ = false;
    if (!resolved) CancelLayerStyleEdit();
}

}  // namespace zamo
