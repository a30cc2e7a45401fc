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
        std::lock_guard lock(mutex_);
        entry->token = ++lastToken_;
        auto next = entries_ ? std::make_shared<Entries>(*entries_) : std::make_shared<Entries>();
        next->push_back(std::move(entry));
        entries_ = std::move(next);
        return lastToken_;
    }

    // Returns false when the token is not (or no longer) subscribed.
    bool Unsubscribe(SubscriptionToken token) {
        std::lock_guard lock(mutex_);
        if (!entries_) return false;
        for (auto it = entries_->begin(); it != entries_->end(); ++it) {
            if ((*it)->token == token) {
                (*it)->active.store(false);
                auto next = std::make_shared<Entries>(*entries_);
                next->erase(next->begin() + (it - entries_->begin()));
                entries_ = next->empty() ? nullptr : std::move(next);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        if (entries_)
            for (auto& e : *entries_) e->active.store(false);
        entries_ = nullptr;
    }

    size_t Count() const {
        std::lock_guard lock(mutex_);
        return entries_ ? entries_->size() : 0;
    }

    // Calls every handler. An exception from a handler propagates and stops
    // the remaining handlers; callers that must isolate subscribers wrap them.
    // Raising allocates nothing: the handler list is copied on change, and an
    // emit only shares the current one.
    template <typename... CallArgs>
    void Emit(CallArgs&&... args) const {
        std::shared_ptr<const Entries> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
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

    mutable std::mutex mutex_;
    std::shared_ptr<const Entries> entries_;
    SubscriptionToken lastToken_ = 0;
};

// Unsubscribes when destroyed. The event must outlive the subscription.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    template <typename... Args>
    ScopedSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : unsubscribe_([&event, token = event.Subscribe(std::move(handler))] { event.Unsubscribe(token); }) {}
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
