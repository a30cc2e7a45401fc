/*
 * Connects the exchange interface to the importer and the exporter, which do the actual reading
 * and writing. Only the import from a path adds work of its own: it loads the file and tells the
 * importer where linked files may be looked for.
 */
#include "io/psd/PsdExchange.h"

#include "core/Files.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdImporter.h"

namespace zamo::psd {

namespace {
// PSB allows 300000 x 300000 canvases, but a file larger than this could not
// be held in memory alongside its decoded layers anyway.
constexpr uint64_t MaxFileBytes = uint64_t{16} << 30;
}  // namespace

PsdImportResult PsdExchange::ImportPsdDocument(const std::filesystem::path& path,
                                               const LinkedFileApproval& approve) const {
    // Made absolute before the folder is taken, as a bare file name has an empty parent path.
    const PsdLinkedFileAccess access{std::filesystem::absolute(path).parent_path(), approve};
    return PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(path, MaxFileBytes), access);
}

// Bytes have no folder, so the importer is called without any access to linked files.
PsdImportResult PsdExchange::ImportPsdDocumentFromBytes(std::span<const uint8_t> bytes) const {
    return PsdImporter::ImportPsdDocumentFromBytes(bytes);
}

// Arguments go on unchecked; the exporter throws for sides outside 1 to 300000 and for a composite
// that is too short.
std::vector<uint8_t> PsdExchange::ExportPsdBytes(const LayerList& layers, int32_t width, int32_t height,
                                                 std::span<const uint8_t> compositeRgba, ColorMode colorMode,
                                                 BitsPerChannel bitsPerChannel,
                                                 std::span<const PsdRawTaggedBlock> documentRoundTrip, bool forcePsb,
                                                 double resolutionPpi, const PsdTypeLookup& type,
                                                 const PsdDocumentRecords& records) const {
    return PsdExporter::ExportPsdBytes(layers, width, height, compositeRgba, colorMode, bitsPerChannel,
                                       documentRoundTrip, forcePsb, resolutionPpi, type, records);
}

}  // namespace zamo::psd
