#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/dock/DockViewModel.h"
#include "shell/dock/ZamoDockFactory.h"

namespace zamo {

// The zone a panel shows in: its zone setting, or the dock's own view for a
// panel without one (the histogram, the assistant, the SVG panels), whose
// setting always reads "Hidden".
inline std::string ShownPanelZone(const DockViewModel& dock, std::string_view panel) {
    if (std::optional<std::string> zone = dock.TrackedPanelZone(panel)) return *zone;
    return dock.DockFactory() ? dock.DockFactory()->RestoredPanelZone(panel) : std::string("Hidden");
}

// The zone remembered for a panel when it names a pane, else the fallback.
inline std::string RememberedPaneZone(const std::map<std::string, std::string, std::less<>>& zones,
                                      std::string_view panel, std::string fallback) {
    const auto it = zones.find(panel);
    return it != zones.end() && it->second != "Hidden" && it->second != "Floating" ? it->second : fallback;
}

}  // namespace zamo
