#include "engine/EngineRendering.h"

#include <algorithm>
#include <cstring>

#include "composite/CompositeOps.h"
#include "composite/SupportedGpuBlendModes.h"
#include "engine/Engine.h"
#include "io/DocumentMemory.h"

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

// Where the layer drawn alone can leave pixels: its own rectangle on the
// canvas, or the whole canvas when effects or styles reach beyond it.
PixelRect FallbackRegion(const Layer& layer, int32_t width, int32_t height) {
    const bool reachesOut = std::any_of(layer.Effects.begin(), layer.Effects.end(),
                                        [](const auto& effect) { return effect && effect->Enabled(); }) ||
                            std::any_of(layer.Styles.begin(), layer.Styles.end(), IsEnabled);
    if (reachesOut) return {0, 0, width, height};
    const int64_t x = Layer::WholePixels(layer.OffsetX), y = Layer::WholePixels(layer.OffsetY);
    return PixelRect::Clamped(x, y, x + layer.Width, y + layer.Height, width, height);
}

// The most bytes the canvas tiles meeting the region can hold: each square
// it meets, as far as it lies on the canvas.
uint64_t SquareBytes(const PixelRect& region, int32_t width, int32_t height) {
    if (region.IsEmpty()) return 0;
    const auto covered = [](int32_t start, int32_t end, int32_t side) {
        const int64_t first = int64_t{start} / Tile::Size * Tile::Size;
        const int64_t last = (int64_t{end} + Tile::Size - 1) / Tile::Size * Tile::Size;
        return static_cast<uint64_t>(std::min<int64_t>(last, side) - first);
    };
    return covered(region.X0, region.X1, width) * covered(region.Y0, region.Y1, height) * 4;
}

}  // namespace

std::optional<std::vector<PreviewTileDescriptor>> EngineRendering::BuildCpuFallbackTileDescriptors(
    int32_t layerIndex, const Layer& layer, uint64_t contentGeneration, uint64_t propertyGeneration,
    FallbackCanvas& canvas) {
    if (const auto* cached = tileMirror_.FindFallbackCopy(layer.Id, contentGeneration, propertyGeneration))
        return *cached;
    // A stale rendering goes, so that its bytes do not count against the new one.
    tileMirror_.DropFallbackCopy(layer.Id);

    const int32_t w = std::max(Doc().Width, 0), h = std::max(Doc().Height, 0);
    const PixelRect region = FallbackRegion(layer, w, h);
    // A small layer still takes whole squares of the canvas: renderings that
    // would hold more than the document weighs are left to the CPU.
    if (tileMirror_.FallbackBytes() + SquareBytes(region, w, h) > canvas.Allowance) return std::nullopt;
    if (canvas.Pixels.empty()) canvas.Pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    CompositeOps::CompositeTiledIntoRangeCore(Doc().Layers, canvas.Mirrors, w, h, region.X0, region.Y0, region.X1,
                                              region.Y1, canvas.Pixels, layerIndex, layerIndex + 1, nullptr,
                                              compositeServices_);
    // The canvas is transparent outside the region, so only the squares the
    // region meets can hold anything.
    TiledLayer tiled;
    tiled.Width = w;
    tiled.Height = h;
    tiled.UpdateTilesInRegion(canvas.Pixels, w, region.X0, region.Y0, region.X1, region.Y1);
    for (int32_t y = region.Y0; y < region.Y1; ++y)
        std::memset(canvas.Pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + region.X0) * 4, 0,
                    static_cast<size_t>(region.Width()) * 4);
    std::vector<PreviewTileDescriptor> tiles = TileCell::Descriptors(tiled, layer.Id, tileMirror_.DocumentGeneration());
    tileMirror_.StoreFallbackCopy(layer.Id, contentGeneration, propertyGeneration, tiles);
    return tiles;
}

PreviewLayerDescriptor EngineRendering::DescribeLayer(int32_t index, FallbackCanvas& canvas) {
    const Layer& layer = *Doc().Layers[static_cast<size_t>(index)];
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
    d.HasEffectPipeline = layer.Adjustment || !d.Effects.empty() || !d.Styles.empty() || layer.FillOpacity < 1.0f;

    d.OffsetX = layer.OffsetX;
    d.OffsetY = layer.OffsetY;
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
    if (f != Features::None && !HasAny(f, kNeedsStack))
        d.CpuFallbackTiles =
            BuildCpuFallbackTileDescriptors(index, layer, d.ContentGeneration, d.PropertyGeneration, canvas);
    return d;
}

PreviewRenderSnapshot EngineRendering::CreatePreviewSnapshot() {
    SyncTileLayers();
    // The snapshot hands out every layer's tiles.
    tileMirror_.Materialize(Doc().Layers);
    PreviewRenderSnapshot snapshot;
    snapshot.CanvasWidth = static_cast<uint32_t>(std::max(Doc().Width, 0));
    snapshot.CanvasHeight = static_cast<uint32_t>(std::max(Doc().Height, 0));
    snapshot.Layers.reserve(Doc().Layers.size());
    // The fallbacks together may hold what the document itself weighs.
    uint64_t layerPixels = 0;
    for (const auto& layer : Doc().Layers) layerPixels += uint64_t{layer->Width} * layer->Height;
    FallbackCanvas canvas{
        MirrorPointers(), {}, DocumentMemory::EstimateBytes(snapshot.CanvasWidth, snapshot.CanvasHeight, layerPixels)};
    for (size_t i = 0; i < Doc().Layers.size(); ++i)
        snapshot.Layers.push_back(DescribeLayer(static_cast<int32_t>(i), canvas));
    snapshot.DocumentGeneration = DocumentGeneration();
    snapshot.DocumentId = DocumentId();
    snapshot.TopologyGeneration = TopologyGeneration();
    return snapshot;
}

}  // namespace zamo
