#pragma once

#include <cstdint>
#include <vector>

namespace zamo {

// A decoded raster image: width x height pixels of 8-bit R, G, B, A with
// straight (not premultiplied) alpha, rows top to bottom, no padding.
struct RgbaImage {
    std::vector<uint8_t> Rgba;
    int32_t Width = 0;
    int32_t Height = 0;
};

}  // namespace zamo
