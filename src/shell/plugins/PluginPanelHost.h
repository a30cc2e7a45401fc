#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/plugins/PluginPanelRow.h"

namespace zamo {

// A panel contributed by a plugin: rows of label and value, read each time
// its window opens.
class IPanelPlugin {
public:
    virtual ~IPanelPlugin() = default;
    virtual std::string Id() const = 0;
    virtual std::string Title() const = 0;
    virtual std::vector<PluginPanelRow> Rows() const = 0;
};

// What a list shows of a panel plugin, copied out of it.
struct PluginPanelEntry {
    std::string Id;
    std::string Title;
    friend bool operator==(const PluginPanelEntry&, const PluginPanelEntry&) = default;
};

// The process-wide table of panel plugins, in registration order, guarded
// by one lock; plugins are called outside it.
namespace PluginPanelHost {

// Refuses none, a blank id and an id that is taken.
bool Register(std::shared_ptr<IPanelPlugin> panel);
bool Unregister(const std::string& id);
std::vector<PluginPanelEntry> Panels();
bool IsPanelPlugin(const std::string& id);
// The panel's current rows; none for an id without a panel or when the
// panel fails to give them.
std::vector<PluginPanelRow> Rows(const std::string& id);
void Clear();

}  // namespace PluginPanelHost

}  // namespace zamo
