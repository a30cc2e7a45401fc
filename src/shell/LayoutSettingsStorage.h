#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/LayoutSettingsData.h"

namespace zamo {

// "layout_settings.json": the side columns' widths and splits, the zone of
// every dock panel and the user's workspace presets, through the settings
// store. An unparsable file is kept aside (SettingsRecovery).
namespace LayoutSettingsStorage {

inline constexpr std::string_view SettingsKey = "layout_settings.json";
inline constexpr int32_t CurrentVersion = 2;
inline constexpr size_t MaxWorkspacePresets = 32;
inline constexpr size_t MaxWorkspacePresetNameLength = 64;
inline constexpr double MinPanelWidth = 140;
inline constexpr double MaxPanelWidth = 900;
inline constexpr double DefaultPanelWidth = 280;

// The panels whose zone is stored. Paths, Slices and Resources have zones on
// the main view model as well, so they are kept too (else they would fall
// back to their defaults on every start).
inline constexpr std::string_view KnownPanelIds[] = {
    "Brushes",   "Filters",   "ToolSettings", "Properties", "Color",        "Layers",    "History",
    "AiChat",    "LayerStyle", "Histogram",   "Navigator",  "SvgObjects",   "SvgInspector", "SvgSource",
    "Paths",     "Slices",    "Resources"};
inline constexpr std::string_view KnownZones[] = {"Left1Top",  "Left1Bottom", "Left2Top", "Left2Bottom",
                                                  "RightTop",  "RightBottom", "Hidden"};

// The five built-in presets, in order; never written to the file.
const std::vector<std::pair<std::string, StringMap>>& BuiltInWorkspacePresets();

// The sanitised (and, for version 1, migrated) record; a new default record
// (version 1, not sanitised) when nothing is stored or it cannot be read.
LayoutSettingsData Load();
bool Save(const LayoutSettingsData& settings);
LayoutSettingsData Sanitize(const LayoutSettingsData& settings);
StringMap SanitizePanelZones(const std::optional<StringMap>& zones);
NestedStringMap SanitizeWorkspacePresets(const std::optional<NestedStringMap>& presets);
StringMap ZoneMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries);
// A new default record of the current version that keeps only the presets.
LayoutSettingsData MigrateLegacySchema(const LayoutSettingsData& legacy);
bool ResetToDefaults();

}  // namespace LayoutSettingsStorage
}  // namespace zamo
