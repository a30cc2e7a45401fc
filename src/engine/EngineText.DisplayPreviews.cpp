/*
 * Picks the text and SVG vector layers at the top of the stack that can be shown as separate
 * previews, and rasterizes them for the canvas's display scale. A request checks the scale, finds
 * the run of qualifying layers, reuses or draws one cached entry per layer and scale, and returns
 * records carrying the layer's current opacity and index. Text and vector previews live in two
 * maps that share one byte count, one budget and one use counter in caches_. Code that adds or
 * removes an entry must adjust the byte count, because the eviction that ends a request relies on
 * it.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Errors.h"
#include "engine/AlphaBounds.h"
#include "engine/Engine.h"
#include "engine/EngineText.h"
#include "engine/TextCanvasOrigin.h"
#include "vector/VectorLayerRaster.h"

namespace zamo {

namespace {

// The exact bits of the scale serve as the map key, so two zooms share an entry only if their
// floats are identical: 1.0 gives 0x3F800000, and the next float above it is already another key.
uint32_t ScaleKey(float scale) {
    uint32_t bits;
    std::memcpy(&bits, &scale, sizeof bits);
    return bits;
}

// Runs before a scale becomes a key or a divisor. The finite test also catches NaN, and zero would
// break the division that places text ink on the canvas.
void CheckDisplayScale(float scale) {
    if (!std::isfinite(scale) || !(scale > 0))
        throw ArgumentOutOfRangeError("targetScale", scale, "Display scale must be finite and positive.");
}

// A layer the canvas may draw on its own: nothing but its pixels at their
// opacity over what lies below.
bool IsPlainLayer(const Layer& layer) {
    // A parent, mask, clip, effect, fill opacity or blend mode makes the result depend on more
    // than the layer's own pixels. Layer opacity is not tested, because the preview carries it.
    return !layer.ParentId && !layer.ClippingMask && !layer.Mask && !layer.Adjustment && layer.Effects.empty() &&
           layer.Styles.empty() && layer.FillOpacity >= 0.9999f && !layer.Heightmap && layer.ImpastoDepth == 0 &&
           layer.BlendMode == BlendMode::Normal;
}

// The run of layers at the top of the stack that qualify, hidden layers
// skipped; the first visible layer that does not qualify ends it.
template <typename Qualifies>
EngineText::LayerIdSet TopRun(const LayerList& layers, Qualifies qualifies) {
    EngineText::LayerIdSet ids;
    for (auto i = static_cast<int32_t>(layers.size()) - 1; i >= 0; --i) {
        const Layer& layer = *layers[static_cast<size_t>(i)];
        if (!layer.Visible) continue;
        // Stopping here, not skipping, keeps the stacking order: a layer beneath this one cannot
        // be drawn on its own without jumping above it. With text, image, text from bottom to top,
        // only the upper text is in the set.
        if (!qualifies(layer)) break;
        ids.insert(layer.Id);
    }
    return ids;
}

// The shape as drawn into a raster of scale pixels to one of the layer's.
VectorShape ScaleShapeToRaster(const VectorShape& shape, float scale) {
    // Works on a copy, so the document's shape keeps its size. At scale 2.5 a corner at 10 moves
    // to 25 and a stroke of 2 becomes 5.
    VectorShape scaled = shape;
    VectorShapeBase& base = ShapeBase(scaled);
    base.X1 *= scale;
    base.Y1 *= scale;
    base.X2 *= scale;
    base.Y2 *= scale;
    base.Stroke *= scale;
    return scaled;
}

using PreviewCache = std::map<std::pair<uint64_t, uint32_t>, TextLayerCaches::PreviewEntry>;

// Stores the preview under the key (replacing and uncounting what was
// there), counts its bytes and gives it the next use stamp.
PreviewCache::iterator StorePreview(TextLayerCaches& caches, PreviewCache& cache, PreviewCache::iterator it,
                                    std::pair<uint64_t, uint32_t> key, DisplayTextPreview preview, uint64_t generation,
                                    float originX, float originY) {
    // The iterator must be the result of looking up this same key in this same cache. The old size
    // is read first, since the assignment below replaces the entry it comes from.
    if (it != cache.end()) caches.PreviewBytes -= static_cast<int64_t>(it->second.Preview.Pixels->size());
    caches.PreviewBytes += static_cast<int64_t>(preview.Pixels->size());
    // The entry is stored with use stamp 0; both callers pass it straight to Shown, which sets the
    // real one.
    return cache
        .insert_or_assign(key, TextLayerCaches::PreviewEntry{std::move(preview), 0, generation, originX, originY})
        .first;
}

// The cached record as the canvas gets it: this layer's opacity and index.
DisplayTextPreview Shown(TextLayerCaches& caches, TextLayerCaches::PreviewEntry& entry, const Layer& layer,
                         size_t index) {
    // A higher stamp means a more recent use, and eviction starts with the lowest.
    entry.LastUse = ++caches.UseCounter;
    // The copy shares the pixel buffer through its pointer, so a record already handed out stays
    // valid when the cache drops its entry. Opacity and index are set on the copy at each request,
    // so neither is part of the freshness test.
    DisplayTextPreview preview = entry.Preview;
    preview.Opacity = std::clamp(layer.Opacity, 0.0f, 1.0f);
    preview.LayerIndex = static_cast<int32_t>(index);
    return preview;
}

}  // namespace

bool EngineText::IsDisplayTextLayer(const Layer& layer) {
    // IsEditableTextLayer has confirmed that the data is TextData, so the std::get below cannot
    // throw. The order of these checks matters for that reason.
    if (!IsEditableTextLayer(layer) || !IsPlainLayer(layer)) return false;
    return std::get<TextData>(layer.Data).Warp.Kind.empty();
}

bool EngineText::IsDisplayVectorLayer(const Layer& layer) {
    if (layer.Type != LayerType::Vector || !layer.Visible || layer.Locked || !(layer.Opacity > 0)) return false;
    if (!IsPlainLayer(layer)) return false;
    const auto* data = std::get_if<VectorData>(&layer.Data);
    // all_of is true for an empty list, so a layer without shapes has to be turned away here.
    if (!data || data->Shapes.empty()) return false;
    // One shape of another kind, or one without markup, disqualifies the whole layer: the preview
    // would otherwise show only part of it.
    return std::ranges::all_of(data->Shapes, [](const VectorShape& shape) {
        const auto* svg = std::get_if<SvgShape>(&shape);
        return svg && !svg->Svg.empty();
    });
}

EngineText::LayerIdSet EngineText::GetDisplayTextLayerIds() const {
    return TopRun(engine_.GetDocument().Layers, IsDisplayTextLayer);
}

EngineText::LayerIdSet EngineText::GetDisplayVectorLayerIds() const {
    return TopRun(engine_.GetDocument().Layers, IsDisplayVectorLayer);
}

std::vector<DisplayTextPreview> EngineText::GetDisplayTextPreviews(float targetScale) {
    CheckDisplayScale(targetScale);
    const LayerIdSet ids = GetDisplayTextLayerIds();
    std::vector<DisplayTextPreview> out;
    const LayerList& layers = engine_.GetDocument().Layers;
    // Walks from the bottom up, so the previews come out in drawing order.
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = *layers[i];
        const auto* data = std::get_if<TextData>(&layer.Data);
        if (!ids.contains(layer.Id) || !data) continue;
        // The key holds the scale asked for, while RasterScale holds the capped scale the pixels
        // were drawn at. The two differ for large layers.
        const auto key = std::make_pair(layer.Id, ScaleKey(targetScale));
        const PointF origin = TextCanvasOrigin(layer, *data, engine_.GetDocument());
        auto it = caches_.Previews.find(key);
        // The origin is compared as well as the content generation, because the entry stores its
        // canvas position and a moved layer would otherwise show at its old place.
        const bool fresh = it != caches_.Previews.end() && it->second.Generation == layer.ContentGeneration() &&
                           it->second.OriginX == origin.X && it->second.OriginY == origin.Y;
        if (!fresh) {
            // The preview's pixels are capped like vector previews: a
            // higher zoom is drawn from a raster of the capped scale.
            const double area = std::max(1.0, static_cast<double>(layer.Width) * layer.Height);
            const double side = std::max(1u, std::max(layer.Width, layer.Height));
            // The smallest of three limits wins: the scale asked for, the pixel cap and the
            // longest raster side. A layer with four times the cap's pixels gets at most sqrt(1/4)
            // = 0.5, whatever the zoom.
            const auto scale = static_cast<float>(
                std::min({static_cast<double>(targetScale), std::sqrt(TextLayerCaches::PreviewPixelCap / area),
                          (text::TextRenderer::MaxRasterSide - 64) / side}));
            text::TextRaster raster;
            try {
                raster = renderer_->RasterizeTextDataAtScale(*data, true, scale);
            } catch (const ZamoException&) {
                // A text that fails to render, or renders to nothing, is left out of this result
                // while the others still appear. Nothing is stored for it, so the next request
                // tries again.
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
            // Lines the preview up by ink, not by raster corner. If the layer's ink starts at
            // canvas x 100 and the preview's first inked column is 10 at scale 2, the preview
            // starts at 100 - 10 / 2 = 95. Without ink on both sides the plain origin stays.
            if (pixelBounds && ink) {
                preview.CanvasX = pixelBounds->X - static_cast<float>(ink->X0) / scale;
                preview.CanvasY = pixelBounds->Y - static_cast<float>(ink->Y0) / scale;
            }
            preview.Pixels = std::make_shared<const std::vector<uint8_t>>(std::move(raster.Pixels));
            it = StorePreview(caches_, caches_.Previews, it, key, std::move(preview), layer.ContentGeneration(),
                              origin.X, origin.Y);
        }
        out.push_back(Shown(caches_, it->second, layer, i));
    }
    // Runs after the loop, so entries at the current scale are all in place and exempt.
    EvictDisplayPreviewsToBudget(targetScale);
    return out;
}

std::vector<DisplayVectorPreview> EngineText::GetDisplayVectorPreviews(float targetScale) {
    CheckDisplayScale(targetScale);
    const LayerIdSet ids = GetDisplayVectorLayerIds();
    std::vector<DisplayVectorPreview> out;
    const LayerList& layers = engine_.GetDocument().Layers;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = *layers[i];
        const auto* data = std::get_if<VectorData>(&layer.Data);
        if (!ids.contains(layer.Id) || !data) continue;
        const auto key = std::make_pair(layer.Id, ScaleKey(targetScale));
        // A moved layer is drawn anew too, as its shapes may keep their
        // place while its offset changes.
        auto it = caches_.VectorPreviews.find(key);
        // Compares the raw layer offset, whereas text previews compare the computed canvas origin.
        const bool fresh = it != caches_.VectorPreviews.end() && it->second.Generation == layer.ContentGeneration() &&
                           it->second.OriginX == layer.OffsetX && it->second.OriginY == layer.OffsetY;
        if (!fresh) {
            std::optional<DisplayVectorPreview> preview = TryRasterizeDisplayVector(layer, *data, targetScale);
            if (!preview) continue;
            it = StorePreview(caches_, caches_.VectorPreviews, it, key, std::move(*preview), layer.ContentGeneration(),
                              layer.OffsetX, layer.OffsetY);
        }
        out.push_back(Shown(caches_, it->second, layer, i));
    }
    EvictDisplayPreviewsToBudget(targetScale);
    return out;
}

std::optional<DisplayVectorPreview> EngineText::TryRasterizeDisplayVector(const Layer& layer, const VectorData& data,
                                                                          float targetScale) {
    if (data.Shapes.empty()) return std::nullopt;
    // Shapes are drawn in the layer's own pixels, which the composite puts
    // at the layer's whole-pixel offset: the preview goes there too.
    const auto left = static_cast<float>(Layer::WholePixels(layer.OffsetX));
    const auto top = static_cast<float>(Layer::WholePixels(layer.OffsetY));
    const double area = std::max(1.0, static_cast<double>(layer.Width) * layer.Height);
    const auto scale = static_cast<float>(
        std::min(static_cast<double>(targetScale), std::sqrt(TextLayerCaches::PreviewPixelCap / area)));
    // The fraction is cut off, so 101 pixels at scale 0.5 give 50, and a thin layer still gets one
    // pixel.
    const auto width = static_cast<uint32_t>(std::max(1.0, static_cast<double>(layer.Width) * scale));
    const auto height = static_cast<uint32_t>(std::max(1.0, static_cast<double>(layer.Height) * scale));

    // The shapes, scaled, drawn as the document draws the layer's own
    // pixels: unreadable markup leaves its shape out, not the rest.
    Layer scratch;
    // A throwaway layer lets the ordinary rasterizer draw at preview size without touching the
    // document. Its opacity is not copied from the real layer, as Shown puts that on the record.
    scratch.Id = layer.Id;
    scratch.Type = LayerType::Vector;
    scratch.Name = layer.Name;
    scratch.FillOpacity = layer.FillOpacity;
    scratch.Width = width;
    scratch.Height = height;
    scratch.OffsetX = left;
    scratch.OffsetY = top;
    scratch.Pixels = PixelBuffer(static_cast<size_t>(width) * height * 4);
    VectorData scaled;
    for (const VectorShape& shape : data.Shapes)
        if (std::holds_alternative<SvgShape>(shape)) scaled.Shapes.push_back(ScaleShapeToRaster(shape, scale));
    scratch.Data = std::move(scaled);
    vector::VectorOps::RasterizeVectorLayer(scratch);

    DisplayVectorPreview preview;
    preview.LayerId = layer.Id;
    std::vector<uint8_t> pixels = std::move(scratch.Pixels);
    preview.Pixels = std::make_shared<const std::vector<uint8_t>>(std::move(pixels));
    preview.Width = width;
    preview.Height = height;
    preview.CanvasX = left;
    preview.CanvasY = top;
    preview.RasterScale = scale;
    return preview;
}

void EngineText::RemoveDisplayTextPreviewCache(uint64_t layerId) {
    auto& previews = caches_.Previews;
    // Keys sort by layer id and then by scale bits, so a layer's entries form one run that starts
    // at or after scale bits 0. Erasing returns the next entry, which keeps the walk valid.
    for (auto it = previews.lower_bound({layerId, 0}); it != previews.end() && it->first.first == layerId;) {
        caches_.PreviewBytes -= static_cast<int64_t>(it->second.Preview.Pixels->size());
        it = previews.erase(it);
    }
}

void EngineText::ForgetLayer(uint64_t layerId) {
    caches_.DropGeometry(layerId);
    RemoveDisplayTextPreviewCache(layerId);
}

// Drops the least recently used previews of both caches until the shared count fits the budget.
// Entries at the scale in use are never dropped, so the count may stay above the budget if they
// alone exceed it.
void EngineText::EvictDisplayPreviewsToBudget(float scale) {
    if (caches_.PreviewBytes <= caches_.PreviewBudget) return;
    const uint32_t inUse = ScaleKey(scale);
    struct Candidate {
        uint64_t LastUse;
        std::pair<uint64_t, uint32_t> Key;
        PreviewCache* Cache;
    };
    std::vector<Candidate> candidates;
    for (PreviewCache* cache : {&caches_.Previews, &caches_.VectorPreviews})
        for (const auto& [key, entry] : *cache)
            if (key.second != inUse) candidates.push_back({entry.LastUse, key, cache});
    std::ranges::sort(candidates, {}, &Candidate::LastUse);
    // With 120 bytes held, a budget of 100 and candidates of 15, 30 and 10 bytes from oldest to
    // newest, the first two go and the third stays, at 75 bytes.
    for (const Candidate& c : candidates) {
        if (caches_.PreviewBytes <= caches_.PreviewBudget) break;
        auto it = c.Cache->find(c.Key);
        caches_.PreviewBytes -= static_cast<int64_t>(it->second.Preview.Pixels->size());
        c.Cache->erase(it);
    }
}

}  // namespace zamo
