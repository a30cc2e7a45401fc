#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/inspection/MetadataDirectory.h"

namespace zamo::ImageHeaderDirectories {

// The facts a PNG or JPEG header declares, as metadata directories:
// "PNG-IHDR" and "PNG-pHYs", or "JPEG" (the frame header) and "JFIF". Their
// tags use the names the fact gathering reads ("Bit Depth", "Color Type",
// "Bits Per Sample", "Samples Per Pixel", and "X Resolution" always in dots
// per inch, so no unit tag is needed). Other data, and damaged headers, give
// what could be read before the damage.
std::vector<MetadataDirectory> Read(std::span<const uint8_t> bytes);

}  // namespace zamo::ImageHeaderDirectories
