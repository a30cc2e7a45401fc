#pragma once

#include <string_view>

#include "core/Json.h"

namespace zamo {

// The plugin host's table of engine-event subscribers, implemented by the
// plugin subsystem. Publish delivers synchronously, on the calling thread, to
// the subscribers of the name; an event nobody subscribed to is dropped.
class IPluginEvents {
public:
    virtual ~IPluginEvents() = default;

    virtual void Publish(std::string_view eventName, const JsonValue& payload) = 0;
};

}  // namespace zamo
