/*
 * Provides sharp previews of text layers, rasterized at the display scale instead of the layer's
 * own resolution. GetDisplayTextLayerIds picks the layers that can be drawn separately on top, and
 * GetDisplayTextPreviews takes their rasters from a cache or draws them anew. The cache is keyed
 * by layer and scale, and its running byte count must match the stored pixels, so the code here
 * that adds, replaces or removes an entry adjusts it. Eviction runs last, after the requested
 * previews have been collected.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Errors.h"
#include "engine/AlphaBounds.h"
#include "engine/Engine.h"
#include "engine/TextCanvasOrigin.h"

namespace zamo {

namespace {

// The bits of the scale serve as an integer key, so two scales share an entry only when they are
// exactly equal.
uint32_t ScaleKey(float scale) {
    uint32_t bits;
    std::memcpy(&bits, &scale, sizeof bits);
    return bits;
}

// Rejects NaN, infinity, zero and negative values up front, since the scale is later used as a
// divisor.
void CheckDisplayScale(float scale) {
    if (!std::isfinite(scale) || !(scale > 0))
        throw ArgumentOutOfRangeError("targetScale", scale, "Display scale must be finite and positive.");
}

// A layer the canvas may draw on its own: nothing but its pixels at their
// opacity over what lies below.
bool IsPlainLayer(const Layer& layer) {
    return !layer.ParentId && !layer.ClippingMask && !layer.Mask && !layer.Adjustment && layer.Effects.empty() &&
           layer.Styles.empty() && layer.FillOpacity >= 0.9999f && !layer.Heightmap && layer.ImpastoDepth == 0 &&
           layer.BlendMode == BlendMode::Normal;
}

}  // namespace

bool Engine::IsDisplayTextLayer(const Layer& layer) {
    // The editable-text test must come first, because std::get throws when the layer's data is not
    // text.
    if (!IsEditableTextLayer(layer) || !IsPlainLayer(layer)) return false;
    return std::get<TextData>(layer.Data).Warp.Kind.empty();
}

// Walks from the top layer down and stops at the first visible layer that does not qualify, since
// text beneath it could not be drawn last without covering it. With text, raster and text from
// bottom to top, only the top text is returned. Hidden layers are passed over.
Engine::LayerIdSet Engine::GetDisplayTextLayerIds() const {
    LayerIdSet ids;
    const LayerList& layers = document_->Layers;
    for (auto i = static_cast<int32_t>(layers.size()) - 1; i >= 0; --i) {
        const Layer& layer = *layers[static_cast<size_t>(i)];
        if (!layer.Visible) continue;
        if (!IsDisplayTextLayer(layer)) break;
        ids.insert(layer.Id);
    }
    return ids;
}

std::vector<DisplayTextPreview> Engine::GetDisplayTextPreviews(float targetScale) {
    CheckDisplayScale(targetScale);
    const LayerIdSet ids = GetDisplayTextLayerIds();
    std::vector<DisplayTextPreview> out;
    const LayerList& layers = document_->Layers;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = *layers[i];
        const auto* data = std::get_if<TextData>(&layer.Data);
        if (!ids.contains(layer.Id) || !data) continue;
        // The key holds the requested scale, not the capped one computed below, so a later request
        // for the same zoom finds its entry.
        const auto key = std::make_pair(layer.Id, ScaleKey(targetScale));
        const PointF origin = TextCanvasOrigin(layer, *data, *document_);
        auto it = textCaches_.Previews.find(key);
        // An entry is reused only while the layer's content and its canvas origin are unchanged;
        // moving the text is enough to draw it again.
        const bool fresh = it != textCaches_.Previews.end() && it->second.Generation == layer.ContentGeneration() &&
                           it->second.OriginX == origin.X && it->second.OriginY == origin.Y;
        if (!fresh) {
            // The preview's pixels are capped like vector previews: a
            // higher zoom is drawn from a raster of the capped scale.
            const double area = std::max(1.0, static_cast<double>(layer.Width) * layer.Height);
            const double side = std::max(1u, std::max(layer.Width, layer.Height));
            // The smallest of three limits wins: the requested scale, the pixel cap and the
            // longest side. Area grows with the square of the scale, hence the root: a cap of four
            // times the layer's area allows scale 2. The lower bounds of 1 above avoid dividing by
            // zero for an empty layer.
            const auto scale = static_cast<float>(
                std::min({static_cast<double>(targetScale), std::sqrt(TextLayerCaches::PreviewPixelCap / area),
                          (text::TextRenderer::MaxRasterSide - 64) / side}));
            text::TextRaster raster;
            try {
                raster = textRenderer_->RasterizeTextDataAtScale(*data, true, scale);
            } catch (const ZamoException&) {
                // Text that cannot be rasterized is left out of the result, and the other layers
                // still get their previews.
                continue;
            }
            if (raster.Pixels.empty() || raster.Width <= 0 || raster.Height <= 0) continue;
            DisplayTextPreview preview;
            preview.LayerId = layer.Id;
            preview.Width = static_cast<uint32_t>(raster.Width);
            preview.Height = static_cast<uint32_t>(raster.Height);
            preview.RasterScale = scale;
            preview.CanvasX = origin.X;
            preview.CanvasY = origin.Y;
            // The ink of both rasters starts at the same canvas point.
            const auto pixelBounds = CachedTextPixelBounds(layer);
            const auto ink = MeasureAlphaBounds(raster.Pixels, preview.Width, preview.Height);
            if (pixelBounds && ink) {
                // Dividing by the scale turns raster pixels into canvas units. If the layer's ink
                // starts at canvas 100 and the raster's at column 12 with scale 2, the preview is
                // placed at 100 - 6 = 94. If either measurement is missing, the text origin stays
                // in use.
                preview.CanvasX = pixelBounds->X - static_cast<float>(ink->X0) / scale;
                preview.CanvasY = pixelBounds->Y - static_cast<float>(ink->Y0) / scale;
            }
            preview.Pixels = std::make_shared<const std::vector<uint8_t>>(std::move(raster.Pixels));
            // The bytes of a stale entry are subtracted before it is overwritten, because
            // afterwards its size is no longer known.
            if (it != textCaches_.Previews.end())
                textCaches_.PreviewBytes -= static_cast<int64_t>(it->second.Preview.Pixels->size());
            textCaches_.PreviewBytes += static_cast<int64_t>(preview.Pixels->size());
            it =
                textCaches_.Previews
                    .insert_or_assign(key, TextLayerCaches::PreviewEntry{std::move(preview), 0,
                                                                         layer.ContentGeneration(), origin.X, origin.Y})
                    .first;
        }
        // The counter rises with each preview handed out, which gives eviction its order of age.
        it->second.LastUse = ++textCaches_.UseCounter;
        // Opacity and layer index are set on a copy, since both can change without a new content
        // generation. The pixels are shared through the pointer, not duplicated, and stay alive
        // for the caller even if the entry is evicted below.
        DisplayTextPreview preview = it->second.Preview;
        preview.Opacity = std::clamp(layer.Opacity, 0.0f, 1.0f);
        preview.LayerIndex = static_cast<int32_t>(i);
        out.push_back(std::move(preview));
    }
    EvictDisplayPreviewsToBudget(targetScale);
    return out;
}

void Engine::RemoveDisplayTextPreviewCache(uint64_t layerId) {
    auto& previews = textCaches_.Previews;
    // Keys are ordered by layer id and then by scale, so a layer's entries lie side by side and
    // the scan starts at the lowest possible scale key.
    for (auto it = previews.lower_bound({layerId, 0}); it != previews.end() && it->first.first == layerId;) {
        textCaches_.PreviewBytes -= static_cast<int64_t>(it->second.Preview.Pixels->size());
        it = previews.erase(it);
    }
}

// Removes the least recently used entries until the budget is met. Entries of the scale now on
// display are exempt, so the total may stay above the budget when they alone exceed it.
void Engine::EvictDisplayPreviewsToBudget(float scale) {
    if (textCaches_.PreviewBytes <= textCaches_.PreviewBudget) return;
    const uint32_t inUse = ScaleKey(scale);
    std::vector<std::pair<uint64_t, std::pair<uint64_t, uint32_t>>> candidates;
    for (const auto& [key, entry] : textCaches_.Previews)
        if (key.second != inUse) candidates.push_back({entry.LastUse, key});
    // LastUse is the first member of the pair, so sorting puts the oldest entry in front. The list
    // holds copies of the keys, so erasing from the map does not disturb the loop.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [lastUse, key] : candidates) {
        if (textCaches_.PreviewBytes <= textCaches_.PreviewBudget) break;
        auto it = textCaches_.Previews.find(key);
        textCaches_.PreviewBytes -= static_cast<int64_t>(it->second.Preview.Pixels->size());
        textCaches_.Previews.erase(it);
    }
}

}  // namespace zamo
