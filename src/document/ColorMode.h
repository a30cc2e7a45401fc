#pragma once

#include <cstdint>

namespace zamo {

// The colour mode a document declares for its source. Pixels are always RGBA8;
// the mode is kept to be written back on export.
enum class ColorMode : int32_t {
    Rgb = 0,
    Grayscale = 1,
    Indexed = 2,
    Bitmap = 3,
    Cmyk = 4,
    Multichannel = 7,
    Duotone = 8,
    Lab = 9,
};

}  // namespace zamo
