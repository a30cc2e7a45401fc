/*
 * Turns the brush settings into the tip, colour and eraser flag that the active document's engine
 * paints with. Property hooks call PushBrush, which builds a new tip from the current values, or
 * only notes that one is due while a stroke runs. Picking a card writes its numbers through the
 * same setters with applyingBrushCard_ raised, so that the engine gets one finished brush at the
 * end. The numbers live in the properties, whereas a card's mask and sections live in
 * brushCardExtras_ and are laid over the tip when it is built. Size and opacity changes are also
 * passed on to tools that keep their own.
 */
#include "shell/brush/BrushViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "brush/BrushTipParameters.h"
#include "core/Errors.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/color/IPalette.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Non-finite settings (typed input, stored files, scripts) fall back to the
// setting's default before any clamp: NaN passes every comparison.
double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// The fallback replaces NaN and infinities before the clamp, so it is held to the range as well.
float Clamped(double value, double fallback, float low, float high) {
    return std::clamp(static_cast<float>(Finite(value, fallback)), low, high);
}

// Both the value and its fallback are percentages, while low and high are fractions. With a range
// of 0 to 4, 250 gives 2.5 and 500 gives 4; NaN with a fallback of 25 gives 0.25.
float Percent(double value, double fallbackPercent, float low, float high) {
    return Clamped(Finite(value, fallbackPercent) / 100.0, fallbackPercent / 100.0, low, high);
}

// A percentage of the view model as the tip's fraction, within the tip's range.
float Percent(double value, double fallbackPercent, const BrushTipParameter& parameter) {
    return Percent(value, fallbackPercent, parameter.Minimum, parameter.Maximum);
}

// The view model's size as the tip's, at least the tip's minimum.
float TipSize(double size) { return BrushTipParameters::Size.AtLeastMinimum(static_cast<float>(Finite(size, 30.0))); }

// Angles are not wrapped: 180 gives pi and 720 gives four pi. A non-finite angle counts as 0.
float Radians(double degrees) { return static_cast<float>(std::numbers::pi * Finite(degrees, 0.0) / 180.0); }

// These styles hide the angle and roundness sliders. A style missing from the list counts as not
// mixing, so a new mixing style has to be added here.
bool IsMixingStyle(BrushStyle style) {
    switch (style) {
        case BrushStyle::WetPaint:
        case BrushStyle::Mixer:
        case BrushStyle::Blender:
        case BrushStyle::Hairy:
        case BrushStyle::Smudge:
        case BrushStyle::PaletteKnife: return true;
        default: return false;
    }
}

// Rests on FlatBrush having the highest value; a style added after it would be refused as a number
// until this line names the new last one.
constexpr int32_t kBrushStyleCount = static_cast<int32_t>(BrushStyle::FlatBrush) + 1;

// A style by member name or decimal value; only defined styles are taken.
std::optional<BrushStyle> ParseBrushStyle(const std::string& text) {
    if (const std::optional<BrushStyle> named = BrushStyleNamed(text)) return named;
    // At most three characters, all of them digits, keep std::stoi from throwing or overflowing.
    // "007" is read as 7, while "-1" and "1000" are refused.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int32_t value = std::stoi(text);
    if (value >= kBrushStyleCount) return std::nullopt;
    return static_cast<BrushStyle>(value);
}

// A section the card lacks becomes a default-constructed one, so the pointer put on the tip is
// never null.
template <typename Section>
std::shared_ptr<const Section> SectionOrNew(const std::shared_ptr<const Section>& section) {
    return section ? section : std::make_shared<const Section>();
}

// Searches the catalog's cards in order and gives null for an unknown id, which
// RestoreBrushPayload takes as having no card to bring back.
std::shared_ptr<BrushCardItem> FindBuiltInCard(const std::string& id) {
    for (const auto& card : BrushCatalog::All())
        if (card->Id() == id) return card;
    return nullptr;
}

}  // namespace

#define ZAMO_COMMAND_OWNER BrushViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_BRUSH_COMMANDS)
#undef ZAMO_COMMAND_OWNER

