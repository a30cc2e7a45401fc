/*
 * Keeps a map from command id to callable behind one mutex. Register and Unregister change the
 * map; Invoke looks an id up under the lock and runs the action after letting it go. Ids are
 * stored as given: Trim only decides whether one is blank, so "a" and " a" are two different ids.
 */
#include "shell/plugins/PluginActionRegistry.h"

#include <map>
#include <memory>
#include <mutex>

#include "core/Errors.h"
#include "core/Unicode.h"

namespace zamo::PluginActionRegistry {

namespace {

// Built on first use, so a registration made during static initialisation finds the lock and the
// table ready.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// Shared, so a run outlives its action's removal.
std::map<std::string, std::shared_ptr<const std::function<void()>>>& Table() {
    static std::map<std::string, std::shared_ptr<const std::function<void()>>> table;
    return table;
}

}  // namespace

bool Register(const std::string& id, std::function<void()> action) {
    if (Trim(id).empty() || !action) return false;
    std::lock_guard guard(Lock());
    // emplace leaves an existing entry alone: a second registration of an id returns false and the
    // first action stays.
    return Table().emplace(id, std::make_shared<const std::function<void()>>(std::move(action))).second;
}

bool Unregister(const std::string& id) {
    std::lock_guard guard(Lock());
    return Table().erase(id) > 0;
}

void Invoke(const std::string& id) {
    if (Trim(id).empty()) throw ZamoException("Plugin action id is empty.");
    std::shared_ptr<const std::function<void()>> action;
    {
        std::lock_guard guard(Lock());
        const auto found = Table().find(id);
        if (found == Table().end()) throw ZamoException("Unknown plugin action: " + id);
        action = found->second;
    }
    try {
        (*action)();
    } catch (const ZamoException&) {
        throw;
    } catch (...) {
        throw ZamoException("Plugin action '" + id + "' failed: " + DescribeException(std::current_exception()),
                            std::current_exception());
    }
}

void Clear() {
    std::lock_guard guard(Lock());
    Table().clear();
}

}  // namespace zamo::PluginActionRegistry
