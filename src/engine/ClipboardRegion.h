#pragma once

#include <cstdint>
#include <vector>

namespace zamo {

// Pixels copied from or cut out of a layer, and where they lay on the canvas.
struct ClipboardRegion {
    std::vector<uint8_t> Pixels;  // RGBA
    uint32_t Width = 0;
    uint32_t Height = 0;
    float X = 0;  // canvas position of the top-left pixel
    float Y = 0;
};

}  // namespace zamo
