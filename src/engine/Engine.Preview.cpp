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

// A tight copy of the part of a tile that lies inside a width x height grid.
std::shared_ptr<const Bytes> TightCopy(const Tile& tile, uint32_t width, uint32_t height) {
    auto copy = std::make_shared<Bytes>(static_cast<size_t>(width) * height * 4);
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(copy->data() + static_cast<size_t>(row) * width * 4, tile.Pixels.data() + row * Tile::RowBytes,
                    static_cast<size_t>(width) * 4);
    return copy;
}

// The tile at key and its size inside a width x height grid; none for a key
// beyond the grid.
struct TileCell {
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;
};
std::optional<TileCell> CellOf(int64_t key, uint32_t width, uint32_t height) {
    const auto x = static_cast<uint32_t>(static_cast<uint64_t>(key) & 0xFFFFFFFFu);
    const auto y = static_cast<uint32_t>(static_cast<uint64_t>(key) >> 32);
    const uint64_t left = uint64_t{x} * Tile::Size, top = uint64_t{y} * Tile::Size;
    if (left >= width || top >= height) return std::nullopt;
    return TileCell{x, y, static_cast<uint32_t>(std::min<uint64_t>(width - left, Tile::Size)),
                    static_cast<uint32_t>(std::min<uint64_t>(height - top, Tile::Size))};
}

}  // namespace

std::shared_ptr<const Bytes> Engine::SharedCopy(std::unordered_map<uint64_t, std::shared_ptr<const Bytes>>& cache,
                                                uint64_t layerId, const std::optional<Bytes>& bytes) {
    if (!bytes) {
        cache.erase(layerId);
        return nullptr;
    }
    std::shared_ptr<const Bytes>& cached = cache[layerId];
    if (!cached || *cached != *bytes) cached = std::make_shared<const Bytes>(*bytes);
    return cached;
}

std::vector<PreviewTileDescriptor> Engine::BuildTileDescriptors(uint64_t layerId, uint32_t width, uint32_t height,
                                                                const TiledLayer* tiled) {
    std::vector<PreviewTileDescriptor> descriptors;
    if (!tiled || width == 0 || height == 0) return descriptors;
    descriptors.reserve(tiled->Tiles.size());
    auto& copies = tileCopies_[layerId];
    // Keys order rows first, then columns.
    for (const auto& [key, tile] : tiled->Tiles) {
        const std::optional<TileCell> cell = CellOf(key, width, height);
        if (!cell) continue;
        const uint64_t generation = TileGeneration(layerId, key);
        PreviewTileCopy& copy = copies[key];
        if (!copy.Pixels || copy.Generation != generation || copy.Width != cell->Width || copy.Height != cell->Height)
            copy = {generation, cell->Width, cell->Height, TightCopy(tile, cell->Width, cell->Height)};
        descriptors.push_back({layerId, cell->X, cell->Y, generation, cell->Width, cell->Height, copy.Pixels});
    }
    // Copies of tiles that went transparent would otherwise stay forever.
    std::erase_if(copies, [tiled](const auto& entry) { return !tiled->Tiles.contains(entry.first); });
    return descriptors;
}

std::vector<PreviewTileDescriptor> Engine::BuildCpuFallbackTileDescriptors(int32_t layerIndex, const Layer& layer,
                                                                          uint64_t contentGeneration,
                                                                          uint64_t propertyGeneration) {
    auto cached = fallbackCopies_.find(layer.Id);
    if (cached != fallbackCopies_.end() && cached->second.ContentGeneration == contentGeneration &&
        cached->second.PropertyGeneration == propertyGeneration &&
        cached->second.TopologyGeneration == topologyGeneration_)
        return cached->second.Tiles;

    const int32_t w = document_->Width, h = document_->Height;
    Bytes canvas(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4);
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    CompositeOps::CompositeTiledIntoRangeCore(document_->Layers, mirrors, w, h, 0, 0, w, h, canvas, layerIndex,
                                              layerIndex + 1);
    const TiledLayer tiled = TiledLayer::FromDense(canvas, w, h);
    std::vector<PreviewTileDescriptor> tiles;
    tiles.reserve(tiled.Tiles.size());
    for (const auto& [key, tile] : tiled.Tiles) {
        const std::optional<TileCell> cell = CellOf(key, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        if (!cell) continue;
        tiles.push_back({layer.Id, cell->X, cell->Y, documentGeneration_, cell->Width, cell->Height,
                         TightCopy(tile, cell->Width, cell->Height)});
    }
    fallbackCopies_[layer.Id] = {contentGeneration, propertyGeneration, topologyGeneration_, tiles};
    return tiles;
}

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
    d.TopologyGeneration = topologyGeneration_;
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
        d.GroupMode = layer.BlendMode == BlendMode::PassThrough ? PreviewGroupMode::PassThrough
                                                                 : PreviewGroupMode::Isolated;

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
    d.MaskPixels = SharedCopy(maskCopies_, layer.Id, layer.Mask);
    d.Heightmap = SharedCopy(heightmapCopies_, layer.Id, layer.Heightmap);
    d.ImpastoDepth = layer.ImpastoDepth;
    d.ImpastoAngle = layer.ImpastoAngle;
    d.ImpastoAltitude = layer.ImpastoAltitude;

    Features f = Features::None;
    if (layer.Type != LayerType::Raster) f |= Features::NonRasterSource;
    if (!SupportedGpuBlendModes::Contains(layer.BlendMode)) f |= Features::BlendMode;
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

    if (const TiledLayer* tiled = TileMirrorAt(index))
        d.TileDescriptors = BuildTileDescriptors(layer.Id, layer.Width, layer.Height, tiled);
    if (f != Features::None && !HasAny(f, kNeedsStack))
        d.CpuFallbackTiles = BuildCpuFallbackTileDescriptors(index, layer, d.ContentGeneration, d.PropertyGeneration);
    return d;
}

PreviewRenderSnapshot Engine::CreatePreviewSnapshot() {
    SyncTileLayers();
    PreviewRenderSnapshot snapshot;
    snapshot.CanvasWidth = static_cast<uint32_t>(std::max(document_->Width, 0));
    snapshot.CanvasHeight = static_cast<uint32_t>(std::max(document_->Height, 0));
    snapshot.Layers.reserve(document_->Layers.size());
    for (size_t i = 0; i < document_->Layers.size(); ++i) snapshot.Layers.push_back(DescribeLayer(static_cast<int32_t>(i)));
    snapshot.DocumentGeneration = documentGeneration_;
    snapshot.DocumentId = documentId_;
    snapshot.TopologyGeneration = topologyGeneration_;
    return snapshot;
}

}  // namespace zamo
