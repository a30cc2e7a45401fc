#pragma once

#include <cmath>
#include <cstdint>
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

// An RGBA raster painting colour at every non-zero strength.
inline std::vector<uint8_t> Paint(std::span<const uint8_t> strength, const Rgba& colour) {
    std::vector<uint8_t> out = ScratchBuffers::Bytes(strength.size() * 4);
    FxMath::ForChunks(strength.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (strength[i] == 0) continue;
            out[4 * i] = colour[0];
            out[4 * i + 1] = colour[1];
            out[4 * i + 2] = colour[2];
            out[4 * i + 3] = strength[i];
        }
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
