#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zamo {

// One tag as the metadata reader reports it: a name and a description text
// (absent when the reader has none).
struct MetadataTag {
    std::string Name;
    std::optional<std::string> Description;

    friend bool operator==(const MetadataTag&, const MetadataTag&) = default;
};

// A named group of tags ("Exif IFD0", "GPS", "IPTC", "XMP", "ICC Profile",
// "PNG-IHDR", "JFIF").
struct MetadataDirectory {
    std::string Name;
    std::vector<MetadataTag> Tags;

    friend bool operator==(const MetadataDirectory&, const MetadataDirectory&) = default;
};

}  // namespace zamo
