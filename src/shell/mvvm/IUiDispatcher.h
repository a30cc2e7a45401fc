#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zamo {

// A timer that ticks on the user-interface thread. Destroying it stops it;
// it may be destroyed from inside its own tick, so an implementation keeps
// the tick's callback alive until the tick returns.
class IUiTimer {
public:
    virtual ~IUiTimer() = default;
    // (Re)starts the timer: it ticks `interval` from now, then every interval
    // unless it was created single-shot.
    virtual void Start(std::chrono::milliseconds interval) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// The user-interface thread's queue, as the platform gives it: the Qt layer
// posts through the event loop, tests run a manual queue. Everything the
// shell's objects do after an asynchronous step comes back through here.
class IUiDispatcher {
public:
    virtual ~IUiDispatcher() = default;
    // Queues work to run on the user-interface thread; callable from any thread.
    virtual void Post(std::function<void()> work) = 0;
    virtual bool IsUiThread() const = 0;
    // A stopped timer whose ticks call onTick on the user-interface thread.
    // Created and used on the user-interface thread.
    virtual std::unique_ptr<IUiTimer> CreateTimer(std::function<void()> onTick, bool singleShot) = 0;
};

}  // namespace zamo
