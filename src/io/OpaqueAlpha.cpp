#include "io/OpaqueAlpha.h"

#include <algorithm>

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

// A block at a time, which the compiler vectorises, so a grey picture costs
// one quick pass.
bool ShowsColour(std::span<const uint8_t> rgba) {
    constexpr size_t Block = 4096;
    const size_t end = rgba.size() / 4 * 4;
    for (size_t from = 0; from < end; from += Block) {
        const size_t to = std::min(end, from + Block);
        uint32_t coloured = 0;
        for (size_t i = from; i < to; i += 4) {
            const uint32_t r = rgba[i], g = rgba[i + 1], b = rgba[i + 2], a = rgba[i + 3];
            coloured |= ((r ^ g) | (g ^ b)) & (a != 0 ? 0xFFu : 0u);
        }
        if (coloured != 0) return true;
    }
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
