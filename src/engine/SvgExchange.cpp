/*
 * Adapts the exporter and the markup writer to the exchange interface, so that code which knows
 * only ExchangeFormats can produce SVG once Install has registered the shared instance.
 */
#include "engine/SvgExchange.h"

#include "engine/SvgExporter.h"
#include "io/ExchangeFormats.h"
#include "io/svg/SvgMarkupReader.h"

namespace zamo {

void SvgExchange::Install() { ExchangeFormats::SetSvg(std::make_shared<const SvgExchange>()); }

std::string SvgExchange::Build(const LayerList& layers, int32_t width, int32_t height,
                               std::span<const uint8_t> compositeRgba, SvgExportProfile profile) const {
    // The exporter reports its shape count through a reference; this interface has no place for
    // it, so the count is dropped.
    int32_t count = 0;
    return SvgExporter::Build(layers, width, height, compositeRgba, profile, count);
}

void SvgExchange::WriteToStream(std::string_view markup, OutputSink& target,
                                std::string_view fileNameOrExtension) const {
    SvgMarkupReader::WriteToStream(markup, target, fileNameOrExtension);
}

}  // namespace zamo
