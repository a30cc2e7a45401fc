#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/inspection/MetadataDirectory.h"

namespace zamo::ImageMetadataReader {

// The metadata directories of an image file's bytes: EXIF ("Exif <group>",
// "GPS", maker notes as "<maker> Makernote"), "IPTC", "XMP" and
// "ICC Profile" through exiv2, then the PNG or JPEG header directories. Tag
// names are exiv2's names split into words ("X Resolution"); resolution tags
// are described in dots per inch or centimeter. Throws, with exiv2's message,
// for data exiv2 cannot read.
std::vector<MetadataDirectory> Read(std::span<const uint8_t> bytes);

}  // namespace zamo::ImageMetadataReader
