/*
 * Flattens the document into canvas-sized RGBA buffers: whole, by region, or for a chosen set of
 * merged layers. Composites sync the tile mirror first and then take its pointers in layer-list
 * order, because the compositor matches tiles to layers by position. Two shortcuts save work: a
 * lone opaque layer covering the canvas lends its own bytes, and a running stroke reuses the
 * composite below it or the tiles kept from its last refresh.
 */
#include "engine/EngineRendering.h"

#include <algorithm>
#include <set>
#include <variant>

#include "composite/CanvasRegionOps.h"
#include "composite/CompositeOps.h"
#include "engine/Engine.h"
#include "io/OpaqueAlpha.h"

// The document composited whole or by region, from the tile mirror.
namespace zamo {
namespace {

// Whether a lone layer at the canvas's top left composites to its own bytes:
// it draws as a plain copy wherever it is opaque.
bool CompositesAsItsPixels(const Layer& layer, int32_t width, int32_t height) {
    // Written as >= so that a NaN opacity fails and the layer is composited. The sizes are
    // compared in 64 bits, and the buffer must match exactly: a 100 x 50 canvas needs 20000 bytes.
    // Transparency is not looked at here; CompositeSharedWithLayer tests it.
    return layer.Type == LayerType::Raster && std::holds_alternative<RasterData>(layer.Data) && layer.Visible &&
           !layer.IsGroup && !layer.IsSectionDivider && !layer.ParentId && layer.Opacity >= 1.0f &&
           layer.FillOpacity >= 1.0f && layer.BlendMode == BlendMode::Normal && !layer.ClippingMask && !layer.BlendIf &&
           layer.BlendChannels == Layer::AllBlendChannels && !layer.Mask && layer.Styles.empty() &&
           layer.Effects.empty() && !layer.Adjustment && !layer.AdjustmentRawKey && !layer.Heightmap &&
           Layer::WholePixels(layer.OffsetX) == 0 && Layer::WholePixels(layer.OffsetY) == 0 &&
           static_cast<int64_t>(layer.Width) == width && static_cast<int64_t>(layer.Height) == height &&
           layer.Pixels.size() == static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
}

// A group as it only holds its layers together: shown, opaque, isolated in
// Normal, without a mask, blending ranges, style or effects.
std::shared_ptr<Layer> NeutralGroup(const Layer& group) {
    // A clone, since the layer list holds shared pointers: resetting the group itself would change
    // the document. Normal also replaces PassThrough, so the merged layers blend among themselves
    // and not with a backdrop.
    std::shared_ptr<Layer> copy = Layer::CloneLayer(group);
    copy->Visible = true;
    copy->Opacity = 1;
    copy->FillOpacity = 1;
    copy->BlendMode = BlendMode::Normal;
    copy->ClippingMask = false;
    copy->Knockout = false;
    copy->BlendIf.reset();
    copy->BlendChannels = Layer::AllBlendChannels;
    copy->Mask.reset();
    copy->MaskBounds.reset();
    copy->Styles.clear();
    copy->Effects.clear();
    return copy;
}

}  // namespace

std::optional<PixelBuffer> EngineRendering::CompositeSharedWithLayer() {
    SyncTileLayers();
    const Document& document = Doc();
    if (document.Layers.size() != 1) return std::nullopt;
    const Layer& layer = *document.Layers.front();
    // The transparency test stands last, so it runs only for a layer that passed the property
    // checks.
    if (!CompositesAsItsPixels(layer, document.Width, document.Height) || !layer.Pixels.HeldVector() ||
        HasTransparency(layer.Pixels))
        return std::nullopt;
    return layer.Pixels;
}

EngineRendering::FlattenedPixels EngineRendering::GetFlattenedPixels() {
    // The sharing path has already refused transparency, hence true. The false below means only
    // that opacity is not known, not that a transparent pixel exists.
    if (std::optional<PixelBuffer> shared = CompositeSharedWithLayer()) return {std::move(*shared), true};
    return {GetCompositePixels(), false};
}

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

EngineRendering::MergedClipping EngineRendering::CompositeMergedInto(std::span<uint8_t> output,
                                                                     const LayerIdSet& mergedIds,
                                                                     const LayerIdSet& aroundIds) {
    const Document& document = Doc();
    const int32_t w = document.Width, h = document.Height;
    CanvasRegionOps::RequireCanvasBuffer(output, w, h, "output");
    // Decided before anything is drawn: on Mixed the output keeps what it held, so the caller has
    // to look at the result before using the buffer.
    const MergedClipping clipping = ClippingOfMerge(mergedIds);
    if (clipping == MergedClipping::Mixed) return clipping;
    SyncTileLayers();
    // Copies the list, not the layers. Slots are replaced by altered clones below while the
    // document keeps its own, and no slot is added or removed, so the mirror pointers still line
    // up by index.
    LayerList layers = document.Layers;
    LayerIdSet excluded;
    for (auto& layer : layers) {
        if (aroundIds.contains(layer->Id)) {
            layer = NeutralGroup(*layer);
        } else if (!mergedIds.contains(layer->Id)) {
            excluded.insert(layer->Id);
        } else if (clipping == MergedClipping::Kept && layer->ClippingMask &&
                   !(layer->ParentId && mergedIds.contains(*layer->ParentId))) {
            // Left clipped, they would be cut by a base that is not drawn.
            std::shared_ptr<Layer> unclipped = Layer::CloneLayer(*layer);
            // Kept means that every top layer of the merge is clipped to the one outside base, so
            // no clipping between merged layers is lost here. Layers inside a merged group keep
            // theirs.
            unclipped->ClippingMask = false;
            layer = std::move(unclipped);
        }
    }
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    CompositeOps::CompositeTiledRegionInto(layers, mirrors, w, h, 0, 0, w, h, output, &excluded, compositeServices_);
    return clipping;
}

EngineRendering::MergedClipping EngineRendering::ClippingOfMerge(const LayerIdSet& mergedIds) const {
    const LayerList& layers = Doc().Layers;
    if (std::none_of(layers.begin(), layers.end(), [](const auto& layer) { return layer->ClippingMask; }))
        return MergedClipping::None;
    // One entry per layer in list order, so the loop reads layers and bases with the same index.
    const std::vector<ClipBase> bases = CompositeOps::BuildClipBases(CompositeOps::LayerIndex(layers));
    // The merge's own top layers (those whose group is not merged with them),
    // and the bases outside the merge that they are clipped to.
    size_t roots = 0, clippedOutside = 0;
    std::set<int32_t> outsideBases;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = *layers[i];
        // A merged group stands for its children: with a group and its child both merged, only the
        // group counts as a root.
        if (!mergedIds.contains(layer.Id) || (layer.ParentId && mergedIds.contains(*layer.ParentId))) continue;
        ++roots;
        const ClipBase& base = bases[i];
        if (!layer.ClippingMask || !base.Found || mergedIds.contains(layers[static_cast<size_t>(base.Index)]->Id))
            continue;
        ++clippedOutside;
        outsideBases.insert(base.Index);
    }
    if (clippedOutside == 0) return MergedClipping::None;
    // Two roots both clipped to base 0 give 2 == 2 and one base: Kept. With one of them unclipped,
    // 1 of 2 gives Mixed; clipped to bases 0 and 3, the two bases give Mixed as well.
    return clippedOutside == roots && outsideBases.size() == 1 ? MergedClipping::Kept : MergedClipping::Mixed;
}

