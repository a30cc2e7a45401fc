#include "io/psd/PsdExchange.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "io/psd/PsdImporter.h"

namespace zamo::psd {

namespace {
// PSB allows 300000 x 300000 canvases, but a file larger than this could not
// be held in memory alongside its decoded layers anyway.
constexpr uint64_t MaxFileBytes = uint64_t{16} << 30;
}  // namespace

PsdImportResult PsdExchange::ImportPsdDocument(const std::filesystem::path& path) const {
    return PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(path, MaxFileBytes));
}

PsdImportResult PsdExchange::ImportPsdDocumentFromBytes(std::span<const uint8_t> bytes) const {
    return PsdImporter::ImportPsdDocumentFromBytes(bytes);
}

std::vector<uint8_t> PsdExchange::ExportPsdBytes(const LayerList&, int32_t, int32_t, std::span<const uint8_t>,
                                                 ColorMode, BitsPerChannel, std::span<const PsdRawTaggedBlock>,
                                                 bool) const {
    throw NotSupportedError("PSD and PSB export is not available yet.");
}

}  // namespace zamo::psd
