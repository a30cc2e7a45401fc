/*
 * Scans the alpha bytes row by row and grows a rectangle around the pixels above a small
 * threshold.
 */
#include "engine/AlphaBounds.h"

#include <algorithm>

namespace zamo {

std::optional<PixelRect> MeasureAlphaBounds(std::span<const uint8_t> pixels, uint32_t width, uint32_t height) {
    constexpr uint8_t Faint = 10;
    // Dividing the size instead of multiplying the dimensions cannot overflow, and the max avoids
    // dividing by a zero width.
    if (pixels.size() / 4 / std::max<uint64_t>(width, 1) < height) return std::nullopt;
    const size_t stride = size_t{width} * 4;
    int64_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + y * stride;
        int64_t first = -1, last = -1;
        for (uint32_t x = 0; x < width; ++x) {
            if (row[size_t{x} * 4 + 3] <= Faint) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min<int64_t>(y0, y);
        y1 = y + 1;
    }
    // Any hit sets x1 to at least 1, so 0 means that no pixel passed.
    if (x1 == 0) return std::nullopt;
    return PixelRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                     static_cast<int32_t>(y1)};
}

}  // namespace zamo
