#include "engine/Engine.h"

namespace zamo {

void Engine::SetPluginEvents(std::shared_ptr<IPluginEvents> events) { pluginEvents_ = std::move(events); }

void Engine::PublishEngineEvent(std::string_view name, const JsonValue& payload) {
    if (!pluginEvents_ || name.empty()) return;
    // Plugins are told about edits; whatever goes wrong there must not undo
    // or abort the edit that raised the event.
    try {
        pluginEvents_->Publish(name, payload);
    } catch (...) {}
}

}  // namespace zamo
