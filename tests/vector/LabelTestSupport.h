#pragma once

#include <atomic>
#include <cmath>

#include "core/Errors.h"
#include "vector/ShapeLabels.h"

namespace zamo::vector::test {

// Draws a label as a block of its colour, as many pixels wide as the text has
// characters times the size and as high as the size (rounded up). Its first
// column is half transparent, like an anti-aliased edge.
class BlockRenderer : public ILabelTextRenderer {
public:
    mutable std::atomic<int> Calls = 0;
    mutable std::atomic<float> LastSize = 0;
    bool Throws = false;
    bool ShortPixels = false;

    std::pair<uint32_t, uint32_t> MeasureText(std::string_view text, TextAlignment, float size) const override {
        return {static_cast<uint32_t>(text.size() * static_cast<size_t>(std::ceil(size))),
                static_cast<uint32_t>(std::ceil(size))};
    }

    LabelRaster RasterizeText(std::string_view text, const Rgba& color, TextAlignment alignment,
                              float size) const override {
        ++Calls;
        LastSize = size;
        if (Throws) throw FormatError("no face");
        const auto [w, h] = MeasureText(text, alignment, size);
        LabelRaster raster{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
            for (int c = 0; c < 3; ++c) raster.Pixels[i * 4 + c] = color[c];
            raster.Pixels[i * 4 + 3] = i % w == 0 ? 128 : color[3];
        }
        if (ShortPixels) raster.Pixels.resize(raster.Pixels.size() - 4);
        return raster;
    }
};

}  // namespace zamo::vector::test
