/*
 * Works on a copy of the selection, which SelectionOps::BorderMask reshapes in place, so the
 * caller's mask is only read.
 */
#include "engine/StrokeBand.h"

#include <algorithm>
#include <cmath>

#include "engine/SelectionOps.h"

namespace zamo {

std::vector<uint8_t> StrokeBand(std::span<const uint8_t> selection, uint32_t width, uint32_t height,
                                float strokeWidth) {
    std::vector<uint8_t> band(selection.begin(), selection.end());
    // Infinities give 1 just as NaN does; 2.5 rounds to 3.
    const double rounded = std::isfinite(strokeWidth) ? std::round(static_cast<double>(strokeWidth)) : 1.0;
    const auto pixels = static_cast<uint32_t>(std::clamp(rounded, 1.0, 4096.0));
    SelectionOps::BorderMask(band, width, height, pixels);
    return band;
}

}  // namespace zamo
