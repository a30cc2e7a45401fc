/*
 * Builds the byte-per-pixel masks that tell a fill which pixels to replace. Discs and even-odd
 * polygons are drawn into a fresh mask whose size is checked first, and the brushed form ORs the
 * two together. A polygon mask then passes through a flood from the image border, which turns each
 * clear area the flood cannot reach into hole. Points outside the image are clipped, not refused.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "vision/InpaintOps.h"

namespace zamo::InpaintOps {

namespace {

// A clear mask of width x height flags, refused beyond the largest layer
// before anything is allocated.
HoleMask NewMask(uint32_t width, uint32_t height) {
    // Widening before the multiplication keeps a product such as 65536 x 65536 from wrapping to 0
    // and passing the check.
    if (uint64_t{width} * height > MaxMaskPixels)
        throw ArgumentOutOfRangeError("width", "The mask size exceeds the largest layer.");
    return HoleMask(size_t{width} * height, 0);
}

}  // namespace

HoleMask BuildStrokeMask(std::span<const PixelPoint> points, ByteMask limit, uint32_t width, uint32_t height,
                         float radius) {
    HoleMask mask = NewMask(width, height);
    if (limit && limit->size() < mask.size())
        throw ArgumentError("The limit mask must hold one byte per pixel.", "limit");
    // 64-bit offsets keep r * r from overflowing even at a saturated radius. Radius 0 marks just
    // the point itself; a negative one leaves the loops empty.
    const int64_t r = SaturatingCast<int32_t>(radius);
    const int64_t w = width, h = height;
    for (const auto& [px, py] : points) {
        // Only the offsets that land inside the image are visited.
        const int64_t y0 = std::max(-r, -int64_t{py}), y1 = std::min(r, h - 1 - py);
        // With width 10, a point at px 12 and r 3 give x0 = x1 = -3, so only column 9 is tested;
        // at px 13 x1 falls below x0 and nothing is marked.
        const int64_t x0 = std::max(-r, -int64_t{px}), x1 = std::min(r, w - 1 - px);
        for (int64_t dy = y0; dy <= y1; ++dy)
            for (int64_t dx = x0; dx <= x1; ++dx)
                if (dx * dx + dy * dy <= r * r) mask[static_cast<size_t>((py + dy) * w + px + dx)] = 1;
    }
    if (limit)
        for (size_t i = 0; i < mask.size(); ++i)
            if ((*limit)[i] == 0) mask[i] = 0;
    return mask;
}

HoleMask BuildPolygonMask(std::span<const PixelPoint> points, uint32_t width, uint32_t height) {
    HoleMask mask = NewMask(width, height);
    if (points.size() < 3 || width == 0 || height == 0) return mask;
    const int64_t w = width, h = height;
    int64_t minX = w, maxX = 0, minY = h, maxY = 0;
    for (const auto& [x, y] : points) {
        minX = std::min<int64_t>(minX, x);
        maxX = std::max<int64_t>(maxX, x);
        minY = std::min<int64_t>(minY, y);
        maxY = std::max<int64_t>(maxY, y);
        // The row test leaves out vertices on the right and bottom rims, so they are set here.
        if (x < width && y < height) mask[size_t{y} * width + x] = 1;
    }
    maxX = std::min(maxX, w - 1);
    maxY = std::min(maxY, h - 1);
    if (minX > maxX || minY > maxY) {
        FillEnclosedHoles(mask, width, height);
        return mask;
    }
    const size_t n = points.size();
    // Each row's crossings, with the edge test's own float formula; a pixel is
    // inside when an odd number of crossings lie to its right.
    const auto crossRow = [&](int64_t y) {
        std::vector<float> crossings;
        for (size_t k = 0; k < n; ++k) {
            const size_t j = k == 0 ? n - 1 : k - 1;
            const int64_t xk = points[k].first, yk = points[k].second;
            const int64_t xj = points[j].first, yj = points[j].second;
            // An edge counts from its upper end up to, but not including, its lower end. Where
            // edges 2..5 and 5..9 meet at y = 5 only the second counts, and horizontal edges drop
            // out, so yj - yk is never 0 below.
            if ((y < yk) == (y < yj)) continue;
            const auto product = static_cast<float>((xj - xk) * (y - yk));
            crossings.push_back(product / static_cast<float>(yj - yk) + static_cast<float>(xk));
        }
        std::sort(crossings.begin(), crossings.end());
        // Because x rises along sorted crossings, this count only moves forward. With crossings 2
        // and 6, x = 1 has two left (outside), x = 2 to 5 have one (inside) and x = 6 has none.
        size_t passed = 0;
        for (int64_t x = minX; x <= maxX; ++x) {
            const auto fx = static_cast<float>(x);
            while (passed < crossings.size() && !(fx < crossings[passed])) ++passed;
            if ((crossings.size() - passed) % 2 == 1) mask[static_cast<size_t>(y * w + x)] = 1;
        }
    };
    // Rows can run in parallel because each writes only its own bytes and keeps its own crossings.
    ParallelFor(minY, maxY + 1, [&](int64_t from, int64_t to) {
        for (int64_t y = from; y < to; ++y) crossRow(y);
    });
    // Even-odd leaves areas such as the centre of a five-pointed star clear; this closes them.
    FillEnclosedHoles(mask, width, height);
    return mask;
}

HoleMask BuildBrushedMask(std::span<const PixelPoint> points, uint32_t width, uint32_t height, float radius) {
    HoleMask mask = BuildStrokeMask(points, std::nullopt, width, height, radius);
    if (points.size() < 3) return mask;
    const HoleMask polygon = BuildPolygonMask(points, width, height);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] |= polygon[i];
    return mask;
}

void FillEnclosedHoles(HoleMask& mask, uint32_t width, uint32_t height) {
    const size_t w = width, h = height;
    if (w == 0 || h == 0 || mask.size() != w * h) return;
    std::vector<uint8_t> reached(mask.size(), 0);
    std::vector<size_t> queue;
    const auto enqueue = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= int64_t(w) || y >= int64_t(h)) return;
        const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
        if (mask[i] || reached[i]) return;
        reached[i] = 1;
        queue.push_back(i);
    };
    for (size_t x = 0; x < w; ++x) {
        enqueue(int64_t(x), 0);
        enqueue(int64_t(x), int64_t(h) - 1);
    }
    for (size_t y = 0; y < h; ++y) {
        enqueue(0, int64_t(y));
        enqueue(int64_t(w) - 1, int64_t(y));
    }
    // The queue grows during the loop, hence the index instead of an iterator. Pixels are flagged
    // when queued, so none enters twice.
    for (size_t head = 0; head < queue.size(); ++head) {
        const auto x = static_cast<int64_t>(queue[head] % w), y = static_cast<int64_t>(queue[head] / w);
        enqueue(x - 1, y);
        enqueue(x + 1, y);
        enqueue(x, y - 1);
        enqueue(x, y + 1);
    }
    // Diagonal gaps do not let the flood through: a clear pixel whose four side neighbours are set
    // is filled.
    for (size_t i = 0; i < mask.size(); ++i)
        if (!mask[i] && !reached[i]) mask[i] = 1;
}

}  // namespace zamo::InpaintOps
