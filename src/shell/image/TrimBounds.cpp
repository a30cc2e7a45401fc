/*
 * Scans the buffer once, row by row, and grows a box around the pixels that differ in colour from
 * the first one.
 */
#include "shell/image/TrimBounds.h"

#include <algorithm>

namespace zamo {

std::optional<PixelRect> TopLeftColourBounds(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
    const uint64_t pixels = uint64_t{width} * height;
    // Dividing the buffer size avoids the overflow that four times the pixel count could cause.
    // Passing this test also means that the first pixel can be read.
    if (pixels == 0 || rgba.size() / 4 < pixels) return std::nullopt;
    const uint8_t r = rgba[0], g = rgba[1], b = rgba[2];
    uint32_t minX = width, minY = height, maxX = 0, maxY = 0;
    bool found = false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            if (p[0] == r && p[1] == g && p[2] == b) continue;
            found = true;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (!found) return std::nullopt;
    // The maxima are inclusive, so one is added: a single differing pixel at (3, 5) gives 3, 5, 4,
    // 6.
    return PixelRect{static_cast<int32_t>(minX), static_cast<int32_t>(minY), static_cast<int32_t>(maxX) + 1,
                     static_cast<int32_t>(maxY) + 1};
}

}  // namespace zamo
