/*
 * Keeps the process's AI plugins in one locked table and runs them by id. Register stores the id
 * next to the plugin, and TryRun looks it up by that stored copy. TryRun copies the pointer out
 * under the lock, then calls the plugin and checks its result with the lock released.
 */
#include "shell/plugins/AiPluginRegistry.h"

#include <algorithm>
#include <mutex>

#include "core/Errors.h"
#include "core/Unicode.h"

namespace zamo::AiPluginRegistry {

namespace {

struct Registered {
    std::string Id;
    std::shared_ptr<IAiPlugin> Plugin;
};

struct State {
    std::mutex Lock;
    std::vector<Registered> Table;
};

State& Registry() {
    static State state;
    return state;
}

}  // namespace

bool Register(std::shared_ptr<IAiPlugin> plugin) {
    if (!plugin) return false;
    // The plugin's own code is asked for its id before the lock is taken, so it may use the
    // registry.
    std::string id = plugin->Id();
    if (IsNullOrWhiteSpace(id)) return false;
    State& state = Registry();
    std::lock_guard guard(state.Lock);
    if (std::any_of(state.Table.begin(), state.Table.end(), [&](const Registered& r) { return r.Id == id; }))
        return false;
    state.Table.push_back({std::move(id), std::move(plugin)});
    return true;
}

std::vector<std::shared_ptr<IAiPlugin>> Plugins() {
    State& state = Registry();
    std::lock_guard guard(state.Lock);
    // The caller gets a copy of the list, which later calls to Register or Clear do not change.
    std::vector<std::shared_ptr<IAiPlugin>> plugins;
    for (const Registered& r : state.Table) plugins.push_back(r.Plugin);
    return plugins;
}

void Clear() {
    State& state = Registry();
    std::lock_guard guard(state.Lock);
    state.Table.clear();
}

std::optional<std::vector<uint8_t>> TryRun(const std::string& id, const AiPluginRequest& request) {
    std::shared_ptr<IAiPlugin> plugin;
    {
        State& state = Registry();
        std::lock_guard guard(state.Lock);
        const auto found =
            std::find_if(state.Table.begin(), state.Table.end(), [&](const Registered& r) { return r.Id == id; });
        if (found == state.Table.end()) return std::nullopt;
        // This shared copy keeps the plugin alive through the run even if Clear empties the table
        // meanwhile.
        plugin = found->Plugin;
    }
    std::optional<std::vector<uint8_t>> result;
    try {
        result = plugin->Run(request);
    } catch (const ZamoException&) {
        throw;
    } catch (const OperationCanceledError&) {
        throw;
    } catch (...) {
        throw ZamoException("AI plugin '" + id + "' failed: " + DescribeException(std::current_exception()),
                            std::current_exception());
    }
    if (!result) return std::nullopt;
    // Widened before multiplying: 40000 x 30000 x 4 is 4,800,000,000, more than 32 bits hold.
    const uint64_t expected = uint64_t{request.Width} * uint64_t{request.Height} * 4u;
    if (result->size() != expected)
        throw ZamoException("AI plugin '" + id + "' returned " + std::to_string(result->size()) + " bytes; expected " +
                            std::to_string(expected) + ".");
    return result;
}

}  // namespace zamo::AiPluginRegistry
