/*
 * Turns the stored layout record into one the workspace can use, and back again. Load reads the
 * text through SettingsRecovery, migrates a record of an older version and then sanitises it; Save
 * sanitises before it serialises, so both directions apply the same limits. Sanitize builds a
 * fresh record field by field from the clamp helpers and the two map filters, and bad values are
 * replaced or dropped rather than reported. The functions keep no layout state of their own, apart
 * from the constant table of built-in presets.
 */
#include "shell/LayoutSettingsStorage.h"

#include <algorithm>
#include <cmath>

#include "core/Unicode.h"
#include "shell/AppSettingsJsonContext.h"
#include "shell/SettingsRecovery.h"
#include "shell/SettingsStoreHost.h"

namespace zamo::LayoutSettingsStorage {
namespace {

template <size_t N>
bool IsOneOf(const std::string_view (&known)[N], std::string_view value) {
    return std::find(std::begin(known), std::end(known), value) != std::end(known);
}

// With positiveOnly, zero and negative widths count as unset and give the default. Thus -5 becomes
// 280 for a side column but 140 for PanelWidth, while 100 becomes 140 for both.
double ClampWidth(double value, bool positiveOnly) {
    if (!std::isfinite(value) || (positiveOnly && value <= 0)) return DefaultPanelWidth;
    return std::clamp(value, MinPanelWidth, MaxPanelWidth);
}

// The finite test has to come first, because std::clamp would pass a NaN through unchanged.
double ClampSplit(double value) { return std::isfinite(value) ? std::clamp(value, 0.05, 0.95) : 0.5; }

}  // namespace

// Each preset places the same seven panels, naming the hidden ones too. The table is built on
// first use and lives until the program ends, so callers may keep the reference.
const std::vector<std::pair<std::string, StringMap>>& BuiltInWorkspacePresets() {
    static const std::vector<std::pair<std::string, StringMap>> presets{
        {"Default", ZoneMap({{"Brushes", "RightTop"}, {"Filters", "Hidden"}, {"ToolSettings", "RightTop"},
                             {"Properties", "RightTop"}, {"Color", "RightTop"}, {"Layers", "RightBottom"},
                             {"History", "RightBottom"}})},
        {"Painting", ZoneMap({{"Brushes", "Left1Top"}, {"Color", "RightTop"}, {"Layers", "RightBottom"},
                              {"ToolSettings", "Hidden"}, {"Filters", "Hidden"}, {"Properties", "Hidden"},
                              {"History", "Hidden"}})},
        {"Photo Retouch", ZoneMap({{"Properties", "Left1Top"}, {"Layers", "RightTop"}, {"History", "RightBottom"},
                                   {"Brushes", "Hidden"}, {"Filters", "Hidden"}, {"ToolSettings", "Hidden"},
                                   {"Color", "Hidden"}})},
        {"Minimal", ZoneMap({{"ToolSettings", "RightTop"}, {"Color", "RightTop"}, {"Layers", "RightBottom"},
                             {"Brushes", "Hidden"}, {"Filters", "Hidden"}, {"Properties", "Hidden"},
                             {"History", "Hidden"}})},
        {"Classic", ZoneMap({{"Brushes", "Left1Top"}, {"Filters", "Hidden"}, {"ToolSettings", "Left1Bottom"},
                             {"Properties", "Left1Top"}, {"Color", "RightTop"}, {"Layers", "RightBottom"},
                             {"History", "RightBottom"}})},
    };
    return presets;
}

LayoutSettingsData Load() {
    std::optional<LayoutSettingsData> record;
    // The record stays empty unless the callback runs and its parse succeeds; that is how the next
    // line tells a missing file from a stored one.
    SettingsRecovery::ReadStored(*SettingsStoreHost::Current(), SettingsKey, [&](std::string_view text) {
        record = AppSettingsJsonContext::Deserialize<LayoutSettingsData>(text);
    });
    if (!record) return LayoutSettingsData{};
    return Sanitize(record->Version < CurrentVersion ? MigrateLegacySchema(*record) : *record);
}

bool Save(const LayoutSettingsData& settings) {
    try {
        return SettingsStoreHost::Current()->Write(SettingsKey, AppSettingsJsonContext::Serialize(Sanitize(settings)));
    } catch (const std::exception&) {
        return false;
    }
}

bool ResetToDefaults() { return SettingsStoreHost::Current()->Delete(SettingsKey); }

LayoutSettingsData Sanitize(const LayoutSettingsData& s) {
    LayoutSettingsData r;
    // The version is stamped whatever the input said, so a sanitised record is not migrated again
    // on the next load.
    r.Version = CurrentVersion;
    r.PanelWidth = ClampWidth(s.PanelWidth, false);
    r.LeftPanelWidth = ClampWidth(s.LeftPanelWidth, true);
    r.RightPanelWidth = ClampWidth(s.RightPanelWidth, true);
    r.LeftColumnSplit = ClampSplit(s.LeftColumnSplit);
    r.RightColumnSplit = ClampSplit(s.RightColumnSplit);
    r.PanelZones = SanitizePanelZones(s.PanelZones);
    r.WorkspacePresets = SanitizeWorkspacePresets(s.WorkspacePresets);
    return r;
}

StringMap SanitizePanelZones(const std::optional<StringMap>& zones) {
    StringMap result;
    if (!zones) return result;
    for (const auto& [panel, zone] : *zones) {
        // One unusable entry is skipped without losing the others.
        if (!zone || !IsOneOf(KnownPanelIds, panel) || !IsOneOf(KnownZones, *zone)) continue;
        result.Set(panel, *zone);
    }
    return result;
}

NestedStringMap SanitizeWorkspacePresets(const std::optional<NestedStringMap>& presets) {
    NestedStringMap result;
    if (!presets) return result;
    for (const auto& [rawName, zones] : *presets) {
        // Names are trimmed before they become keys, so " Ink" and "Ink" end up under one key.
        const std::string_view name = Trim(rawName);
        if (name.empty() || Utf16Length(name) > MaxWorkspacePresetNameLength) continue;
        // Counts only the presets kept so far: rejected ones use up none of the 32 places.
        if (result.Size() >= MaxWorkspacePresets) break;
        StringMap cleaned = SanitizePanelZones(zones);
        // A preset whose zones were all rejected would place nothing, so it is dropped.
        if (cleaned.Empty()) continue;
        result.Set(name, std::move(cleaned));
    }
    return result;
}

StringMap ZoneMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
    StringMap map;
    for (const auto& [panel, zone] : entries) map.Set(panel, std::string(zone));
    return map;
}

LayoutSettingsData MigrateLegacySchema(const LayoutSettingsData& legacy) {
    LayoutSettingsData migrated;
    migrated.Version = CurrentVersion;
    // The presets are copied unchecked; Load passes the result to Sanitize afterwards.
    migrated.WorkspacePresets = legacy.WorkspacePresets.value_or(NestedStringMap{});
    return migrated;
}

}  // namespace zamo::LayoutSettingsStorage
