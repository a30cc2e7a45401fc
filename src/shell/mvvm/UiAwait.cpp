#include "shell/mvvm/UiAwait.h"

#include <condition_variable>
#include <mutex>

#include "core/Errors.h"
#include "core/PoolWork.h"

namespace zamo {

// Shared between the awaiter, its timer and its stop callback; whichever of
// the tick and the stop gets to the user-interface thread first resumes the
// flow, the other finds it finished.
struct DelayAwaiter::State {
    IUiDispatcher* ui = nullptr;
    std::coroutine_handle<> waiting;
    std::unique_ptr<IUiTimer> timer;
    bool finished = false;
    bool cancelled = false;

    void Finish(bool byStop) {
        if (finished) return;
        finished = true;
        cancelled = byStop;
        timer->Stop();
        waiting.resume();
    }
};

void DelayAwaiter::OnStop::operator()() const {
    // May run on any thread: only post.
    state->ui->Post([state = state] { state->Finish(true); });
}

DelayAwaiter::DelayAwaiter(IUiDispatcher& ui, std::chrono::milliseconds duration, std::stop_token token)
    : ui_(ui), duration_(duration), token_(std::move(token)) {}

void DelayAwaiter::await_suspend(std::coroutine_handle<> waiting) {
    state_ = std::make_shared<State>();
    state_->ui = &ui_;
    state_->waiting = waiting;
    State* raw = state_.get();  // the timer belongs to the state, so its tick cannot outlive it
    state_->timer = ui_.CreateTimer([raw] { raw->Finish(false); }, true);
    state_->timer->Start(duration_);
    if (token_.stop_possible()) onStop_.emplace(token_, OnStop{state_});
}

void DelayAwaiter::await_resume() const {
    if (!state_ || state_->cancelled) throw OperationCanceledError();
}

namespace detail {

namespace {
// Work handed to the pool and not yet finished, its post back included.
struct Outstanding {
    std::mutex mutex;
    std::condition_variable idle;
    size_t count = 0;
};
Outstanding& Workers() {
    static Outstanding workers;
    return workers;
}

void Track(std::function<void()> work, void (*run)(std::function<void()>)) {
    Outstanding& workers = Workers();
    {
        std::lock_guard lock(workers.mutex);
        ++workers.count;
    }
    run([work = std::move(work), &workers] {
        struct Done {
            Outstanding& workers;
            ~Done() {
                std::lock_guard lock(workers.mutex);
                if (--workers.count == 0) workers.idle.notify_all();
            }
        } done{workers};
        work();
    });
}
}  // namespace

void RunOnWorker(std::function<void()> work) { Track(std::move(work), RunOnPool); }

void RunPromptly(std::function<void()> work) { Track(std::move(work), RunOnPoolFirst); }

bool WaitForWorkers(std::chrono::milliseconds timeout) {
    Outstanding& workers = Workers();
    std::unique_lock lock(workers.mutex);
    return workers.idle.wait_for(lock, timeout, [&] { return workers.count == 0; });
}

}  // namespace detail
}  // namespace zamo
