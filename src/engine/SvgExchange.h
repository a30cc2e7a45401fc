#pragma once

#include <memory>

#include "io/svg/ISvgExchange.h"

namespace zamo {

// SVG export for the engine's saves and encodings: the exporter's markup
// written by the markup writer.
class SvgExchange final : public ISvgExchange {
public:
    // Installs one shared instance in ExchangeFormats.
    static void Install();

    std::string Build(const LayerList& layers, int32_t width, int32_t height, std::span<const uint8_t> compositeRgba,
                      SvgExportProfile profile) const override;
    void WriteToStream(std::string_view markup, OutputSink& target,
                       std::string_view fileNameOrExtension) const override;
};

}  // namespace zamo
