/*
 * Shows and changes how a live stroke is previewed, while the mode itself stays in
 * StrokeRealtimePolicy and no copy is kept here. The option texts are a second view of that mode,
 * so both property names are raised together. The preferences methods move the policy's mode,
 * limits and baseline in and out of the saved record.
 */
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/settings/AppPreferencesData.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

StrokePreviewMode BrushViewModel::SelectedStrokePreviewMode() const { return StrokeRealtimePolicy::Mode(); }

void BrushViewModel::SetSelectedStrokePreviewMode(StrokePreviewMode mode) {
    // Picking the mode already in force raises nothing and saves nothing.
    if (mode == StrokeRealtimePolicy::Mode()) return;
    StrokeRealtimePolicy::SetMode(mode);
    OnPropertyChanged("SelectedStrokePreviewMode");
    OnPropertyChanged("SelectedStrokePreviewModeOption");
    Context().SavePreferences();
}

const std::vector<std::string>& BrushViewModel::StrokePreviewModeOptions() {
    static const std::vector<std::string> options = {"Auto", "Fast Preview", "Line", "Normal"};
    return options;
}

std::string BrushViewModel::SelectedStrokePreviewModeOption() const {
    switch (StrokeRealtimePolicy::Mode()) {
        case StrokePreviewMode::FastPreview: return "Fast Preview";
        case StrokePreviewMode::Line: return "Line";
        case StrokePreviewMode::Normal: return "Normal";
        default: return "Auto";
    }
}

void BrushViewModel::SetSelectedStrokePreviewModeOption(const std::optional<std::string>& option) {
    // An empty optional equals none of the texts below, so it leaves Auto in place.
    StrokePreviewMode mode = StrokePreviewMode::Auto;
    if (option == "Fast Preview")
        mode = StrokePreviewMode::FastPreview;
    else if (option == "Line")
        mode = StrokePreviewMode::Line;
    else if (option == "Normal")
        mode = StrokePreviewMode::Normal;
    SetSelectedStrokePreviewMode(mode);
}

bool BrushViewModel::IsStrokePreviewSelectorVisible() const {
    const ToolKind tool = Tools().CurrentTool();
    return Tools().CurrentToolSettingsKind() == ToolSettingsKind::Brush || tool == ToolKind::Eraser ||
           tool == ToolKind::CloneStamp || tool == ToolKind::Recolor;
}

// Nothing is saved here, since the values come from the preferences; both names are raised even
// when the mode stays the same.
void BrushViewModel::RestoreStrokePreviewPreferences(const AppPreferencesData& preferences) {
    StrokeRealtimePolicy::ApplyPreferences(preferences.CustomLargeCanvasPixels, preferences.CustomLargeLayerCount,
                                           preferences.CalibratedBaselineMs, preferences.StrokePreviewMode);
    OnPropertyChanged("SelectedStrokePreviewMode");
    OnPropertyChanged("SelectedStrokePreviewModeOption");
}

void BrushViewModel::StoreStrokePreviewPreferences(AppPreferencesData& record) {
    record.CustomLargeCanvasPixels = StrokeRealtimePolicy::ConfiguredLargeCanvasPixels();
    record.CustomLargeLayerCount = StrokeRealtimePolicy::ConfiguredLargeLayerCount();
    const double baseline = StrokeRealtimePolicy::CalibratedBaselineCostMs();
    // A baseline of 0 counts as not measured and is stored as none, while 4.5 is stored as 4.5.
    record.CalibratedBaselineMs = baseline > 0 ? std::optional<double>(baseline) : std::nullopt;
    // Either a pixel limit or a positive baseline sets the flag; a layer count alone does not.
    record.HasCalibratedPerformance = record.CustomLargeCanvasPixels.has_value() || baseline > 0;
    record.StrokePreviewMode = StrokeRealtimePolicy::Mode();
}

}  // namespace zamo
