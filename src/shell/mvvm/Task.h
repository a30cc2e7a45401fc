#pragma once

#include <cassert>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zamo {

// The result of an asynchronous flow of the user interface (a coroutine that
// returns Task<T>). A flow starts at once when called and runs on the
// user-interface thread until its first co_await; it resumes on that thread
// too, because everything it awaits (another Task, Delay, RunInBackground)
// comes back through the user-interface dispatcher. The coroutine frame frees
// itself when the flow ends; Task objects are cheap shared handles onto the
// outcome. A Task and its outcome are used on the user-interface thread only.
template <typename T = void>
class Task;

namespace detail {

class TaskStateBase {
public:
    bool IsCompleted() const { return completed_; }
    const std::exception_ptr& Error() const { return error_; }
    void SetError(std::exception_ptr error) { error_ = std::move(error); }
    // Runs callback when the flow has ended (at once when it already has).
    void OnCompleted(std::function<void()> callback);
    // Marks the flow ended and runs the waiting callbacks in order. A callback
    // that throws is reported on the trace output; the others still run.
    void Complete() noexcept;

private:
    bool completed_ = false;
    std::exception_ptr error_;
    std::vector<std::function<void()>> callbacks_;
};

template <typename T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> value;
};

template <>
class TaskState<void> : public TaskStateBase {};

template <typename T>
struct TaskPromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    std::suspend_never initial_suspend() noexcept { return {}; }

    template <typename Promise>
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<Promise> handle) noexcept {
            auto finished = handle.promise().state;
            handle.destroy();
            finished->Complete();
        }
        void await_resume() noexcept {}
    };

    void unhandled_exception() noexcept { state->SetError(std::current_exception()); }
};

// co_return with a value, or without one for Task<void>.
template <typename T, typename Promise>
struct TaskReturn {
    template <typename U>
    void return_value(U&& value) {
        static_cast<Promise*>(this)->state->value.emplace(std::forward<U>(value));
    }
};

template <typename Promise>
struct TaskReturn<void, Promise> {
    void return_void() noexcept {}
};

template <typename T>
struct TaskValueRef {
    using type = const T&;
};
template <>
struct TaskValueRef<void> {
    using type = void;
};

// The outcome of a finished flow: its value, or its failure rethrown.
template <typename T>
typename TaskValueRef<T>::type TaskOutcome(const TaskState<T>& state) {
    if (state.Error()) std::rethrow_exception(state.Error());
    if constexpr (!std::is_void_v<T>) return *state.value;
}

}  // namespace detail

template <typename T>
class Task {
public:
    struct promise_type : detail::TaskPromiseBase<T>, detail::TaskReturn<T, promise_type> {
        Task get_return_object() { return Task(this->state); }
        auto final_suspend() noexcept {
            return typename detail::TaskPromiseBase<T>::template FinalAwaiter<promise_type>{};
        }
    };

    Task() = default;

    bool IsValid() const { return state_ != nullptr; }
    bool IsCompleted() const { return state_->IsCompleted(); }
    bool IsFaulted() const { return state_->IsCompleted() && state_->Error(); }
    const std::exception_ptr& Error() const { return state_->Error(); }
    void OnCompleted(std::function<void()> callback) const { state_->OnCompleted(std::move(callback)); }

    // The value of a flow that has ended; rethrows its failure.
    decltype(auto) Result() const {
        assert(IsCompleted());
        return detail::TaskOutcome(*state_);
    }

    auto operator co_await() const noexcept {
        struct Awaiter {
            std::shared_ptr<detail::TaskState<T>> state;
            bool await_ready() const noexcept { return state->IsCompleted(); }
            void await_suspend(std::coroutine_handle<> waiting) const {
                state->OnCompleted([waiting] { waiting.resume(); });
            }
            std::conditional_t<std::is_void_v<T>, void, T> await_resume() const { return detail::TaskOutcome(*state); }
        };
        assert(state_);
        return Awaiter{state_};
    }

private:
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace zamo
