#pragma once

#include <functional>

namespace zamo {

// Runs work on a thread of the pool and returns at once.
void RunOnPool(std::function<void()> work);

}  // namespace zamo
