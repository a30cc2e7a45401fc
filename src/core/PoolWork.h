#pragma once

#include <functional>

namespace zamo {

// Runs work on a thread of the pool and returns at once.
void RunOnPool(std::function<void()> work);
// As RunOnPool, ahead of what RunOnPool queued: for work someone waits to
// see (a live preview's frame), which must not wait behind background work.
void RunOnPoolFirst(std::function<void()> work);

}  // namespace zamo
