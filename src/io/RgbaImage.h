#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zamo {

// A decoded raster image: width x height pixels of 8-bit R, G, B, A with
// straight (not premultiplied) alpha, rows top to bottom, no padding.
struct RgbaImage {
    RgbaImage() = default;
    RgbaImage(std::vector<uint8_t> rgba, int32_t width, int32_t height)
        : Rgba(std::move(rgba)), Width(width), Height(height) {}

    std::vector<uint8_t> Rgba;
    int32_t Width = 0;
    int32_t Height = 0;
    // Set when the file ended before the image did: how many rows were
    // decoded in full (from the top, or from the bottom in a format that
    // stores its rows bottom up). The other rows hold only what arrived, or
    // nothing.
    std::optional<int32_t> RowsDecoded;
};

}  // namespace zamo
