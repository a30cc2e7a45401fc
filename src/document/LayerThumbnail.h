#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zamo {

// A layer thumbnail as the layers panel caches it. Equal when the numbers are
// equal and Pixels is the same buffer (contents are not compared).
struct LayerThumbnailInfo {
    uint64_t LayerId = 0;
    uint64_t Revision = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::shared_ptr<const std::vector<uint8_t>> Pixels;

    friend bool operator==(const LayerThumbnailInfo&, const LayerThumbnailInfo&) = default;
};

namespace Helpers {

// A thumbWidth x thumbHeight RGBA8 thumbnail of a width x height image by
// alpha-weighted supersampling with up to 4 x 4 samples per output pixel.
// Empty when any size is 0; an overflow error above 1,073,741,823 output
// pixels. Samples that fall beyond the buffer are skipped.
std::vector<uint8_t> ThumbnailSampled(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                      uint32_t thumbWidth, uint32_t thumbHeight);

}  // namespace Helpers
}  // namespace zamo
