#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings/LayoutSettingsStorage.h"

namespace zamo {

// The docking workspace's settings file: the layout record (column widths
// and splits, panel zones) loaded once with what the load found wrong, saved
// whole, and the workspace presets kept in it beside the built-in ones.
class DockLayoutSettings {
public:
    // Loads the file.
    DockLayoutSettings();

    LayoutSettingsData& Data() { return data_; }
    const LayoutSettingsData& Data() const { return data_; }
    // What the load found wrong ("" for a clean file).
    const std::string& LoadNotice() const { return loadNotice_; }
    // Writes the record; false when the file could not be written.
    bool Save() const;

    // The built-in presets first, then the saved ones.
    std::vector<std::string> GetWorkspacePresetNames() const;
    std::vector<std::string> GetDeletableWorkspacePresetNames() const;
    std::optional<ZoneMap> GetWorkspacePreset(std::string_view name) const;
    // Saves the zones under the trimmed name, and the file with them; false
    // for a name that is empty, too long or built in, for zones of no known
    // panel, and past the preset limit.
    bool SaveWorkspacePreset(std::string_view name, const ZoneMap& zones);
    bool DeleteWorkspacePreset(std::string_view name);

private:
    LayoutSettingsData data_;
    std::string loadNotice_;
};

}  // namespace zamo
