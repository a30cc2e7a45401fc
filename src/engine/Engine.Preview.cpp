/*
 * Builds a snapshot of the document for the preview renderer. CreatePreviewSnapshot first syncs
 * the tile layers, then has DescribeLayer turn the layers, in list order, into descriptors holding
 * properties, tiles and a set of feature flags. Where the flags show something beyond plain pixels
 * that does not depend on other layers, BuildCpuFallbackTileDescriptors composites that layer
 * alone and the result travels along as ready-made tiles. Generation numbers decide whether such a
 * result can be reused.
 */
#include <algorithm>
#include <cstring>

#include "composite/CompositeOps.h"
#include "composite/SupportedGpuBlendModes.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
using Features = PreviewUnsupportedFeatures;

// Features that depend on the layers below: a layer showing any of them
// cannot be pre-rendered alone.
constexpr Features kNeedsStack =
    Features::NonRasterSource | Features::BlendMode | Features::Clipping | Features::Group | Features::Adjustment;

bool IsEnabled(const LayerStyle& style) {
    return std::visit([](const auto& record) { return record.Enabled; }, style);
}

}  // namespace

// Composites a single layer over an empty canvas and cuts the result into tiles. The copy is
// stored under the layer's content and property generations, so a change to the pixels or a
// property must bump one of them or old tiles are returned.
std::vector<PreviewTileDescriptor> Engine::BuildCpuFallbackTileDescriptors(int32_t layerIndex, const Layer& layer,
                                                                           uint64_t contentGeneration,
                                                                           uint64_t propertyGeneration) {
    if (const auto* cached = tileMirror_.FindFallbackCopy(layer.Id, contentGeneration, propertyGeneration))
        return *cached;

    const int32_t w = document_->Width, h = document_->Height;
    // Negative sizes count as zero, and a pixel takes four bytes: 100 by 50 needs 20000. The cast
    // to size_t before multiplying keeps large canvases from overflowing int.
    Bytes canvas(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4);
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    // The half-open range from layerIndex to layerIndex + 1 limits the composite to this one
    // layer, although the full list is passed.
    CompositeOps::CompositeTiledIntoRangeCore(document_->Layers, mirrors, w, h, 0, 0, w, h, canvas, layerIndex,
                                              layerIndex + 1, nullptr, compositeServices_);
    std::vector<PreviewTileDescriptor> tiles =
        TileCell::Descriptors(TiledLayer::FromDense(canvas, w, h), layer.Id, tileMirror_.DocumentGeneration());
    tileMirror_.StoreFallbackCopy(layer.Id, contentGeneration, propertyGeneration, tiles);
    return tiles;
}

