/*
 * Declares the stateless implementation of the exchange interface, with import from a path or from
 * bytes and export to bytes.
 */
#pragma once

#include "io/psd/IPsdExchange.h"

namespace zamo::psd {

// The PSD and PSB codec the exchange interface installs.
class PsdExchange final : public IPsdExchange {
public:
    PsdImportResult ImportPsdDocument(const std::filesystem::path& path,
                                      const LinkedFileApproval& approve = {}) const override;
    PsdImportResult ImportPsdDocumentFromBytes(std::span<const uint8_t> bytes) const override;
    // Default arguments follow the static type of the object, not the override that runs, so
    // callers going through IPsdExchange get the defaults declared there and not these.
    std::vector<uint8_t> ExportPsdBytes(const LayerList& layers, int32_t width, int32_t height,
                                        std::span<const uint8_t> compositeRgba, ColorMode colorMode,
                                        BitsPerChannel bitsPerChannel,
                                        std::span<const PsdRawTaggedBlock> documentRoundTrip, bool forcePsb,
                                        double resolutionPpi = 72, const PsdTypeLookup& type = {},
                                        const PsdDocumentRecords& records = {}) const override;
};

}  // namespace zamo::psd
