#pragma once

#include <string>

namespace zamo {

// One row a plugin contributes to its panel: a label and a value, both
// plain text from the plugin.
struct PluginPanelRow {
    std::string Label;
    std::string Value;
    friend bool operator==(const PluginPanelRow&, const PluginPanelRow&) = default;
};

}  // namespace zamo
