#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zamo {

// A canvas tool contributed by a plugin. The toolbox shows its icon text and
// label; the id is its key in the host.
class IToolPlugin {
public:
    virtual ~IToolPlugin() = default;
    virtual std::string Id() const = 0;
    virtual std::string Label() const = 0;
    // A short text shown unchanged as the tool's symbol.
    virtual std::string Icon() const = 0;
};

// What the toolbox lists of a tool plugin: copied out of the plugin when the
// list is filled, so a view never calls into plugin code that may have been
// unloaded since.
struct PluginToolEntry {
    std::string Id;
    std::string Label;
    std::string Icon;
    bool operator==(const PluginToolEntry&) const = default;
};

// The process-wide table of tool plugins, in registration order, guarded by
// one lock.
namespace PluginToolHost {

// Refuses a plugin whose id is blank and one whose id is taken (the first
// one registered stays); true when it was added.
bool Register(std::shared_ptr<IToolPlugin> plugin);
// Removes the plugin with that id; false when none is registered.
bool Unregister(const std::string& id);
std::vector<std::shared_ptr<IToolPlugin>> Tools();
bool IsPluginTool(const std::string& id);
// Empties the table. For tests only.
void ResetForTesting();

}  // namespace PluginToolHost

}  // namespace zamo