// The index must be valid, as it is not checked. Enabled effects and styles, offsets, group mode
// and mask bounds are filled in first, because the flags further down are computed from them.
PreviewLayerDescriptor Engine::DescribeLayer(int32_t index) {
    const Layer& layer = *document_->Layers[static_cast<size_t>(index)];
    PreviewLayerDescriptor d;
    d.LayerId = layer.Id;
    d.LayerIndex = index;
    d.Width = layer.Width;
    d.Height = layer.Height;
    d.Visible = layer.Visible;
    d.Opacity = layer.Opacity;
    d.FillOpacity = layer.FillOpacity;
    d.BlendMode = layer.BlendMode;
    d.ClippingMask = layer.ClippingMask;
    d.IsGroup = layer.Type == LayerType::Group;
    d.ContentGeneration = LayerContentGeneration(layer.Id);
    d.PropertyGeneration = LayerPropertyGeneration(layer.Id);
    d.TopologyGeneration = TopologyGeneration();
    d.ParentId = layer.ParentId;
    d.Adjustment = layer.Adjustment;
    // Copies: the render thread reads them while the user edits the layer's
    // own effects.
    for (const auto& effect : layer.Effects)
        if (effect && effect->Enabled()) d.Effects.push_back(effect->CloneWithAngle(effect->Angle()));
    for (const LayerStyle& style : layer.Styles)
        if (IsEnabled(style)) d.Styles.push_back(style);
    // The effect and style lists hold enabled entries only by now, so a layer whose effects are
    // all switched off does not ask for the pipeline on their account.
    d.HasEffectPipeline = layer.Adjustment || !d.Effects.empty() || !d.Styles.empty() || layer.FillOpacity < 1.0f;

    d.OffsetX = layer.OffsetX;
    d.OffsetY = layer.OffsetY;
    // A text layer has a second offset inside its data. The sum is what the Offset flag tests
    // later: a layer offset of 5 and a text offset of -5 cancel out and raise no flag.
    if (const auto* text = std::get_if<TextData>(&layer.Data); text && layer.Type == LayerType::Text) {
        d.OffsetX += text->OffsetX;
        d.OffsetY += text->OffsetY;
    }
    if (layer.Type == LayerType::Group || layer.IsGroup)
        d.GroupMode =
            layer.BlendMode == BlendMode::PassThrough ? PreviewGroupMode::PassThrough : PreviewGroupMode::Isolated;

    bool invalidMask = false;
    if (layer.MaskBounds) {
        const LayerMaskBounds& b = *layer.MaskBounds;
        d.MaskOriginX = b.Left;
        d.MaskOriginY = b.Top;
        // Widening to 64 bits keeps the subtraction from overflowing: edges at -2000000000 and
        // 2000000000 are 4000000000 apart, which still fits the unsigned width. Reversed edges
        // give a negative size, which is reported as InvalidData instead of being cast.
        const int64_t mw = int64_t{b.Right} - b.Left, mh = int64_t{b.Bottom} - b.Top;
        invalidMask = mw < 0 || mh < 0;
        if (!invalidMask) {
            d.MaskWidth = static_cast<uint32_t>(mw);
            d.MaskHeight = static_cast<uint32_t>(mh);
        }
    }
    d.MaskDefaultValue = layer.MaskDefaultColor;
    d.MaskPixels = tileMirror_.SharedMaskCopy(layer.Id, layer.Mask);
    d.Heightmap = tileMirror_.SharedHeightmapCopy(layer.Id, layer.Heightmap);
    d.ImpastoDepth = layer.ImpastoDepth;
    d.ImpastoAngle = layer.ImpastoAngle;
    d.ImpastoAltitude = layer.ImpastoAltitude;

    // Collects what sets the layer apart from plain raster pixels; None means that its tiles can
    // be used as they are.
    Features f = Features::None;
    if (layer.Type != LayerType::Raster) f |= Features::NonRasterSource;
    // Blending into some channels only reads the backdrop, as a mode does.
    if (!SupportedGpuBlendModes::Contains(layer.BlendMode) || layer.BlendChannels != Layer::AllBlendChannels)
        f |= Features::BlendMode;
    if (layer.Mask) f |= Features::Mask;
    if (layer.ClippingMask) f |= Features::Clipping;
    if (d.GroupMode != PreviewGroupMode::None || layer.ParentId) f |= Features::Group;
    if (layer.Adjustment) f |= Features::Adjustment;
    if (!d.Effects.empty()) f |= Features::Effects;
    if (!d.Styles.empty()) f |= Features::Styles;
    if (layer.FillOpacity < 1.0f) f |= Features::FillOpacity;
    // NaN counts as a depth and as an offset.
    if (layer.Heightmap || layer.ImpastoDepth != 0) f |= Features::Impasto;
    if (d.OffsetX != 0 || d.OffsetY != 0) f |= Features::Offset;
    if (invalidMask) f |= Features::InvalidData;
    d.UnsupportedFeatures = f;

    if (tileMirror_.Find(layer.Id))
        d.TileDescriptors = tileMirror_.BuildTileDescriptors(layer.Id, layer.Width, layer.Height);
    // A mask alone leads to fallback tiles. A mask together with clipping does not, because
    // clipping needs the layers below, and a layer without flags needs no fallback.
    if (f != Features::None && !HasAny(f, kNeedsStack))
        d.CpuFallbackTiles = BuildCpuFallbackTileDescriptors(index, layer, d.ContentGeneration, d.PropertyGeneration);
    return d;
}

PreviewRenderSnapshot Engine::CreatePreviewSnapshot() {
    // The sync must precede the loop, since DescribeLayer reads the tile mirror for both its own
    // tiles and the fallback composite.
    SyncTileLayers();
    PreviewRenderSnapshot snapshot;
    snapshot.CanvasWidth = static_cast<uint32_t>(std::max(document_->Width, 0));
    snapshot.CanvasHeight = static_cast<uint32_t>(std::max(document_->Height, 0));
    snapshot.Layers.reserve(document_->Layers.size());
    for (size_t i = 0; i < document_->Layers.size(); ++i)
        snapshot.Layers.push_back(DescribeLayer(static_cast<int32_t>(i)));
    snapshot.DocumentGeneration = DocumentGeneration();
    snapshot.DocumentId = DocumentId();
    snapshot.TopologyGeneration = TopologyGeneration();
    return snapshot;
}

}  // namespace zamo
