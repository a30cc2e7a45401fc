#include "shell/plugins/PluginToolHost.h"

#include <algorithm>
#include <mutex>

#include "core/Unicode.h"

namespace zamo::PluginToolHost {

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::shared_ptr<IToolPlugin>>& Table() {
    static std::vector<std::shared_ptr<IToolPlugin>> table;
    return table;
}

bool HasId(const std::vector<std::shared_ptr<IToolPlugin>>& table, const std::string& id) {
    return std::any_of(table.begin(), table.end(), [&id](const auto& p) { return p->Id() == id; });
}

}  // namespace

bool Register(std::shared_ptr<IToolPlugin> plugin) {
    if (!plugin) return false;
    const std::string id = plugin->Id();
    if (Trim(id).empty()) return false;
    std::lock_guard guard(Lock());
    if (HasId(Table(), id)) return false;
    Table().push_back(std::move(plugin));
    return true;
}

bool Unregister(const std::string& id) {
    std::lock_guard guard(Lock());
    auto& table = Table();
    const auto found = std::find_if(table.begin(), table.end(), [&id](const auto& p) { return p->Id() == id; });
    if (found == table.end()) return false;
    table.erase(found);
    return true;
}

std::vector<std::shared_ptr<IToolPlugin>> Tools() {
    std::lock_guard guard(Lock());
    return Table();
}

bool IsPluginTool(const std::string& id) {
    std::lock_guard guard(Lock());
    return HasId(Table(), id);
}

void ResetForTesting() {
    std::lock_guard guard(Lock());
    Table().clear();
}

}  // namespace zamo::PluginToolHost
