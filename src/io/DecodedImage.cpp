/*
 * Sizes RGBA buffers through the checked helpers, so that a width and height are tested before
 * pixels are allocated for them.
 */
#include "io/DecodedImage.h"

#include <limits>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo {

bool FitsDecodedImageLimit(uint64_t width, uint64_t height) {
    size_t size = 0;
    // At four bytes a pixel, 23170 x 23170 takes 2147395600 bytes and fits; 23171 x 23171 takes
    // 2147580964 and does not.
    return CheckedRgbaSize(static_cast<int64_t>(width), static_cast<int64_t>(height),
                           static_cast<uint64_t>(std::numeric_limits<int32_t>::max()), size);
}

RgbaImage AllocateDecodedImage(uint64_t width, uint64_t height) {
    const size_t bytes = CheckedRgbaBytes(static_cast<int64_t>(width), static_cast<int64_t>(height));
    RgbaImage image;
    image.Width = static_cast<int32_t>(width);
    image.Height = static_cast<int32_t>(height);
    image.Rgba.resize(bytes);
    return image;
}

}  // namespace zamo
