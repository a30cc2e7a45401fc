#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

// A user-interface dispatcher run by hand, for headless runs and tests: posted
// work waits until RunPending, and timers follow a virtual clock that only
// AdvanceBy moves. The thread that created it is the user-interface thread.
class ManualUiDispatcher final : public IUiDispatcher {
public:
    ManualUiDispatcher();
    ~ManualUiDispatcher() override;

    void Post(std::function<void()> work) override;
    bool IsUiThread() const override;
    std::unique_ptr<IUiTimer> CreateTimer(std::function<void()> onTick, bool singleShot) override;

    // Runs queued work, including work queued meanwhile, until the queue is
    // empty; returns how many items ran.
    size_t RunPending();
    // Moves the virtual clock forward, firing each timer that comes due in
    // order of its due time, and running posted work after every tick.
    void AdvanceBy(std::chrono::milliseconds duration);
    // Runs posted work as it arrives (also from other threads) until `done`
    // holds or `timeout` of real time has passed; returns done(). The timeout
    // only guards against a hang: background work such as a key derivation
    // takes many seconds under the sanitizers on a busy machine.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::minutes(2));

    std::chrono::milliseconds Now() const { return now_; }

private:
    class Timer;
    struct TimerState;

    bool RunOne();

    std::thread::id uiThread_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
    std::chrono::milliseconds now_{0};
    uint64_t nextTimerOrder_ = 0;
    std::vector<std::shared_ptr<TimerState>> timers_;
};

}  // namespace zamo
