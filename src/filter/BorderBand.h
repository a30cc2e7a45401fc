#pragma once

#include <algorithm>
#include <cstdint>

#include "core/Parallel.h"
#include "document/Layer.h"
#include "filter/BorderOps.h"

// The walk the border families share: the band pixels of a layer, row by
// row from the top and each row from the left, without visiting the interior
// (a row inside the band's depth is all band; any other row holds two
// segments of b pixels).
namespace zamo::BorderBand {

// fn(x, y, d, pixel) for every band pixel of one row.
template <typename Fn>
void Row(Layer& layer, uint32_t band, uint32_t y, Fn& fn) {
    const uint32_t w = layer.Width, h = layer.Height;
    uint8_t* row = layer.Pixels.data() + static_cast<size_t>(y) * w * 4;
    const uint32_t dy = std::min(y, h - 1 - y);
    auto visit = [&](uint32_t from, uint32_t to) {
        for (uint32_t x = from; x < to; ++x) fn(x, y, std::min({x, w - 1 - x, dy}), row + 4 * static_cast<size_t>(x));
    };
    if (dy < band) {
        visit(0, w);
        return;
    }
    visit(0, std::min(band, w));
    visit(std::max(w - band, band), w);
}

// In order on the calling thread: for walks that draw random numbers.
template <typename Fn>
void Sequential(Layer& layer, uint32_t band, Fn fn) {
    for (uint32_t y = 0; y < layer.Height; ++y) Row(layer, band, y, fn);
}

// Rows in parallel: for motifs that are a fixed function of position.
template <typename Fn>
void Parallel(Layer& layer, uint32_t band, Fn fn) {
    ParallelFor(0, layer.Height, [&](int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y) Row(layer, band, static_cast<uint32_t>(y), fn);
    });
}

inline uint8_t Trunc(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace zamo::BorderBand
