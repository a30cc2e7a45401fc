#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/Guid.h"
#include "document/Adjustment.h"
#include "document/ArtboardFrame.h"
#include "document/BlendIfRanges.h"
#include "document/BlendMode.h"
#include "document/LayerEffect.h"
#include "document/LayerEffectCache.h"
#include "document/LayerStyles.h"
#include "document/PixelBuffer.h"
#include "document/PixelRect.h"
#include "document/PlacedGraphicPlacement.h"
#include "document/PlacedGraphicSource.h"
#include "document/PsdRoundTripPayload.h"
#include "document/RectF.h"
#include "document/Rgba.h"
#include "document/TextData.h"
#include "document/VectorData.h"

namespace zamo {

// Values are stored in files and never change.
enum class LayerType : int32_t {
    Raster = 0,
    Vector = 1,
    Text = 2,
    Mask = 3,
    Group = 4,
};

// A bit set.
enum class LayerLockFlags : int32_t {
    None = 0,
    Transparency = 1,
    Paint = 2,
    Position = 4,
    All = 7,
};

constexpr LayerLockFlags operator|(LayerLockFlags a, LayerLockFlags b) {
    return static_cast<LayerLockFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr LayerLockFlags operator&(LayerLockFlags a, LayerLockFlags b) {
    return static_cast<LayerLockFlags>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}

enum class LayerColorLabel : uint8_t {
    None = 0,
    Red = 1,
    Orange = 2,
    Yellow = 3,
    Green = 4,
    Blue = 5,
    Violet = 6,
    Gray = 7,
};

// The payload of raster, group and mask layers: nothing beyond the pixels.
struct RasterData {
    friend bool operator==(const RasterData&, const RasterData&) = default;
};

// A layer's payload. Two payloads are equal when they are of the same kind
// with equal contents.
using LayerData = std::variant<RasterData, VectorData, TextData>;

// The mask rectangle of a layer in canvas pixels.
struct LayerMaskBounds {
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Bottom = 0;
    int32_t Right = 0;

    friend bool operator==(const LayerMaskBounds&, const LayerMaskBounds&) = default;
};

// One entry of a document's layer list: a dense straight-alpha RGBA8 buffer
// with its placement, compositing properties, mask, styles and effects, and
// the payload of its kind. A mutable object with identity: documents and the
// history hold layers by shared_ptr, and CloneLayer is the one way to copy.
class Layer {
public:
    // The largest pixel buffer a layer may have, in bytes: 8192 x 8192 layers
    // fit many times over, and sizes from files are refused above it before
    // anything is allocated.
    static constexpr uint64_t MaxPixelBytes = 2147483647;

    Layer() = default;
    Layer& operator=(const Layer&) = delete;

    // Identity and kind.
    uint64_t Id = 0;
    std::string Name = "Layer";
    LayerType Type = LayerType::Raster;
    LayerData Data;

    // Pixels and placement. Pixels holds Width x Height x 4 bytes, rows top to
    // bottom; OffsetX and OffsetY place its top-left pixel on the canvas
    // (whole pixels by truncation, see WholePixels). Clones share the bytes
    // until one of them writes (see PixelBuffer for the rule on access).
    PixelBuffer Pixels;
    uint32_t Width = 0;
    uint32_t Height = 0;
    float OffsetX = 0;
    float OffsetY = 0;
    // The pixels changed since the last composite or thumbnail.
    bool Dirty = true;
    // Identifies the layer's pixels as they are: a new layer and every
    // MarkContentChanged take a number no layer has had before, and a clone
    // keeps its source's, as it holds the same pixels. Whatever mirrors a
    // layer compares this instead of the layer object or its bytes.
    uint64_t ContentGeneration() const { return contentGeneration_; }
    // What every writer of a layer's pixels (or its size) calls: sets Dirty
    // and advances the content generation.
    void MarkContentChanged();
    // The same where the pixels stay as they were (a move, a copy put back):
    // whatever mirrors the layer takes it as new, and the effect shape and
    // shape stroke stay the pixels'.
    void RenewContentGeneration();
    // The layer holds the pixels it had at the given generation: an effect
    // shape, a shape stroke or an effect frame of theirs belongs to the
    // pixels as they are again.
    void CarryEffectShape(uint64_t generation);
    // The effect shape and the shape stroke made to follow a change of the
    // pixels' geometry (a turn, a flip, a cut, a resample): where they belong
    // to the pixels as they are, coverage and share each make the plane of
    // the new geometry from the old one (one byte per pixel, rows top to
    // bottom); otherwise they are dropped. Called before the change is
    // marked; CarryEffectShape of the generation it returns, once it is,
    // gives the new planes to the new pixels.
    using PlaneMap = std::function<std::vector<uint8_t>(std::span<const uint8_t>)>;
    uint64_t MapEffectPlanes(const PlaneMap& coverage, const PlaneMap& share);

    // Compositing.
    bool Visible = true;
    float Opacity = 1;
    float FillOpacity = 1;
    ::zamo::BlendMode BlendMode = ::zamo::BlendMode::Normal;
    bool ClippingMask = false;
    std::optional<BlendIfRanges> BlendIf;
    // The enclosing group; absent at the root.
    std::optional<uint64_t> ParentId;
    bool IsGroup = false;
    bool Collapsed = false;
    bool BlendClippedAsGroup = false;
    bool BlendInteriorAsGroup = false;
    // Inside a group, the layer knocks out what the group's layers below it
    // drew: it composites onto the group's backdrop instead.
    bool Knockout = false;
    // The colour channels the layer blends into: bit 0 red, 1 green, 2 blue.
    // A channel left out keeps the backdrop's value wherever the layer (its
    // effects and adjustment too) would have changed it.
    uint8_t BlendChannels = AllBlendChannels;
    static constexpr uint8_t AllBlendChannels = 7;
    // The gamma at which a type layer's partly covered pixels mix their
    // colours with what lies beneath them, in Normal (1: plainly). The
    // authoring application blends type so at a colour setting of its own
    // (1.45 by default) that files do not record.
    float TextEdgeGamma = 1.0f;
    // A hidden end-of-group marker kept from a PSD import.
    bool IsSectionDivider = false;
    LayerColorLabel ColorLabel = LayerColorLabel::None;

    // Locks: Locked is the older whole-layer lock.
    bool Locked = false;
    LayerLockFlags LockFlags = LayerLockFlags::None;

    // Mask: one byte per mask pixel, rows of MaskBounds' width; 255 reveals.
    std::optional<std::vector<uint8_t>> Mask;
    std::optional<LayerMaskBounds> MaskBounds;
    // The mask value outside MaskBounds.
    uint8_t MaskDefaultColor = 0;
    bool MaskDisabled = false;
    // PSD mask flag bits 0, 2 and 3, kept for re-export.
    bool MaskPositionRelative = false;
    bool MaskInvertOnBlend = false;
    bool MaskFromRenderedData = false;
    std::optional<uint8_t> UserMaskDensity;
    std::optional<double> UserMaskFeather;
    std::optional<uint8_t> VectorMaskDensity;
    std::optional<double> VectorMaskFeather;

    // Styles and effects. Effects are shared with clones of the layer.
    std::vector<LayerStyle> Styles;
    std::vector<std::shared_ptr<LayerEffect>> Effects;
    // The alpha the effects measure where it is not the pixels' own, one byte
    // per pixel: a shape whose fill has transparency of its own is stroked,
    // shadowed and lit along its outline, its fill's transparency fading the
    // content as a fill opacity does. It belongs to the pixels of one content
    // generation; once they change, the effects follow the pixels again.
    struct EffectShapeAlpha {
        std::shared_ptr<const std::vector<uint8_t>> Alpha;
        uint64_t Generation = 0;
    };
    std::optional<EffectShapeAlpha> EffectShape;
    // The effect shape when it belongs to the pixels as they are (and is of
    // their size); empty otherwise.
    std::span<const uint8_t> CurrentEffectShape() const;
    // A shape's own stroke as its pixels hold it, drawn over the fill: the
    // stroke's share of each pixel's colour (one byte per pixel, 255 where
    // the pixel is all stroke) and the stroke's colour. The fill's overlays
    // and a clip base's clipped layers lie under it. It too belongs to the
    // pixels of one content generation.
    struct ShapeStrokeBand {
        std::shared_ptr<const std::vector<uint8_t>> Share;
        Rgba Color{};
        uint64_t Generation = 0;
    };
    std::optional<ShapeStrokeBand> ShapeStroke;
    // The stroke's share when it belongs to the pixels as they are (and is of
    // their size); empty otherwise.
    std::span<const uint8_t> CurrentShapeStrokeShare() const;
    // The box a gradient overlay aligned with the layer spans, in the
    // layer's own pixels, where it is not the layer's rectangle: a shape's is
    // the whole pixels its path touches, while its pixels keep a clear one
    // around them for the antialiased rim (and hold its own stroke beyond
    // the path). It too belongs to the pixels of one content generation.
    struct EffectFrameBox {
        PixelRect Box;
        uint64_t Generation = 0;
    };
    std::optional<EffectFrameBox> EffectFrame;
    // The frame when it belongs to the pixels as they are and is not empty.
    std::optional<PixelRect> CurrentEffectFrame() const;
    // Owned by the compositor; whoever changes the layer's pixels, size,
    // effects, styles or fill opacity calls EffectCache.Invalidate().
    EffectCacheSlot EffectCache;
    // Degrees. The document's global light is that of the first layer that
    // has one.
    float GlobalLightAngle = 120;
    bool HasGlobalLightAngle = false;

    // Adjustment, or one kept only as its raw key and bytes.
    std::optional<::zamo::Adjustment> Adjustment;
    std::optional<std::array<uint8_t, 4>> AdjustmentRawKey;
    std::optional<std::vector<uint8_t>> AdjustmentRawData;
    // A curves adjustment's master points, (output, input) as PSD and native
    // files store them.
    std::vector<std::pair<uint16_t, uint16_t>> CurvePoints;

    // Links and artboards: an absent ArtboardId is the default artboard.
    std::optional<Guid> LinkGroupId;
    std::optional<Guid> ArtboardId;
    // Set on a group that is an artboard of its own (as PSD files hold them).
    std::optional<::zamo::ArtboardFrame> ArtboardFrame;

    // Paint physics. The maps hold one byte per layer pixel.
    float ImpastoDepth = 0;
    float ImpastoAngle = 45;
    float ImpastoAltitude = 45;
    std::optional<std::vector<uint8_t>> Heightmap;
    std::optional<std::vector<uint8_t>> WetnessMap;
    int64_t WetnessUpdatedUnixMs = 0;
    float DryingHalfLifeSecs = 0;

    // Kept for other subsystems.
    std::optional<::zamo::PlacedGraphicPlacement> PlacedGraphicPlacement;
    std::optional<PlacedGraphicSourceBinding> PlacedGraphicSource;
    std::optional<PsdRoundTripPayload> PsdRoundTrip;
    std::optional<std::vector<std::string>> ImportNotes;

    // LockFlags, else All when Locked, else None.
    LayerLockFlags EffectiveLockFlags() const;

    // Factories. WithPixels takes the buffer as given (its length is not
    // compared with the size); the others make width x height x 4 bytes and
    // refuse a buffer above MaxPixelBytes with an overflow error.
    static std::shared_ptr<Layer> WithPixels(std::string name, uint32_t width, uint32_t height,
                                             std::vector<uint8_t> rgba, LayerType kind);
    // Opaque white.
    static std::shared_ptr<Layer> NewBlank(std::string name, uint32_t width, uint32_t height);
    static std::shared_ptr<Layer> NewTransparent(std::string name, uint32_t width, uint32_t height);
    static std::shared_ptr<Layer> NewVector(std::string name, uint32_t width, uint32_t height);
    static std::shared_ptr<Layer> NewText(std::string name, uint32_t width, uint32_t height);
    // A new group, in Pass Through: the layers put into it blend with what
    // lies beneath it as they did before, so grouping leaves the picture alone.
    static std::shared_ptr<Layer> NewGroup(std::string name, uint32_t width, uint32_t height);

    // Copies the four bytes of layer pixel (x, y) into rgba, which must hold
    // at least four bytes (argument error otherwise). The first four bytes
    // are zeroed first; false when the pixel lies outside the layer.
    bool TryGetLocalPixel(int32_t x, int32_t y, std::span<uint8_t> rgba) const;
    // The same at canvas coordinates; a text layer is further displaced by
    // its text data's offsets.
    bool TryGetPixel(int32_t x, int32_t y, std::span<uint8_t> rgba) const;
    // The canvas position of layer pixel (0, 0) in whole pixels, as the
    // compositor places it: the offsets, and for a text layer its text
    // data's offsets too.
    std::pair<int64_t, int64_t> CanvasOrigin() const;
    // The canvas pixel, zero outside the layer.
    Rgba GetPixel(int32_t x, int32_t y) const;
    // Writes layer pixel (x, y) and marks the content changed; nothing happens outside the
    // layer. Callers invalidate the effect cache once for the whole edit.
    void SetPixel(int32_t x, int32_t y, const Rgba& rgba);

    // The rectangle of pixels with non-zero alpha in canvas coordinates; the
    // whole layer rectangle when there are none.
    RectF GetOpaqueBounds() const;

    // The mask value after a density: 255 - (d x (255 - value) + 127) / 255.
    static uint8_t ApplyMaskDensity(uint8_t value, std::optional<uint8_t> density);

    // An independent copy that keeps the id. Effects are shared with the
    // source; the effect cache record is immutable and shared too; the pixels
    // are shared until either layer writes them.
    static std::shared_ptr<Layer> CloneLayer(const Layer& layer);
    static LayerData CloneData(const Layer& layer);

    // A canvas offset as whole pixels: truncated toward zero, NaN 0, and kept
    // within +-2^52 so sums with 32-bit coordinates cannot overflow. Inline:
    // every edit asks it of its layer's offsets several times.
    static int64_t WholePixels(float offset) {
        constexpr float Limit = 4503599627370496.0f;  // 2^52, exact as a float
        if (!(offset > -Limit)) return offset == offset ? -(int64_t{1} << 52) : 0;
        return offset < Limit ? static_cast<int64_t>(offset) : int64_t{1} << 52;
    }

private:
    static uint64_t NextContentGeneration();

    Layer(const Layer&) = default;

    uint64_t contentGeneration_ = NextContentGeneration();
};

using LayerList = std::vector<std::shared_ptr<Layer>>;

}  // namespace zamo
