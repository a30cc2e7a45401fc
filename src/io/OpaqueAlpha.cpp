#include "io/OpaqueAlpha.h"

namespace zamo {

bool MakeOpaqueIfAlphaAllZero(std::span<uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0) return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool HasTransparency(std::span<const uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return true;
    return false;
}

std::vector<uint8_t> FlattenOntoWhite(std::span<const uint8_t> rgba) {
    std::vector<uint8_t> flat(rgba.begin(), rgba.end());
    for (size_t i = 0; i + 3 < flat.size(); i += 4) {
        const uint32_t alpha = flat[i + 3];
        for (size_t c = 0; c < 3; ++c)
            flat[i + c] = static_cast<uint8_t>((flat[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        flat[i + 3] = 255;
    }
    return flat;
}

}  // namespace zamo
