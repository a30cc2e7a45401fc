#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentGuides.h"
#include "document/DocumentPaths.h"
#include "document/DocumentSlices.h"
#include "document/ExtraChannels.h"
#include "document/Point2.h"

namespace zamo {

// Bytes that never change once read and may be shared by many layers.
using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

// One tagged block of a PSD layer record as read, without its signature and
// length.
struct PsdRawTaggedBlock {
    // Four characters.
    std::string Key;
    std::vector<uint8_t> Data;

    friend bool operator==(const PsdRawTaggedBlock&, const PsdRawTaggedBlock&) = default;
};

// What a PSD import kept of the file as a whole for the next PSD export to
// write back: the document-level blocks in file order.
using PsdDocumentRoundTripList = std::vector<PsdRawTaggedBlock>;

// The second ("real") user mask of a PSD layer record.
struct PsdRealUserMask {
    std::vector<uint8_t> Pixels;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Bottom = 0;
    int32_t Right = 0;
    uint8_t Flags = 0;
    uint8_t DefaultColor = 0;
};

// A layer record's alpha as stored (8-bit) and the record's top-left corner.
struct PsdStoredAlpha {
    ExtraChannelPlane Plane;
    int32_t Left = 0;
    int32_t Top = 0;
};

// The header of the PSD layer-comps resource, kept to rewrite it.
struct PsdLayerComps {
    uint32_t DescriptorVersion = 0;
    std::string DescriptorName;
    std::vector<uint8_t> ClassId;
    // The UTF-8 bytes of the list key.
    std::vector<uint8_t> ListKey;
    int32_t CompCount = 0;

    friend bool operator==(const PsdLayerComps&, const PsdLayerComps&) = default;
};

// What a PSD import found and the layer model does not interpret, kept so that
// an export can write it back. Every member is set only when the import found
// the item.
//
// Copying a payload (as a layer clone does) copies the per-layer material. The
// document-level material that the importer attaches to every layer (image
// resources, global blocks, guides, comps, paths, slices) is immutable and
// shared between the copies, so a document of many layers holds it once.
struct PsdRoundTripPayload {
    // The document's image-resources section as read (every layer).
    SharedBytes ImageResources;
    // The document's global additional-information region as read (bottom
    // layer).
    SharedBytes GlobalBlocks;
    // Content-dependent blocks (placed-layer records among them), written
    // only while the layer is unedited.
    std::vector<PsdRawTaggedBlock> PristineBlocks;
    // Effect blocks, written when the layer has no effects in the model.
    std::vector<PsdRawTaggedBlock> EffectBlocks;
    // Unrecognised blocks, written as they were.
    std::vector<PsdRawTaggedBlock> UnknownBlocks;
    // Content of the "vmsk" block.
    std::optional<std::vector<uint8_t>> VectorMask;
    // Content of the "brst" block.
    std::optional<std::vector<uint8_t>> BlendingRestrictions;
    // The raw blending-ranges record, used when the layer has no blend-if
    // ranges in the model.
    std::optional<std::vector<uint8_t>> BlendingRanges;
    // Content of the "lnsr" block, written back when it has exactly four
    // bytes.
    std::optional<std::vector<uint8_t>> NameSource;
    std::optional<PsdRealUserMask> RealUserMask;
    // The document's extra channels (bottom layer).
    std::vector<ExtraChannelInfo> ExtraChannelInfos;
    std::vector<ExtraChannelPlane> ExtraChannels;
    // The file's layer count was negative: the first extra channel is the
    // merged image's transparency, which an export writes from its composite.
    bool FirstExtraIsMergedTransparency = false;
    std::shared_ptr<const DocumentGuides> Guides;
    std::shared_ptr<const PsdLayerComps> LayerComps;
    std::shared_ptr<const DocumentPaths> Paths;
    std::shared_ptr<const DocumentSlices> Slices;
    // The upper three bits (0xE0) of the layer mask's flag byte.
    uint8_t MaskFlags = 0;
    // The "fxrp" block.
    std::optional<PointD> ReferencePoint;
    // Set together right after import: the layer's signatures and offset.
    std::optional<uint64_t> ContentSignature;
    std::optional<uint64_t> PixelSignature;
    std::optional<PointF> ImportedOffset;
    // Values of the "clbl", "infx", "knko", "lyvr" and "lspf" blocks.
    std::optional<int32_t> BlendClippedElements;
    std::optional<int32_t> BlendInteriorElements;
    std::optional<int32_t> Knockout;
    std::optional<int32_t> LayerVersion;
    // Reused when the layer has no locks.
    std::optional<int32_t> ProtectionFlags;
    // A CMYK layer's four ink planes as read (255 is no ink, samples at the
    // file's depth) and the signature of the colour they were converted to:
    // an export writes them back while the layer's colour is still that.
    std::shared_ptr<const std::vector<ExtraChannelPlane>> InkPlanes;
    std::optional<uint64_t> InkSignature;
    // The merged image's ink planes (bottom layer), written back while the
    // composite is the one the document showed when it was opened (whose
    // signature the opener records).
    std::shared_ptr<const std::vector<ExtraChannelPlane>> MergedInkPlanes;
    std::optional<uint64_t> MergedCompositeSignature;
    // A layer whose import drew its vector mask into its pixels: the alpha
    // as stored, from which an export takes what to store beside the mask so
    // that applying it gives the layer's.
    std::shared_ptr<const PsdStoredAlpha> UnmaskedAlpha;
};

}  // namespace zamo
