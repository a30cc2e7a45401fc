/*
 * Keeps two sources of work apart: a mutex-guarded queue that other threads may fill, and timers
 * whose states are read and changed without a lock. Queued items are taken in the order they were
 * posted and run on the thread that calls RunPending, AdvanceBy or RunUntil. AdvanceBy steps the
 * virtual clock from one due time to the next and empties the queue between ticks, whereas
 * RunUntil waits in real time and does not itself move that clock.
 */
#include "shell/mvvm/ManualUiDispatcher.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "shell/mvvm/UiAwait.h"

namespace zamo {

// Shared by the timer's handle and timers_; AdvanceBy holds a further reference during a tick, so
// the state survives a handle destroyed there.
struct ManualUiDispatcher::TimerState {
    std::function<void()> onTick;
    bool singleShot = false;
    bool active = false;
    std::chrono::milliseconds interval{0};
    std::chrono::milliseconds due{0};
    uint64_t order = 0;  // ties between timers due at once go by start order
};

class ManualUiDispatcher::Timer final : public IUiTimer {
public:
    Timer(ManualUiDispatcher& owner, std::shared_ptr<TimerState> state) : owner_(owner), state_(std::move(state)) {}
    ~Timer() override {
        Stop();
        auto& timers = owner_.timers_;
        timers.erase(std::remove(timers.begin(), timers.end(), state_), timers.end());
    }

    void Start(std::chrono::milliseconds interval) override {
        state_->interval = std::max(interval, std::chrono::milliseconds(0));
        state_->due = owner_.now_ + state_->interval;
        // A restarted timer takes a new number and so goes behind others already due at the same
        // instant.
        state_->order = owner_.nextTimerOrder_++;
        state_->active = true;
    }
    void Stop() override { state_->active = false; }
    bool IsActive() const override { return state_->active; }

private:
    ManualUiDispatcher& owner_;
    std::shared_ptr<TimerState> state_;
};

ManualUiDispatcher::ManualUiDispatcher() : uiThread_(std::this_thread::get_id()) {}

ManualUiDispatcher::~ManualUiDispatcher() {
    assert(timers_.empty() && "timers must not outlive their dispatcher");
    // A worker still running (a model list fetched as an editor opened, say)
    // posts its answer here when it ends: it must find the queue alive.
    detail::WaitForWorkers(std::chrono::seconds(30));
}

void ManualUiDispatcher::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_all();
}

bool ManualUiDispatcher::IsUiThread() const { return std::this_thread::get_id() == uiThread_; }

std::unique_ptr<IUiTimer> ManualUiDispatcher::CreateTimer(std::function<void()> onTick, bool singleShot) {
    auto state = std::make_shared<TimerState>();
    state->onTick = std::move(onTick);
    state->singleShot = singleShot;
    timers_.push_back(state);
    return std::make_unique<Timer>(*this, std::move(state));
}

bool ManualUiDispatcher::RunOne() {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return false;
        work = std::move(queue_.front());
        queue_.pop_front();
    }
    // Runs with the mutex released, because the work may call Post, which locks it again.
    work();
    return true;
}

size_t ManualUiDispatcher::RunPending() {
    size_t count = 0;
    while (RunOne()) ++count;
    return count;
}

void ManualUiDispatcher::AdvanceBy(std::chrono::milliseconds duration) {
    const auto end = now_ + duration;
    // Comes before the clock moves, so timers started by queued work count from the old time.
    RunPending();
    for (;;) {
        std::shared_ptr<TimerState> next;
        for (const auto& t : timers_)
            if (t->active && t->due <= end &&
                (!next || std::pair(t->due, t->order) < std::pair(next->due, next->order)))
                next = t;
        if (!next) break;
        now_ = next->due;
        // Rescheduled before the tick, so a Stop or Start inside it has the last word. With a 10
        // ms interval started at 0, AdvanceBy(25) ticks at 10 and 20 and leaves 30 due.
        if (next->singleShot) {
            next->active = false;
        } else {
            // A zero interval would tick forever at one instant; one tick per
            // millisecond keeps the loop finite.
            next->due += std::max(next->interval, std::chrono::milliseconds(1));
            next->order = nextTimerOrder_++;
        }
        auto tick = next->onTick;  // the tick may destroy its own timer
        tick();
        RunPending();
    }
    now_ = end;
}

bool ManualUiDispatcher::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        RunPending();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        // The predicate is checked under the lock before waiting, so work posted since RunPending
        // ended is not missed.
        if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return done();
    }
}

}  // namespace zamo
