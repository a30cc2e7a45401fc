#pragma once

#include <cstdint>
#include <optional>

namespace zamo {

// What a raster file's header declares about its picture, read by the
// format's own decoder before it decodes any pixels.
struct ImageHeader {
    uint32_t Width = 0;
    uint32_t Height = 0;
    // Bits of one stored channel; none where the header does not say one
    // (compressed blocks, shared exponents).
    std::optional<int32_t> BitsPerChannel;
    // Stored channels per pixel, alpha among them.
    std::optional<int32_t> Channels;
    bool HasAlpha = false;

    friend bool operator==(const ImageHeader&, const ImageHeader&) = default;
};

}  // namespace zamo
