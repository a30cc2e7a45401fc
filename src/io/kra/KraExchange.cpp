/*
 * Forwards each call of the exchange interface to the importer's or exporter's free functions and
 * adds no checks of its own.
 */
#include "io/kra/KraExchange.h"

#include "io/kra/KraExporter.h"
#include "io/kra/KraImporter.h"

namespace zamo::kra {

KraImportResult KraExchange::ImportKraDocument(const std::filesystem::path& path) const {
    return KraImporter::ImportKraDocument(path);
}

KraImportResult KraExchange::ImportKraDocumentFromBytes(std::span<const uint8_t> bytes) const {
    return KraImporter::ImportKraDocumentFromBytes(bytes);
}

// If BuildKra throws, for instance over a selection whose length is not width times height, target
// has received nothing. The price is that the whole archive is held in memory.
void KraExchange::SaveKraToStream(const LayerList& layers, int32_t width, int32_t height,
                                  std::span<const uint8_t> compositeRgba, std::string_view documentName,
                                  OutputSink& target, std::optional<std::span<const uint8_t>> selection,
                                  float resolutionPpi) const {
    // The archive is complete before its first byte reaches the target.
    target.Write(KraExporter::BuildKra(layers, width, height, compositeRgba, documentName, selection, resolutionPpi));
}

}  // namespace zamo::kra
