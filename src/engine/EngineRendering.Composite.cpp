#include "engine/EngineRendering.h"

#include "composite/CanvasRegionOps.h"
#include "composite/CompositeOps.h"
#include "engine/Engine.h"

// The document composited whole or by region, from the tile mirror.
namespace zamo {

std::vector<uint8_t> EngineRendering::GetCompositePixels() {
    SyncTileLayers();
    const Document& document = Doc();
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    return CompositeOps::CompositeTiled(document.Layers, mirrors, document.Width, document.Height, nullptr,
                                        compositeServices_);
}

void EngineRendering::CompositeInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    const LayerIdSet* excludedIds) {
    const Document& document = Doc();
    const int32_t w = document.Width, h = document.Height;
    CanvasRegionOps::RequireCanvasBuffer(output, w, h, "output");
    SyncTileLayers();
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    CompositeOps::CompositeTiledRegionInto(document.Layers, mirrors, w, h, x0, y0, x1, y1, output, excludedIds,
                                           compositeServices_);
}

void EngineRendering::CompositeRegionInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                          const LayerIdSet* excludedIds) {
    const Document& document = Doc();
    const int32_t w = document.Width, h = document.Height;
    CanvasRegionOps::RequireCanvasBuffer(output, w, h, "output");
    const int32_t count = static_cast<int32_t>(document.Layers.size());
    const bool excludes = excludedIds && !excludedIds->empty();
    const LiveStrokeSession& stroke = engine_.Painting().GetLiveStrokeSession();
    const bool reuseBelow = !excludes && stroke.BelowUsable(count, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!reuseBelow) {
        // While a brush stroke runs, only the tiles its dabs changed since the
        // last refresh are composited again.
        if (!excludes && stroke.Live.Running() && stroke.Live.IsBrushStroke) {
            SyncTileLayers();
            // The cache follows the tiles' revisions.
            tileMirror_.Materialize(document.Layers);
            if (strokeComposite_.CompositeInto(document.Layers, tileMirror_, w, h, PixelRect{x0, y0, x1, y1}, output,
                                               compositeServices_))
                return;
        } else if (!strokeComposite_.Empty()) {
            strokeComposite_.Clear();
        }
        CompositeInto(output, x0, y0, x1, y1, excludedIds);
        return;
    }
    SyncTileLayers();
    CanvasRegionOps::CopyRegion(stroke.Below.Pixels, output, w, h, x0, y0, x1, y1);
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    CompositeOps::CompositeTiledIntoRangeCore(document.Layers, mirrors, w, h, x0, y0, x1, y1, output,
                                              stroke.Below.LayerIndex, count, nullptr, compositeServices_);
}

}  // namespace zamo
