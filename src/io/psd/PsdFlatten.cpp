/*
 * Composites a layer list into one RGBA buffer, walking it from index 0 upward and blending each
 * taking-part layer onto the rows below it. The layer is cut to the canvas once, then copied row
 * by row into a scratch row and handed to BlendOps. The loop remembers the last unclipped layer as
 * the base for the clipped layers that follow, so the order of the list decides both stacking and
 * clipping.
 */
#include "io/psd/PsdFlatten.h"

#include <algorithm>

#include "composite/BlendOps.h"

namespace zamo::psd::PsdFlatten {

namespace {

struct Placement {
    int64_t Left = 0, Top = 0;
};

Placement Place(const Layer& layer) { return {Layer::WholePixels(layer.OffsetX), Layer::WholePixels(layer.OffsetY)}; }

// The layer's alpha at a canvas pixel, 0 outside it.
uint8_t AlphaAt(const Layer& layer, const Placement& at, int64_t x, int64_t y) {
    const int64_t lx = x - at.Left, ly = y - at.Top;
    if (lx < 0 || ly < 0 || lx >= layer.Width || ly >= layer.Height) return 0;
    // Four bytes per pixel with alpha last: in a layer 10 wide, pixel (2, 3) gives (3 * 10 + 2) *
    // 4 + 3 = 131. A buffer that ends before that byte counts as alpha 0.
    const uint64_t i = (static_cast<uint64_t>(ly) * layer.Width + static_cast<uint64_t>(lx)) * 4 + 3;
    return i < layer.Pixels.size() ? layer.Pixels[i] : 0;
}

}  // namespace

std::vector<uint8_t> FlattenLayersRgba(uint32_t width, uint32_t height, const LayerList& layers,
                                       const LayerPredicate& include) {
    std::vector<uint8_t> out(size_t{width} * height * 4, 0);
    const Layer* base = nullptr;
    bool baseShown = false;
    std::vector<uint8_t> source;
    std::vector<float> weights;
    for (size_t index = 0; index < layers.size(); ++index) {
        const Layer* layer = layers[index].get();
        if (!layer || layer->Type == LayerType::Group || layer->IsGroup) continue;
        const bool shown = layer->Visible && layer->Opacity > 0 && (!include || include(index, *layer));
        if (!layer->ClippingMask) {
            // A hidden layer becomes the base too, so layers clipped to it vanish with it and do
            // not fall back to an earlier base. Groups were passed over above and leave the base
            // as it was.
            base = layer;
            baseShown = shown;
        }
        // A clipped layer shows only where its base shows.
        if (!shown || (layer->ClippingMask && (!base || !baseShown))) continue;
        const BlendMode mode = layer->BlendMode == BlendMode::PassThrough ? BlendMode::Normal : layer->BlendMode;
        const Placement at = Place(*layer);
        const Placement baseAt = base ? Place(*base) : Placement{};
        // The part of the layer on the canvas, end exclusive: Left -5 and Width 20 on a canvas 10
        // wide give x0 = 0 and x1 = 10.
        const int64_t x0 = std::max<int64_t>(at.Left, 0), x1 = std::min<int64_t>(at.Left + layer->Width, width);
        const int64_t y0 = std::max<int64_t>(at.Top, 0), y1 = std::min<int64_t>(at.Top + layer->Height, height);
        if (x0 >= x1 || y0 >= y1) continue;
        const size_t count = static_cast<size_t>(x1 - x0);
        for (int64_t y = y0; y < y1; ++y) {
            // Pixels past the end of a short buffer are transparent.
            source.assign(count * 4, 0);
            const uint64_t from =
                (static_cast<uint64_t>(y - at.Top) * layer->Width + static_cast<uint64_t>(x0 - at.Left)) * 4;
            if (from < layer->Pixels.size())
                std::copy_n(layer->Pixels.begin() + static_cast<ptrdiff_t>(from),
                            std::min<uint64_t>(count * 4, layer->Pixels.size() - from), source.begin());
            std::span<uint8_t> row(out.data() + (static_cast<size_t>(y) * width + static_cast<size_t>(x0)) * 4,
                                   count * 4);
            if (layer->ClippingMask) {
                // base is not null here, since clipped layers without one were passed over above.
                weights.resize(count);
                for (size_t i = 0; i < count; ++i)
                    weights[i] = layer->Opacity * AlphaAt(*base, baseAt, x0 + static_cast<int64_t>(i), y) / 255.0f;
                BlendOps::BlendRowSkippingTransparent(row, source, mode, nullptr, layer->Opacity, weights);
            } else {
                BlendOps::BlendRowSkippingTransparent(row, source, mode, nullptr, layer->Opacity);
            }
        }
    }
    return out;
}

}  // namespace zamo::psd::PsdFlatten
