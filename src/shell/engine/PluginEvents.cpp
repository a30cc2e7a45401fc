/*
 * Keeps one process-wide table from event name to subscriptions. Subscribe adds an entry and
 * returns the handle that can remove it; Publish copies the name's list under the lock and runs
 * the handlers after letting it go, so a handler may itself subscribe, dispose or publish. The
 * failure observer has a lock of its own, and the two locks are never held together.
 */
#include "shell/engine/PluginEvents.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace zamo::PluginEvents {

namespace {

struct Subscription {
    Handler Run;
    bool Disposed = false;  // guarded by the bus's lock
};

struct State {
    std::mutex Lock;
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, std::vector<std::shared_ptr<Subscription>>, std::less<>> Table;
    std::mutex ObserverLock;
    FailureObserver Observer;
};

State& Bus_() {
    static State state;
    return state;
}

// Only Dispose ends the subscription; letting go of the handle leaves the handler in the table.
class Handle final : public PluginEventHandle {
public:
    Handle(std::string name, std::shared_ptr<Subscription> subscription)
        : name_(std::move(name)), subscription_(std::move(subscription)) {}

    void Dispose() override {
        State& state = Bus_();
        std::lock_guard guard(state.Lock);
        if (subscription_->Disposed) return;
        subscription_->Disposed = true;
        const auto list = state.Table.find(name_);
        if (list == state.Table.end()) return;
        // Compares by pointer, so of two subscriptions with the same handler only this one goes.
        std::erase(list->second, subscription_);
        if (list->second.empty()) state.Table.erase(list);
    }

private:
    std::string name_;
    std::shared_ptr<Subscription> subscription_;
};

class EmptyHandle final : public PluginEventHandle {
public:
    void Dispose() override {}
};

bool IsLive(State& state, const Subscription& subscription) {
    std::lock_guard guard(state.Lock);
    return !subscription.Disposed;
}

class EngineBus final : public IPluginEvents {
public:
    void Publish(std::string_view eventName, const JsonValue& payload) override {
        // The qualified name is needed: a plain Publish would find this method and recurse without
        // end.
        PluginEvents::Publish(eventName, payload);
    }
};

}  // namespace

std::shared_ptr<PluginEventHandle> Subscribe(std::string_view eventName, Handler handler) {
    static const auto empty = std::make_shared<EmptyHandle>();
    if (eventName.empty() || !handler) return empty;
    auto subscription = std::make_shared<Subscription>();
    subscription->Run = std::move(handler);
    State& state = Bus_();
    {
        std::lock_guard guard(state.Lock);
        state.Table[std::string(eventName)].push_back(subscription);
    }
    return std::make_shared<Handle>(std::string(eventName), std::move(subscription));
}

void Publish(std::string_view eventName, const JsonValue& payload) {
    if (eventName.empty()) return;
    State& state = Bus_();
    std::vector<std::shared_ptr<Subscription>> copy;
    {
        std::lock_guard guard(state.Lock);
        const auto list = state.Table.find(eventName);
        if (list == state.Table.end()) return;
        // The copied pointers keep each subscription alive through the loop. A handler added
        // meanwhile is not in the copy and first hears the next event.
        copy = list->second;
    }
    for (const std::shared_ptr<Subscription>& subscription : copy) {
        // One disposed after the copy was taken is skipped.
        if (!IsLive(state, *subscription)) continue;
        try {
            subscription->Run(payload);
        } catch (...) {
            FailureObserver observer;
            {
                std::lock_guard guard(state.ObserverLock);
                // Copied out so that the observer runs without the lock and may call
                // SetHandlerFailed itself.
                observer = state.Observer;
            }
            if (!observer) continue;
            try {
                // An observer that throws is ignored, so the remaining handlers still run.
                observer(eventName, std::current_exception());
            } catch (...) {}
        }
    }
}

void PublishText(std::string_view eventName, const std::string& json) {
    std::optional<JsonDocument> document;
    try {
        document.emplace(JsonDocument::Parse(json));
    } catch (const JsonError&) {
        return;
    }
    // Outside the try, so only a parse failure is dropped here. The document lives until the
    // handlers return, which keeps the payload valid.
    Publish(eventName, document->Root());
}

void SetHandlerFailed(FailureObserver observer) {
    State& state = Bus_();
    std::lock_guard guard(state.ObserverLock);
    state.Observer = std::move(observer);
}

size_t SubscriberCount(std::string_view eventName) {
    State& state = Bus_();
    std::lock_guard guard(state.Lock);
    const auto list = state.Table.find(eventName);
    return list == state.Table.end() ? 0 : list->second.size();
}

std::shared_ptr<IPluginEvents> Bus() {
    static const auto bus = std::make_shared<EngineBus>();
    return bus;
}

}  // namespace zamo::PluginEvents
