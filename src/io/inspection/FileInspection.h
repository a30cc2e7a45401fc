#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/ColorMode.h"

namespace zamo {

// What the file system and the container say about an image file.
struct FileFacts {
    // As passed in.
    std::string Path;
    // With its extension, without folders.
    std::string FileName;
    // Without leading dots, lower case.
    std::string Extension;
    int64_t ByteSize = 0;
    std::optional<std::chrono::system_clock::time_point> CreatedUtc;
    std::optional<std::chrono::system_clock::time_point> ModifiedUtc;
    // The recognised container ("PNG", "PSD", "Zamo").
    std::string DetectedFormat;

    friend bool operator==(const FileFacts&, const FileFacts&) = default;
};

// What is known of the picture itself.
struct ImageFacts {
    int32_t Width = 0;
    int32_t Height = 0;
    // 1 for flat raster files.
    int32_t LayerCount = 0;
    // The source has or declares an alpha channel.
    bool HasAlpha = false;
    // Bits per channel.
    std::optional<int32_t> BitDepth;
    std::optional<::zamo::ColorMode> ColorMode;
    std::optional<double> ResolutionPpi;
    // Channels per pixel in the source.
    std::optional<int32_t> ChannelCount;

    // The print size at ResolutionPpi (one resolution serves both
    // directions); absent without a resolution above 0.
    std::optional<double> WidthInches() const;
    std::optional<double> HeightInches() const;
    std::optional<double> WidthCm() const;
    std::optional<double> HeightCm() const;

    friend bool operator==(const ImageFacts&, const ImageFacts&) = default;
};

// One row of the information dialog's metadata table.
struct MetadataEntry {
    // "File", "EXIF", "IPTC", "XMP", "ICC", "PSD", "PSD Resource", "Zamo",
    // "KRA", "Application".
    std::string Group;
    std::string Name;
    std::string Value;
    // Photoshop resources only: the declared payload length.
    std::optional<int32_t> ByteLength;

    friend bool operator==(const MetadataEntry&, const MetadataEntry&) = default;
};

// One image resource block of a PSD or PSB file, in file order.
struct PsdResourceBlock {
    uint16_t Id = 0;
    uint32_t DeclaredLength = 0;

    friend bool operator==(const PsdResourceBlock&, const PsdResourceBlock&) = default;
};

// Everything learned about a file on disk without opening it as a document.
struct FileInspection {
    std::optional<FileFacts> File;
    ImageFacts Image;
    // In display order.
    std::vector<MetadataEntry> Metadata;
    std::vector<PsdResourceBlock> PsdResources;
    // In the order they arose.
    std::vector<std::string> Warnings;

    friend bool operator==(const FileInspection&, const FileInspection&) = default;
};

}  // namespace zamo
