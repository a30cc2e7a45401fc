/*
 * Stands in for an effect renderer by drawing no effects: a layer comes back with only its fill
 * opacity applied and, if asked, a border of empty pixels. Both layer methods get their faded
 * pixels from FadedCopy, but the expanded one uses a ready interior surface instead when it is
 * given one. Bevel textures and impasto leave the pixels untouched. Buffers hold 4 bytes per pixel
 * in tightly packed rows.
 */
#include "composite/NoEffectRenderer.h"

#include <algorithm>
#include <cstring>

#include "composite/RgbaSize.h"
#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo {
namespace {

std::vector<uint8_t> FadedCopy(std::span<const uint8_t> pixels, int32_t width, int32_t height, float fillOpacity) {
    const size_t bytes = CheckedRgbaBytes(width, height);
    if (pixels.size() < bytes) {
        throw ArgumentError("The source buffer is shorter than the declared layer dimensions.", "pixels");
    }
    // A source longer than the layer is accepted, and its surplus bytes are left out of the copy.
    std::vector<uint8_t> copy(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(bytes));
    if (fillOpacity < 1.0f) {
        // Only alpha, the fourth byte of a pixel, is scaled: 200 at opacity 0.5 becomes 100. An
        // opacity of 1 or more changes nothing.
        for (size_t i = 3; i < bytes; i += 4) copy[i] = RoundToByte(copy[i] * fillOpacity);
    }
    return copy;
}

}  // namespace

EffectPadding NoEffectRenderer::CalculateEffectPadding(const EffectList&) const { return {}; }

std::vector<uint8_t> NoEffectRenderer::ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t width,
                                                                 int32_t height, const EffectList&, bool,
                                                                 LayerFill fill) const {
    return FadedCopy(pixels, width, height, fill.Opacity);
}

std::vector<uint8_t> NoEffectRenderer::ApplyLayerEffectsExpanded(std::span<const uint8_t> pixels, int32_t width,
                                                                 int32_t height, const EffectList&,
                                                                 EffectPadding padding, LayerFill fill,
                                                                 std::optional<std::span<const uint8_t>> interior, bool,
                                                                 std::vector<BehindStyleSurface>*) const {
    const int32_t expandedWidth = CheckedPaddedSide(padding.Left, width, padding.Right);
    const int32_t expandedHeight = CheckedPaddedSide(padding.Top, height, padding.Bottom);
    const size_t layerBytes = CheckedRgbaBytes(width, height);
    std::vector<uint8_t> faded;
    // A supplied interior replaces pixels entirely, and the fill opacity is not applied to it.
    // Otherwise interior becomes a view of faded, which must therefore stay alive and unmoved
    // while interior is read.
    if (!interior) {
        faded = FadedCopy(pixels, width, height, fill.Opacity);
        interior = faded;
    } else if (interior->size() != layerBytes) {
        throw ArgumentError("The internal surface must exactly match the original layer dimensions.",
                            "internalSurface");
    }
    if (expandedWidth == width && expandedHeight == height) {
        // The faded buffer can be handed over without a second copy, but a caller's interior has
        // to be copied.
        return faded.empty() ? std::vector<uint8_t>(interior->begin(), interior->end()) : std::move(faded);
    }
    // The new buffer starts zeroed, so the padding around the copied rows is fully transparent.
    std::vector<uint8_t> expanded(CheckedRgbaBytes(expandedWidth, expandedHeight));
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        // For width 10, left padding 2 and right padding 3, the expanded row is 15 pixels; with
        // top padding 1, row 0 starts at (1 * 15 + 2) * 4 = 68.
        const size_t target = (static_cast<size_t>(y + padding.Top) * static_cast<size_t>(expandedWidth) +
                               static_cast<size_t>(padding.Left)) *
                              4;
        std::memcpy(expanded.data() + target, interior->data() + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    return expanded;
}

void NoEffectRenderer::ApplyDeferredBevelTextures(std::span<uint8_t>, std::span<const uint8_t>, int32_t, int32_t,
                                                  const EffectList&, float, ShapeStroke, std::optional<PixelRect>,
                                                  std::optional<PixelRect>) const {}

bool NoEffectRenderer::ApplyLayerImpasto(std::span<uint8_t>, int32_t, int32_t, std::span<const uint8_t>, float, float,
                                         float) const {
    // The pixels have not been changed.
    return false;
}

}  // namespace zamo
