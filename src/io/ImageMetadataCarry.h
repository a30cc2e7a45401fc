#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace zamo::ImageMetadataCarry {

// What newly encoded pixels are against those of the file they came from.
struct PixelChange {
    int32_t Width = 0;
    int32_t Height = 0;
    // Turned or flipped from the way the file stores them.
    bool Reoriented = false;
    // The pixels per inch the new file records; 0 leaves the carried
    // resolution as it is.
    double ResolutionPpi = 0;
};

// The image just encoded as the format of `extension` (without its dot, any
// case), with the camera data (EXIF), the IPTC and XMP records and the
// colour profile (an RGB one: the pixels are colour) of the file at `source`
// written into it, for the formats that hold them: JPEG, PNG, TIFF and
// WebP. The EXIF orientation says "as
// stored" once the pixels were reoriented (or were turned while reading, as
// a TIFF's are), the EXIF and XMP pixel sizes give the new size, the EXIF
// resolution the new one (so that it agrees with the one the writer put in
// the file's own header), and the
// embedded preview picture and the source's own storage layout tags are left
// out. Other formats, a source without any of it or one that cannot be read
// give `encoded` back as it is, as does a format writer that fails.
std::vector<uint8_t> CarryOver(const std::filesystem::path& source, std::vector<uint8_t> encoded,
                               std::string_view extension, const PixelChange& change);

// The image just encoded as the format of `extension` with `profile`, the
// ICC profile of the pixels, written into it (JPEG, PNG, TIFF and WebP), so
// that other programs show their colours as the document does. A profile
// of other than RGB pixels (the pixels written are colour ones), other
// formats and a writer that fails give `encoded` back as it is.
std::vector<uint8_t> WithProfile(std::vector<uint8_t> encoded, std::string_view extension,
                                 std::span<const uint8_t> profile);

}  // namespace zamo::ImageMetadataCarry
