/*
 * Copies and clears regions of canvas-sized RGBA buffers and flattens the document into them. The
 * compositing methods bring the tile mirrors up to date first, then pass layers and mirrors
 * together to CompositeOps. CompositeRegionInto chooses between three routes: drawing over the
 * pixels a live stroke has stored, refreshing only the tiles a running brush stroke touched, or
 * the plain CompositeInto. Regions are half-open, so x1 and y1 lie just outside.
 * GetActiveLayerEffectSupport tells the painting code what a layer's effects demand.
 */
#include <algorithm>
#include <cstring>

#include "composite/CompositeOps.h"
#include "core/Errors.h"
#include "document/RgbaView.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

// Every region operation works on canvas-sized buffers; a shorter one is
// refused before anything is read or written.
template <typename Byte>
BasicRgbaView<Byte> RequireCanvasBuffer(std::span<Byte> buffer, int32_t width, int32_t height, const char* name) {
    // Negative dimensions count as 0 here. A canvas of 100 by 50 needs 100 * 50 * 4 = 20000 bytes.
    const std::optional<BasicRgbaView<Byte>> view =
        BasicRgbaView<Byte>::Tight(buffer, std::max(width, 0), std::max(height, 0));
    if (!view) throw ArgumentError("The output buffer is smaller than the canvas.", name);
    return *view;
}

}  // namespace

void Engine::CopyRegion(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width, int32_t height,
                        int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const ConstRgbaView from = RequireCanvasBuffer(source, width, height, "source");
    const RgbaView to = RequireCanvasBuffer(destination, width, height, "destination");
    // Clipping lets callers pass regions that reach past the canvas: x0 = -5 and x1 = 20 on a
    // canvas 10 wide copies columns 0 to 9.
    const PixelRect region = PixelRect{x0, y0, x1, y1}.Intersect(to.Bounds());
    if (region.IsEmpty()) return;
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const std::span<const uint8_t> row = from.Row(y, region.X0, region.X1);
        // The row spans hold bytes, so size() is already the byte count. memcpy requires that the
        // two buffers do not overlap.
        std::memcpy(to.Row(y, region.X0, region.X1).data(), row.data(), row.size());
    }
}

void Engine::ClearRegion(std::span<uint8_t> buffer, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1) {
    const RgbaView view = RequireCanvasBuffer(buffer, width, height, "buffer");
    const PixelRect region = PixelRect{x0, y0, x1, y1}.Intersect(view.Bounds());
    if (region.IsEmpty()) return;
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const std::span<uint8_t> row = view.Row(y, region.X0, region.X1);
        std::memset(row.data(), 0, row.size());
    }
}

std::vector<uint8_t> Engine::GetCompositePixels() {
    rendering_.SyncTileLayers();
    const std::vector<const TiledLayer*> mirrors = rendering_.MirrorPointers();
    return CompositeOps::CompositeTiled(document_->Layers, mirrors, document_->Width, document_->Height, nullptr,
                                        compositeServices_);
}

void Engine::CompositeInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           const LayerIdSet* excludedIds) {
    const int32_t w = document_->Width, h = document_->Height;
    // Only the size check matters here, so the view is dropped; a short buffer throws before the
    // mirrors are synced.
    RequireCanvasBuffer(output, w, h, "output");
    rendering_.SyncTileLayers();
    const std::vector<const TiledLayer*> mirrors = rendering_.MirrorPointers();
    CompositeOps::CompositeTiledRegionInto(document_->Layers, mirrors, w, h, x0, y0, x1, y1, output, excludedIds,
                                           compositeServices_);
}

void Engine::CompositeRegionInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 const LayerIdSet* excludedIds) {
    const int32_t w = document_->Width, h = document_->Height;
    RequireCanvasBuffer(output, w, h, "output");
    const int32_t count = static_cast<int32_t>(document_->Layers.size());
    const bool excludes = excludedIds && !excludedIds->empty();
    const LiveStrokeSession& stroke = painting_.GetLiveStrokeSession();
    // Stored pixels cannot leave a layer out, so exclusions rule them out. The casts widen before
    // multiplying: 30000 * 30000 * 4 is 3600000000, more than an int32_t holds.
    const bool reuseBelow = !excludes && stroke.BelowUsable(count, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!reuseBelow) {
        // While a brush stroke runs, only the tiles its dabs changed since the
        // last refresh are composited again.
        if (!excludes && stroke.Live.Running() && stroke.Live.IsBrushStroke) {
            rendering_.SyncTileLayers();
            // A false result falls through to the full CompositeInto below.
            if (strokeComposite_.CompositeInto(document_->Layers, rendering_.GetTileMirror(), w, h,
                                               PixelRect{x0, y0, x1, y1}, output, compositeServices_))
                return;
        } else if (!strokeComposite_.Empty()) {
            // Reached with exclusions or without a running brush stroke; the kept composite is
            // dropped so that a later stroke cannot build on it.
            strokeComposite_.Clear();
        }
        CompositeInto(output, x0, y0, x1, y1, excludedIds);
        return;
    }
    rendering_.SyncTileLayers();
    // The copy has to come first, because the layers from Below.LayerIndex upwards are then
    // blended over these pixels.
    CopyRegion(stroke.Below.Pixels, output, w, h, x0, y0, x1, y1);
    const std::vector<const TiledLayer*> mirrors = rendering_.MirrorPointers();
    CompositeOps::CompositeTiledIntoRangeCore(document_->Layers, mirrors, w, h, x0, y0, x1, y1, output,
                                              stroke.Below.LayerIndex, count, nullptr, compositeServices_);
}

EffectSupportDescriptor Engine::GetActiveLayerEffectSupport(const Layer& layer) const {
    const EffectList effects =
        CompositeOps::CollectLayerEffects(layer, layer.GlobalLightAngle, compositeServices_.Renderer().get());
    // A vector layer is judged as fully opaque: without effects, a FillOpacity of 0.5 sets
    // NeedsEffects for other layers but not for this one.
    const float opacity = std::holds_alternative<VectorData>(layer.Data) ? 1.0f : layer.FillOpacity;
    // Only these two error types lead to the fallback; others, and whatever CollectLayerEffects
    // throws above, reach the caller.
    try {
        return EffectSupport::Analyze(effects, opacity, compositeServices_);
    } catch (const ArgumentError&) {
    } catch (const OverflowError&) {}
    // Effects that cannot be measured are redrawn in full.
    return {true, 0, 0, 0, 0, true};
}

}  // namespace zamo
