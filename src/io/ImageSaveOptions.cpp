/*
 * Answers three questions about a save: whether the format has options, whether its file keeps
 * alpha and which resolution to record. Extensions are lowercased but not stripped of a dot, so
 * ".png" matches no list here.
 */
#include "io/ImageSaveOptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/Unicode.h"

namespace zamo {

bool ImageSaveOptions::HasOptionsFor(std::string_view extension) {
    static constexpr std::array<std::string_view, 13> withOptions = {"jpg", "jpeg", "png", "webp", "gif", "bmp", "tga",
                                                                     "tif", "tiff", "pnm", "pbm",  "pgm", "ppm"};
    const std::string lower = ToLowerInvariant(extension);
    return std::find(withOptions.begin(), withOptions.end(), lower) != withOptions.end();
}

bool ImageSaveOptions::KeepsTransparency(std::string_view extension, const ImageSaveOptions* options) {
    const std::string lower = ToLowerInvariant(extension);
    const auto is24 = [](const std::optional<int32_t>& bits) { return bits == 24; };
    if (lower == "jpg" || lower == "jpeg" || lower == "pnm" || lower == "pbm" || lower == "pgm" || lower == "ppm" ||
        lower == "hdr")
        return false;
    // The formats above drop alpha whatever the options hold, so they are settled before the null
    // check; below it, options can be dereferenced.
    if (!options) return true;
    // An absent colour type differs from both 1 and 2, so a PNG left at its default keeps alpha.
    if (lower == "png") return options->PngColorType != 1 && options->PngColorType != 2;
    if (lower == "bmp") return !is24(options->BmpBitsPerPixel);
    if (lower == "tga") return !is24(options->TgaBitsPerPixel);
    if (lower == "tif" || lower == "tiff") return !is24(options->TiffBitsPerPixel);
    return true;
}

std::optional<double> ImageSaveOptions::RecordedPpi(const ImageSaveOptions* options) {
    if (!options || !options->ResolutionPpi) return std::nullopt;
    const double ppi = *options->ResolutionPpi;
    // The finite test is there for infinity, which is above 0; NaN would fail the comparison
    // anyway.
    return std::isfinite(ppi) && ppi > 0 ? std::optional<double>(ppi) : std::nullopt;
}

}  // namespace zamo
