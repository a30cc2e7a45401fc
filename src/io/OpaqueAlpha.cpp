#include "io/OpaqueAlpha.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/Parallel.h"

namespace zamo {

bool MakeOpaqueIfAlphaAllZero(std::span<uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0) return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

namespace {

// Whether found(first, last) holds for a run of whole pixels: a
// photograph's pixels are shared among the cores a block at a time, and
// every share stops at the block after the one where it held.
template <typename Found>
bool AnyBlock(std::span<const uint8_t> rgba, Found found) {
    constexpr int64_t Block = 4096;
    std::atomic<bool> seen{false};
    ParallelFor(
        0, static_cast<int64_t>(rgba.size() / 4),
        [&](int64_t first, int64_t last) {
            for (int64_t from = first; from < last && !seen.load(std::memory_order_relaxed); from += Block)
                if (found(rgba.data() + from * 4, rgba.data() + std::min(last, from + Block) * 4))
                    seen.store(true, std::memory_order_relaxed);
        },
        int64_t{1} << 18);
    return seen.load(std::memory_order_relaxed);
}

}  // namespace

// Whole pixels as words (alpha the high byte), a loop the compiler
// vectorises.
bool HasTransparency(std::span<const uint8_t> rgba) {
    return AnyBlock(rgba, [](const uint8_t* p, const uint8_t* end) {
        uint32_t all = 0xFFFFFFFFu;
        for (; p < end; p += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, p, 4);
            all &= pixel;
        }
        return (all >> 24) != 255u;
    });
}

// Without a branch per pixel, which the compiler vectorises, so a grey
// picture costs one quick pass.
bool ShowsColour(std::span<const uint8_t> rgba) {
    return AnyBlock(rgba, [](const uint8_t* p, const uint8_t* end) {
        uint32_t coloured = 0;
        for (; p < end; p += 4) {
            const uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
            coloured |= ((r ^ g) | (g ^ b)) & (a != 0 ? 0xFFu : 0u);
        }
        return coloured != 0;
    });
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
