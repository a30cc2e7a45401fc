#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/Layer.h"

// Machinery shared by the fills of InpaintOps and PatchMatchOps.
namespace zamo::InpaintDetail {

// The largest float, the "unreached" arrival time and "no match yet" cost.
inline constexpr float Unreached = 3.4028235e38f;

// W x H when the mask holds one flag per pixel, the layer is not empty and
// its buffer holds all of its pixels; 0 otherwise (the fill does nothing).
inline size_t FillablePixels(const Layer& layer, std::span<const uint8_t> hole) {
    const uint64_t n = uint64_t{layer.Width} * layer.Height;
    if (n == 0 || hole.size() != n || layer.Pixels.size() / 4 < n) return 0;
    return static_cast<size_t>(n);
}

// The layer's pixels, for a fill's working copy.
inline std::vector<uint8_t> CopyPixels(const Layer& layer, size_t pixels) {
    const uint8_t* begin = std::as_const(layer.Pixels).data();
    return std::vector<uint8_t>(begin, begin + pixels * 4);
}

// Installs a fill's result as the layer's pixels, in one step.
inline void ReplacePixels(Layer& layer, std::vector<uint8_t> pixels) {
    layer.Pixels = std::move(pixels);
    layer.MarkContentChanged();
}

}  // namespace zamo::InpaintDetail
