/*
 * Holds the registered tool plugins in one table behind one lock and passes pointer events on to
 * them. Registration, removal and lookup work under the lock; Dispatch uses it just to find the
 * tool, then publishes the matching event and calls the plugin without it. Failures leave Dispatch
 * as a ZamoException.
 */
#include "shell/plugins/PluginToolHost.h"
#include "shell/plugins/PluginToolDispatch.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"
#include "shell/engine/PluginEvents.h"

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

// The caller must hold the lock. Id() is plugin code and runs under it here, so an Id() that calls
// back into this table would deadlock.
bool HasId(const std::vector<std::shared_ptr<IToolPlugin>>& table, const std::string& id) {
    return std::any_of(table.begin(), table.end(), [&id](const auto& p) { return p->Id() == id; });
}

}  // namespace

bool Register(std::shared_ptr<IToolPlugin> plugin) {
    if (!plugin) return false;
    // Read before the lock is taken, so a blank id is refused without touching the table.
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
    // When the table held the last reference, the plugin's destructor runs here with the lock
    // held, so it must not call back into the table.
    table.erase(found);
    return true;
}

std::vector<std::shared_ptr<IToolPlugin>> Tools() {
    std::lock_guard guard(Lock());
    // The copy shares ownership: a caller can walk it without the lock, and a tool unregistered
    // meanwhile stays alive until the copy is gone.
    return Table();
}

bool IsPluginTool(const std::string& id) {
    std::lock_guard guard(Lock());
    return HasId(Table(), id);
}

bool Dispatch(const std::string& id, std::string_view phase, Engine* engine, float x, float y, float pressure,
              bool shift, bool pressed, const JsonValue* parameters) {
    if (id.empty()) return false;
    std::shared_ptr<IToolPlugin> tool;
    {
        // The block ends the lock before any event or pointer handler runs. The mutex is not
        // recursive, so a handler that registers or removes a tool would otherwise deadlock; the
        // shared pointer keeps the tool alive if it removes itself.
        std::lock_guard guard(Lock());
        for (const auto& p : Table())
            if (p->Id() == id) tool = p;
    }
    if (!tool) return false;
    // A pressure of 0, a negative one and NaN all fail the comparison and become 1.
    PluginToolContext context{engine, x, y, pressure > 0 ? pressure : 1.0f, shift, parameters};
    // Null for a tool without pointer events. Its presses and releases are still published, and
    // the call still returns true.
    auto* const pointer = dynamic_cast<IPointerToolPlugin*>(tool.get());
    try {
        if (phase == "down") {
            if (!std::isfinite(x) || !std::isfinite(y)) throw ArgumentError("The pointer position is not a number.");
            JsonWriter payload;
            payload.StartObject().Key("tool").String(id).Key("x").Float(x).Key("y").Float(y).EndObject();
            PluginEvents::PublishText("plugin_tool_down", payload.Text());
            if (pointer) pointer->OnPointerDown(context);
        } else if (phase == "move") {
            if (!std::isfinite(x) || !std::isfinite(y)) throw ArgumentError("The pointer position is not a number.");
            if (pointer) pointer->OnPointerMove(context, pressed);
        } else if (phase == "up") {
            // A release carries no position in its payload and is not checked for one, so it still
            // reaches the tool when the coordinates are not finite.
            JsonWriter payload;
            payload.StartObject().Key("tool").String(id).EndObject();
            PluginEvents::PublishText("plugin_tool_up", payload.Text());
            if (pointer) pointer->OnPointerUp(context);
        }
    } catch (const ZamoException&) {
        // Without this clause the catch-all below would wrap the plugin's own ZamoException a
        // second time.
        throw;
    } catch (...) {
        throw ZamoException("Tool plugin '" + id + "' failed: " + DescribeException(std::current_exception()),
                            std::current_exception());
    }
    return true;
}

void Clear() {
    std::lock_guard guard(Lock());
    Table().clear();
}

void ResetForTesting() { Clear(); }

}  // namespace zamo::PluginToolHost
