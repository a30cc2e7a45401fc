#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/PixelRect.h"

namespace zamo {

// The last fadeable pixel edit of a document: the pixels before and after it,
// of the whole layer or, with Rect, of that rectangle row by row. The buffers
// are shared with the edit's history entry.
struct FadeOperation {
    int32_t LayerIndex = 0;
    uint64_t LayerId = 0;
    std::shared_ptr<const std::vector<uint8_t>> Before;
    std::shared_ptr<const std::vector<uint8_t>> After;
    std::optional<PixelRect> Rect;
    std::string Description;
};

}  // namespace zamo
