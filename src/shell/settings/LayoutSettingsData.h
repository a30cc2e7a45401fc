#pragma once

#include <cstdint>
#include <optional>

#include "shell/settings/SettingsValues.h"

namespace zamo {

// The record of "layout_settings.json", members in file order, with the
// defaults of a new record. Version 1 is the constructor's (a file without
// the key reads as the old layout); saving writes the current version.
struct LayoutSettingsData {
    int32_t Version = 1;
    double PanelWidth = 280;
    double LeftPanelWidth = 280;
    double RightPanelWidth = 280;
    double LeftColumnSplit = 0.5;
    double RightColumnSplit = 0.5;
    std::optional<StringMap> PanelZones = StringMap{};                    // panel id -> zone
    std::optional<NestedStringMap> WorkspacePresets = NestedStringMap{};  // preset name -> zone map
};

}  // namespace zamo
