/*
 * Supplies the steps of a search for effect parameters: crop a layer to its visible pixels, draw
 * one candidate effect on that canvas, and score the drawing against another. Framed comes first,
 * as Drawn works on its canvas; Apart then compares two results, and Steps lists evenly spaced
 * candidate values. The functions keep no state between calls.
 */
#include "io/kra/KraEffectFit.h"

#include <algorithm>
#include <cstdlib>

#include "fx/EffectPipeline.h"

namespace zamo::kra::KraEffectFit {
namespace {

// Adding 127 rounds to the nearest level: black at alpha 128 over white gives (0 + 255 * 127 +
// 127) / 255 = 127. At alpha 0 the backdrop comes back, so hidden colour does not count.
int Over(const uint8_t* px, int c, const Rgba& backdrop) {
    return (px[c] * px[3] + backdrop[c] * (255 - px[3]) + 127) / 255;
}

}  // namespace

std::optional<Canvas> Framed(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t margin) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return std::nullopt;
    // The box starts inverted, and its right and bottom ends are exclusive; if no pixel has alpha,
    // x0 stays at width and x1 at 0.
    int32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3])
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    if (x0 >= x1) return std::nullopt;
    Canvas c;
    // Computed in 64 bits so the limit is checked before narrowing. A 10 x 4 box with margin 3
    // becomes 16 x 10.
    const int64_t w = int64_t{x1 - x0} + 2 * int64_t{margin}, h = int64_t{y1 - y0} + 2 * int64_t{margin};
    if (w * h > MaxPixels) return std::nullopt;
    c.Width = static_cast<int32_t>(w), c.Height = static_cast<int32_t>(h);
    c.Pixels.assign(static_cast<size_t>(c.Width) * c.Height * 4, 0);
    for (int32_t y = y0; y < y1; ++y)
        std::copy_n(rgba.begin() + (static_cast<ptrdiff_t>(y) * width + x0) * 4, (x1 - x0) * 4,
                    c.Pixels.begin() + (static_cast<ptrdiff_t>(y - y0 + margin) * c.Width + margin) * 4);
    return c;
}

std::vector<uint8_t> Drawn(const Canvas& canvas, std::shared_ptr<LayerEffect> effect) {
    const EffectList effects{std::move(effect)};
    return EffectPipeline::ApplyLayerEffectsExpanded(canvas.Pixels, canvas.Width, canvas.Height, effects, {},
                                                     LayerFill(1.0f), std::nullopt, false, nullptr);
}

// Cost is a pair, so it orders by far pixels first and by summed levels on a tie. Channel
// differences of 5, 9 and 0 add 1 and 14. Pixels past the shorter span are ignored.
Cost Apart(std::span<const uint8_t> a, std::span<const uint8_t> b, const Rgba& backdrop) {
    int64_t far = 0, levels = 0;
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(Over(&a[i], c, backdrop) - Over(&b[i], c, backdrop));
            levels += d, worst = std::max(worst, d);
        }
        far += worst > 8;
    }
    return {far, levels};
}

// Both ends are included, giving count + 1 values: 0 to 1 in 4 steps is 0, 0.25, 0.5, 0.75, 1.
// count is the divisor, so it must be at least 1.
std::vector<float> Steps(float from, float to, int count) {
    std::vector<float> values;
    for (int k = 0; k <= count; ++k) values.push_back(from + (to - from) * static_cast<float>(k) / count);
    return values;
}

}  // namespace zamo::kra::KraEffectFit
