#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"
#include "document/DocumentGuides.h"
#include "document/Layer.h"
#include "document/Point2.h"
#include "document/PsdRoundTripPayload.h"
#include "io/psd/PsdImportResult.h"
#include "io/psd/PsdLinkedFiles.h"

namespace zamo {

// What a PSD file says of a text layer that only the text renderer knows,
// asked for as the layer is written.
struct PsdTypeLookup {
    // The name of the text's font: the PostScript name of the face it is
    // drawn with.
    std::function<std::string(const TextData&)> FontName;
    // Where the file's transform places the text (PsdTextOrigin); none
    // places it at its anchor.
    std::function<std::optional<PointF>(const TextData&)> Origin;
};

// The document's own records an export writes. The guides, when given,
// take the place of those the file was read with; the paths and slices are
// written where the layers bring no path or slice resources of the file they
// were read from (those travel as they were read, the paths' points moved to
// where the model has them).
struct PsdDocumentRecords {
    const DocumentGuides* Guides = nullptr;
    const DocumentPaths* Paths = nullptr;
    const DocumentSlices* Slices = nullptr;
};

// PSD and PSB import and export, implemented by the PSD exchange code and
// installed in ExchangeFormats. Calls for different documents may run at
// once.
class IPsdExchange {
public:
    virtual ~IPsdExchange() = default;

    // The document in a file or in bytes; a malformed file fails with the
    // importer's error. A file's linked smart objects have their files read
    // from its folder, and from elsewhere as the approval allows; those of a
    // document in bytes are not read.
    virtual PsdImportResult ImportPsdDocument(const std::filesystem::path& path,
                                              const psd::LinkedFileApproval& approve = {}) const = 0;
    virtual PsdImportResult ImportPsdDocumentFromBytes(std::span<const uint8_t> bytes) const = 0;

    // The file bytes of the layers over a canvas of width x height, with the
    // flattened canvas as the file's composite image and the document-level
    // round-trip list of an earlier import (empty when there was none): PSB
    // when forced or when a side exceeds 30000 pixels, PSD otherwise. The
    // resolution is written when the layers bring no imported resources.
    // Text layers name their font by the lookup; without one, by the
    // family the layer asks for. The document's records are written as
    // PsdDocumentRecords says.
    virtual std::vector<uint8_t> ExportPsdBytes(const LayerList& layers, int32_t width, int32_t height,
                                                std::span<const uint8_t> compositeRgba, ColorMode colorMode,
                                                BitsPerChannel bitsPerChannel,
                                                std::span<const PsdRawTaggedBlock> documentRoundTrip, bool forcePsb,
                                                double resolutionPpi = 72, const PsdTypeLookup& type = {},
                                                const PsdDocumentRecords& records = {}) const = 0;
};

}  // namespace zamo
