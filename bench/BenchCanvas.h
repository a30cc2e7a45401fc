#pragma once

// A canvas filled with one half-opaque or chosen-alpha colour, with the
// coverage buffer and base snapshot of a capped stroke, for the brush
// benchmarks.

#include <cstdint>
#include <span>
#include <vector>

#include "brush/DabOps.h"

namespace zamo {

struct BenchCanvas {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> coverage;
    std::vector<uint8_t> base;

    BenchCanvas(int32_t w, int32_t h, uint8_t alpha = 128)
        : width(w), height(h), coverage(static_cast<size_t>(w) * h, 0) {
        const uint8_t fill[4] = {240, 230, 220, alpha};
        for (size_t i = 0; i < coverage.size(); ++i) pixels.insert(pixels.end(), fill, fill + 4);
        base = pixels;
    }

    DabOps::DabTarget Target() { return {pixels, width, height, std::nullopt}; }
    DabOps::StrokeCap Cap() { return {0.9f, coverage, std::span<const uint8_t>(base)}; }
};

}  // namespace zamo
