/*
 * Keeps panel plugins in a locked table and answers queries for their titles and rows. An id is
 * read from the plugin at registration, and that stored copy decides later lookups and removals.
 * Calls that ask a plugin for content first copy its shared pointer under the lock and then call
 * it unlocked, so a panel may use this host from inside them.
 */
#include "shell/plugins/PluginPanelHost.h"

#include <algorithm>
#include <mutex>

#include "core/Unicode.h"

namespace zamo::PluginPanelHost {

namespace {

struct Registered {
    std::string Id;
    std::shared_ptr<IPanelPlugin> Panel;
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::vector<Registered>& Table() {
    static std::vector<Registered> table;
    return table;
}

std::shared_ptr<IPanelPlugin> Find(const std::string& id) {
    std::lock_guard guard(Lock());
    const auto& table = Table();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Registered& r) { return r.Id == id; });
    // The returned pointer shares ownership, so the panel outlives an Unregister that comes before
    // the caller is done.
    return found == table.end() ? nullptr : found->Panel;
}

}  // namespace

bool Register(std::shared_ptr<IPanelPlugin> panel) {
    if (!panel) return false;
    std::string id = panel->Id();
    if (Trim(id).empty()) return false;
    std::lock_guard guard(Lock());
    auto& table = Table();
    if (std::any_of(table.begin(), table.end(), [&](const Registered& r) { return r.Id == id; })) return false;
    table.push_back({std::move(id), std::move(panel)});
    return true;
}

bool Unregister(const std::string& id) {
    std::lock_guard guard(Lock());
    auto& table = Table();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Registered& r) { return r.Id == id; });
    if (found == table.end()) return false;
    table.erase(found);
    return true;
}

std::vector<PluginPanelEntry> Panels() {
    // Id and Title run on this copy after the lock is released, so the entries keep registration
    // order but may include a panel removed meanwhile.
    std::vector<std::shared_ptr<IPanelPlugin>> panels;
    {
        std::lock_guard guard(Lock());
        for (const Registered& r : Table()) panels.push_back(r.Panel);
    }
    std::vector<PluginPanelEntry> entries;
    for (const auto& panel : panels) entries.push_back({panel->Id(), panel->Title()});
    return entries;
}

bool IsPanelPlugin(const std::string& id) { return Find(id) != nullptr; }

std::vector<PluginPanelRow> Rows(const std::string& id) {
    const std::shared_ptr<IPanelPlugin> panel = Find(id);
    if (!panel) return {};
    try {
        return panel->Rows();
    } catch (...) {
        return {};
    }
}

void Clear() {
    std::lock_guard guard(Lock());
    Table().clear();
}

}  // namespace zamo::PluginPanelHost
