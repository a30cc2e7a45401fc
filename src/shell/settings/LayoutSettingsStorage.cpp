/*
 * Brings the layout record from the settings store into a usable state and back. Loading parses
 * the text, reduces an older record to its presets, sanitises the result and compares it with its
 * source to decide whether to keep a copy of the payload and set a notice. Saving runs the same
 * sanitising, so the limits hold in both directions. The vocabulary checks feed the zone
 * sanitiser, which also cleans the zone map inside each preset. Nothing is remembered between
 * calls except the built-in presets.
 */
#include "shell/settings/LayoutSettingsStorage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "core/Unicode.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo::LayoutSettingsStorage {
namespace {

constexpr double DefaultPanelWidth = 280;
constexpr double MinPanelWidth = 140;
constexpr double MaxPanelWidth = 900;

// Only a NaN or an infinity falls back to the default here; zero and negative widths clamp to 140,
// unlike the column widths below.
double SanitizeSharedWidth(double width) {
    if (!std::isfinite(width)) return DefaultPanelWidth;
    return std::clamp(width, MinPanelWidth, MaxPanelWidth);
}

double SanitizeColumnWidth(double width) {
    // A width of zero or less counts as unset and gives 280, whereas a small positive one such as
    // 20 is raised to 140.
    if (!std::isfinite(width) || width <= 0) return DefaultPanelWidth;
    return std::clamp(width, MinPanelWidth, MaxPanelWidth);
}

double SanitizeSplit(double split) {
    if (!std::isfinite(split)) return 0.5;
    // The margins keep both parts of a column visible: a split of 1.0 becomes 0.95, leaving 5
    // percent for the other part.
    return std::clamp(split, 0.05, 0.95);
}

ZoneMap MakeZoneMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
    ZoneMap map;
    for (const auto& [panel, zone] : entries) map.Set(panel, std::string(zone));
    return map;
}

// Whether sanitising dropped an entry the file held (a panel, zone or preset
// outside the vocabularies), as opposed to only bringing numbers into range.
bool DroppedEntries(const LayoutSettingsData& read, const LayoutSettingsData& sanitized) {
    // Comparing sizes is enough because sanitising never adds entries. Changed numbers do not
    // count, so a width of 5000 cut to 900 gives no notice.
    const size_t zonesRead = read.PanelZones ? read.PanelZones->Size() : 0;
    const size_t zonesKept = sanitized.PanelZones ? sanitized.PanelZones->Size() : 0;
    if (zonesRead != zonesKept) return true;
    // Presets whose names become equal after trimming also lower the count: "A" and " A " are two
    // entries read and one kept, which is reported as a drop.
    const size_t presetsRead = read.WorkspacePresets ? read.WorkspacePresets->Size() : 0;
    const size_t presetsKept = sanitized.WorkspacePresets ? sanitized.WorkspacePresets->Size() : 0;
    if (presetsRead != presetsKept) return true;
    if (!read.WorkspacePresets) return false;
    for (const auto& [name, zones] : *read.WorkspacePresets) {
        // Sanitised presets are stored under trimmed names, so the raw name would miss them.
        // Sanitize always fills this optional, which makes the dereference valid; a record from
        // elsewhere would have to do the same.
        const auto* kept = sanitized.WorkspacePresets->Find(Trim(name));
        if (kept && *kept && zones && (*kept)->Size() != zones->Size()) return true;
    }
    return false;
}

std::string KeepAside(ISettingsStore& store, std::string_view payload) {
    // A copy under the dated name every settings file is kept aside under;
    // the original stays until the sanitised record is saved over it.
    std::string key = SettingsRecovery::AsideName(SettingsKey, std::chrono::system_clock::now());
    return store.Write(key, payload) ? key : std::string();
}

}  // namespace

bool IsKnownPanelId(std::string_view id) {
    // The comparison is exact, so "brushes" is not a known panel.
    return std::find(KnownPanelIds.begin(), KnownPanelIds.end(), id) != KnownPanelIds.end();
}

bool IsKnownZone(std::string_view zone) {
    return std::find(KnownZones.begin(), KnownZones.end(), zone) != KnownZones.end();
}

const OrderedMap<ZoneMap>& BuiltInWorkspacePresets() {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // returned reference.
    static const OrderedMap<ZoneMap> presets = {
        {"Default", MakeZoneMap({{"Brushes", "RightTop"},
                                 {"Filters", "Hidden"},
                                 {"ToolSettings", "RightTop"},
                                 {"Properties", "RightTop"},
                                 {"Color", "RightTop"},
                                 {"Layers", "RightBottom"},
                                 {"History", "RightBottom"}})},
        {"Painting", MakeZoneMap({{"Brushes", "Left1Top"},
                                  {"Color", "RightTop"},
                                  {"Layers", "RightBottom"},
                                  {"ToolSettings", "Hidden"},
                                  {"Filters", "Hidden"},
                                  {"Properties", "Hidden"},
                                  {"History", "Hidden"}})},
        {"Photo Retouch", MakeZoneMap({{"Properties", "Left1Top"},
                                       {"Layers", "RightTop"},
                                       {"History", "RightBottom"},
                                       {"Brushes", "Hidden"},
                                       {"Filters", "Hidden"},
                                       {"ToolSettings", "Hidden"},
                                       {"Color", "Hidden"}})},
        {"Minimal", MakeZoneMap({{"ToolSettings", "RightTop"},
                                 {"Color", "RightTop"},
                                 {"Layers", "RightBottom"},
                                 {"Brushes", "Hidden"},
                                 {"Filters", "Hidden"},
                                 {"Properties", "Hidden"},
                                 {"History", "Hidden"}})},
        {"Classic", MakeZoneMap({{"Brushes", "Left1Top"},
                                 {"Filters", "Hidden"},
                                 {"ToolSettings", "Left1Bottom"},
                                 {"Properties", "Left1Top"},
                                 {"Color", "RightTop"},
                                 {"Layers", "RightBottom"},
                                 {"History", "RightBottom"}})},
    };
    return presets;
}

