#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Adjustment.h"
#include "document/ArtboardFrame.h"
#include "document/BitsPerChannel.h"
#include "document/BlendMode.h"
#include "document/ColorMode.h"
#include "document/Layer.h"
#include "document/LayerEffect.h"
#include "document/PsdRoundTripPayload.h"
#include "document/TextData.h"
#include "io/psd/PsdFillLayers.h"
#include "io/psd/PsdImportResult.h"
#include "io/psd/PsdLinkedFiles.h"
#include "io/psd/PsdPlacedGraphics.h"
#include "io/psd/PsdReader.h"

namespace zamo {
class IccColorTransform;
}

namespace zamo::psd {

struct ChannelInfo {
    int16_t Id = 0;
    int64_t Length = 0;
};

// One layer record as read, before its channel data is decoded.
struct LayerRecord {
    std::string Name;
    std::vector<ChannelInfo> Channels;
    std::optional<MaskInfo> Mask;
    int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
    float Opacity = 1;
    float FillOpacity = 1;
    ::zamo::BlendMode BlendMode = ::zamo::BlendMode::Normal;
    std::optional<std::string> BlendSubstitution;
    bool Clipping = false;
    bool Visible = true;
    bool IsGroupOpener = false;
    bool IsSectionEnd = false;
    bool IsGroupClosed = false;
    std::optional<std::string> SectionBlendKey;
    uint8_t ColorLabel = 0;
    // Metadata blocks whose values the model cannot hold ("lclr").
    std::optional<std::string> DroppedMetadataKeys;
    // The effects' reference point ("fxrp").
    std::optional<std::array<double, 2>> ReferencePoint;
    std::optional<uint32_t> Protection;
    std::optional<uint32_t> LayerId;
    // A group that is an artboard ("artb").
    std::optional<ArtboardFrame> Artboard;
    std::optional<int32_t> Knockout, BlendInterior, BlendClipped, LayerVersion;
    std::optional<std::vector<uint8_t>> BlendingRangesRaw;
    std::optional<std::vector<uint8_t>> VectorMaskRaw;
    std::optional<std::vector<uint8_t>> ChannelBlendingRestrictions;
    // What the restrictions leave the layer blending into, in the document's mode.
    uint8_t BlendChannels = Layer::AllBlendChannels;
    std::optional<std::vector<uint8_t>> NameSourceRaw;
    std::vector<PsdRawTaggedBlock> UnknownBlocks;
    // The adjustment the layer applies, and the block it came from kept raw.
    std::optional<::zamo::Adjustment> Adjustment;
    std::vector<std::pair<uint16_t, uint16_t>> CurvePoints;
    std::optional<std::string> UnparsedAdjustmentKey;
    std::optional<std::string> UnsupportedAdjustmentKey;
    std::optional<std::string> RawAdjustmentKey;
    std::optional<std::vector<uint8_t>> RawAdjustmentData;
    // Fill and shape layers: the "SoCo" colour and the vector mask's closed subpaths.
    std::optional<std::array<uint8_t, 3>> SolidColor;
    PsdFillLayers::VectorMask VectorMask;
    // Gradient and pattern fills ("GdFl", "PtFl"), when they read.
    std::optional<PsdFillLayers::GradientFill> GradientFill;
    std::optional<PsdFillLayers::PatternFill> PatternFill;
    // A placed graphic: what its placed-layer block says, and whether smart
    // filters are applied to it.
    std::optional<PsdPlacedGraphicInfo> PlacedInfo;
    bool HasSmartFilters = false;
    // A type layer's text as read from its "TySh" block (the block kept in it).
    std::optional<TextData> Text;
    bool HasVectorStrokeBlocks = false;
    // A shape's vector stroke ("vstk") in one colour, and the colour of the
    // fill its stroke content block ("vscg") names.
    std::optional<PsdFillLayers::VectorStroke> VectorStroke;
    std::optional<PsdFillLayers::ModelColour> VectorFillColor;
    // The layer style, from the descriptor blocks or else the legacy block,
    // and notes on blocks that could not be read whole.
    std::vector<std::shared_ptr<::zamo::LayerEffect>> Effects;
    std::vector<std::string> EffectNotes;
};

// A record's decoded pixels and masks.
struct ParsedLayerData {
    LayerRecord Record;
    std::vector<uint8_t> Pixels;  // RGBA8, straight alpha
    uint32_t Width = 0, Height = 0;
    std::optional<std::vector<uint8_t>> MaskPixels;
    std::optional<PsdRealUserMask> RealUserMask;
    // A CMYK record's ink planes as stored and the colour signature of the
    // pixels converted from them.
    std::shared_ptr<const std::vector<ExtraChannelPlane>> InkPlanes;
    std::optional<uint64_t> InkSignature;
    // The alpha as stored, when the vector mask was drawn into it.
    std::shared_ptr<const PsdStoredAlpha> UnmaskedAlpha;
    // Why the channel data could not be decoded; the layer keeps no pixels.
    std::optional<std::string> Damage;
};

namespace PsdImporter {

// Linked smart objects' files are read as the access allows (none by
// default).
PsdImportResult ImportPsdDocumentFromBytes(std::span<const uint8_t> bytes, const PsdLinkedFileAccess& access = {});

// Reads one record at the reader's position and leaves it after the
// record's extra data.
LayerRecord ParseLayerRecord(PsdReader& reader, const PsdLengthReader& lengths);
::zamo::BlendMode PsdKeyToBlendMode(std::string_view key);
// Decodes the record's channels starting at the reader's position.
// A CMYK file's embedded profile converts its samples when given; without
// one they are converted approximately.
ParsedLayerData ReadChannelData(PsdReader& reader, const PsdLengthReader& lengths, const LayerRecord& record,
                                BitsPerChannel depth, uint16_t storedDepth, ColorMode mode,
                                const std::vector<std::array<uint8_t, 4>>& palette,
                                const IccColorTransform* cmykTransform = nullptr);
// Program layers bottom first, every group directly after its members.
// Fill layers without pixels are drawn, and vector masks applied, at the canvas size.
// Pattern fills take their pattern from the document's embedded patterns.
// Given a Lab or CMYK document's channels, gradient fills mix their stops in them.
// Given a grey, Lab or CMYK document's conversions, a shape's stroke and fill
// colours convert as its pixels do.
LayerList AssembleLayers(std::vector<ParsedLayerData> parsed, std::vector<std::string>& documentNotes,
                         int32_t canvasWidth = 0, int32_t canvasHeight = 0,
                         std::span<const PsdFillLayers::EmbeddedPattern> patterns = {},
                         std::span<const PsdSmartObjectSource> sources = {},
                         const PsdFillLayers::DocumentChannels* document = nullptr,
                         const PsdFillLayers::DocumentChannels* colours = nullptr);

// The most bytes a channel of the given compression and stored length can
// decode to: what bounds every allocation made for it.
uint64_t MaxDecodedBytes(uint16_t compression, uint64_t storedBytes);

}  // namespace PsdImporter
}  // namespace zamo::psd
