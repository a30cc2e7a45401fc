#pragma once

#include <cstdint>

namespace zamo {

// The channel depth a document declares for its source.
enum class BitsPerChannel : int32_t {
    Eight = 0,
    Sixteen = 1,
    ThirtyTwo = 2,
};

}  // namespace zamo
