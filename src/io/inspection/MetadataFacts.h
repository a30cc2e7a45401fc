#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/inspection/FileInspection.h"
#include "io/inspection/MetadataDirectory.h"

namespace zamo::MetadataFacts {

// The row group of a directory: "EXIF" for names beginning "exif" or "gps",
// "IPTC", "XMP" and "ICC" likewise (any case); nothing for other directories,
// whose tags give facts but no rows.
std::optional<std::string> GroupFor(std::string_view directoryName);

// Appends a row for every described tag of a grouped directory, then the
// derived "File" rows, and fills the picture facts that tags declare: bit
// depth ("Bits Per Sample", "Bit Depth"), channels ("Samples Per Pixel"),
// alpha ("Color Type" mentioning alpha, or more than three channels) and
// resolution ("X Resolution", in centimetres when the last "Resolution Unit"
// says so). The first tag giving a number wins.
void Gather(const std::vector<MetadataDirectory>& directories, std::vector<MetadataEntry>& rows, ImageFacts& image);

}  // namespace zamo::MetadataFacts
