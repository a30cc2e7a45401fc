/*
 * Runs a command's asynchronous method one execution at a time. Start launches the method and
 * keeps its task in current_; when that task completes, Finished clears the running flag, reports
 * any failure other than a cancellation and announces CanExecute again. An exception thrown by the
 * call itself becomes a failed task, so both kinds of failure end in Finished.
 */
#include "shell/mvvm/AsyncRelayCommand.h"

#include "core/Errors.h"
#include "shell/platform/Trace.h"

namespace zamo {
namespace {

// A method that throws before it reaches its first co_await still ends as a
// failed flow, so the one completion path reports it.
Task<> Failed(std::exception_ptr error) {
    std::rethrow_exception(error);
    // Makes this function a coroutine; without it the exception would leave at the call instead of
    // being held by the returned task.
    co_return;
}

bool IsCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

AsyncRelayCommandBase::AsyncRelayCommandBase(bool cancellable, std::function<bool()> canExecute,
                                             CommandFailureHandler onFailure)
    : cancellable_(cancellable), canExecute_(std::move(canExecute)), onFailure_(std::move(onFailure)) {}

void AsyncRelayCommandBase::Cancel() {
    if (stopSource_) stopSource_->request_stop();
}

Task<> AsyncRelayCommandBase::Start(const std::function<Task<>(std::stop_token)>& run) {
    // A second caller gets the task of the execution under way, and its own run is not called.
    if (running_) return current_;
    std::stop_token token;
    if (cancellable_) {
        if (stopSource_) stopSource_->request_stop();
        stopSource_.emplace();
        token = stopSource_->get_token();
    }
    // Set before the notice, so that listeners asking CanStart already get false.
    running_ = true;
    NotifyCanExecuteChanged();
    Task<> task;
    try {
        task = run(std::move(token));
    } catch (...) {
        task = Failed(std::current_exception());
    }
    current_ = task;
    task.OnCompleted([self = std::weak_ptr<AsyncRelayCommandBase*>(self_)] {
        if (auto alive = self.lock()) (*alive)->Finished();
    });
    return task;
}

void AsyncRelayCommandBase::Finished() {
    running_ = false;
    if (const std::exception_ptr& error = current_.Error(); error && !IsCancellation(error)) {
        Trace::Write("[command] an asynchronous command failed: " + DescribeException(error));
        if (onFailure_) onFailure_(error);
    }
    NotifyCanExecuteChanged();
}

}  // namespace zamo
