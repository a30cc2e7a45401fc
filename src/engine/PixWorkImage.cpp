/*
 * Builds an opaque white RGBA work image and recolours it in place, testing each pixel's red,
 * green and blue against a list of inclusive ranges.
 */
#include "engine/PixWorkImage.h"

#include <algorithm>

#include "core/Errors.h"

namespace zamo {

PixWorkImage::PixWorkImage(int32_t width, int32_t height) {
    if (width <= 0) throw ArgumentOutOfRangeError("width", "Width must be positive.");
    if (height <= 0) throw ArgumentOutOfRangeError("height", "Height must be positive.");
    Width = width;
    Height = height;
    // The casts come before the multiplications so that the byte count is worked out in size_t,
    // not in 32 bits.
    Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
}

namespace PixWorkColor {

bool ColorThreshold(PixWorkImage* image, const std::vector<PwColorRange>* ranges, std::array<uint8_t, 3> inside,
                    std::array<uint8_t, 3> outside, bool useSelection) {
    if (!image || image->Width <= 0 || image->Height <= 0 || !ranges) return false;
    const std::vector<uint8_t>* selection =
        useSelection && image->Selection && !image->Selection->empty() ? &*image->Selection : nullptr;
    // Width, Height and Pixels are public and can disagree, so the loop stops at the smaller of
    // the two pixel counts.
    const size_t count =
        std::min(static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height), image->Pixels.size() / 4);
    for (size_t i = 0; i < count; ++i) {
        // A pixel past the end of a short selection counts as unselected.
        if (selection && (i >= selection->size() || (*selection)[i] == 0)) continue;
        uint8_t* p = image->Pixels.data() + i * 4;
        const bool match = std::any_of(ranges->begin(), ranges->end(), [p](const PwColorRange& r) {
            return p[0] >= r.MinR && p[0] <= r.MaxR && p[1] >= r.MinG && p[1] <= r.MaxG && p[2] >= r.MinB &&
                   p[2] <= r.MaxB;
        });
        std::copy_n((match ? inside : outside).begin(), 3, p);
    }
    return true;
}

}  // namespace PixWorkColor
}  // namespace zamo
