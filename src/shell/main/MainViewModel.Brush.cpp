#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Errors.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/color/ColorText.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Non-finite settings (typed input, stored files, scripts) fall back to the
// setting's default before any clamp: NaN passes every comparison.
double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

float Clamped(double value, double fallback, float low, float high) {
    return std::clamp(static_cast<float>(Finite(value, fallback)), low, high);
}

float Percent(double value, double fallbackPercent, float low, float high) {
    return Clamped(Finite(value, fallbackPercent) / 100.0, fallbackPercent / 100.0, low, high);
}

float Radians(double degrees) { return static_cast<float>(std::numbers::pi * Finite(degrees, 0.0) / 180.0); }

float AtLeastOne(double size, double fallback) {
    const double finite = Finite(size, fallback);
    return finite < 1.0 ? 1.0f : static_cast<float>(finite);
}

bool IsWetStyle(BrushStyle style) {
    switch (style) {
        case BrushStyle::Oil:
        case BrushStyle::Watercolor:
        case BrushStyle::WetPaint:
        case BrushStyle::Bristle:
        case BrushStyle::Mixer:
        case BrushStyle::Blender:
        case BrushStyle::Hairy:
        case BrushStyle::Smudge:
        case BrushStyle::PaletteKnife:
        case BrushStyle::DryBrush:
        case BrushStyle::RoundFan:
        case BrushStyle::FlatBrush: return true;
        default: return false;
    }
}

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

constexpr int32_t kBrushStyleCount = static_cast<int32_t>(BrushStyle::FlatBrush) + 1;

// A style by member name or decimal value; only defined styles are taken.
std::optional<BrushStyle> ParseBrushStyle(const std::string& text) {
    for (int32_t v = 0; v < kBrushStyleCount; ++v)
        if (BrushStyleName(static_cast<BrushStyle>(v)) == text) return static_cast<BrushStyle>(v);
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int32_t value = std::stoi(text);
    if (value >= kBrushStyleCount) return std::nullopt;
    return static_cast<BrushStyle>(value);
}

template <typename Section>
std::shared_ptr<const Section> SectionOrNew(const std::shared_ptr<const Section>& section) {
    return section ? section : std::make_shared<const Section>();
}

}  // namespace

bool MainViewModel::AreStyleBrushControlsVisible() const {
    return ToolsFeature().CurrentToolSettingsKind() == ToolSettingsKind::Brush &&
           ToolsFeature().CurrentTool() != ToolKind::Spray;
}
bool MainViewModel::IsSmudgeVisible() const { return IsWetStyle(BrushStyle()); }
bool MainViewModel::IsAngleVisible() const { return !IsMixingStyle(BrushStyle()); }
bool MainViewModel::IsRoundnessVisible() const { return !IsMixingStyle(BrushStyle()); }

BrushTip MainViewModel::BuildBrushTip() const {
    BrushTip tip;
    tip.Style = BrushStyle();
    tip.Size = AtLeastOne(StrokeSize(), 30.0);
    tip.Opacity = Percent(BrushOpacity(), 100.0, 0.01f, 1.0f);
    tip.Hardness = Percent(BrushHardness(), 28.8, 0.01f, 1.0f);
    tip.Spacing = Percent(BrushSpacing(), 25.0, 0.01f, 10.0f);
    tip.Roundness = Percent(BrushRoundness(), 100.0, 0.01f, 1.0f);
    tip.Flow = Percent(BrushFlow(), 100.0, 0.01f, 1.0f);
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
    tip.Scatter = Percent(BrushScatter(), 0.0, 0.0f, 4.0f);
    tip.Jitter = Percent(BrushJitter(), 0.0, 0.0f, 4.0f);
    tip.Density = Percent(BrushDensity(), 100.0, 0.05f, 4.0f);
    ApplyBrushCardExtrasToTip(tip);
    if (ToolsFeature().CurrentTool() == ToolKind::Spray) {
        tip.Style = zamo::BrushStyle::Spray;
        tip.Size = AtLeastOne(StrokeSize(), 30.0);
        tip.Spacing = 0.5f;
        tip.SprayParticleSize = Clamped(SprayParticleSize(), 2.0, 1.0f, 20.0f);
        // Clamped and finite before the conversion, which drops the fraction.
        tip.SprayDensity = static_cast<int32_t>(std::clamp(Finite(SprayDensity(), 100.0), 10.0, 1000.0));
    }
    return tip;
}