ZoneMap SanitizePanelZones(const std::optional<StringMap>& zones) {
    ZoneMap result;
    if (!zones) return result;
    for (const auto& [panel, zone] : *zones) {
        // An entry with a null zone is dropped too, so every entry in the result has a zone.
        if (!zone || !IsKnownPanelId(panel) || !IsKnownZone(*zone)) continue;
        result.Set(panel, zone);
    }
    return result;
}

NestedStringMap SanitizeWorkspacePresets(const std::optional<NestedStringMap>& presets) {
    NestedStringMap result;
    if (!presets) return result;
    for (const auto& [rawName, zones] : *presets) {
        const std::string_view name = Trim(rawName);
        // The length is taken after trimming and in UTF-16 units, so a character outside the basic
        // plane counts as two and 32 of them fill the limit of 64.
        if (name.empty() || Utf16Length(name) > MaxWorkspacePresetNameLength) continue;
        // Only kept presets count towards the cap: of 40 distinct entries with 10 unusable, the
        // other 30 all stay. Once 32 are kept the loop ends, even if a later name repeats a kept
        // one.
        if (result.Size() >= MaxWorkspacePresets) break;
        ZoneMap cleaned = SanitizePanelZones(zones);
        // A preset left without a single known panel would arrange nothing.
        if (cleaned.Empty()) continue;
        // When two names trim to the same text, the later zone map replaces the earlier one.
        result.Set(name, std::move(cleaned));
    }
    return result;
}

LayoutSettingsData Sanitize(const LayoutSettingsData& settings) {
    // Every current member is overwritten below. A member added to the record later would pass
    // through this copy unchecked until it gets a line here.
    LayoutSettingsData result = settings;
    result.Version = CurrentVersion;
    result.PanelWidth = SanitizeSharedWidth(settings.PanelWidth);
    result.LeftPanelWidth = SanitizeColumnWidth(settings.LeftPanelWidth);
    result.RightPanelWidth = SanitizeColumnWidth(settings.RightPanelWidth);
    result.LeftColumnSplit = SanitizeSplit(settings.LeftColumnSplit);
    result.RightColumnSplit = SanitizeSplit(settings.RightColumnSplit);
    result.PanelZones = SanitizePanelZones(settings.PanelZones);
    result.WorkspacePresets = SanitizeWorkspacePresets(settings.WorkspacePresets);
    return result;
}

LayoutSettingsData MigrateLegacySchema(const LayoutSettingsData& legacy) {
    // Starting from a new record rather than a copy gives the widths, splits and panel zones their
    // defaults.
    LayoutSettingsData result;
    result.Version = CurrentVersion;
    result.WorkspacePresets = legacy.WorkspacePresets ? *legacy.WorkspacePresets : NestedStringMap{};
    return result;
}

LoadResult LoadWithReport() {
    // The same store serves the read and the copy kept aside.
    const auto store = SettingsStoreHost::Current();
    const std::optional<std::string> payload = store->Read(SettingsKey);
    // The defaults returned here are not sanitised and still carry version 1; Save stamps the
    // current version when it writes them.
    if (!payload) return {};
    std::optional<LayoutSettingsData> read;
    try {
        read = AppSettingsJsonContext::Deserialize<LayoutSettingsData>(*payload);
    } catch (const std::exception&) {
        LoadResult result;
        // The copy has to be made before returning, since the caller's next Save overwrites the
        // unreadable original.
        result.KeptAsideKey = KeepAside(*store, *payload);
        result.Notice = "The layout settings file could not be read; the default workspace is used.";
        return result;
    }
    // A file holding the JSON null parses without error but gives no record, so it loads as
    // defaults with no notice.
    if (!read) return {};
    LoadResult result;
    // A file without a version reads as 1 and is migrated. The drop check below compares against
    // this migrated record, so zones left behind by the migration raise no notice, but unknown
    // panels inside the surviving presets do.
    const LayoutSettingsData source = read->Version < CurrentVersion ? MigrateLegacySchema(*read) : *read;
    result.Settings = Sanitize(source);
    if (DroppedEntries(source, result.Settings)) {
        result.KeptAsideKey = KeepAside(*store, *payload);
        result.Notice = "The layout settings named unknown panels, zones or presets; those entries were dropped.";
    }
    return result;
}

LayoutSettingsData Load() { return LoadWithReport().Settings; }

bool Save(const LayoutSettingsData& settings) {
    // Sanitising again here keeps out-of-range values set while the program runs from reaching the
    // file.
    return SettingsStoreHost::Current()->Write(SettingsKey, AppSettingsJsonContext::Serialize(Sanitize(settings)));
}

bool ResetToDefaults() { return SettingsStoreHost::Current()->Delete(SettingsKey); }

}  // namespace zamo::LayoutSettingsStorage
