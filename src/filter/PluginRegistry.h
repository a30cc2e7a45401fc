#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "filter/IFilterPlugin.h"

namespace zamo {

class Layer;

// The process-wide table of filter plugins, in registration order. Plugins
// registered at start-up are compile-time ones and survive ClearDynamic.
// Plugins run outside the registry's lock; a shared_ptr keeps one alive
// through a run that races its removal.
namespace PluginRegistry {

bool RegisterFilter(std::shared_ptr<IFilterPlugin> plugin);
bool RegisterDynamicFilter(std::shared_ptr<IFilterPlugin> plugin);
void ClearDynamic();
// Removes one plugin registered at run time (a plugin that crashed).
bool UnregisterDynamic(const std::string& id);
void MarkCompileTime(const std::string& id);

std::vector<std::shared_ptr<IFilterPlugin>> FilterPlugins();
std::vector<std::pair<std::string, std::string>> PluginFilterIds();

// Runs the plugin registered under id on the layer; false when none is.
// Within a CancelScope a plugin that can be cancelled stops at its stop.
bool TryApplyFilter(Layer& layer, const std::string& id, const JsonValue* parameters);

// Whether the plugin registered under id can be stopped while it runs.
bool CanCancelFilter(const std::string& id);

// The stop of the filter runs made on this thread while it lives: a
// plugin's run ends once it is stopped.
class CancelScope {
public:
    explicit CancelScope(std::stop_token cancel);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    std::stop_token outer_;
};

// Empties the whole table, compile-time plugins included. For tests only.
void ResetForTesting();

}  // namespace PluginRegistry

}  // namespace zamo
