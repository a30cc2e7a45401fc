#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"
#include "document/DocumentGuides.h"
#include "document/DocumentPaths.h"
#include "document/DocumentResolution.h"
#include "document/DocumentSlices.h"
#include "document/ExtraChannels.h"
#include "document/PsdRoundTripPayload.h"

namespace zamo {
struct PsdImportResult;
class IccColorTransform;
}  // namespace zamo

namespace zamo::psd {

// One block of the image-resources section.
struct ResourceBlock {
    uint16_t Id = 0;
    uint64_t Start = 0;
    // The Pascal name's bytes (Latin-1).
    std::span<const uint8_t> Name;
    std::span<const uint8_t> Data;
    uint64_t Next = 0;
};

namespace PsdExtraChannels {

// The block at `position`: signature "8BIM" or "MeSa", id, Pascal name padded
// to an even length, 32-bit size, data and its pad byte. None at the end or
// for a block that does not fit; walks stop there.
std::optional<ResourceBlock> TryParseBlock(std::span<const uint8_t> resources, uint64_t position);
// Every block before the first malformed one.
std::vector<ResourceBlock> Blocks(std::span<const uint8_t> resources);

int ColorChannelCount(ColorMode mode);
int BytesPerSample(BitsPerChannel depth);
// The names and kinds of `count` extra channels from resources 1006, 1045 and 1077.
std::vector<ExtraChannelInfo> BuildChannelInfo(std::span<const uint8_t> resources, int count);
// Planes `first` to `first + count - 1` of the merged image data (raw or
// RLE), as stored; none when they cannot be read, an empty list for a count
// of 0.
std::optional<std::vector<ExtraChannelPlane>> ReadMergedPlanes(std::span<const uint8_t> merged, uint16_t version,
                                                               uint32_t width, uint32_t height, BitsPerChannel depth,
                                                               int fileChannels, int first, int count);
// The extra channels' planes from the merged image data (none when they
// cannot be read; an empty list when there are none).
std::optional<std::vector<ExtraChannelPlane>> ReadMergedExtraPlanes(std::span<const uint8_t> merged, uint16_t version,
                                                                    uint32_t width, uint32_t height, ColorMode mode,
                                                                    BitsPerChannel depth, int fileChannels);
// Stores the channels with the first layer's round-trip payload and adds the
// import notes about them.
void AttachExtraChannels(PsdImportResult& result, std::span<const uint8_t> resources, std::span<const uint8_t> merged,
                         uint16_t version, uint32_t width, uint32_t height, int fileChannels, ColorMode mode,
                         BitsPerChannel depth);

}  // namespace PsdExtraChannels

namespace PsdEmbeddedProfile {
// The first non-empty ICC profile resource (1039).
std::optional<std::vector<uint8_t>> TryReadIccProfileBytes(std::span<const uint8_t> resources);
// A transform from the profile's four ink channels to sRGB through its
// perceptual table (A2B0) where it has one; none when the profile does not
// parse, gives no transform or is not a four-channel one.
std::shared_ptr<const IccColorTransform> TryCreateCmykTransform(std::span<const uint8_t> resources);
}  // namespace PsdEmbeddedProfile

namespace PsdResolutionInfo {
// The first 1005 block of at least 16 bytes.
std::optional<DocumentResolution> TryRead(std::span<const uint8_t> resources);
}  // namespace PsdResolutionInfo

namespace PsdDocumentPaths {
// The saved paths (2000-2998), the working path (1025, last) and the clipping
// path (2999); the second member lists the ids that did not decode.
std::pair<std::optional<DocumentPaths>, std::vector<uint16_t>> Read(std::span<const uint8_t> resources);
// The resource blocks that Read takes back to the same paths: the saved
// paths from 2000 on in their order, the working path as 1025 and the
// clipping path's name and flatness as 2999. Names are written in Latin-1
// ("?" for other characters), at most 255 bytes.
std::vector<uint8_t> WriteBlocks(const DocumentPaths& paths);
// The six values of a knot record in the file's order (preceding, anchor,
// leaving; each vertical then horizontal), in fixed point with 24 fraction
// bits, saturated (0 for a value that is no number).
std::array<int32_t, 6> KnotRecordValues(const PathKnot& knot);
// The resources with the points of their paths taken from the document's
// paths as they are now (moved by a crop or a turn of the canvas). Each path
// block keeps its records (knot kinds, fill rule, clipboard); a path whose
// contours and knots no longer pair with the block's one by one is kept as
// the file had it.
std::vector<uint8_t> WithPoints(std::vector<uint8_t> resources, const DocumentPaths& paths);
}  // namespace PsdDocumentPaths

namespace PsdDocumentSlices {
struct Result {
    std::optional<DocumentSlices> Slices;
    bool Present = false;
    // -1 when the block is shorter than 4 bytes.
    int32_t Version = 0;
};
Result Read(std::span<const uint8_t> resources);
// The slices as one 1050 block of the flat layout (version 6), whatever
// layout they were read from.
std::vector<uint8_t> WriteBlock(const DocumentSlices& slices);
// The resources with the slices block they were read with (1050) giving the
// document's slices as they are now (moved by a crop or a turn of the
// canvas). A flat block whose slices pair with the model's one by one keeps
// every byte but the rectangles; any other that reads as other slices is
// written again from the model. Without such a block, or with one this
// reader cannot read, the resources are kept as they are.
std::vector<uint8_t> WithBounds(std::vector<uint8_t> resources, const DocumentSlices& slices);
}  // namespace PsdDocumentSlices

namespace PsdDocumentResources {
std::optional<DocumentGuides> TryReadGuides(std::span<const uint8_t> resources);
// The layer-comps record and whether a non-empty 1065 block was there.
std::pair<std::optional<PsdLayerComps>, bool> ReadLayerComps(std::span<const uint8_t> resources);
std::optional<PsdLayerComps> DecodeLayerComps(std::span<const uint8_t> data);
// The document's global light (angle 1037, altitude 1049; 120 and 30 where a
// block is missing) taken into every effect of the layers that follows it:
// the effect's own angle and, for a bevel, its altitude become the global
// ones, and the first layer carries the angle as the document's global light.
void ApplyGlobalLight(PsdImportResult& result, std::span<const uint8_t> resources);
// Guides, comps record, paths, slices, resolution and the global light onto
// the result and its layers, with their import notes.
void Attach(PsdImportResult& result, std::span<const uint8_t> resources);
}  // namespace PsdDocumentResources

}  // namespace zamo::psd
