#pragma once

#include "svg/SvgImageSource.h"

namespace zamo {

// The SVG renderer's image loader: raster bytes through the image codecs,
// files read only when their real path (links followed) stays inside the
// document's folder.
class SvgImageLoader final : public svg::ISvgImageLoader {
public:
    // Installs one shared instance as the SVG renderer's loader.
    static void Install();

    std::optional<svg::SvgRasterImage> DecodeRaster(std::span<const uint8_t> bytes) const override;
    std::optional<std::vector<uint8_t>> ReadBeside(const std::filesystem::path& folder,
                                                   const std::filesystem::path& relative) const override;
};

}  // namespace zamo
