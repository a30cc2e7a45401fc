#pragma once

#include <future>
#include <type_traits>
#include <utility>

#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

// Runs work on the user-interface thread and waits for its result (or its
// failure): at once when already there, else through a post the caller
// blocks on. The user-interface thread must not itself be waiting for the
// caller.
template <typename F>
auto InvokeOnUiThread(IUiDispatcher& ui, F&& work) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if (ui.IsUiThread()) return work();
    auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(work));
    std::future<Result> result = task->get_future();
    ui.Post([task] { (*task)(); });
    return result.get();
}

}  // namespace zamo
