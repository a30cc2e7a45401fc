#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "composite/PreparedAdjustment.h"
#include "document/BlendIfRanges.h"
#include "document/BlendMode.h"

// An adjustment layer applied to what lies below it in the output: every
// pixel of the region is recoloured, weighted by the layer's mask, opacity
// and blend-if ranges and blended with its blend mode. Alpha never changes
// and transparent output pixels are left alone.
namespace zamo::AdjustmentLayerOps {

// The layer's mask value 0..255 at canvas pixel (x, y).
using MaskSampler = std::function<uint8_t(int32_t x, int32_t y)>;

// How the layer mixes into the output.
struct LayerBlend {
    // The layer's effective opacity.
    float Opacity = 1.0f;
    BlendMode Mode = BlendMode::Normal;
    // Null, or passive ranges, when the layer has no blend-if.
    const BlendIfRanges* BlendIf = nullptr;
    // Absent when the layer has no mask (every pixel reads 255).
    MaskSampler Mask;
    // In Dissolve, the seed of the layer's pattern and the canvas position
    // of the output's first pixel, which the pattern is fixed to.
    uint64_t DissolveSeed = 0;
    int64_t OriginX = 0;
    int64_t OriginY = 0;
};

// Adjusts one output pixel (four bytes) whose mask value is maskValue.
// In Dissolve the adjusted colour replaces the pixel where its weight lies
// above dissolveDraw / 255, and leaves it elsewhere. PassThrough and
// undefined modes fail as the blend arithmetic does.
void BlendPixel(std::span<uint8_t> pixel, uint8_t maskValue, const PreparedAdjustment& adjustment, float opacity,
                BlendMode mode, const BlendIfRanges* blendIf, uint8_t dissolveDraw = 0);

// Adjusts the region x0, y0 inclusive to x1, y1 exclusive of an output of
// width x height pixels, clipped to it; rows run in parallel when asked. An
// unmasked, fully opaque Normal layer with tables and no active blend-if is
// three table lookups per pixel. An output shorter than the canvas fails
// with an argument error.
void ApplyToRegion(std::span<uint8_t> output, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1, const PreparedAdjustment& adjustment, const LayerBlend& layer, bool parallel);

}  // namespace zamo::AdjustmentLayerOps
