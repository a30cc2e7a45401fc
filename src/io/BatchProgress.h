#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zamo {

// Progress of a batch over files, called after each file whether it
// succeeded or not: (files done, 1-based; total; the input's file name).
using BatchProgress = std::function<void(int32_t done, int32_t total, const std::string& fileName)>;

}  // namespace zamo
