#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "document/Layer.h"
#include "document/Rgba.h"

// Machinery shared by the raster primitives; not for outside callers.
namespace zamo::vector::detail {

// The rows of one layer that this thread may write while bands of the layer
// are drawn on several threads at once; other layers are not limited.
struct RowWindow {
    const Layer* Target = nullptr;
    int32_t Top = 0;
    int32_t Bottom = 0;
};
inline thread_local RowWindow rowWindow;

class ScopedRowWindow {
public:
    ScopedRowWindow(const Layer& layer, int32_t top, int32_t bottom) : previous_(rowWindow) {
        rowWindow = {&layer, top, bottom};
    }
    ~ScopedRowWindow() { rowWindow = previous_; }
    ScopedRowWindow(const ScopedRowWindow&) = delete;
    ScopedRowWindow& operator=(const ScopedRowWindow&) = delete;

private:
    RowWindow previous_;
};

// Narrows [first, last] to the rows this thread may write into the layer.
inline void LimitRows(const Layer& layer, int32_t& first, int32_t& last) {
    if (rowWindow.Target != &layer) return;
    first = std::max(first, rowWindow.Top);
    last = std::min(last, rowWindow.Bottom - 1);
}
inline bool InWindow(const Layer& layer) { return rowWindow.Target == &layer; }

inline int32_t FloorToInt(float v) { return SaturateToInt32(std::floor(static_cast<double>(v))); }
inline int32_t CeilToInt(float v) { return SaturateToInt32(std::ceil(static_cast<double>(v))); }

// A layer whose buffer is shorter than its size says would be written out of
// bounds; refused before any pixel changes.
inline void CheckPixels(const Layer& layer) {
    const uint64_t needed = static_cast<uint64_t>(layer.Width) * layer.Height * 4;
    if (layer.Pixels.size() < needed) throw ArgumentOutOfRangeError("Pixels");
}

// Source-over of the colour onto the pixel at the index (pixels, not bytes);
// an opaque colour is written as it is.
inline void BlendPixelAt(std::span<uint8_t> pixels, size_t index, const Rgba& color) {
    const std::span<uint8_t> pixel = pixels.subspan(index * 4, 4);
    if (color[3] == 255) {
        pixel[0] = color[0];
        pixel[1] = color[1];
        pixel[2] = color[2];
        pixel[3] = 255;
        return;
    }
    BlendOps::BlendPixelsInto(pixel, color, BlendMode::Normal, nullptr, 1.0f, pixel);
}

// The soft disc's alpha at distance d from its centre: full up to the inner
// radius, a linear ramp of the given length beyond it, 0 from the radius on.
struct DiscProfile {
    float Radius = 0;
    float Inner = 0;
    float Ramp = 2;

    DiscProfile(float radius, float hardness) : Radius(radius) {
        const float h = std::fmin(std::fmax(hardness, 0.0f), 0.99f);
        Inner = h * radius;
        Ramp = std::fmax(radius - Inner, 2.0f);
    }

    // A disc of radius 0 still paints the pixel its centre hits exactly.
    uint8_t Alpha(float d, uint8_t alpha) const {
        if (d <= Inner) return alpha;
        if (!(d < Radius)) return 0;
        const float coverage = 1.0f - (d - Inner) / Ramp;
        if (!(coverage > 0.0f)) return 0;
        return RoundToByte(coverage * static_cast<float>(alpha));
    }
};

}  // namespace zamo::vector::detail
