/*
 * Gives inspection reports printable names and bit depths for the colour mode and channel depth
 * enumerations.
 */
#include "io/inspection/ModelNames.h"

namespace zamo {

std::string ToString(ColorMode mode) {
    switch (mode) {
        case ColorMode::Rgb: return "Rgb";
        case ColorMode::Grayscale: return "Grayscale";
        case ColorMode::Indexed: return "Indexed";
        case ColorMode::Bitmap: return "Bitmap";
        case ColorMode::Cmyk: return "Cmyk";
        case ColorMode::Multichannel: return "Multichannel";
        case ColorMode::Duotone: return "Duotone";
        case ColorMode::Lab: return "Lab";
    }
    // The switch has no default case, so a compiler that checks switches over enumerations can
    // point out a new member that lacks a name here.
    return std::to_string(static_cast<int32_t>(mode));
}

std::string ToString(BitsPerChannel bits) {
    switch (bits) {
        case BitsPerChannel::Eight: return "Eight";
        case BitsPerChannel::Sixteen: return "Sixteen";
        case BitsPerChannel::ThirtyTwo: return "ThirtyTwo";
    }
    return std::to_string(static_cast<int32_t>(bits));
}

// Eight shares the fallback with undeclared values, so the result is 8, 16 or 32 and nothing else.
int32_t BitsToDepth(BitsPerChannel bits) {
    if (bits == BitsPerChannel::Sixteen) return 16;
    if (bits == BitsPerChannel::ThirtyTwo) return 32;
    return 8;
}

}  // namespace zamo
