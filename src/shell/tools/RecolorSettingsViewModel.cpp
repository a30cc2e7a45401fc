/*
 * Turns the recolor options into an engine config and keeps the properties derived from them in
 * step. Mode, sample size, source colour and notice are each stored once. The brush and flood
 * toggles, the displayed sample size and the source label are computed from them, and the change
 * hooks announce those names to the bindings. Size and opacity are read from the tools view model
 * when the config is built.
 */
#include "shell/tools/RecolorSettingsViewModel.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Uses the low eight bits alone, so callers may pass a shifted colour unmasked: 0xFF33 gives "33".
std::string Hex2(uint32_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
}

}  // namespace

#define ZAMO_COMMAND_OWNER RecolorSettingsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_RECOLOR_SETTINGS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

void RecolorSettingsViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
}

RecolorConfig RecolorSettingsViewModel::BuildRecolorConfig() const {
    RecolorConfig config;
    // The size is raised to at least 1 here, whatever the tools feature holds.
    config.Size = std::max(1.0f, tools_.RecolorSize());
    config.Opacity = ToolSettingsText::PercentFraction(tools_.RecolorOpacity());
    config.Hardness = ToolSettingsText::PercentFraction(RecolorHardness());
    config.Tolerance = ToolSettingsText::PercentFraction(RecolorTolerance());
    config.Mode = RecolorMode();
    config.SampleSize = RecolorSampleSize();
    config.PreserveAlpha = RecolorPreserveAlpha();
    config.Contiguous = RecolorContiguous();
    config.SingleSample = RecolorSingleSample();
    config.CompletePartial = RecolorCompletePartial();
    return config;
}

void RecolorSettingsViewModel::SetRecolorBrushMode(bool value) {
    // A false is ignored: switching one toggle off leaves the mode alone until the other is
    // switched on.
    if (value) SetRecolorMode(0);
}

void RecolorSettingsViewModel::SetRecolorFloodMode(bool value) {
    if (value) SetRecolorMode(1);
}

void RecolorSettingsViewModel::OnRecolorModeChanged(int32_t) {
    OnPropertyChanged("RecolorBrushMode");
    OnPropertyChanged("RecolorFloodMode");
}

void RecolorSettingsViewModel::SetRecolorSampleSizeDisplay(double value) {
    // NaN needs its own test because it compares false with 1. A rejected entry keeps the current
    // size.
    if (std::isnan(value) || value < 1) return;
    // Saturates before the cap, since a plain cast of an oversized double is undefined: 7.9
    // becomes 7 and 1e12 ends at 31.
    const int32_t whole = SaturatingCast<int32_t>(std::trunc(value));
    SetRecolorSampleSize(ToolSettingsText::NormalizeRecolorSampleSize(std::min(whole, 31)));
}

void RecolorSettingsViewModel::OnRecolorSampleSizeChanged(uint32_t) { OnPropertyChanged("RecolorSampleSizeDisplay"); }

void RecolorSettingsViewModel::RecolorSetSampleSize(const std::string& parameter) {
    // Text that does not parse as an integer changes nothing.
    if (const std::optional<int32_t> value = ParseInt32Invariant(parameter))
        SetRecolorSampleSize(ToolSettingsText::NormalizeRecolorSampleSize(*value));
}

bool RecolorSettingsViewModel::RecolorHasSource() const {
    return RecolorSourceColor() != ToolSettingsText::NoRecolorSource;
}

std::string RecolorSettingsViewModel::RecolorSourceLabel() const {
    if (!RecolorHasSource()) return "auto (click point)";
    const uint32_t c = RecolorSourceColor();
    // The alpha is left out: 0xFF3366CC reads "#3366CC".
    return "#" + Hex2(c >> 16) + Hex2(c >> 8) + Hex2(c);
}

void RecolorSettingsViewModel::OnRecolorSourceColorChanged(uint32_t) {
    OnPropertyChanged("RecolorHasSource");
    OnPropertyChanged("RecolorSourceLabel");
}

void RecolorSettingsViewModel::OnRecolorNoticeChanged(const std::string&) { OnPropertyChanged("RecolorHasNotice"); }

void RecolorSettingsViewModel::RecolorClearSource() {
    SetRecolorSourceColor(ToolSettingsText::NoRecolorSource);
    SetStatusMessage("Recolor source cleared");
}

void RecolorSettingsViewModel::LockRecolorSource(uint32_t argb) {
    // The alpha is forced to opaque, so 0x003366CC is stored as 0xFF3366CC. It is stored first
    // because the status text below reads the label back from it.
    SetRecolorSourceColor(argb | 0xFF000000u);
    SetRecolorNotice(std::string());
    SetStatusMessage(I18n::T("Code.Status.RecolorSourceSetTo0", RecolorSourceLabel()));
}

void RecolorSettingsViewModel::ReportRecolorResult(std::optional<int32_t> errorKind) {
    // Unlike the clone notice, the status line is left as it is.
    SetRecolorNotice(errorKind ? ToolSettingsText::RecolorErrorMessage(*errorKind) : std::string());
}

}  // namespace zamo