BrushViewModel::BrushViewModel(EditorContext& context)
    : FeatureViewModel(context), cards_(std::make_unique<BrushCardsViewModel>(*this, context)) {
    context.Offer<BrushViewModel>(*this);
    context.Offer<IBrushSettings>(*this);
    // Each document's engine keeps the last brush it was given; a brush held
    // back during a stroke goes once the document changed.
    FollowDocument([this] { PushBrush(); }, [this] { PushDeferredBrush(); });
    // The brushes panel writes the cards' own filter; this copy follows.
    cardsFilterFollow_ = ScopedSubscription(cards_->PropertyChanged, [this](std::string_view name) {
        if (name == "BrushSearchText") SetBrushSearchText(cards_->BrushSearchText());
        if (name == "BrushCategoryFilter") SetBrushCategoryFilter(cards_->BrushCategoryFilter());
    });
    // The subscription reports only later changes, so the filter the cards already hold is copied
    // once here.
    SetBrushSearchText(cards_->BrushSearchText());
    SetBrushCategoryFilter(cards_->BrushCategoryFilter());
}

// Defined here because the header only forward-declares BrushCardsViewModel, and the unique_ptr
// needs the complete type to delete it.
BrushViewModel::~BrushViewModel() = default;

uint32_t BrushViewModel::BrushColor() const { return Context().Get<IPalette>().BrushColor(); }

ToolsViewModel& BrushViewModel::Tools() const { return Context().Get<ToolsViewModel>(); }

BrushDynamicsViewModel& BrushViewModel::Dynamics() const { return Context().Get<BrushDynamicsViewModel>(); }

void BrushViewModel::CardParametersEdited() {
    PushBrush();
    // The cache may be absent. Its pictures are dropped before the refresh is asked for, since
    // they show the parameters from before the edit.
    if (const auto& previews = cards_->PreviewCache()) previews->InvalidateAll();
    cards_->RefreshSelectedBrushPreviewAsync();
}

void BrushViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The quick options' fixed choices.
    registry.AddComputed("StrokePreviewModeOptions", [] { return BindingValue(StrokePreviewModeOptions()); });
    // The dynamics dialog shows these sliders only for the styles that use them.
    registry.AddComputed("IsSmudgeVisible", [this] { return BindingValue(IsSmudgeVisible()); });
    registry.AddComputed("IsAngleVisible", [this] { return BindingValue(IsAngleVisible()); });
    registry.AddComputed("IsRoundnessVisible", [this] { return BindingValue(IsRoundnessVisible()); });
    registry.AddView<std::vector<BlendMode>>(
        "BrushBlendModeOptions", "std::vector<BlendMode>", []() -> const auto& { return BrushBlendModeOptions(); });
}

void BrushViewModel::RegisterStrokePreviewReadouts(BindingRegistry& registry) {
    using V = BindingValue;
    registry.AddComputed(
        "SelectedStrokePreviewModeOption", [this] { return V(SelectedStrokePreviewModeOption()); }, {},
        [this](const V& option) { SetSelectedStrokePreviewModeOption(std::get<std::string>(option)); });
    // The answer depends on the current tool, so CurrentTool is named as what it follows.
    registry.AddComputed("IsStrokePreviewSelectorVisible", [this] { return V(IsStrokePreviewSelectorVisible()); },
                         {"CurrentTool"});
}

void BrushViewModel::OnBrushSearchTextChanged(const std::string& text) { cards_->SetBrushSearchText(text); }

void BrushViewModel::OnBrushCategoryFilterChanged(const std::string& category) {
    cards_->SetBrushCategoryFilter(category);
}

