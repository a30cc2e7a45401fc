#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace zamo::FileResolution {

// The pixels per inch an image file declares, read from its header without
// decoding pixels: a PNG's pHYs chunk; a JPEG's JFIF header, else the EXIF
// resolution of a JPEG, TIFF or WebP file (a TIFF's own resolution tags).
// None when the file declares no unit (only an aspect ratio), a value that
// is not a finite number above 0, or cannot be read.
std::optional<double> Read(std::span<const uint8_t> bytes);
std::optional<double> Read(const std::filesystem::path& path);

}  // namespace zamo::FileResolution
