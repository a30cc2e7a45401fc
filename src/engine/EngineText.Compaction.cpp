/*
 * Trims text layers that are exactly canvas-sized to the box of their visible pixels, shifting
 * each layer's offset by the same amount so the text stays in place.
 */
#include <cstring>

#include "engine/AlphaBounds.h"
#include "engine/Engine.h"
#include "engine/EngineText.h"

namespace zamo {

void EngineText::CompactCanvasSizedTextLayers() {
    const Document& doc = engine_.GetDocument();
    for (const auto& layer : doc.Layers) {
        if (layer->Type != LayerType::Text || !std::holds_alternative<TextData>(layer->Data)) continue;
        if (static_cast<int64_t>(layer->Width) != doc.Width || static_cast<int64_t>(layer->Height) != doc.Height)
            continue;
        // A layer without ink has no box to shrink to and keeps its size.
        const std::optional<PixelRect> ink = MeasureAlphaBounds(layer->Pixels, layer->Width, layer->Height);
        if (!ink) continue;
        const auto width = static_cast<uint32_t>(ink->X1 - ink->X0);
        const auto height = static_cast<uint32_t>(ink->Y1 - ink->Y0);
        if (width == layer->Width && height == layer->Height) continue;

        // Ink spanning 100..300 by 50..90 gives 200 x 40 pixels, 32,000 bytes.
        std::vector<uint8_t> pixels(size_t{width} * height * 4);
        const size_t stride = size_t{layer->Width} * 4, rowBytes = size_t{width} * 4;
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(pixels.data() + y * rowBytes,
                        layer->Pixels.data() + (ink->Y0 + y) * stride + size_t{static_cast<uint32_t>(ink->X0)} * 4,
                        rowBytes);
        // Width and pixels are replaced only after the copy, which needs the old stride.
        layer->OffsetX += static_cast<float>(ink->X0);
        layer->OffsetY += static_cast<float>(ink->Y0);
        layer->Width = width;
        layer->Height = height;
        layer->Pixels = std::move(pixels);
        layer->MarkContentChanged();
        layer->EffectCache.Invalidate();
    }
}

}  // namespace zamo
