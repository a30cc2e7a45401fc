#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"
#include "document/DocumentGuides.h"
#include "document/DocumentNotes.h"
#include "document/DocumentPaths.h"
#include "document/DocumentResolution.h"
#include "document/DocumentSlices.h"
#include "document/ExtraChannels.h"
#include "document/Layer.h"
#include "document/PsdRoundTripPayload.h"
#include "io/psd/PsdLayerComps.h"
#include "io/psd/PsdPlacedGraphics.h"

namespace zamo {

// A PSD or PSB file as the document takes it over. What the layer model does
// not interpret rides on the layers' PsdRoundTrip payloads and, for the file
// as a whole, on the document-level round-trip list, so an export can write
// it back.
struct PsdImportResult {
    // Bottom to top, group subtrees contiguous.
    LayerList Layers;
    // Notes about the file as a whole; notes about one layer are on it.
    std::vector<std::string> ImportNotes;
    std::optional<DocumentGuides> Guides;
    std::optional<DocumentPaths> Paths;
    std::optional<DocumentSlices> Slices;
    std::optional<DocumentResolution> Resolution;
    // The text notes of the annotations block, which then leaves the
    // round-trip list: an export writes the notes as they are then.
    std::shared_ptr<const PsdNotes> Notes;
    // The layer-comps resource's header, when it decoded.
    std::optional<PsdLayerComps> LayerComps;
    // The comps themselves with each layer's state in them (none when they
    // could not be read; the file's section still carries them for export).
    psd::PsdLayerCompList LayerCompDetails;
    // The names and kinds of the extra (alpha and spot) channels.
    std::vector<ExtraChannelInfo> ExtraChannels;
    // The document-level round-trip list and the embedded ICC profile; none
    // when the file has them not.
    std::shared_ptr<const PsdDocumentRoundTripList> DocumentRoundTrip;
    std::shared_ptr<const std::vector<uint8_t>> IccProfileBytes;
    // The document's placed-graphic sources, in record order: embedded PSD
    // sources imported, PNG and JPEG decoded, the rest kept as bytes.
    std::vector<psd::PsdSmartObjectSource> SmartObjectSources;
    int32_t CanvasWidth = 0;
    int32_t CanvasHeight = 0;
    ::zamo::ColorMode ColorMode = ::zamo::ColorMode::Rgb;
    ::zamo::BitsPerChannel BitsPerChannel = ::zamo::BitsPerChannel::Eight;
};

}  // namespace zamo
