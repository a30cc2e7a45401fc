/*
 * Writes a color picked on the canvas into the brush, and puts the options of the tools back to
 * fixed defaults. The values go through the setters of the feature view models that own them, and
 * both methods finish with PushBrush, after the new values have been set.
 */
#include "shell/main/MainViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/settings/ColorText.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

// The color feature takes one packed ARGB value, so the picked RGBA bytes are converted first. The
// push has to follow the color change, or it would run with the old color.
void MainViewModel::OnCanvasColorPicked(const PixelBytes& pixel) {
    Features().ColorsFeature().SetBrushColor(ArgbFromRgba(pixel));
    Features().BrushFeature().PushBrush();
}

// Resets a fixed list of options. No call here sets the brush's size, opacity or color, so those
// are not part of the reset. An option added to a tool needs its own line here to be included.
void MainViewModel::ResetToolSettings() {
    ToolSettingsViewModel& settings = Features().ToolSettingsFeature();
    BrushViewModel& brush = Features().BrushFeature();
    brush.SetBrushHardness(28.8);
    brush.SetBrushFlow(100);
    brush.SetBrushSpacing(25);
    brush.SetBrushSmudge(26.8);
    brush.SetBrushAngle(0);
    brush.SetBrushRoundness(100);
    brush.SetBrushBlendMode(BlendMode::Normal);
    // The switches go off, yet their amounts are reset as well. Turning one on later starts from
    // its default: 25 for dynamics, 50 for the stabilizer and 20 for the color variant.
    brush.SetSpeedDynamics(false);
    brush.SetDynamicsAmount(25);
    brush.SetStabilizer(false);
    brush.SetStabilizerAmount(50);
    brush.SetColorVariant(false);
    brush.SetVariantAmount(20);
    brush.SetSprayParticleSize(2);
    brush.SetSprayDensity(100);
    // A tool's options are split between two owners: size and opacity are set on the tools
    // feature, the rest on the clone settings. The recolor tool below is divided in the same way.
    Features().ToolsFeature().SetCloneSize(40);
    Features().ToolsFeature().SetCloneOpacity(100);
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
    Features().ToolsFeature().SetRecolorSize(40);
    Features().ToolsFeature().SetRecolorOpacity(100);
    settings.Recolor().SetRecolorHardness(45);
    settings.Recolor().SetRecolorTolerance(59.5);
    settings.Recolor().SetRecolorMode(0);
    settings.Recolor().SetRecolorPreserveAlpha(true);
    settings.Recolor().SetRecolorContiguous(true);
    settings.Recolor().SetRecolorSingleSample(true);
    settings.Recolor().SetRecolorCompletePartial(true);
    settings.Recolor().SetRecolorSampleSize(3);
    // Forgets the source color along with the numbers, so the next use does not go on matching a
    // color from before the reset.
    settings.Recolor().SetRecolorSourceColor(ToolSettingsText::NoRecolorSource);
    // Cleared after the other recolor options, so an earlier notice does not outlast the settings
    // it was about.
    settings.Recolor().SetRecolorNotice(std::string());
    settings.SetGradientKind(0);
    Features().ToolsFeature().SetGradientOpacity(100);
    Features().ToolsFeature().SetRedEyeSize(20);
    Features().ToolsFeature().SetRedEyeOpacity(100);
    Features().ToolsFeature().SetRedEyeTolerance(20);
    Features().ToolsFeature().SetSpotRemovalSize(20);
    Features().ToolsFeature().SetSpotRemovalOpacity(100);
    // Fill and magic wand start from the same tolerance but keep separate values, so changing one
    // default does not change the other.
    Features().ToolsFeature().SetFloodFillTolerance(32);
    Features().ToolsFeature().SetMagicWandTolerance(32);
    settings.SetSelectionAntiAlias(true);
    Features().ToolsFeature().SetSelectionContiguous(true);
    Features().ToolsFeature().SetTextToolSize(32);
    // Chosen from the fonts on offer instead of by a fixed name, since the set of fonts differs
    // between systems.
    settings.SetTextToolFont(ToolSettingsText::ResolveDefaultTextFont(settings.TextFontOptions()));
    // One push after all the brush setters, so that it carries the complete set of defaults.
    brush.PushBrush();
}

}  // namespace zamo
