/*
 * Exposes the stroke preview mode both as an enum and as display text. The mode itself lives in
 * StrokeRealtimePolicy, not in the view model, so both getters read it there and both setters end
 * in SetSelectedStrokePreviewMode, which notifies and saves. Restoring and storing copy the
 * policy's values from and to the preferences record.
 */
#include "shell/main/MainViewModel.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

StrokePreviewMode MainViewModel::SelectedStrokePreviewMode() const { return StrokeRealtimePolicy::Mode(); }

void MainViewModel::SetSelectedStrokePreviewMode(StrokePreviewMode mode) {
    // An unchanged mode stops here, so a binding that writes the same value back causes no further
    // notification or save.
    if (mode == StrokeRealtimePolicy::Mode()) return;
    StrokeRealtimePolicy::SetMode(mode);
    OnPropertyChanged("SelectedStrokePreviewMode");
    OnPropertyChanged("SelectedStrokePreviewModeOption");
    SaveAppPreferences();
}

const std::vector<std::string>& MainViewModel::StrokePreviewModeOptions() {
    static const std::vector<std::string> options = {"Auto", "Fast Preview", "Line", "Normal"};
    return options;
}

std::string MainViewModel::SelectedStrokePreviewModeOption() const {
    switch (StrokeRealtimePolicy::Mode()) {
        case StrokePreviewMode::FastPreview: return "Fast Preview";
        case StrokePreviewMode::Line: return "Line";
        case StrokePreviewMode::Normal: return "Normal";
        default: return "Auto";
    }
}

// The match is exact and case-sensitive, so these texts must stay equal to those in the options
// list and the getter. No value, "Auto" and unknown text all select Auto.
void MainViewModel::SetSelectedStrokePreviewModeOption(const std::optional<std::string>& option) {
    StrokePreviewMode mode = StrokePreviewMode::Auto;
    if (option == "Fast Preview")
        mode = StrokePreviewMode::FastPreview;
    else if (option == "Line")
        mode = StrokePreviewMode::Line;
    else if (option == "Normal")
        mode = StrokePreviewMode::Normal;
    SetSelectedStrokePreviewMode(mode);
}

bool MainViewModel::IsStrokePreviewSelectorVisible() const {
    const ToolKind tool = ToolsFeature().CurrentTool();
    return ToolsFeature().CurrentToolSettingsKind() == ToolSettingsKind::Brush || tool == ToolKind::Eraser ||
           tool == ToolKind::CloneStamp || tool == ToolKind::Recolor;
}

void MainViewModel::RestoreStrokePreviewPreferences() {
    // Goes straight to the policy instead of the setter, so loading preferences does not save them
    // again.
    StrokeRealtimePolicy::ApplyPreferences(preferences_.CustomLargeCanvasPixels, preferences_.CustomLargeLayerCount,
                                           preferences_.CalibratedBaselineMs, preferences_.StrokePreviewMode);
    OnPropertyChanged("SelectedStrokePreviewMode");
    OnPropertyChanged("SelectedStrokePreviewModeOption");
}

void MainViewModel::StoreStrokePreviewPreferences(AppPreferencesData& record) const {
    record.CustomLargeCanvasPixels = StrokeRealtimePolicy::ConfiguredLargeCanvasPixels();
    record.CustomLargeLayerCount = StrokeRealtimePolicy::ConfiguredLargeLayerCount();
    const double baseline = StrokeRealtimePolicy::CalibratedBaselineCostMs();
    record.CalibratedBaselineMs = baseline > 0 ? std::optional<double>(baseline) : std::nullopt;
    // Either value is enough: a baseline of 12.5 without a pixel limit gives true, while a layer
    // count alone gives false.
    record.HasCalibratedPerformance = record.CustomLargeCanvasPixels.has_value() || baseline > 0;
    record.StrokePreviewMode = StrokeRealtimePolicy::Mode();
}

void MainViewModel::RegisterStrokePreviewReadouts() {
    using V = ComputedValue;
    // No source property is listed, so readers depend on the setter and the restore step raising
    // this name.
    bindings_.AddComputed(
        "SelectedStrokePreviewModeOption", [this] { return V(SelectedStrokePreviewModeOption()); }, {},
        [this](const V& option) { SetSelectedStrokePreviewModeOption(std::get<std::string>(option)); });
    RegisterComputedProperty("IsStrokePreviewSelectorVisible", [this] { return V(IsStrokePreviewSelectorVisible()); },
                             {"CurrentTool"});
}

}  // namespace zamo