int32_t BrushViewModel::BrushCardsPerRow(double availableWidth) {
    if (!std::isfinite(availableWidth) || availableWidth <= 0) return 1;
    // The added 2 lets a row be 2 pixels short of a full multiple of 50: a width of 248 gives 5
    // columns, 247 gives 4. A width of 40 gives 0 here, which the last line raises to 1.
    const double columns = std::floor((availableWidth + 2) / 50);
    // Checked while still a double, because converting a value beyond the int32_t range is
    // undefined.
    if (columns >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return std::max(1, static_cast<int32_t>(columns));
}

bool BrushViewModel::UpdateBrushColumns(double availableWidth) {
    const int32_t columns = BrushCardsPerRow(availableWidth);
    if (columns == BrushColumns()) return false;
    SetBrushColumns(columns);
    return true;
}

bool BrushViewModel::AreStyleBrushControlsVisible() const {
    return Tools().CurrentToolSettingsKind() == ToolSettingsKind::Brush && Tools().CurrentTool() != ToolKind::Spray;
}
bool BrushViewModel::IsSmudgeVisible() const { return IsWetBrushStyle(BrushStyle()); }
bool BrushViewModel::IsAngleVisible() const { return !IsMixingStyle(BrushStyle()); }
bool BrushViewModel::IsRoundnessVisible() const { return !IsMixingStyle(BrushStyle()); }

// Works in three layers whose order matters: the properties first, then the card's extras, then
// the spray tool's own values, which must win over the rest. It changes no state, so it can be
// called at any time to see what PushBrush would send.
BrushTip BrushViewModel::BuildBrushTip() const {
    BrushTip tip;
    tip.Style = BrushStyle();
    tip.Size = TipSize(StrokeSize());
    tip.Opacity = Percent(BrushOpacity(), 100.0, BrushTipParameters::Opacity);
    tip.Hardness = Percent(BrushHardness(), 28.8, BrushTipParameters::Hardness);
    tip.Spacing = Percent(BrushSpacing(), 25.0, BrushTipParameters::Spacing);
    tip.Roundness = Percent(BrushRoundness(), 100.0, BrushTipParameters::Roundness);
    tip.Flow = Percent(BrushFlow(), 100.0, BrushTipParameters::Flow);
    tip.ColorVariant = ColorVariant();
    tip.VariantAmount = static_cast<float>(Finite(VariantAmount(), 20.0) / 100.0);
    tip.Angle = Radians(BrushAngle());
    tip.DrawingAngle = false;
    tip.BlendMode = BrushBlendMode();
    tip.TimeEnabled = TimeDynamics();
    tip.TimeSizeStart = Clamped(TimeSizeStart(), 1.0, 0.0f, 2.0f);
    tip.TimeSizeEnd = Clamped(TimeSizeEnd(), 1.0, 0.0f, 2.0f);
    tip.TimeAngleStart = Radians(TimeAngleStart());
    tip.TimeAngleEnd = Radians(TimeAngleEnd());
    tip.RotationRandom = Percent(BrushRotationRandom(), 0.0, 0.0f, 1.0f);
    // Scatter, jitter and density may reach 400 percent here, though a picked card sets scatter
    // and jitter to 100 at most and density to 200 at most.
    tip.Scatter = Percent(BrushScatter(), 0.0, 0.0f, 4.0f);
    tip.Jitter = Percent(BrushJitter(), 0.0, 0.0f, 4.0f);
    tip.Density = Percent(BrushDensity(), 100.0, 0.05f, 4.0f);
    ApplyBrushCardExtrasToTip(tip);
    if (Tools().CurrentTool() == ToolKind::Spray) {
        // Inside this class plain BrushStyle is the property's getter, so the enumeration needs
        // its namespace. The BrushStyle property itself is left alone and applies again under
        // another tool.
        tip.Style = zamo::BrushStyle::Spray;
        tip.Size = TipSize(StrokeSize());
        tip.Spacing = 0.5f;
        tip.SprayParticleSize = Clamped(SprayParticleSize(), 2.0, 1.0f, 20.0f);
        // Clamped and finite before the conversion, which drops the fraction.
        tip.SprayDensity = static_cast<int32_t>(std::clamp(Finite(SprayDensity(), 100.0), 10.0, 1000.0));
    }
    return tip;
}

void BrushViewModel::ApplyBrushCardExtrasToTip(BrushTip& tip) const {
    const BrushCardParameters* e = brushCardExtras_.get();
    if (!e) return;
    // A mask is taken only when it has data and both dimensions are positive; otherwise the tip
    // keeps the mask it was constructed with.
    if (e->TipMask && !e->TipMask->empty() && e->TipMaskWidth > 0 && e->TipMaskHeight > 0) {
        tip.TipMask = *e->TipMask;
        tip.TipMaskWidth = e->TipMaskWidth;
        tip.TipMaskHeight = e->TipMaskHeight;
    }
    // From here on every section and flag is overwritten, including those the card leaves unset,
    // so the tip's own defaults count only when there is no card.
    tip.ShapeDynamics = SectionOrNew(e->ShapeDynamics);
    tip.Scattering = SectionOrNew(e->Scattering);
    tip.Texture = SectionOrNew(e->Texture);
    tip.DualBrush = SectionOrNew(e->DualBrush);
    tip.ColorDynamics = SectionOrNew(e->ColorDynamics);
    tip.Transfer = SectionOrNew(e->Transfer);
    tip.Pose = SectionOrNew(e->Pose);
    tip.Smoothing = SectionOrNew(e->Smoothing);
    tip.Locks = SectionOrNew(e->Locks);
    tip.Mixer = SectionOrNew(e->Mixer);
    tip.Noise = e->Noise;
    tip.WetEdges = e->WetEdges;
    tip.BuildUp = e->BuildUp;
    tip.BuildUpRate = e->BuildUpRate;
    tip.ProtectTexture = e->ProtectTexture;
    tip.SpacingEnabled = e->SpacingEnabled;
    tip.FlipX = e->FlipX;
    tip.FlipY = e->FlipY;
    tip.Aliased = e->Aliased;
    tip.Square = e->Square;
}

void BrushViewModel::PushBrush() {
    const auto engine = Context().ActiveDocument();
    if (!engine || applyingBrushCard_) return;
    // The engine reads the colour and the eraser flag at every dab: a stroke
    // in progress keeps the brush it was begun with, and gets the new one
    // when it ends.
    if (engine->StrokeActive()) {
        // Only the need for a push is noted, not the brush. Several changes during one stroke thus
        // end in a single push, built from the settings as they are then.
        brushPushDeferred_ = true;
        return;
    }
    brushPushDeferred_ = false;
    // The palette's colour is packed as alpha, red, green, blue from the top byte down. 0xFF3366CC
    // gives red 0x33, green 0x66, blue 0xCC and alpha 0xFF, as each cast keeps the low eight bits.
    const uint32_t c = BrushColor();
    const Rgba color{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                     static_cast<uint8_t>(c >> 24)};
    engine->SetBrush(BuildBrushTip(), color, Tools().CurrentTool() == ToolKind::Eraser);
}

void BrushViewModel::PushDeferredBrush() {
    // PushBrush lowers the flag when it sends, so further document changes send nothing until
    // another brush is held back.
    if (brushPushDeferred_) PushBrush();
}

// The stroke size doubles as the size of the four tools below, so an edit under one of them is
// written to that tool too. Under other tools it stays with the brush.
void BrushViewModel::OnStrokeSizeChanged(float value) {
    PushBrush();
    const float size = BrushTipParameters::Size.AtLeastMinimum(value);
    switch (Tools().CurrentTool()) {
        case ToolKind::CloneStamp: Tools().SetCloneSize(size); break;
        case ToolKind::Recolor: Tools().SetRecolorSize(size); break;
        case ToolKind::RedEyeRemoval: Tools().SetRedEyeSize(size); break;
        case ToolKind::SpotRemoval: Tools().SetSpotRemovalSize(size); break;
        default: break;
    }
    OnPropertyChanged("QuickToolSize");
}

void BrushViewModel::OnBrushOpacityChanged(float value) {
    PushBrush();
    // NaN is caught first because std::clamp would hand it back unchanged. The tools get 0 for NaN
    // and 100 for 130.
    const double opacity = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 100.0);
    switch (Tools().CurrentTool()) {
        case ToolKind::Recolor: Tools().SetRecolorOpacity(opacity); break;
        case ToolKind::RedEyeRemoval: Tools().SetRedEyeOpacity(opacity); break;
        case ToolKind::SpotRemoval: Tools().SetSpotRemovalOpacity(opacity); break;
        default: break;
    }
    OnPropertyChanged("QuickToolOpacity");
}