void MainViewModel::ApplyBrushCardExtrasToTip(BrushTip& tip) const {
    const BrushCardParameters* e = brushCardExtras_.get();
    if (!e) return;
    if (e->TipMask && !e->TipMask->empty() && e->TipMaskWidth > 0 && e->TipMaskHeight > 0) {
        tip.TipMask = *e->TipMask;
        tip.TipMaskWidth = e->TipMaskWidth;
        tip.TipMaskHeight = e->TipMaskHeight;
    }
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

void MainViewModel::PushBrush() {
    const auto engine = ActiveEngine();
    if (!engine || applyingBrushCard_) return;
    // The engine reads the colour and the eraser flag at every dab: a stroke
    // in progress keeps the brush it was begun with, and gets the new one
    // when it ends.
    if (engine->StrokeActive()) {
        brushPushDeferred_ = true;
        return;
    }
    brushPushDeferred_ = false;
    const uint32_t c = ColorsFeature().BrushColor();
    const Rgba color{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                     static_cast<uint8_t>(c >> 24)};
    engine->SetBrush(BuildBrushTip(), color, ToolsFeature().CurrentTool() == ToolKind::Eraser);
}

void MainViewModel::PushDeferredBrush() {
    if (brushPushDeferred_) PushBrush();
}

uint32_t MainViewModel::BrushColorFromRgba(const std::array<uint8_t, 4>& rgba) {
    return (uint32_t{rgba[3]} << 24) | (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
}

void MainViewModel::OnCanvasColorPicked(const PixelBytes& pixel) {
    ColorsFeature().SetBrushColor(BrushColorFromRgba(pixel));
    PushBrush();
}

void MainViewModel::OnStrokeSizeChanged(float value) {
    PushBrush();
    const float size = value >= 1.0f ? value : 1.0f;
    switch (ToolsFeature().CurrentTool()) {
        case ToolKind::CloneStamp: ToolsFeature().SetCloneSize(size); break;
        case ToolKind::Recolor: ToolsFeature().SetRecolorSize(size); break;
        case ToolKind::RedEyeRemoval: ToolsFeature().SetRedEyeSize(size); break;
        case ToolKind::SpotRemoval: ToolsFeature().SetSpotRemovalSize(size); break;
        default: break;
    }
    OnPropertyChanged("QuickToolSize");
}

void MainViewModel::OnBrushOpacityChanged(float value) {
    PushBrush();
    const double opacity = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 100.0);
    switch (ToolsFeature().CurrentTool()) {
        case ToolKind::Recolor: ToolsFeature().SetRecolorOpacity(opacity); break;
        case ToolKind::RedEyeRemoval: ToolsFeature().SetRedEyeOpacity(opacity); break;
        case ToolKind::SpotRemoval: ToolsFeature().SetSpotRemovalOpacity(opacity); break;
        default: break;
    }
    OnPropertyChanged("QuickToolOpacity");
}

void MainViewModel::OnBrushStyleChanged(zamo::BrushStyle) {
    // A style set directly paints without the last card's mask and sections;
    // one written while a card is applied keeps them.
    if (!applyingBrushCard_) {
        brushCardExtras_.reset();
        brushCardId_.reset();
        BrushDynamicsFeature().LoadImportedDynamics(nullptr);
    }
    PushBrush();
    for (std::string_view name : {"IsSmudgeVisible", "IsAngleVisible", "IsRoundnessVisible"}) OnPropertyChanged(name);
}

void MainViewModel::OnSpeedDynamicsChanged(bool) {
    PushBrush();
    SaveAppPreferences();
}

void MainViewModel::OnStabilizerChanged(bool) { SaveAppPreferences(); }

void MainViewModel::SelectBrushCard(const std::shared_ptr<BrushCardItem>& item) {
    if (!item) throw ArgumentNullError("item");
    const std::shared_ptr<const BrushCardParameters> p = item->Parameters();
    applyingBrushCard_ = true;
    try {
        const auto clamp = [](double v, double low, double high) {
            return std::isnan(v) ? low : std::clamp(v, low, high);
        };
        SetBrushStyle(item->Style());
        SetStrokeSize(p->Size >= 1.0f ? p->Size : 1.0f);
        SetBrushOpacity(static_cast<float>(clamp(p->Opacity, 0, 100)));
        SetBrushHardness(clamp(p->Hardness, 0, 100));
        SetBrushFlow(clamp(p->Flow, 0, 100));
        SetBrushSpacing(clamp(p->Spacing, 0, 1000));
        SetBrushAngle(clamp(p->Angle, 0, 360));
        SetBrushRoundness(clamp(p->Roundness, 0, 100));
        SetColorVariant(p->ColorVariant);
        SetVariantAmount(clamp(p->VariantAmount, 0, 100));
        SetBrushJitter(clamp(static_cast<double>(p->Jitter) * 100, 0, 100));
        SetBrushScatter(clamp(static_cast<double>(p->Scatter) * 100, 0, 100));
        SetBrushRotationRandom(clamp(static_cast<double>(p->RotationRandom) * 100, 0, 100));
        SetBrushDensity(clamp(p->Density, 10, 200));
        SetTimeDynamics(p->TimeEnabled);
        SetTimeSizeStart(clamp(p->TimeSizeStart, 0, 2));
        SetTimeSizeEnd(clamp(p->TimeSizeEnd, 0, 2));
        SetTimeAngleStart(clamp(p->TimeAngleStart, 0, 360));
        SetTimeAngleEnd(clamp(p->TimeAngleEnd, 0, 360));
    } catch (...) {
        applyingBrushCard_ = false;
        throw;
    }
    applyingBrushCard_ = false;
    brushCardExtras_ = p;
    brushCardId_ = item->Id();
    BrushDynamicsFeature().LoadImportedDynamics(p);
    BrushDynamicsFeature().RebaseDynamicsDialogSession(p);
    ToolsFeature().SetCurrentTool(ToolKind::Brush);
    PushBrush();
}

void MainViewModel::SelectBrushStyle(const std::string& styleName) {
    if (const std::optional<zamo::BrushStyle> style = ParseBrushStyle(styleName)) SelectBrushStyle(*style);
}

void MainViewModel::SelectBrushStyle(zamo::BrushStyle style) {
    SetBrushStyle(style);
    ToolsFeature().SetCurrentTool(ToolKind::Brush);
    PushBrush();
}

RelayCommand<std::string>& MainViewModel::SelectBrushStyleCommand() {
    return LazyCommand(selectBrushStyleCommand_, this,
                       static_cast<void (MainViewModel::*)(const std::string&)>(&MainViewModel::SelectBrushStyle),
                       nullptr);
}

void MainViewModel::ResetToolSettings() {
    ToolSettingsViewModel& settings = ToolSettingsFeature();
    SetBrushHardness(28.8);
    SetBrushFlow(100);
    SetBrushSpacing(25);
    SetBrushSmudge(26.8);
    SetBrushAngle(0);
    SetBrushRoundness(100);
    SetBrushBlendMode(BlendMode::Normal);
    SetSpeedDynamics(false);
    SetDynamicsAmount(25);
    SetStabilizer(false);
    SetStabilizerAmount(50);
    SetColorVariant(false);
    SetVariantAmount(20);
    SetSprayParticleSize(2);
    SetSprayDensity(100);
    ToolsFeature().SetCloneSize(40);
    ToolsFeature().SetCloneOpacity(100);
    settings.SetCloneSmooth(0);
    settings.SetCloneAligned(true);
    settings.SetCloneMirrorX(false);
    settings.SetCloneMirrorY(false);
    settings.SetCloneColorMatch(false);
    settings.SetCloneSnapshotOnCtrlAltOnly(false);
    settings.SetCloneColorVariation(false);
    settings.SetCloneVariationAmount(0);
    settings.SetCloneSourceAngle(0);
    settings.SetCloneSourceScale(100);
    ToolsFeature().SetRecolorSize(40);
    ToolsFeature().SetRecolorOpacity(100);
    settings.SetRecolorHardness(45);
    settings.SetRecolorTolerance(59.5);
    settings.SetRecolorMode(0);
    settings.SetRecolorPreserveAlpha(true);
    settings.SetRecolorContiguous(true);
    settings.SetRecolorSingleSample(true);
    settings.SetRecolorCompletePartial(true);
    settings.SetRecolorSampleSize(3);
    settings.SetRecolorSourceColor(ToolSettingsText::NoRecolorSource);
    settings.SetRecolorNotice(std::string());
    settings.SetGradientKind(0);
    ToolsFeature().SetGradientOpacity(100);
    ToolsFeature().SetRedEyeSize(20);
    ToolsFeature().SetRedEyeOpacity(100);
    ToolsFeature().SetRedEyeTolerance(20);
    ToolsFeature().SetSpotRemovalSize(20);
    ToolsFeature().SetSpotRemovalOpacity(100);
    ToolsFeature().SetFloodFillTolerance(32);
    ToolsFeature().SetMagicWandTolerance(32);
    settings.SetSelectionAntiAlias(true);
    ToolsFeature().SetSelectionContiguous(true);
    ToolsFeature().SetTextToolSize(32);
    settings.SetTextToolFont(ToolSettingsText::ResolveDefaultTextFont(settings.TextFontOptions()));
    PushBrush();
}

const std::vector<BlendMode>& MainViewModel::BrushBlendModeOptions() {
    static const std::vector<BlendMode> options = [] {
        std::vector<BlendMode> modes;
        for (int32_t v = 0; v < static_cast<int32_t>(BlendMode::PassThrough); ++v)
            modes.push_back(static_cast<BlendMode>(v));
        return modes;
    }();
    return options;
}

void MainViewModel::RestoreBrushPreferences() {
    SetSpeedDynamics(preferences_.SpeedDynamics);
    SetStabilizer(preferences_.Stabilizer);
    if (const std::optional<uint32_t> color = ParseColorText(preferences_.PrimaryColorHex.value_or("")))
        ColorsFeature().SetBrushColor(*color);
    if (const std::optional<uint32_t> color = ParseColorText(preferences_.SecondaryColorHex.value_or("")))
        ColorsFeature().SetSecondaryColor(*color);
    ColorsFeature().SetIsColorPaletteExpanded(preferences_.IsColorPaletteExpanded);
    ToolSettingsFeature().SetSelectionAntiAlias(preferences_.SelectionAntiAlias);
    ColorsFeature().RestoreSwatchSets(preferences_.SwatchSets);
}

void MainViewModel::StoreBrushPreferences(AppPreferencesData& record) const {
    record.SpeedDynamics = SpeedDynamics();
    record.Stabilizer = Stabilizer();
    const ColorsViewModel& colors = ColorsFeature();
    record.PrimaryColorHex = FormatArgbHex(colors.BrushColor());
    record.SecondaryColorHex = FormatArgbHex(colors.SecondaryColor());
    record.IsColorPaletteExpanded = colors.IsColorPaletteExpanded();
    record.SelectionAntiAlias = ToolSettingsFeature().SelectionAntiAlias();
    record.SwatchSets.emplace();
    for (const SwatchSetData& set : colors.SwatchSets()) record.SwatchSets->push_back(set);
}

}  // namespace zamo
