/*
 * Holds callbacks until a flow ends, then runs them on the thread that calls Complete.
 */
#include "shell/mvvm/Task.h"

#include "core/Errors.h"
#include "shell/platform/Trace.h"

namespace zamo::detail {

void TaskStateBase::OnCompleted(std::function<void()> callback) {
    if (completed_) {
        callback();
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void TaskStateBase::Complete() noexcept {
    // Set first, so a callback that registers another on this state has it run at once instead of
    // queued.
    completed_ = true;
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) {
        try {
            callback();
        } catch (...) {
            Trace::Write("[task] a completion callback failed: " + DescribeException(std::current_exception()));
        }
    }
}

}  // namespace zamo::detail
