#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Json.h"
#include "engine/IPluginEvents.h"

namespace zamo {

// What Subscribe returns: disposing it ends the subscription (further calls
// do nothing). A refused subscription gets a shared handle whose disposal
// does nothing.
class PluginEventHandle {
public:
    virtual ~PluginEventHandle() = default;
    virtual void Dispose() = 0;
};

// The process-wide publish and subscribe channel of named events with a
// JSON payload: document events from the engines, the plugin manager's load
// events and the tool host's pointer events. Handlers run synchronously on
// the publisher's thread, in subscription order, outside the bus's lock; a
// handler that fails is reported to the failure observer and the next one
// follows.
namespace PluginEvents {

using Handler = std::function<void(const JsonValue& payload)>;
using FailureObserver = std::function<void(std::string_view eventName, std::exception_ptr failure)>;

// An empty name or no handler is refused with the shared empty handle.
std::shared_ptr<PluginEventHandle> Subscribe(std::string_view eventName, Handler handler);
void Publish(std::string_view eventName, const JsonValue& payload);
// Parses the JSON text and publishes it; text that does not parse is dropped.
void PublishText(std::string_view eventName, const std::string& json);
// Told of every failing handler; none by default.
void SetHandlerFailed(FailureObserver observer);
// The number of live subscriptions of the name.
size_t SubscriberCount(std::string_view eventName);
// The bus as the engines see it.
std::shared_ptr<IPluginEvents> Bus();

}  // namespace PluginEvents

}  // namespace zamo
