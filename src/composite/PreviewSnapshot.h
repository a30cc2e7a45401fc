#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/Guid.h"
#include "document/Adjustment.h"
#include "document/BlendMode.h"
#include "document/LayerEffect.h"
#include "document/LayerStyles.h"

// The records the engine hands to a preview renderer: one snapshot of the
// document as layers of sparse tiles stamped with change generations. A
// snapshot is a value that may travel to another thread: every buffer it
// holds is shared and immutable, and nothing in it refers to the document.
namespace zamo {

// What the GPU path cannot draw for a layer (a bit set).
enum class PreviewUnsupportedFeatures : uint32_t {
    None = 0,
    NonRasterSource = 1,
    BlendMode = 2,
    Mask = 4,
    Clipping = 8,
    Group = 16,
    Adjustment = 32,
    Effects = 64,
    Styles = 128,
    FillOpacity = 256,
    Impasto = 512,
    Offset = 1024,
    InvalidData = 2048,
};

constexpr PreviewUnsupportedFeatures operator|(PreviewUnsupportedFeatures a, PreviewUnsupportedFeatures b) {
    return static_cast<PreviewUnsupportedFeatures>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr PreviewUnsupportedFeatures operator&(PreviewUnsupportedFeatures a, PreviewUnsupportedFeatures b) {
    return static_cast<PreviewUnsupportedFeatures>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr PreviewUnsupportedFeatures& operator|=(PreviewUnsupportedFeatures& a, PreviewUnsupportedFeatures b) {
    return a = a | b;
}
constexpr bool HasAny(PreviewUnsupportedFeatures set, PreviewUnsupportedFeatures flags) {
    return (set & flags) != PreviewUnsupportedFeatures::None;
}

enum class PreviewGroupMode : int32_t {
    None = 0,
    PassThrough = 1,
    Isolated = 2,
};

// One tile of a layer: Width x Height pixels (256, or less at the layer's
// right and bottom edges) as a tight RGBA buffer of rows of Width x 4 bytes.
// ContentGeneration changes whenever the tile's pixels change; an unchanged
// tile keeps the same buffer from snapshot to snapshot.
struct PreviewTileDescriptor {
    uint64_t LayerId = 0;
    uint32_t TileX = 0;
    uint32_t TileY = 0;
    uint64_t ContentGeneration = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::shared_ptr<const std::vector<uint8_t>> Pixels;

    // Pixels compare by identity.
    friend bool operator==(const PreviewTileDescriptor&, const PreviewTileDescriptor&) = default;
};

// One layer of a snapshot. The layer's own dense buffer and its mutable
// tile mirror are not part of it: the engine goes on writing those while a
// renderer reads the snapshot, so the layer's pixels travel only as the
// immutable tile copies of TileDescriptors.
struct PreviewLayerDescriptor {
    uint64_t LayerId = 0;
    int32_t LayerIndex = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool Visible = true;
    float Opacity = 1;
    float FillOpacity = 1;
    ::zamo::BlendMode BlendMode = ::zamo::BlendMode::Normal;
    bool ClippingMask = false;
    bool IsGroup = false;
    uint64_t ContentGeneration = 0;
    uint64_t PropertyGeneration = 0;
    // Absent for a layer without a tile mirror (a text layer).
    std::optional<std::vector<PreviewTileDescriptor>> TileDescriptors;
    std::shared_ptr<const std::vector<uint8_t>> MaskPixels;
    // The mask bounds' size, 0 x 0 without bounds or with invalid ones.
    uint32_t MaskWidth = 0;
    uint32_t MaskHeight = 0;
    std::optional<::zamo::Adjustment> Adjustment;
    // Copies of the layer's enabled effects and style records, in order.
    std::vector<std::shared_ptr<const LayerEffect>> Effects;
    bool HasEffectPipeline = false;
    std::optional<uint64_t> ParentId;
    // The layer's offsets, plus the text offsets of a text layer.
    float OffsetX = 0;
    float OffsetY = 0;
    PreviewGroupMode GroupMode = PreviewGroupMode::None;
    uint64_t TopologyGeneration = 0;
    int32_t MaskOriginX = 0;
    int32_t MaskOriginY = 0;
    // The mask value outside the mask bounds.
    uint8_t MaskDefaultValue = 0;
    std::vector<LayerStyle> Styles;
    std::shared_ptr<const std::vector<uint8_t>> Heightmap;
    float ImpastoDepth = 0;
    float ImpastoAngle = 45;
    float ImpastoAltitude = 45;
    PreviewUnsupportedFeatures UnsupportedFeatures = PreviewUnsupportedFeatures::None;
    // The layer composited alone on the CPU, in canvas tiles, when what the
    // GPU path lacks belongs to the layer itself.
    std::optional<std::vector<PreviewTileDescriptor>> CpuFallbackTiles;
};

struct PreviewRenderSnapshot {
    uint64_t DocumentGeneration = 0;
    uint32_t CanvasWidth = 0;
    uint32_t CanvasHeight = 0;
    // Bottom to top.
    std::vector<PreviewLayerDescriptor> Layers;
    Guid DocumentId;
    uint64_t TopologyGeneration = 0;
};

}  // namespace zamo
