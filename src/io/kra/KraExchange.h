/*
 * Declares a codec class without fields, so its const methods depend only on their arguments.
 */
#pragma once

#include "io/kra/IKraExchange.h"

namespace zamo::kra {

// The KRA codec the exchange interface installs.
class KraExchange final : public IKraExchange {
public:
    KraImportResult ImportKraDocument(const std::filesystem::path& path) const override;
    KraImportResult ImportKraDocumentFromBytes(std::span<const uint8_t> bytes) const override;
    // Default arguments follow the static type: this 72 applies to calls made on a KraExchange,
    // not to those made through IKraExchange.
    void SaveKraToStream(const LayerList& layers, int32_t width, int32_t height, std::span<const uint8_t> compositeRgba,
                         std::string_view documentName, OutputSink& target,
                         std::optional<std::span<const uint8_t>> selection, float resolutionPpi = 72) const override;
};

}  // namespace zamo::kra
