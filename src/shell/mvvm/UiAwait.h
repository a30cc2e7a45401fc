#pragma once

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

// Things an asynchronous flow (Task) awaits. Each resumes the flow on the
// user-interface thread through the dispatcher.

// co_await Delay(ui, 250ms, token): resumes after the time has passed on the
// dispatcher's timers. When stop is requested first (also before the await),
// it resumes at once by throwing OperationCanceledError.
class DelayAwaiter {
public:
    DelayAwaiter(IUiDispatcher& ui, std::chrono::milliseconds duration, std::stop_token token);

    bool await_ready() const noexcept { return token_.stop_requested(); }
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const;

private:
    struct State;
    struct OnStop {
        std::shared_ptr<State> state;
        void operator()() const;
    };

    IUiDispatcher& ui_;
    std::chrono::milliseconds duration_;
    std::stop_token token_;
    std::shared_ptr<State> state_;
    std::optional<std::stop_callback<OnStop>> onStop_;
};

inline DelayAwaiter Delay(IUiDispatcher& ui, std::chrono::milliseconds duration, std::stop_token token = {}) {
    return DelayAwaiter(ui, duration, std::move(token));
}

// co_await Yielded(ui): resumes from the dispatcher's queue, after the work
// queued before it (a window just shown gets painted first).
class YieldAwaiter {
public:
    explicit YieldAwaiter(IUiDispatcher& ui) : ui_(ui) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        ui_.Post([waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}

private:
    IUiDispatcher& ui_;
};

inline YieldAwaiter Yielded(IUiDispatcher& ui) { return YieldAwaiter(ui); }

namespace detail {
// Runs work on the shared worker pool.
void RunOnWorker(std::function<void()> work);
// As RunOnWorker, ahead of the work queued by it (RunOnPoolFirst): for a
// result the user is waiting to see, which must not wait behind background
// work.
void RunPromptly(std::function<void()> work);
// Waits until every piece of work handed to RunOnWorker has finished, its
// post back to the dispatcher included; false when `timeout` passed first.
bool WaitForWorkers(std::chrono::milliseconds timeout);
}  // namespace detail

// co_await RunInBackground(ui, fn): runs fn on a worker thread and resumes
// the flow on the user-interface thread with fn's result (or its failure).
// fn must not touch user-interface objects; hand it copies or immutable
// shared data.
template <typename F>
class BackgroundAwaiter {
public:
    using Result = std::invoke_result_t<F&>;

    BackgroundAwaiter(IUiDispatcher& ui, F work) : ui_(ui), work_(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // The awaiter lives in the suspended frame until the posted resume,
        // so the worker may write into it.
        detail::RunOnWorker([this, waiting] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work_();
                } else {
                    result_.emplace(work_());
                }
            } catch (...) {
                error_ = std::current_exception();
            }
            ui_.Post([waiting] { waiting.resume(); });
        });
    }
    Result await_resume() {
        if (error_) std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<Result>) return std::move(*result_);
    }

private:
    struct Nothing {};
    IUiDispatcher& ui_;
    F work_;
    std::conditional_t<std::is_void_v<Result>, Nothing, std::optional<Result>> result_;
    std::exception_ptr error_;
};

template <typename F>
BackgroundAwaiter<std::decay_t<F>> RunInBackground(IUiDispatcher& ui, F&& work) {
    return BackgroundAwaiter<std::decay_t<F>>(ui, std::forward<F>(work));
}

}  // namespace zamo
