#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zamo {

// What the first image directory of a TIFF (classic or BigTIFF) declares,
// read straight from its entries so that the size limits hold before libtiff
// allocates anything for the file.
struct TiffDirectoryProbe {
    // False when the first directory has no entries (or no directory exists).
    bool HasEntries = false;
    // The ImageWidth and ImageLength entries; 0 when absent or unreadable.
    uint64_t Width = 0;
    uint64_t Height = 0;
    // The SamplesPerPixel entry (1 when absent, as TIFF defaults it), the
    // first value of BitsPerSample (likewise 1), and whether the first
    // ExtraSamples value names an associated or unassociated alpha.
    uint64_t SamplesPerPixel = 1;
    uint64_t BitsPerSample = 1;
    bool HasAlpha = false;

    // None when the bytes do not start with a TIFF header, or the directory
    // lies outside them: libtiff then reports the damage itself.
    static std::optional<TiffDirectoryProbe> Read(std::span<const uint8_t> bytes);
};

}  // namespace zamo
