#pragma once

#include <map>
#include <string>
#include <vector>

#include "shell/tools/ToolKind.h"

namespace zamo {

// A catalogued tool: its toolbox slot (-1 when none holds it) and the
// tool-settings section it uses.
struct ToolDescriptor {
    ToolKind Kind = ToolKind::Move;
    int32_t SlotIndex = -1;
    ToolSettingsKind SettingsKind = ToolSettingsKind::None;

    std::string Label() const;
    std::string IconSource() const;
    // Whether the foreground colour matters to the tool.
    bool HasMeaningfulColor() const;

    bool operator==(const ToolDescriptor&) const = default;
};

namespace ToolCatalog {

// One descriptor per kind of ToolKinds::All, built on first use.
const std::map<ToolKind, ToolDescriptor>& Descriptors();
// The descriptors in ToolKinds::All order.
std::vector<ToolDescriptor> All();
// The descriptor of a catalogued kind; any other kind fails with KeyNotFoundError.
const ToolDescriptor& Get(ToolKind tool);
// The settings section of any kind, catalogued or not.
ToolSettingsKind ResolveSettingsKind(ToolKind tool);
std::map<ToolKind, ToolDescriptor> BuildDescriptors();

}  // namespace ToolCatalog

}  // namespace zamo