void BrushViewModel::OnBrushStyleChanged(zamo::BrushStyle) {
    // A style set directly paints without the last card's mask and sections;
    // one written while a card is applied keeps them.
    if (!applyingBrushCard_) {
        brushCardExtras_.reset();
        brushCardId_.reset();
        // The dynamics are told as well, so that they do not go on showing sections of a card that
        // no longer applies.
        Dynamics().LoadImportedDynamics(nullptr);
    }
    PushBrush();
    // These three are computed from the style and have no setter to announce them, so they are
    // raised by hand.
    for (std::string_view name : {"IsSmudgeVisible", "IsAngleVisible", "IsRoundnessVisible"}) OnPropertyChanged(name);
}

void BrushViewModel::OnSpeedDynamicsChanged(bool) {
    PushBrush();
    Context().SavePreferences();
}

// BuildBrushTip does not read the stabilizer, so there is no brush to push, only a preference to
// save.
void BrushViewModel::OnStabilizerChanged(bool) { Context().SavePreferences(); }

void BrushViewModel::SelectBrushCard(const std::shared_ptr<BrushCardItem>& item) {
    if (!item) throw ArgumentNullError("item");
    // Holding the pointer keeps this set of parameters alive through all the setters, whose hooks
    // run other code.
    const std::shared_ptr<const BrushCardParameters> p = item->Parameters();
    // The brush tool first: under a tool with a size of its own the card's
    // size and opacity would be that tool's, and the brush would get its own
    // back on the switch instead of the card's.
    Tools().SetCurrentTool(ToolKind::Brush);
    // While this is up the setters' hooks reach PushBrush without sending a half-written brush,
    // and the style hook does not discard the card's extras.
    applyingBrushCard_ = true;
    try {
        // NaN becomes the lower bound here, not the setting's default as in BuildBrushTip.
        const auto clamp = [](double v, double low, double high) {
            return std::isnan(v) ? low : std::clamp(v, low, high);
        };
        SetBrushStyle(item->Style());
        SetStrokeSize(BrushTipParameters::Size.AtLeastMinimum(p->Size));
        SetBrushOpacity(static_cast<float>(clamp(p->Opacity, 0, 100)));
        SetBrushHardness(clamp(p->Hardness, 0, 100));
        SetBrushFlow(clamp(p->Flow, 0, 100));
        SetBrushSpacing(clamp(p->Spacing, 0, 1000));
        SetBrushAngle(clamp(p->Angle, 0, 360));
        SetBrushRoundness(clamp(p->Roundness, 0, 100));
        SetColorVariant(p->ColorVariant);
        SetVariantAmount(clamp(p->VariantAmount, 0, 100));
        // The card holds jitter, scatter and rotation as fractions and the properties hold
        // percentages: 0.25 becomes 25, and 1.5 is cut to 100.
        SetBrushJitter(clamp(static_cast<double>(p->Jitter) * 100, 0, 100));
        SetBrushScatter(clamp(static_cast<double>(p->Scatter) * 100, 0, 100));
        SetBrushRotationRandom(clamp(static_cast<double>(p->RotationRandom) * 100, 0, 100));
        SetBrushDensity(clamp(p->Density, 10, 200));
        SetTimeDynamics(p->TimeEnabled);
        SetTimeSizeStart(clamp(p->TimeSizeStart, 0, 2));
        SetTimeSizeEnd(clamp(p->TimeSizeEnd, 0, 2));
        SetTimeAngleStart(clamp(p->TimeAngleStart, 0, 360));
        SetTimeAngleEnd(clamp(p->TimeAngleEnd, 0, 360));
        // A card without a blend mode leaves the current one in place.
        if (p->BlendMode) SetBrushBlendMode(*p->BlendMode);
    } catch (...) {
        // Left up, the flag would make every later PushBrush return without sending.
        applyingBrushCard_ = false;
        throw;
    }
    applyingBrushCard_ = false;
    brushCardExtras_ = p;
    brushCardId_ = item->Id();
    Dynamics().LoadImportedDynamics(p);
    Dynamics().RebaseDynamicsDialogSession(p);
    // Comes last because the tip takes its mask and sections from brushCardExtras_, and because
    // PushBrush does nothing until the flag is down.
    PushBrush();
}

