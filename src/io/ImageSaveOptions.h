#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zamo {

// Per-format save options. Every property is optional: an absent property,
// or absent options altogether, means the format's default. The save dialog
// sets only the group of the format being saved.
struct ImageSaveOptions {
    // JPEG quality; the encoder clamps it to 1-100. Default 92.
    std::optional<int32_t> JpegQuality;
    // 16 selects 16 bits per sample; any other value 8.
    std::optional<int32_t> PngBitDepth;
    // 0 RGBA, 1 RGB, 2 greyscale, 3 greyscale with alpha; other values act as 0.
    std::optional<int32_t> PngColorType;
    // WebP quality; clamped to 1-100. Default 92.
    std::optional<int32_t> WebpQuality;
    // Lossless WebP compression. Default false.
    std::optional<bool> WebpLossless;
    // 24 writes RGB without alpha; any other value RGBA.
    std::optional<int32_t> TiffBitsPerPixel;
    // 24 writes 24-bit pixels; any other value 32-bit.
    std::optional<int32_t> TgaBitsPerPixel;
    // 1 selects run-length encoding; any other value raw pixels.
    std::optional<int32_t> TgaRle;
    // 0 colour, 1 greyscale, 2 black and white; other values act as 0.
    std::optional<int32_t> PnmKind;
    // 24 writes 24-bit pixels; any other value 32-bit.
    std::optional<int32_t> BmpBitsPerPixel;
    // 0 none, 1 LZW, 2 Deflate, 3 PackBits; other values act as 1. Default LZW.
    std::optional<int32_t> TiffCompression;
    // The pixels per inch a PNG, JPEG or TIFF file records, so that it
    // prints at the document's size; none (or a value that is not a finite
    // number above 0) records none. Not a choice of the options dialog: the
    // save sets it from the document.
    std::optional<double> ResolutionPpi;

    // True when the save flow shows the options dialog for the extension
    // (given without its dot, in any case).
    static bool HasOptionsFor(std::string_view extension);

    // False when a file of that extension (without its dot, any case),
    // written with these options (or none), stores no alpha: JPEG, PNM and
    // Radiance HDR never do; PNG as RGB or greyscale, BMP, TGA and TIFF at
    // 24 bits per pixel neither.
    static bool KeepsTransparency(std::string_view extension, const ImageSaveOptions* options);

    // The resolution to record: ResolutionPpi when it is a finite number
    // above 0, else none (also for no options).
    static std::optional<double> RecordedPpi(const ImageSaveOptions* options);
};

}  // namespace zamo
