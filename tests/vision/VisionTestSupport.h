/*
 * Makes raster layers and hole masks for the vision tests and reads them back. Painted fills a
 * row-major buffer of four bytes per pixel and hands it to a new layer; Flat goes through it with
 * one constant colour, and PixelAt relies on the same layout. Masks hold one byte per pixel,
 * nonzero inside the hole.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/Layer.h"
#include "vision/InpaintOps.h"

namespace zamo::vision_test {

using Rgba4 = std::array<uint8_t, 4>;

// A raster layer painted by colour(x, y).
inline std::shared_ptr<Layer> Painted(uint32_t w, uint32_t h, const std::function<Rgba4(uint32_t, uint32_t)>& colour) {
    std::vector<uint8_t> px(size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const Rgba4 c = colour(x, y);
            std::copy(c.begin(), c.end(), px.begin() + 4 * (size_t{y} * w + x));
        }
    return Layer::WithPixels("L", w, h, std::move(px), LayerType::Raster);
}

inline std::shared_ptr<Layer> Flat(uint32_t w, uint32_t h, Rgba4 c) {
    return Painted(w, h, [c](uint32_t, uint32_t) { return c; });
}

// A rectangular hole [x0, x1) x [y0, y1).
inline InpaintOps::HoleMask RectHole(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    InpaintOps::HoleMask mask(size_t{w} * h, 0);
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) mask[size_t{y} * w + x] = 1;
    return mask;
}

inline Rgba4 PixelAt(const Layer& layer, uint32_t x, uint32_t y) {
    // The coordinates must lie inside the layer. On a layer 9 pixels wide, (4, 4) starts at byte 4
    // * (4 * 9 + 4) = 160.
    const uint8_t* p = std::as_const(layer.Pixels).data() + 4 * (size_t{y} * layer.Width + x);
    return {p[0], p[1], p[2], p[3]};
}

inline size_t CountSet(const InpaintOps::HoleMask& mask) {
    return static_cast<size_t>(std::count_if(mask.begin(), mask.end(), [](uint8_t v) { return v != 0; }));
}

}  // namespace zamo::vision_test
