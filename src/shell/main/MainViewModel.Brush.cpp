#include "shell/main/MainViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/settings/ColorText.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

void MainViewModel::OnCanvasColorPicked(const PixelBytes& pixel) {
    ColorsFeature().SetBrushColor(ArgbFromRgba(pixel));
    BrushFeature().PushBrush();
}

void MainViewModel::ResetToolSettings() {
    ToolSettingsViewModel& settings = ToolSettingsFeature();
    BrushViewModel& brush = BrushFeature();
    brush.SetBrushHardness(28.8);
    brush.SetBrushFlow(100);
    brush.SetBrushSpacing(25);
    brush.SetBrushSmudge(26.8);
    brush.SetBrushAngle(0);
    brush.SetBrushRoundness(100);
    brush.SetBrushBlendMode(BlendMode::Normal);
    brush.SetSpeedDynamics(false);
    brush.SetDynamicsAmount(25);
    brush.SetStabilizer(false);
    brush.SetStabilizerAmount(50);
    brush.SetColorVariant(false);
    brush.SetVariantAmount(20);
    brush.SetSprayParticleSize(2);
    brush.SetSprayDensity(100);
    ToolsFeature().SetCloneSize(40);
    ToolsFeature().SetCloneOpacity(100);
    settings.Clone().SetCloneSmooth(0);
    settings.Clone().SetCloneAligned(true);
    settings.Clone().SetCloneMirrorX(false);
    settings.Clone().SetCloneMirrorY(false);
    settings.Clone().SetCloneColorMatch(false);
    settings.Clone().SetCloneSnapshotOnCtrlAltOnly(false);
    settings.Clone().SetCloneColorVariation(false);
    settings.Clone().SetCloneVariationAmount(0);
    settings.Clone().SetCloneSourceAngle(0);
    settings.Clone().SetCloneSourceScale(100);
    ToolsFeature().SetRecolorSize(40);
    ToolsFeature().SetRecolorOpacity(100);
    settings.Recolor().SetRecolorHardness(45);
    settings.Recolor().SetRecolorTolerance(59.5);
    settings.Recolor().SetRecolorMode(0);
    settings.Recolor().SetRecolorPreserveAlpha(true);
    settings.Recolor().SetRecolorContiguous(true);
    settings.Recolor().SetRecolorSingleSample(true);
    settings.Recolor().SetRecolorCompletePartial(true);
    settings.Recolor().SetRecolorSampleSize(3);
    settings.Recolor().SetRecolorSourceColor(ToolSettingsText::NoRecolorSource);
    settings.Recolor().SetRecolorNotice(std::string());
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
    brush.PushBrush();
}

void MainViewModel::RestoreBrushPreferences() {
    BrushFeature().SetSpeedDynamics(preferences_.SpeedDynamics);
    BrushFeature().SetStabilizer(preferences_.Stabilizer);
    if (const std::optional<uint32_t> color = ParseColorText(preferences_.PrimaryColorHex.value_or("")))
        ColorsFeature().SetBrushColor(*color);
    if (const std::optional<uint32_t> color = ParseColorText(preferences_.SecondaryColorHex.value_or("")))
        ColorsFeature().SetSecondaryColor(*color);
    ColorsFeature().SetIsColorPaletteExpanded(preferences_.IsColorPaletteExpanded);
    ToolSettingsFeature().SetSelectionAntiAlias(preferences_.SelectionAntiAlias);
    ColorsFeature().RestoreSwatchSets(preferences_.SwatchSets);
}

void MainViewModel::StoreBrushPreferences(AppPreferencesData& record) const {
    record.SpeedDynamics = BrushFeature().SpeedDynamics();
    record.Stabilizer = BrushFeature().Stabilizer();
    const ColorsViewModel& colors = ColorsFeature();
    record.PrimaryColorHex = FormatArgbHex(colors.BrushColor());
    record.SecondaryColorHex = FormatArgbHex(colors.SecondaryColor());
    record.IsColorPaletteExpanded = colors.IsColorPaletteExpanded();
    record.SelectionAntiAlias = ToolSettingsFeature().SelectionAntiAlias();
    record.SwatchSets.emplace();
    for (const SwatchSetData& set : colors.SwatchSets()) record.SwatchSets->push_back(set);
}

}  // namespace zamo
