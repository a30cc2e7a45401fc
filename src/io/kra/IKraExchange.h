#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "core/Files.h"
#include "document/Layer.h"
#include "io/kra/KraImportResult.h"

namespace zamo {

// KRA import and export, implemented by the KRA exchange code and installed
// in ExchangeFormats. Calls for different documents may run at once.
class IKraExchange {
public:
    virtual ~IKraExchange() = default;

    // The document in an archive file or in bytes; a malformed archive fails
    // with the importer's error.
    virtual KraImportResult ImportKraDocument(const std::filesystem::path& path) const = 0;
    virtual KraImportResult ImportKraDocumentFromBytes(std::span<const uint8_t> bytes) const = 0;

    // Streams the archive of the layers over a canvas of width x height, with
    // the flattened canvas as its merged image, the document named
    // documentName, the selection (one byte per canvas pixel) when given and
    // the document's resolution in pixels per inch.
    virtual void SaveKraToStream(const LayerList& layers, int32_t width, int32_t height,
                                 std::span<const uint8_t> compositeRgba, std::string_view documentName,
                                 OutputSink& target, std::optional<std::span<const uint8_t>> selection,
                                 float resolutionPpi = 72) const = 0;
};

}  // namespace zamo
