#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "shell/settings/SettingsValues.h"
#include "shell/settings/StrokePreviewMode.h"

namespace zamo {

// A named set of colour swatches of the colour panel.
struct SwatchSetData {
    NullableString Name = std::string();
    std::optional<std::vector<NullableString>> Swatches = std::vector<NullableString>{};
};

// A tool chosen while a modifier key is held.
struct TemporaryToolPreference {
    NullableString Tool = std::string();
    NullableString Modifier = std::string();
};

// The record of "app_preferences.json", members in file order, with the
// defaults of a new record (also those of keys missing from a file).
struct AppPreferencesData {
    int32_t Version = 1;
    NullableString ThemePreset = std::string();  // empty: no theme chosen yet
    NullableString UiFontFamily = std::string("System Default");
    double UiFontSize = 11;
    double PanelFontSize = 11;
    int32_t CanvasBackdropKind = 0;
    int32_t AutoSaveMinutes = 0;
    bool ShowLayerNames = false;
    bool SelectionAntiAlias = true;
    bool ScrollInvert = false;
    bool SpeedDynamics = false;
    bool Stabilizer = false;
    bool PressureSensitivity = true;
    bool DebugOverlay = false;
    NullableString PrimaryColorHex = std::string("#FF99580D");
    NullableString SecondaryColorHex = std::string("#FF333333");
    bool CompactToolboxHeaders = false;
    bool IsColorPaletteExpanded = false;
    bool ColorPaletteCollapsed = false;
    std::optional<StringMap> CustomShortcuts = StringMap{};
    NullableString UiDensity = std::string("Comfortable");
    double UiScale = 1.0;
    std::optional<std::vector<std::optional<SwatchSetData>>> SwatchSets = std::vector<std::optional<SwatchSetData>>{};
    NullableString LastExportDirectory = std::string();
    std::optional<int64_t> CustomLargeCanvasPixels;
    std::optional<int32_t> CustomLargeLayerCount;
    std::optional<double> CalibratedBaselineMs;
    bool HasCalibratedPerformance = false;
    zamo::StrokePreviewMode StrokePreviewMode = zamo::StrokePreviewMode::Auto;
    NullableString Language = std::string("en");
    std::optional<std::vector<std::optional<TemporaryToolPreference>>> TemporaryTools =
        std::vector<std::optional<TemporaryToolPreference>>{};
    // The pen pressure curve the user confirmed, as x0, y0, x1, y1, …; none
    // (or points that make no curve) is the linear response.
    std::optional<std::vector<double>> PressureCurvePoints;
    // The crop tool's ratio: a choice of its list, the custom pair and
    // whether it is turned portrait for landscape.
    NullableString CropRatio = std::string("Free");
    double CropRatioWidth = 7;
    double CropRatioHeight = 5;
    bool CropRatioSwapped = false;
};

}  // namespace zamo
