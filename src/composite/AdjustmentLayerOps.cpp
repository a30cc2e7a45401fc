/*
 * Applies a colour adjustment in place to the pixels of an RGBA buffer, leaving alpha as it is.
 * ApplyToRegion clips the region and then either looks colours up in prepared tables or sends each
 * pixel through BlendPixel, which weighs mask, opacity, blend-if and blend mode.
 */
#include "composite/AdjustmentLayerOps.h"

#include <algorithm>
#include <array>

#include "composite/AdjustmentOps.h"
#include "composite/BlendIfOps.h"
#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "document/RgbaView.h"

namespace zamo::AdjustmentLayerOps {
namespace {

bool IsActive(const BlendIfRanges* blendIf) { return blendIf && !blendIf->IsPassive(); }

}  // namespace

void BlendPixel(std::span<uint8_t> pixel, uint8_t maskValue, const PreparedAdjustment& adjustment, float opacity,
                BlendMode mode, const BlendIfRanges* blendIf, uint8_t dissolveDraw) {
    if (pixel.size() < 4) throw ArgumentOutOfRangeError("pixel");
    if (pixel[3] == 0 || maskValue == 0) return;
    std::array<uint8_t, 4> adjusted{0, 0, 0, 255};
    adjustment.ApplyInto(pixel[0], pixel[1], pixel[2], adjusted);
    // The weight of the adjusted colour: mask 128 at opacity 0.5 gives about 0.25. Blend-if can
    // scale it further, judging the adjusted colour against the pixel before it is changed.
    float w = maskValue / 255.0f * opacity;
    if (IsActive(blendIf)) w *= BlendIfOps::ComputeContribution(*blendIf, adjusted, pixel.first(4));
    if (w <= 0.0f) return;
    if (mode == BlendMode::Dissolve) {
        // Dissolve replaces the colour whole or not at all: at w = 0.25 a draw of 63 replaces it
        // and 64 does not.
        if (w > ByteToUnit(dissolveDraw)) std::copy_n(adjusted.begin(), 3, pixel.begin());
        return;
    }
    std::array<uint8_t, 4> blended = adjusted;
    if (mode != BlendMode::Normal) {
        // Both sides are opaque and the opacity is 1 here, because w applies the strength below;
        // passing it here too would count it twice.
        const std::array<uint8_t, 4> backdrop{pixel[0], pixel[1], pixel[2], 255};
        BlendOps::BlendPixelsInto(backdrop, adjusted, mode, nullptr, 1.0f, blended);
    }
    for (int i = 0; i < 3; ++i) {
        pixel[i] = w >= 1.0f ? blended[i] : RoundToByte(pixel[i] * (1.0f - w) + blended[i] * w);
    }
}

void ApplyToRegion(std::span<uint8_t> output, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1, const PreparedAdjustment& adjustment, const LayerBlend& layer, bool parallel) {
    const std::optional<RgbaView> view = RgbaView::Tight(output, width, height);
    if (!view) throw ArgumentError("Invalid composite layer range or output buffer.");
    const PixelRect region = PixelRect{x0, y0, x1, y1}.Intersect(view->Bounds());
    if (region.IsEmpty()) return;

    const std::optional<PreparedAdjustment::ChannelLuts> luts = adjustment.Luts();
    // Under these conditions BlendPixel would have a weight of at least 1 and copy the adjusted
    // colour, so the lookups can stand in for it. Any new factor in BlendPixel must be ruled out
    // here as well.
    const bool tablesOnly =
        luts && !layer.Mask && layer.Mode == BlendMode::Normal && layer.Opacity >= 1.0f && !IsActive(layer.BlendIf);
    // The tables sampled once for every byte value, so each pixel is three
    // plain lookups whatever the tables' lengths.
    std::array<std::array<uint8_t, 256>, 3> lookups{};
    if (tablesOnly) {
        for (int v = 0; v < 256; ++v) {
            lookups[0][v] = AdjustmentOps::SampleLut(luts->Red, static_cast<uint8_t>(v));
            lookups[1][v] = AdjustmentOps::SampleLut(luts->Green, static_cast<uint8_t>(v));
            lookups[2][v] = AdjustmentOps::SampleLut(luts->Blue, static_cast<uint8_t>(v));
        }
    }
    auto rows = [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            uint8_t* row = view->Row(static_cast<int32_t>(y), region.X0, region.X1).data();
            for (int32_t x = region.X0; x < region.X1; ++x) {
                // The row pointer already starts at region.X0, hence the subtraction.
                std::span<uint8_t> pixel(row + static_cast<size_t>(x - region.X0) * 4, 4);
                if (tablesOnly) {
                    if (pixel[3] == 0) continue;
                    pixel[0] = lookups[0][pixel[0]];
                    pixel[1] = lookups[1][pixel[1]];
                    pixel[2] = lookups[2][pixel[2]];
                } else {
                    const uint8_t mask = layer.Mask ? layer.Mask(x, static_cast<int32_t>(y)) : 255;
                    const uint8_t draw =
                        layer.Mode == BlendMode::Dissolve
                            ? BlendOps::DissolveDraw(layer.DissolveSeed, layer.OriginX + x, layer.OriginY + y)
                            : 0;
                    BlendPixel(pixel, mask, adjustment, layer.Opacity, layer.Mode, layer.BlendIf, draw);
                }
            }
        }
    };
    // Each row writes only its own pixels, so rows can run side by side. The Mask callback is then
    // called from several threads at once and must allow that.
    if (parallel && region.Height() > 1) {
        ParallelFor(region.Y0, region.Y1, rows);
    } else {
        rows(region.Y0, region.Y1);
    }
}

}  // namespace zamo::AdjustmentLayerOps
