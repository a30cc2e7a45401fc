#pragma once

// The layered document the PSD benchmarks write and read: an 8000 x 6000
// canvas with 50 layers. Full-canvas layers would hold 9.6 GB of pixels, more
// than a shared machine should give one benchmark, so each layer is
// 1600 x 1200 (a twenty-fifth of the canvas) at its own place over it, with
// photographic noise that packs little; the composite is the full canvas.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/Layer.h"

namespace zamo::bench {

constexpr int32_t CanvasWidth = 8000;
constexpr int32_t CanvasHeight = 6000;
constexpr uint32_t LayerWidth = 1600;
constexpr uint32_t LayerHeight = 1200;
constexpr int LayerCount = 50;

inline std::vector<uint8_t> Shaded(uint32_t w, uint32_t h, uint32_t seed) {
    std::vector<uint8_t> pixels(size_t{w} * h * 4);
    uint32_t state = 0x9E3779B9u ^ (seed * 7919 + 1);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            uint8_t* p = pixels.data() + (size_t{y} * w + x) * 4;
            const double shade = 0.5 + 0.5 * std::sin((x + seed * 97) * 0.004) * std::cos(y * 0.003);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::clamp(
                    static_cast<int>(shade * (180 + 25 * c)) + static_cast<int>((state >> (8 * c)) & 15) - 8, 0, 255));
            p[3] = 255;
        }
    return pixels;
}

struct Document {
    LayerList Layers;
    std::vector<uint8_t> Composite;
    uint64_t RawBytes = 0;
};

inline const Document& Sample() {
    static const Document doc = [] {
        Document d;
        for (int i = 0; i < LayerCount; ++i) {
            auto layer =
                Layer::WithPixels("Layer " + std::to_string(i), LayerWidth, LayerHeight,
                                  Shaded(LayerWidth, LayerHeight, static_cast<uint32_t>(i)), LayerType::Raster);
            layer->OffsetX = static_cast<float>((i % 5) * LayerWidth);
            layer->OffsetY = static_cast<float>((i / 5 % 5) * LayerHeight);
            layer->Id = static_cast<uint64_t>(i + 1);
            d.RawBytes += layer->Pixels.size();
            d.Layers.push_back(std::move(layer));
        }
        d.Composite = Shaded(CanvasWidth, CanvasHeight, 99);
        d.RawBytes += d.Composite.size();
        return d;
    }();
    return doc;
}

}  // namespace zamo::bench
