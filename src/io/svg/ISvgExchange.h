#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Files.h"
#include "document/Layer.h"
#include "io/svg/SvgExportProfile.h"

namespace zamo {

// SVG export, implemented by the SVG document code and installed in
// ExchangeFormats. Calls for different documents may run at once.
class ISvgExchange {
public:
    virtual ~ISvgExchange() = default;

    // The SVG markup of the layers over a canvas of width x height; the
    // flattened canvas serves the Flatten profile and what cannot be drawn
    // as vectors.
    virtual std::string Build(const LayerList& layers, int32_t width, int32_t height,
                              std::span<const uint8_t> compositeRgba, SvgExportProfile profile) const = 0;

    // Writes the markup as UTF-8, gzip-compressed when the file name or
    // extension ends in ".svgz".
    virtual void WriteToStream(std::string_view markup, OutputSink& target,
                               std::string_view fileNameOrExtension) const = 0;
};

}  // namespace zamo
