#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/ImageSaveOptions.h"
#include "io/RgbaImage.h"

namespace zamo::ImageCodecs {

// The single entry for raster pixels in and out of the system. The file
// extension alone chooses the codec (given without its dot, in any case);
// file content is never sniffed here. A codec's errors reach the caller
// unchanged, and a failing codec never falls back to another.

// Decodes file bytes. Extensions without a codec of their own, and the empty
// extension, go to the library decoders (PNG, JPEG, WebP, GIF by signature).
RgbaImage LoadRgba(std::span<const uint8_t> bytes, std::string_view extension);

// Whether a raster codec writes files of the extension (without its dot,
// case ignored).
bool CanEncode(std::string_view extension);

// Reads the whole file and decodes it by its extension, leading dots removed.
RgbaImage LoadRgbaFromPath(const std::filesystem::path& path);
// The same for a picture shown no larger than it fits in boxWidth x boxHeight
// (aspect kept), as thumbnails are: a codec that can decode at a fraction of
// the image's size (JPEG at 1/2, 1/4 or 1/8) decodes at the smallest fraction
// still covering the fitted size; the others decode whole. The caller shrinks
// the result to its final size.
RgbaImage LoadRgbaToFitFromPath(const std::filesystem::path& path, int32_t boxWidth, int32_t boxHeight);

// Encodes an RGBA buffer as the format of the extension; options may be null
// for the format's defaults. A format that stores no alpha with these
// options (ImageSaveOptions::KeepsTransparency) gets the pixels flattened
// onto white. An extension without an encoder fails with "Unsupported output
// format: " and the extension as given.
std::vector<uint8_t> EncodeByExtension(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                       std::string_view extension, const ImageSaveOptions* options);

// What a file of the extension with these options loses of an RGBA buffer,
// as English warnings: the transparency of a format without alpha, which
// EncodeByExtension fills with white, and for GIF the partial transparency
// and the colours its palette cannot keep. Empty when the file keeps the
// pixels as they are (lossy compression aside).
std::vector<std::string> SaveLosses(std::span<const uint8_t> rgba, std::string_view extension,
                                    const ImageSaveOptions* options);
// Pixels a flat save writes, and whether every one of them is known to be
// opaque already (which spares the look for transparency).
struct SavedPixels {
    std::span<const uint8_t> Rgba;
    bool KnownOpaque = false;
};

// SaveLosses for pixels made only when a check reads them (an RGBA PNG, a
// TIFF or a WebP file keeps every pixel, and nothing is made): pixels() is
// called at most once, and what it returns is read before the call ends.
std::vector<std::string> SaveLosses(const std::function<SavedPixels()>& pixels, std::string_view extension,
                                    const ImageSaveOptions* options);

// What a flat save writes and loses: EncodeByExtension's bytes and
// SaveLosses' warnings, from one look at the pixels' transparency.
struct EncodedFile {
    std::vector<uint8_t> Bytes;
    std::vector<std::string> Losses;
};
EncodedFile EncodeWithLosses(SavedPixels pixels, int32_t width, int32_t height, std::string_view extension,
                             const ImageSaveOptions* options);

// 8-bit RGBA PNG.
std::vector<uint8_t> EncodePng(std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace zamo::ImageCodecs
