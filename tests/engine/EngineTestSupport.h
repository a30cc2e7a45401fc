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

// Queues a one-pixel stroke on the layer, as the stroke pipeline does.
inline void QueueOnePixelStroke(Engine& engine, uint64_t layerId) {
    PendingHistoryItem item;
    item.LayerId = layerId;
    item.Before = {0, 0, 0, 0};
    item.After = {9, 9, 9, 9};
    item.Label = "Brush Stroke (Round)";
    item.Rect = PixelRect{0, 0, 1, 1};
    engine.History().EnqueueStrokeHistory(std::move(item));
}

inline std::shared_ptr<RecordingEvents> Listen(Engine& engine) {
    auto events = std::make_shared<RecordingEvents>();
    engine.SetPluginEvents(events);
    return events;
}

}  // namespace zamo
