#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/BitsPerChannel.h"
#include "document/BlendMode.h"
#include "document/ColorMode.h"
#include "document/DocumentGuides.h"
#include "document/Layer.h"
#include "document/PsdRoundTripPayload.h"
#include "io/psd/IPsdExchange.h"
#include "io/psd/PsdInks.h"
#include "io/psd/PsdReader.h"

namespace zamo::psd {

// One channel of a layer record: its id and its RLE data (the row-length
// table, then the PackBits rows), without the compression field.
struct LayerChannel {
    int16_t Id = 0;
    std::vector<uint8_t> Data;
};

namespace PsdExporter {

// The bytes of one PSD file (PSB when forced, when a canvas side exceeds
// 30000 pixels, or when a layer is too large for PSD) holding the layers
// (bottom first, every group right after its members), the composite image
// (straight RGBA, width x height x 4 bytes) and what an earlier import kept
// for round trip. Each layer is written where it is drawn (a text layer's
// bitmap at its layout offset); text layers name their font by the lookup,
// else by the family they ask for. The document's records are written as
// PsdDocumentRecords says.
std::vector<uint8_t> ExportPsdBytes(const LayerList& layers, int32_t width, int32_t height,
                                    std::span<const uint8_t> compositeRgba, ColorMode mode, BitsPerChannel depth,
                                    std::span<const PsdRawTaggedBlock> documentRoundTrip, bool forcePsb,
                                    double resolutionPpi = 72, const PsdTypeLookup& type = {},
                                    const PsdDocumentRecords& records = {});

// The header's colour mode as written and its colour channel count. Modes
// the layer model cannot hand over faithfully are written as their nearest
// standard form: bitmap and duotone as grayscale, indexed (whose palette the
// document does not keep) as RGB.
uint16_t HeaderMode(ColorMode mode);
int PsdChannelCount(ColorMode mode);
int PsdBytesPerSample(BitsPerChannel depth);
// Four characters; unknown modes give "norm".
std::string BlendModeToPsdKey(BlendMode mode);
uint8_t ComputeLayerFlags(const Layer& layer);
uint8_t ToFillOpacityWireByte(float fill);
// Packed L (bits 0-7), a, b.
uint32_t RgbToLab(uint8_t r, uint8_t g, uint8_t b);
// The grey level of an RGB colour, as grey documents are written.
uint8_t RgbToGray(uint8_t r, uint8_t g, uint8_t b);
// C, M, Y and K of an RGB colour by the direct conversion, as PSD stores them
// (255 is no ink): the colour inks relative to the non-black part, so that a
// reader's (255 - C)(255 - K) product gives the colour back.
std::array<uint8_t, 4> RgbToStoredInks(uint8_t r, uint8_t g, uint8_t b);
// The channel data of one plane of 8-bit samples at the document's depth.
std::vector<uint8_t> EncodePsdChannel(std::span<const uint8_t> plane, uint32_t width, uint32_t height,
                                      BitsPerChannel depth, int rowLengthBytes);
// Colour channels (ids from 0), alpha (-1), user mask (-2) and, when asked,
// the kept real user mask (-3) of a layer. Without pixels (a group's record)
// the colour and alpha channels have no rows. A CMYK layer writes the inks
// it was read with while its colour is unchanged, else its colour converted
// through `inks` (the document's profile) when given, else directly. The
// alpha is `alphaPlane` when that holds a sample a pixel, else the pixels'.
std::vector<LayerChannel> CreateLayerChannels(const Layer& layer, ColorMode mode, BitsPerChannel depth,
                                              bool includeRealUserMask, int rowLengthBytes, bool includePixels = true,
                                              const PsdInks::InkTransform* inks = nullptr,
                                              std::span<const uint8_t> alphaPlane = {});
// The layer-mask data body of a layer record; rectangles are absolute and made
// relative to the layer when flag bit 0 is set.
std::vector<uint8_t> BuildMaskBody(const MaskInfo& info, int32_t layerLeft, int32_t layerTop);

// True when the layer has no kept signature or its size, offset and pixels
// are still those it was imported with.
bool IsRoundTripPayloadPristine(const Layer& layer);
// True when every layer was imported and none was edited since.
bool AreImportedResourcesPristine(const LayerList& layers);

}  // namespace PsdExporter
}  // namespace zamo::psd
