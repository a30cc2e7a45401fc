#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include "shell/mvvm/Task.h"

namespace zamo {

// A Task completed from outside a coroutine: a dialog or a picker hands out
// GetTask() when it opens and calls SetResult when it closes. Only the first
// SetResult counts. Used on the user-interface thread.
template <typename T>
class TaskSource {
public:
    TaskSource() : state_(std::make_shared<State>()), task_(Awaited(state_)) {}

    const Task<T>& GetTask() const { return task_; }
    bool IsSet() const { return state_->value.has_value(); }
    void SetResult(T value) {
        if (state_->value) return;
        state_->value.emplace(std::move(value));
        if (auto waiting = std::exchange(state_->waiting, {})) waiting.resume();
    }

    // A task that has already ended with the value.
    static Task<T> FromResult(T value) { co_return value; }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiting;
    };
    // Holds a plain pointer: GCC 12 destroys a non-trivial temporary of a
    // co_await expression twice. The coroutine's parameter keeps it alive.
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) const noexcept { state->waiting = handle; }
        T await_resume() const { return std::move(*state->value); }
    };
    static Task<T> Awaited(std::shared_ptr<State> state) { co_return co_await Awaiter{state.get()}; }

    std::shared_ptr<State> state_;
    Task<T> task_;
};

}  // namespace zamo
