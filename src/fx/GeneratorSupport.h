#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "document/Rgba.h"
#include "fx/FxMath.h"
#include "fx/ScratchBuffers.h"

// What the effect generators share internally: mask checks, the colour fill
// of a strength map, padded copies and distance maps.
namespace zamo::GeneratorSupport {

// The pixel count of a width x height surface whose mask must hold it.
inline size_t CheckedMask(std::span<const uint8_t> alpha, int32_t width, int32_t height) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(alpha, n, "alpha");
    return n;
}

// A colour's red, green and blue as the low three bytes of a pixel word.
inline uint32_t RgbWord(const Rgba& colour) {
    static_assert(std::endian::native == std::endian::little, "pixel words are written in memory order");
    return uint32_t{colour[0]} | uint32_t{colour[1]} << 8 | uint32_t{colour[2]} << 16;
}

// The pixel of that colour at a strength: clear at strength 0. Written
// whole, so a loop of them needs no cleared buffer and runs in lanes.
inline void PutPainted(uint8_t* pixel, uint32_t rgb, uint8_t strength) {
    const uint32_t word = strength == 0 ? 0u : rgb | uint32_t{strength} << 24;
    std::memcpy(pixel, &word, sizeof word);
}

// An RGBA raster painting colour at every non-zero strength.
inline std::vector<uint8_t> Paint(std::span<const uint8_t> strength, const Rgba& colour) {
    std::vector<uint8_t> out = ScratchBuffers::Bytes(strength.size() * 4, ScratchBuffers::Contents::Any);
    const uint32_t rgb = RgbWord(colour);
    FxMath::ForChunks(strength.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) PutPainted(out.data() + 4 * i, rgb, strength[i]);
    });
    return out;
}

// The mask placed at (margin, margin) on a zero surface larger by the margin
// on every side.
inline std::vector<uint8_t> PadMask(std::span<const uint8_t> alpha, int32_t width, int32_t height, int32_t margin) {
    const int32_t pw = width + 2 * margin;
    const size_t pn = FxMath::PixelCount(pw, height + 2 * margin);
    std::vector<uint8_t> padded(pn);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::copy(
            src, src + width,
            padded.data() + static_cast<size_t>(y + margin) * static_cast<size_t>(pw) + static_cast<size_t>(margin));
    }
    return padded;
}

// The width x height window at (margin, margin) of a padded float map.
inline std::vector<float> Crop(std::span<const float> padded, int32_t width, int32_t height, int32_t margin) {
    const size_t pw = static_cast<size_t>(width + 2 * margin);
    std::vector<float> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        const float* src = padded.data() + static_cast<size_t>(y + margin) * pw + static_cast<size_t>(margin);
        std::copy(src, src + width, out.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
    return out;
}

// Square roots of a squared distance field, in place.
inline std::vector<float> Roots(std::vector<float> squared) {
    FxMath::ForChunks(squared.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) squared[i] = std::sqrt(squared[i]);
    });
    return squared;
}

// NaN read as 0, for amounts that come from files.
inline float Finite(float v) { return std::isnan(v) ? 0.0f : v; }

}  // namespace zamo::GeneratorSupport
