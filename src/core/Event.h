#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zamo {

// Identifies one subscription to an Event; 0 is never issued.
using SubscriptionToken = uint64_t;

// A multicast event. Handlers run in subscription order on the thread that
// raises the event. Subscribing and unsubscribing are thread-safe and may
// happen from inside a handler: a handler removed during an emit is not
// called afterwards, one added during an emit is called from the next emit on.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    SubscriptionToken Subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>();
        entry->handler = std::move(handler);
        std::lock_guard lock(state_->mutex);
        entry->token = ++state_->lastToken;
        auto next = state_->entries ? std::make_shared<Entries>(*state_->entries) : std::make_shared<Entries>();
        next->push_back(std::move(entry));
        state_->entries = std::move(next);
        return state_->lastToken;
    }

    // Returns false when the token is not (or no longer) subscribed.
    bool Unsubscribe(SubscriptionToken token) { return Remove(*state_, token); }

    // A call that unsubscribes the token, safe to make after this event has
    // been destroyed (it then does nothing). Subscribers whose lifetime is not
    // tied to the event's owner (widgets deleted later, dialogs) hold this.
    std::function<void()> Unsubscriber(SubscriptionToken token) const {
        return [weak = std::weak_ptr<State>(state_), token] {
            if (auto state = weak.lock()) Remove(*state, token);
        };
    }

    void Clear() {
        std::lock_guard lock(state_->mutex);
        if (state_->entries)
            for (auto& e : *state_->entries) e->active.store(false);
        state_->entries = nullptr;
    }

    size_t Count() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries ? state_->entries->size() : 0;
    }

    // Calls every handler. An exception from a handler propagates and stops
    // the remaining handlers; callers that must isolate subscribers wrap them.
    // Raising allocates nothing: the handler list is copied on change, and an
    // emit only shares the current one.
    template <typename... CallArgs>
    void Emit(CallArgs&&... args) const {
        std::shared_ptr<const Entries> snapshot;
        {
            std::lock_guard lock(state_->mutex);
            snapshot = state_->entries;
        }
        if (!snapshot) return;
        for (const auto& e : *snapshot)
            if (e->active.load()) e->handler(args...);
    }

    template <typename... CallArgs>
    void operator()(CallArgs&&... args) const {
        Emit(std::forward<CallArgs>(args)...);
    }

private:
    struct Entry {
        SubscriptionToken token = 0;
        Handler handler;
        std::atomic<bool> active{true};
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;
    // Shared so that an unsubscriber can tell whether the event still exists.
    struct State {
        std::mutex mutex;
        std::shared_ptr<const Entries> entries;
        SubscriptionToken lastToken = 0;
    };

    static bool Remove(State& state, SubscriptionToken token) {
        std::lock_guard lock(state.mutex);
        if (!state.entries) return false;
        for (auto it = state.entries->begin(); it != state.entries->end(); ++it) {
            if ((*it)->token == token) {
                (*it)->active.store(false);
                auto next = std::make_shared<Entries>(*state.entries);
                next->erase(next->begin() + (it - state.entries->begin()));
                state.entries = next->empty() ? nullptr : std::move(next);
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Unsubscribes when destroyed; harmless when the event has gone first.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    template <typename... Args>
    ScopedSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : unsubscribe_(event.Unsubscriber(event.Subscribe(std::move(handler)))) {}
    ScopedSubscription(ScopedSubscription&& other) noexcept : unsubscribe_(std::exchange(other.unsubscribe_, {})) {}
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            unsubscribe_ = std::exchange(other.unsubscribe_, {});
        }
        return *this;
    }
    ~ScopedSubscription() { Reset(); }

    void Reset() {
        if (unsubscribe_) std::exchange(unsubscribe_, {})();
    }

private:
    std::function<void()> unsubscribe_;
};

}  // namespace zamo
