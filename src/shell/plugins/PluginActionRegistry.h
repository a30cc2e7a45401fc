#pragma once

#include <functional>
#include <string>

namespace zamo {

// The process-wide table of the actions plugins register under a command
// id (what their menu entries run), guarded by one lock. An action runs
// outside the lock, so it may register or remove actions itself.
namespace PluginActionRegistry {

// Refuses a blank id, an empty action and an id that is taken.
bool Register(const std::string& id, std::function<void()> action);
bool Unregister(const std::string& id);
// Runs the action; throws ZamoException "Plugin action id is empty." for a
// blank id and "Unknown plugin action: " + id for an id without one. A
// ZamoException from the action passes unchanged; another failure becomes
// "Plugin action '<id>' failed: <message>".
void Invoke(const std::string& id);
void Clear();

}  // namespace PluginActionRegistry

}  // namespace zamo
