/*
 * Keeps filter plugins in one locked table and runs them on layers by id. Both register calls go
 * through Add, and the set of compile-time ids decides what ClearDynamic and UnregisterDynamic may
 * remove. TryApplyFilter looks a plugin up under the lock, releases it, then lends the plugin the
 * layer's bytes together with this thread's stop token, which CancelScope sets and restores.
 */
#include "filter/PluginRegistry.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "core/Errors.h"
#include "document/Layer.h"
#include "filter/FilterOps.h"

namespace zamo::PluginRegistry {

namespace {

struct State {
    // Recursive because Add calls MarkCompileTime while holding it; a plain mutex would deadlock
    // there. Label and CanBeCancelled are also called under it.
    std::recursive_mutex lock;
    // Registration order; the table is small, so a vector beats a map.
    std::vector<std::pair<std::string, std::shared_ptr<IFilterPlugin>>> table;
    // Holds ids, not plugins, so an id can be marked before or after its plugin is registered.
    std::set<std::string> compileTime;
};

State& Registry() {
    // Built on first use, so registration from another file's static initialiser finds a live
    // table.
    static State state;
    return state;
}

// One token per thread. Outside a CancelScope it is a default token, which never reports a stop.
thread_local std::stop_token runCancel;

// An empty id counts as blank, since all_of is true on an empty range.
bool IsBlank(const std::string& id) {
    return std::all_of(id.begin(), id.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

std::shared_ptr<IFilterPlugin> FindLocked(State& state, const std::string& id) {
    for (auto& [key, plugin] : state.table)
        if (key == id) return plugin;
    return nullptr;
}

bool Add(std::shared_ptr<IFilterPlugin> plugin, bool compileTime) {
    if (!plugin) return false;
    std::string id = plugin->Id();
    if (IsBlank(id) || FilterOps::IsBuiltInFilterId(id)) return false;
    State& state = Registry();
    std::lock_guard guard(state.lock);
    // The first registration of an id wins. Checking and adding under one lock keeps two threads
    // from both adding it.
    if (FindLocked(state, id)) return false;
    state.table.emplace_back(id, std::move(plugin));
    if (compileTime) MarkCompileTime(id);
    return true;
}

}  // namespace

bool RegisterFilter(std::shared_ptr<IFilterPlugin> plugin) { return Add(std::move(plugin), true); }

bool RegisterDynamicFilter(std::shared_ptr<IFilterPlugin> plugin) { return Add(std::move(plugin), false); }

void MarkCompileTime(const std::string& id) {
    State& state = Registry();
    std::lock_guard guard(state.lock);
    state.compileTime.insert(id);
}

void ClearDynamic() {
    State& state = Registry();
    std::lock_guard guard(state.lock);
    std::erase_if(state.table, [&](const auto& entry) { return !state.compileTime.contains(entry.first); });
}

// False for a compile-time id as well as for one that is not in the table.
bool UnregisterDynamic(const std::string& id) {
    State& state = Registry();
    std::lock_guard guard(state.lock);
    if (state.compileTime.contains(id)) return false;
    return std::erase_if(state.table, [&](const auto& entry) { return entry.first == id; }) > 0;
}

// Returns a copy of the pointers, so callers can walk it without the lock while the table changes.
std::vector<std::shared_ptr<IFilterPlugin>> FilterPlugins() {
    State& state = Registry();
    std::lock_guard guard(state.lock);
    std::vector<std::shared_ptr<IFilterPlugin>> plugins;
    for (auto& entry : state.table) plugins.push_back(entry.second);
    return plugins;
}

std::vector<std::pair<std::string, std::string>> PluginFilterIds() {
    State& state = Registry();
    std::lock_guard guard(state.lock);
    std::vector<std::pair<std::string, std::string>> ids;
    for (auto& [key, plugin] : state.table) ids.emplace_back(key, plugin->Label());
    return ids;
}

bool TryApplyFilter(Layer& layer, const std::string& id, const JsonValue* parameters) {
    std::shared_ptr<IFilterPlugin> plugin;
    {
        State& state = Registry();
        std::lock_guard guard(state.lock);
        plugin = FindLocked(state, id);
    }
    if (!plugin) return false;
    // Read before the move below, which may leave layer.Pixels empty.
    const size_t expected = layer.Pixels.size();
    // The plugin works on a vector of its own; the bytes move out and back
    // (without a copy unless a snapshot shares them), whatever it throws.
    std::vector<uint8_t> rgba = std::move(layer.Pixels);
    struct GiveBack {
        Layer& Target;
        std::vector<uint8_t>& Bytes;
        ~GiveBack() { Target.Pixels = std::move(Bytes); }
    } giveBack{layer, rgba};
    try {
        plugin->ApplyUntil(rgba, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height), parameters,
                           runCancel);
    } catch (const ZamoException&) {
        throw;
    } catch (const OperationCanceledError&) {
        throw;
    } catch (const std::exception& e) {
        throw ZamoException("Plugin filter '" + id + "' failed: " + e.what(), std::current_exception());
    } catch (...) {
        throw ZamoException("Plugin filter '" + id + "' failed: unknown error", std::current_exception());
    }
    if (rgba.size() != expected)
        throw ZamoException("Plugin filter '" + id + "' returned a buffer of " + std::to_string(rgba.size()) +
                            " bytes; expected " + std::to_string(expected) + ".");
    layer.Dirty = true;
    return true;
}

bool CanCancelFilter(const std::string& id) {
    State& state = Registry();
    std::lock_guard guard(state.lock);
    const std::shared_ptr<IFilterPlugin> plugin = FindLocked(state, id);
    return plugin && plugin->CanBeCancelled();
}

// Saves the token it replaces, so nested scopes restore the outer one. A scope must end on the
// thread that made it, as runCancel is per thread.
CancelScope::CancelScope(std::stop_token cancel) : outer_(std::exchange(runCancel, std::move(cancel))) {}

CancelScope::~CancelScope() { runCancel = std::move(outer_); }

void ResetForTesting() {
    State& state = Registry();
    std::lock_guard guard(state.lock);
    state.table.clear();
    // Cleared together with the table: an id left here would shield a later dynamic plugin of that
    // name from ClearDynamic.
    state.compileTime.clear();
}

}  // namespace zamo::PluginRegistry
