#pragma once

// The host side of one call into plugin code through the C interface: what
// the plugin reports back (its error text, its result buffer, its menu
// entries or panel rows) is collected here and checked before anything of
// the editor sees it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pluginsdk/ZamoPlugin.h"
#include "shell/plugins/PluginMenuHost.h"
#include "shell/plugins/PluginPanelRow.h"

namespace zamo {

// The ZamoHostApi that every module is handed; its self member differs.
ZamoHostApi MakeHostApi(ZamoHost* self);

}  // namespace zamo

struct ZamoCall {
    std::string Error;
    // The storage of alloc_result, or none when the host refuses the size.
    std::function<uint8_t*(uint64_t size)> Allocate;
    std::optional<uint64_t> ResultSize;
    std::optional<std::pair<uint32_t, uint32_t>> ImageSize;
    std::vector<zamo::PluginMenuContribution> MenuItems;
    std::vector<zamo::PluginPanelRow> Rows;
};
