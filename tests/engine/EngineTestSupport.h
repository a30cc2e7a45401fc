#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/JsonWriter.h"
#include "engine/Engine.h"
#include "engine/IPluginEvents.h"

namespace zamo {

// Records every published event as (name, compact JSON payload); throws
// after recording when asked to, as a failing subscriber would.
struct RecordingEvents : IPluginEvents {
    std::vector<std::pair<std::string, std::string>> Seen;
    bool Throw = false;

    void Publish(std::string_view name, const JsonValue& payload) override {
        Seen.emplace_back(std::string(name), ToJsonText(payload));
        if (Throw) throw std::runtime_error("subscriber failed");
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, payload] : Seen) names.push_back(name);
        return names;
    }
};

inline std::shared_ptr<RecordingEvents> Listen(Engine& engine) {
    auto events = std::make_shared<RecordingEvents>();
    engine.SetPluginEvents(events);
    return events;
}

}  // namespace zamo
