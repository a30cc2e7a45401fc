/*
 * Turns a transform's floating-point bounds into an integer output rectangle, and looks up the
 * mask weight that scales a resampled pixel's alpha. Both check their floating-point values before
 * casting them to integers.
 */
#include "engine/LayerResample.h"

namespace zamo::LayerResample {

std::optional<OutputRect> OutputRectOf(double minX, double minY, double maxX, double maxY) {
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
        return std::nullopt;
    const double left = std::floor(minX), top = std::floor(minY);
    // Bounds 2.3 to 5.6 give left 2 and width 6 - 2 + 1 = 5, columns 2 to 6.
    const double width = std::ceil(maxX) - left + 1, height = std::ceil(maxY) - top + 1;
    if (width > MaxSide || height > MaxSide) return std::nullopt;
    // Keeps Left + Width and Top + Height within int32_t, so adding a column or row index cannot
    // overflow.
    if (left < INT32_MIN || top < INT32_MIN || left > INT32_MAX - MaxSide || top > INT32_MAX - MaxSide)
        return std::nullopt;
    return OutputRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(std::max(1.0, width)),
                      static_cast<int32_t>(std::max(1.0, height))};
}

float SelectionCoverage(std::optional<std::span<const uint8_t>> mask, int32_t canvasWidth, int32_t canvasHeight,
                        float x, float y) {
    if (!mask || canvasWidth <= 0 || canvasHeight <= 0) return 1.0f;
    const size_t area = static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight);
    if (mask->size() < area) return 1.0f;
    const float fx = std::floor(x), fy = std::floor(y);
    // Negated so that a NaN position also returns 0 before the casts below.
    if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(canvasWidth) && fy < static_cast<float>(canvasHeight)))
        return 0.0f;
    const size_t index = static_cast<size_t>(fy) * static_cast<size_t>(canvasWidth) + static_cast<size_t>(fx);
    return ByteToUnit((*mask)[index]);
}

}  // namespace zamo::LayerResample