void EngineRendering::CompositeRegionInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                          const LayerIdSet* excludedIds) {
    const Document& document = Doc();
    const int32_t w = document.Width, h = document.Height;
    CanvasRegionOps::RequireCanvasBuffer(output, w, h, "output");
    const int32_t count = static_cast<int32_t>(document.Layers.size());
    const bool excludes = excludedIds && !excludedIds->empty();
    const LiveStrokeSession& stroke = engine_.Painting().GetLiveStrokeSession();
    // The kept composite holds the layers below the stroke with none left out, so any exclusion
    // rules it out. An empty set counts as no exclusion.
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
            // Reached when no brush stroke runs or layers are excluded. A stroke whose cached
            // composite was refused keeps its cache and falls through to the full one.
            strokeComposite_.Clear();
        }
        CompositeInto(output, x0, y0, x1, y1, excludedIds);
        return;
    }
    SyncTileLayers();
    // The copy must come first, as the remaining layers are drawn over what the region holds. With
    // LayerIndex 3 and 5 layers, layers 3 and 4 are drawn.
    CanvasRegionOps::CopyRegion(stroke.Below.Pixels, output, w, h, x0, y0, x1, y1);
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    CompositeOps::CompositeTiledIntoRangeCore(document.Layers, mirrors, w, h, x0, y0, x1, y1, output,
                                              stroke.Below.LayerIndex, count, nullptr, compositeServices_);
}

}  // namespace zamo
