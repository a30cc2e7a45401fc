#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zamo {

// A small RGBA work image (straight alpha, rows top to bottom) with an
// optional selection of one byte per pixel.
struct PixWorkImage {
    // Every pixel opaque white. ArgumentOutOfRangeError "Width must be
    // positive." ("width") or "Height must be positive." ("height").
    PixWorkImage(int32_t width, int32_t height);

    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
    std::optional<std::vector<uint8_t>> Selection;
};

// Inclusive bounds: minimum red, green, blue, then maximum red, green, blue.
struct PwColorRange {
    uint8_t MinR = 0, MinG = 0, MinB = 0, MaxR = 0, MaxG = 0, MaxB = 0;
};

namespace PixWorkColor {

// Paints every processed pixel's colour with inside when the first range
// that holds all three channels matches, else with outside; alpha stays.
// With useSelection and a non-empty selection only its selected pixels are
// processed. False (nothing changed) for a missing image or ranges.
bool ColorThreshold(PixWorkImage* image, const std::vector<PwColorRange>* ranges, std::array<uint8_t, 3> inside,
                    std::array<uint8_t, 3> outside, bool useSelection);

}  // namespace PixWorkColor
}  // namespace zamo
