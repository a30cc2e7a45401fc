/*
 * Holds the loaded layout settings in memory and manages the workspace presets, which map panels
 * to zones under a name. Built-in presets come from LayoutSettingsStorage and cannot be replaced
 * or deleted; saved ones live in data_. Both saving and deleting a preset write the whole settings
 * at once.
 */
#include "shell/dock/DockLayoutSettings.h"

#include <utility>

#include "core/Unicode.h"

namespace zamo {

DockLayoutSettings::DockLayoutSettings() {
    LayoutSettingsStorage::LoadResult loaded = LayoutSettingsStorage::LoadWithReport();
    data_ = std::move(loaded.Settings);
    loadNotice_ = std::move(loaded.Notice);
    // Adds where the old file went, if one was set aside, so a single notice tells the whole story
    // of the load.
    if (!loaded.KeptAsideKey.empty()) loadNotice_ += " The old file was kept as " + loaded.KeptAsideKey + ".";
}

bool DockLayoutSettings::Save() const { return LayoutSettingsStorage::Save(data_); }

// ---- Workspace presets -----------------------------------------------------

std::vector<std::string> DockLayoutSettings::GetWorkspacePresetNames() const {
    std::vector<std::string> names;
    for (const auto& [name, zones] : LayoutSettingsStorage::BuiltInWorkspacePresets()) names.push_back(name);
    // Saved names follow the built-in ones. They can be moved because the list is a temporary made
    // for this loop.
    for (std::string& name : GetDeletableWorkspacePresetNames()) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> DockLayoutSettings::GetDeletableWorkspacePresetNames() const {
    std::vector<std::string> names;
    if (data_.WorkspacePresets)
        for (const auto& [name, zones] : *data_.WorkspacePresets) names.push_back(name);
    return names;
}

std::optional<ZoneMap> DockLayoutSettings::GetWorkspacePreset(std::string_view name) const {
    // Built-in presets are searched first, so one of them wins over a saved preset of the same
    // name.
    if (const auto* builtIn = LayoutSettingsStorage::BuiltInWorkspacePresets().Find(name)) return *builtIn;
    if (data_.WorkspacePresets)
        if (const auto* saved = data_.WorkspacePresets->Find(name); saved && *saved) return **saved;
    return std::nullopt;
}

bool DockLayoutSettings::SaveWorkspacePreset(std::string_view rawName, const ZoneMap& zones) {
    const std::string_view name = Trim(rawName);
    if (name.empty() || Utf16Length(name) > LayoutSettingsStorage::MaxWorkspacePresetNameLength) return false;
    if (LayoutSettingsStorage::BuiltInWorkspacePresets().Contains(name)) return false;
    // Checked again after cleaning, because zones that were given may all be dropped, and an empty
    // preset is refused.
    ZoneMap cleaned = LayoutSettingsStorage::SanitizePanelZones(zones);
    if (cleaned.Empty()) return false;
    if (!data_.WorkspacePresets) data_.WorkspacePresets = NestedStringMap{};
    auto& presets = *data_.WorkspacePresets;
    // The limit stops new names only; with the list full, an existing preset can still be
    // overwritten.
    if (presets.Size() >= LayoutSettingsStorage::MaxWorkspacePresets && !presets.Contains(name)) return false;
    presets.Set(name, std::move(cleaned));
    return Save();
}

bool DockLayoutSettings::DeleteWorkspacePreset(std::string_view rawName) {
    // Trimmed just as on saving, so the same typed name reaches the same preset. Only saved
    // presets are searched, which leaves the built-in ones out of reach.
    const std::string_view name = Trim(rawName);
    if (!data_.WorkspacePresets || !data_.WorkspacePresets->Contains(name)) return false;
    // A full copy, since the file is written as a whole and the other settings must go with it.
    LayoutSettingsData updated = data_;
    NestedStringMap kept;
    for (const auto& [key, zones] : *data_.WorkspacePresets)
        if (key != name) kept.Set(key, zones);
    updated.WorkspacePresets = std::move(kept);
    // The live settings change only once the file has: a failed write keeps
    // the preset both here and on disk.
    if (!LayoutSettingsStorage::Save(updated)) return false;
    // Only the presets are taken back, as everything else in the copy is unchanged.
    data_.WorkspacePresets = std::move(updated.WorkspacePresets);
    return true;
}

}  // namespace zamo
