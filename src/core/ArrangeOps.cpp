/*
 * Computes moves for aligning and spacing boxes and leaves applying them to the caller.
 * AlignOffset subtracts matching edges or centres; SpaceEvenly ranks the boxes through OrderBy,
 * then walks that order with a cursor, storing each move at the box's original index.
 */
#include "core/ArrangeOps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zamo::ArrangeOps {

std::pair<float, float> AlignOffset(const ArrangeBox& box, const ArrangeBox& reference, AlignTarget target) {
    switch (target) {
        case AlignTarget::Left: return {reference.MinX - box.MinX, 0.0f};
        case AlignTarget::HorizontalCenter: return {reference.CenterX() - box.CenterX(), 0.0f};
        case AlignTarget::Right: return {reference.MaxX - box.MaxX, 0.0f};
        case AlignTarget::Top: return {0.0f, reference.MinY - box.MinY};
        case AlignTarget::VerticalCenter: return {0.0f, reference.CenterY() - box.CenterY()};
        case AlignTarget::Bottom: return {0.0f, reference.MaxY - box.MaxY};
    }
    // Reached only by a value outside the enumeration, which moves nothing.
    return {0.0f, 0.0f};
}

std::vector<size_t> OrderBy(std::span<const float> values) {
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const float x = values[a], y = values[b];
        // NaN needs a rank of its own: plain < would break the strict weak ordering that
        // stable_sort requires.
        if (std::isnan(x)) return !std::isnan(y);
        if (std::isnan(y)) return false;
        return x < y;
    });
    return order;
}

std::optional<Spacing> SpaceEvenly(std::span<const float> lows, std::span<const float> extents,
                                   std::optional<std::pair<float, float>> span) {
    const size_t count = std::min(lows.size(), extents.size());
    if (count < 2) return std::nullopt;
    std::vector<float> sizes(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(count));
    for (float& e : sizes) e = std::max(0.0f, e);
    const std::vector<size_t> order = OrderBy(lows.first(count));
    const float start = span ? span->first : lows[order.front()];
    const float end = span ? span->second : lows[order.back()] + sizes[order.back()];
    float total = 0;
    for (float e : sizes) total += e;
    Spacing spacing;
    // Lows 0, 10, 50 with extents of 10 give (60 - 0 - 30) / 2 = 15, so the boxes land at 0, 25
    // and 50. Boxes too long for the span get a negative gap and overlap.
    spacing.Gap = (end - start - total) / static_cast<float>(count - 1);
    if (!std::isfinite(spacing.Gap)) return std::nullopt;
    spacing.Offsets.assign(count, 0.0f);
    float cursor = start;
    for (size_t i : order) {
        spacing.Offsets[i] = cursor - lows[i];
        cursor += sizes[i] + spacing.Gap;
    }
    return spacing;
}

}  // namespace zamo::ArrangeOps