void BrushViewModel::SelectBrushStyle(const std::string& styleName) {
    // Text that is neither a style's name nor a valid number is ignored, leaving style and tool as
    // they were.
    if (const std::optional<zamo::BrushStyle> style = ParseBrushStyle(styleName)) SelectBrushStyle(*style);
}

void BrushViewModel::SelectBrushStyle(zamo::BrushStyle style) {
    SetBrushStyle(style);
    Tools().SetCurrentTool(ToolKind::Brush);
    // The tip and the eraser flag depend on the current tool, so the brush is sent once more after
    // the switch: a push from the style's setter would still have been built for the previous
    // tool.
    PushBrush();
}

RelayCommand<std::string>& BrushViewModel::SelectBrushStyleCommand() {
    return LazyCommand(selectBrushStyleCommand_, this,
                       static_cast<void (BrushViewModel::*)(const std::string&)>(&BrushViewModel::SelectBrushStyle),
                       nullptr);
}

const std::vector<BlendMode>& BrushViewModel::BrushBlendModeOptions() {
    static const std::vector<BlendMode> options = [] {
        std::vector<BlendMode> modes;
        // Counts from 0 up to PassThrough, so a mode with a higher value would not be offered. The
        // list is built on first use and then shared.
        for (int32_t v = 0; v < static_cast<int32_t>(BlendMode::PassThrough); ++v)
            modes.push_back(static_cast<BlendMode>(v));
        return modes;
    }();
    return options;
}

