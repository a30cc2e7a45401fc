#pragma once

#include <cstdint>

#include "document/ColorMode.h"

namespace zamo::psd {

// The colour mode field of a PSD or PSB header; 3 and every value the format
// does not define read as RGB.
constexpr ColorMode ColorModeFromHeader(uint16_t mode) {
    switch (mode) {
        case 0: return ColorMode::Bitmap;
        case 1: return ColorMode::Grayscale;
        case 2: return ColorMode::Indexed;
        case 4: return ColorMode::Cmyk;
        case 7: return ColorMode::Multichannel;
        case 8: return ColorMode::Duotone;
        case 9: return ColorMode::Lab;
        default: return ColorMode::Rgb;
    }
}

}  // namespace zamo::psd
