#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Guid.h"
#include "document/Layer.h"
#include "document/PlacedGraphicPlacement.h"
#include "document/PlacedGraphicSource.h"
#include "document/PsdRoundTripPayload.h"

namespace zamo {
struct PsdImportResult;
}

namespace zamo::psd {
struct PsdLinkedFileAccess;
}

// Placed graphics (smart objects): the placed-layer blocks of a layer
// ("SoLd", "SoLE", "PlLd"), the linked-file records of the document
// ("lnk2", "lnk3", "lnkD", "lnkE") that hold or name their sources, and the
// sources decoded for showing.
namespace zamo::psd {

// What a placed-layer block says about its layer.
struct PsdPlacedGraphicInfo {
    std::string Id;
    // x0, y0 .. x3, y3 of the placed quadrilateral in canvas pixels, finite.
    std::array<double, 8> Transform{};
    // Empty, or 8 finite values.
    std::vector<double> NonAffineTransform;
    std::optional<PlacedGraphicWarp> Warp;
    std::optional<std::string> WarpStyleName;
    double Width = 0, Height = 0;
    uint32_t TransformFlags = 0;
    std::optional<int32_t> CompId;

    std::array<double, 8> AuthoritativeQuad() const;
    PlacedGraphicPlacement ToPlacement() const;
};

enum class PsdLinkKind : int32_t { Embedded = 0, External = 1, Alias = 2 };

// One linked-file record.
struct PsdLinkedSource {
    std::string Id, Name;
    // The four-character file type stored with the record ("png ", "8BPS").
    std::string FileType;
    std::vector<uint8_t> Data;
    std::string LinkPath;
    // The path relative to the document an external record stores besides.
    std::string RelativePath;
    PsdLinkKind Kind = PsdLinkKind::Embedded;
};

struct PsdSmartObjectSourceImage {
    std::vector<uint8_t> Rgba;
    int32_t Width = 0, Height = 0;
    // Set when the file ended before the image did: the rows decoded in full.
    std::optional<int32_t> RowsDecoded;
};

// A linked source as decoded at import.
struct PsdSmartObjectSource {
    std::string Id, Name;
    PsdLinkKind LinkKind = PsdLinkKind::Embedded;
    std::string LinkPath, FileType;
    // The real path of the linked file that was read for it; empty when its
    // bytes came from the document.
    std::string LinkedFile;
    std::shared_ptr<const std::vector<uint8_t>> Data;
    PlacedGraphicSourceKind Kind = PlacedGraphicSourceKind::Unknown;
    std::shared_ptr<const PsdImportResult> Document;
    std::optional<PsdSmartObjectSourceImage> Image;
};

namespace PsdPlacedGraphic {

// None for another key or a block that does not read whole.
std::optional<PsdPlacedGraphicInfo> TryParsePlacedBlock(std::string_view key, std::span<const uint8_t> data);
// The linked-file records of a global region, in file order; damaged records
// are skipped.
std::vector<PsdLinkedSource> ReadLinkedSources(std::span<const uint8_t> region, uint16_t version);
// The records of one link block's body.
void ReadLinkRecords(std::span<const uint8_t> body, std::vector<PsdLinkedSource>& into);
PlacedGraphicSourceKind Classify(std::span<const uint8_t> bytes);
std::optional<PsdSmartObjectSourceImage> TryDecodeImage(std::span<const uint8_t> bytes, PlacedGraphicSourceKind kind);
bool BlockCarriesSmartFilters(std::string_view key, std::span<const uint8_t> data);
// The text the link-missing note names a stored link by.
std::string DescribeStoredLink(const PsdLinkedSource& link);

}  // namespace PsdPlacedGraphic

namespace PsdSmartObjectSources {

// Nested PSD sources are imported at most this deep on one thread, and at
// most this many in one import (an embedded document may embed itself).
inline constexpr int MaxNestingDepth = 8;
inline constexpr int MaxNestedImports = 32;

// Every source decoded: PSD sources imported, PNG and JPEG decoded, the rest
// kept as bytes. An external record without a copy of its file has the file
// read as the access allows; the documents nested in sources never have
// theirs read. What nested documents' sources and the linked files read add
// to one import is at most PsdLinkedFiles::MaxSourceBytes, or the memory
// budget when that is less: a source past it is kept without its bytes.
std::vector<PsdSmartObjectSource> DecodeSmartObjectSources(const std::vector<PsdLinkedSource>& links,
                                                           const PsdLinkedFileAccess& access);
const PsdSmartObjectSource* FindBound(std::span<const PsdSmartObjectSource> sources, std::string_view id);

}  // namespace PsdSmartObjectSources

// A placed layer that was only moved since import keeps its placed-layer
// blocks for the round trip, with their corners moved along.
namespace PsdPlacedGraphicGeometry {

struct GeometryEdit {
    // The layer's kept placed-layer blocks with every corner moved.
    std::vector<PsdRawTaggedBlock> Blocks;
    double Dx = 0, Dy = 0;
    // The layer's content signature now.
    uint64_t ContentSignature = 0;
};

// The edit when the layer moved and its size and pixels did not change,
// and every kept block is a placed-layer block whose corners can be found
// exactly; none otherwise. The layer is not changed.
std::optional<GeometryEdit> PlanGeometryOnlyEdit(const Layer& layer);
// Applies the planned edit to the layer: its kept blocks, its placement,
// and the signature and offset recorded at import, so that the payload
// matches the layer again. False, with nothing changed, when there is none.
bool TryApplyGeometryOnlyEdit(Layer& layer);

}  // namespace PsdPlacedGraphicGeometry

// The system's own link groups, kept as "liFG" records. Written under a
// global block of their own (BlockKey): other readers refuse a "lnk2" block
// holding records of a type they do not know, and with it every linked
// source. Read from there and from "lnk2" blocks.
struct PsdLinkGroup {
    Guid GroupId;
    std::vector<int32_t> MemberLayerIds;
};

namespace PsdLinkGroups {

// The groups of one link block's body, appended in order; a group whose id
// was already read is passed over.
void ReadLinkGroupRecords(std::span<const uint8_t> body, std::vector<PsdLinkGroup>& into);
// Every named layer gets its group's id (a layer named twice, the later one).
void ApplyToLayers(std::span<const PsdLinkGroup> groups, const LayerList& layers);

inline constexpr std::string_view BlockKey = "ZAMO";

// The layers' groups in the order their ids are first met, each member by
// the id its layer is written with.
std::vector<PsdLinkGroup> FromLayers(const LayerList& layers);
// The records of the groups as a link block's body holds them.
std::vector<uint8_t> BuildRecords(std::span<const PsdLinkGroup> groups);
// The kept global blocks with the layers' groups in place of any written
// before: "liFG" records leave the "lnk2" blocks (a block left without
// records goes), the own block is written anew, or not at all without groups.
std::vector<PsdRawTaggedBlock> MergeIntoBlocks(std::vector<PsdRawTaggedBlock> blocks, const LayerList& layers);

}  // namespace PsdLinkGroups

namespace PsdOrphanLinkRecords {

// The kept global blocks without the embedded linked files that no layer's
// placement or kept placed-layer block names any more (a deleted or
// rasterised smart object leaves no source behind). Everything stays when a
// kept placed-layer block does not read or a link block does not walk.
std::vector<PsdRawTaggedBlock> Prune(std::vector<PsdRawTaggedBlock> blocks, const LayerList& layers);

}  // namespace PsdOrphanLinkRecords

}  // namespace zamo::psd