Task<> BrushViewModel::ImportBrushes() { return cards_->ImportBrushes(); }

Task<> BrushViewModel::SaveCurrentBrushAs() { return cards_->SaveCurrentBrushAs(); }

// ---- What the tools show and record of the brush ----

void BrushViewModel::ShowStrokeSize(float value) {
    // Past the setter: the tool's own size must not be written back into it.
    StrokeSize_ = value;
    // Writing the field directly also skips OnStrokeSizeChanged's push, so showing a size sends
    // nothing to the engine.
    OnPropertyChanged("StrokeSize");
}

void BrushViewModel::ShowBrushOpacity(float value) {
    BrushOpacity_ = value;
    OnPropertyChanged("BrushOpacity");
}

BrushPayload BrushViewModel::CaptureBrushPayload() const {
    BrushPayload brush;
    brush.Style = BrushStyle();
    brush.Size = StrokeSize();
    brush.Opacity = RecentToolsViewModel::SnapshotFraction(BrushOpacity(), 1.0f);
    brush.Hardness = RecentToolsViewModel::SnapshotFraction(BrushHardness(), 1.0f);
    brush.Flow = RecentToolsViewModel::SnapshotFraction(BrushFlow(), 1.0f);
    brush.Spacing = RecentToolsViewModel::SnapshotFraction(BrushSpacing(), 10.0f);
    brush.ColorVariant = ColorVariant();
    // Recorded as a fraction, 20 percent as 0.2, which RestoreBrushPayload multiplies by 100
    // again. Size and angle are recorded in their own units.
    brush.VariantAmount = static_cast<float>(VariantAmount() / 100.0);
    brush.Angle = static_cast<float>(BrushAngle());
    // The card is recorded too, so that restoring brings back its tip and
    // sections, not only the numbers.
    brush.PresetId = brushCardId_;
    return brush;
}

void BrushViewModel::RestoreBrushPayload(const BrushPayload& payload) {
    // The card first, when it still exists: its mask and sections come back
    // with it, and the recorded numbers then override the card's.
    const std::shared_ptr<BrushCardItem> card = payload.PresetId ? FindBuiltInCard(*payload.PresetId) : nullptr;
    // A card whose style differs from the recorded one is not picked, as its mask and sections
    // would belong to another brush.
    if (card && card->Style() == payload.Style) {
        // SelectBrushCard switches to the brush tool, so the tool in use is remembered and put
        // back afterwards.
        const ToolKind tool = Tools().CurrentTool();
        SelectBrushCard(card);
        Tools().SetCurrentTool(tool);
        // SelectBrushCard has lowered the flag by now. It goes up again so that writing the
        // recorded style does not discard the extras just brought back.
        applyingBrushCard_ = true;
    }
    try {
        SetBrushStyle(payload.Style);
        SetStrokeSize(payload.Size);
        SetBrushOpacity(payload.Opacity * 100.0f);
        SetBrushHardness(static_cast<double>(payload.Hardness) * 100.0);
        SetBrushFlow(static_cast<double>(payload.Flow) * 100.0);
        SetBrushSpacing(static_cast<double>(payload.Spacing) * 100.0);
        SetColorVariant(payload.ColorVariant);
        SetVariantAmount(static_cast<double>(payload.VariantAmount) * 100.0);
        SetBrushAngle(payload.Angle);
    } catch (...) {
        // Lowered before the error travels on, so that a failed restore does not block later
        // pushes.
        applyingBrushCard_ = false;
        throw;
    }
    applyingBrushCard_ = false;
}

}  // namespace zamo
