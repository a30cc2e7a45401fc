#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "shell/mvvm/OrderedMap.h"
#include "shell/settings/LayoutSettingsData.h"

namespace zamo {

// Panel id -> zone, in insertion order, ids compared exactly.
using ZoneMap = StringMap;

// "layout_settings.json": the side column widths and splits, the zone of
// every dock panel and the user's named workspace presets, with the rules
// that keep a loaded or saved record within range.
namespace LayoutSettingsStorage {

inline constexpr int32_t CurrentVersion = 2;
inline constexpr size_t MaxWorkspacePresets = 32;
inline constexpr size_t MaxWorkspacePresetNameLength = 64;
inline constexpr std::string_view SettingsKey = "layout_settings.json";

// Every panel the dock registers, so no panel's place is lost between runs
// (Paths, Slices, Resources and Timeline included).
inline constexpr std::array<std::string_view, 18> KnownPanelIds = {
    "Brushes",      "Filters",   "ToolSettings", "Properties", "Color",     "Layers",
    "History",      "AiChat",    "LayerStyle",   "Histogram",  "Navigator", "SvgObjects",
    "SvgInspector", "SvgSource", "Paths",        "Slices",     "Resources", "Timeline"};
// The six slots, hidden, and floating (a panel that was floated comes back
// floating).
inline constexpr std::array<std::string_view, 8> KnownZones = {"Left1Top", "Left1Bottom", "Left2Top", "Left2Bottom",
                                                               "RightTop", "RightBottom", "Hidden",   "Floating"};

bool IsKnownPanelId(std::string_view id);
bool IsKnownZone(std::string_view zone);

// The five built-in presets in menu order; never written to the file.
const OrderedMap<ZoneMap>& BuiltInWorkspacePresets();

// What a load found. Notice is empty for a clean file (or none); otherwise
// it names what was wrong, and KeptAsideKey the copy of the original file
// kept in the store (empty when it could not be written).
struct LoadResult {
    LayoutSettingsData Settings;
    std::string Notice;
    std::string KeptAsideKey;
};

// The sanitised record from the store; a migrated one for version 1 (only
// its presets survive); defaults for a missing file. A file that cannot be
// parsed, or whose panels, zones or presets had to be dropped, is copied
// aside under a dated key first, and the result says so.
LoadResult LoadWithReport();
LayoutSettingsData Load();
// Sanitises a copy and writes it through the settings store (a temporary
// file, then a rename); false when the write failed.
bool Save(const LayoutSettingsData& settings);
LayoutSettingsData Sanitize(const LayoutSettingsData& settings);
// Only known panel ids with known zones; a later entry for a panel wins.
ZoneMap SanitizePanelZones(const std::optional<StringMap>& zones);
// Trimmed names of 1..64 characters, at most 32 presets, each zone map
// sanitised and empty ones dropped.
NestedStringMap SanitizeWorkspacePresets(const std::optional<NestedStringMap>& presets);
// A default record of the current version keeping only the legacy presets.
LayoutSettingsData MigrateLegacySchema(const LayoutSettingsData& legacy);
// Removes the stored file; false when that failed.
bool ResetToDefaults();

}  // namespace LayoutSettingsStorage
}  // namespace zamo
