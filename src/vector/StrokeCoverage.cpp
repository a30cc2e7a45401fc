/*
 * Gathers a stroke pass in a buffer holding the strongest disc alpha per pixel, then blends the
 * colour over the layer, so overlapping segments do not add up. The constructor fixes the covered
 * rectangle, AddSegment raises cells inside it, and CompositeInto comes last. It leaves the buffer
 * as it was, so a second call would blend the stroke again.
 */
#include "vector/StrokeCoverage.h"

#include <algorithm>
#include <cmath>

#include "vector/RasterDetail.h"

namespace zamo::vector {

using detail::CeilToInt;
using detail::FloorToInt;

StrokeCoverage::StrokeCoverage(int32_t layerWidth, int32_t layerHeight, float left, float top, float right,
                               float bottom)
    : layerWidth_(layerWidth) {
    Cover(0, layerHeight - 1, left, top, right, bottom);
}

StrokeCoverage::StrokeCoverage(const Layer& layer, float left, float top, float right, float bottom)
    : layerWidth_(static_cast<int32_t>(layer.Width)) {
    int32_t first = 0;
    int32_t last = static_cast<int32_t>(layer.Height) - 1;
    // The row range is narrowed before Cover sizes the buffer, so rows outside it get no cells.
    detail::LimitRows(layer, first, last);
    Cover(first, last, left, top, right, bottom);
}

void StrokeCoverage::Cover(int32_t firstRow, int32_t lastRow, float left, float top, float right, float bottom) {
    // Returning here leaves the buffer empty, which AddSegment and CompositeInto both take as
    // nothing to draw. A pass without a finite point arrives with infinite bounds and ends here.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return;
    left_ = std::max(0, CeilToInt(left));
    top_ = std::max(firstRow, CeilToInt(top));
    // Ceiling and floor keep whole pixel positions inside the bounds: 2.3 to 5.7 covers columns 3
    // to 5.
    const int32_t last = std::min(layerWidth_ - 1, FloorToInt(right));
    const int32_t bottomRow = std::min(lastRow, FloorToInt(bottom));
    if (last < left_ || bottomRow < top_) return;
    width_ = last - left_ + 1;
    height_ = bottomRow - top_ + 1;
    alpha_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

void StrokeCoverage::AddSegment(float x1, float y1, float x2, float y2, float radius, float hardness, uint8_t alpha) {
    if (alpha_.empty() || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    // Cells only rise, so once all of them hold the strongest alpha, a segment no stronger cannot
    // change anything.
    if (alpha <= strongest_ && strongestCells_ == alpha_.size()) return;
    if (alpha > strongest_) {
        strongest_ = alpha;
        strongestCells_ = 0;
    }
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Repeated outline points give segments of no length; they are dropped before the division by
    // lengthSquared. A length that overflows is dropped too.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    // Disc i of n + 1 sits at t = i / n, at most half a pixel from the next.
    const double steps = std::max(1.0, std::ceil(2.0 * static_cast<double>(length)));
    const double lengthSquared = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    const detail::DiscProfile disc(radius, hardness);

    const int32_t top = std::max(top_, CeilToInt(std::min(y1, y2) - radius));
    const int32_t bottom = std::min(top_ + height_ - 1, FloorToInt(std::max(y1, y2) + radius));
    for (int32_t py = top; py <= bottom; ++py) {
        // Only discs whose centre lies within a radius of this row reach it.
        double tLow = 0.0;
        double tHigh = 1.0;
        if (dy != 0.0f) {
            const double ta = (static_cast<double>(py) - radius - y1) / dy;
            const double tb = (static_cast<double>(py) + radius - y1) / dy;
            tLow = std::max(0.0, std::min(ta, tb));
            tHigh = std::min(1.0, std::max(ta, tb));
            if (tLow > tHigh) continue;
        }
        // The columns are narrowed to the discs that reach this row. For (0, 0) to (10, 10) with
        // radius 1, row 5 has t from 0.4 to 0.6, so x from 4 to 6 and columns 3 to 7.
        const double xa = x1 + tLow * dx;
        const double xb = x1 + tHigh * dx;
        const int32_t left = std::max(left_, SaturateToInt32(std::ceil(std::min(xa, xb) - radius)));
        const int32_t right = std::min(left_ + width_ - 1, SaturateToInt32(std::floor(std::max(xa, xb) + radius)));
        uint8_t* row = alpha_.data() + static_cast<size_t>(py - top_) * static_cast<size_t>(width_);
        for (int32_t px = left; px <= right; ++px) {
            // The nearest disc is one of the two about the pixel's projection
            // onto the segment, and the disc alpha only falls with distance.
            const double t =
                ((px - static_cast<double>(x1)) * dx + (py - static_cast<double>(y1)) * dy) / lengthSquared;
            // With 7 steps, t = 0.5 gives k = 3 and tests discs 3 and 4; past the end k is 7 and
            // only the last disc is tested.
            const double k = std::clamp(std::floor(t * steps), 0.0, steps);
            float best = INFINITY;
            for (double i = k; i <= std::min(k + 1.0, steps); i += 1.0) {
                const auto ti = static_cast<float>(i / steps);
                const float ex = static_cast<float>(px) - (x1 + ti * dx);
                const float ey = static_cast<float>(py) - (y1 + ti * dy);
                best = std::min(best, std::sqrt(ex * ex + ey * ey));
            }
            uint8_t& cell = row[px - left_];
            const uint8_t a = disc.Alpha(best, alpha);
            // Taking the maximum makes segment order irrelevant. Skipping equal values also means
            // a cell is counted once for each strongest alpha, which the early return above relies
            // on.
            if (a <= cell) continue;
            cell = a;
            if (a == strongest_) ++strongestCells_;
        }
    }
}

void StrokeCoverage::CompositeInto(Layer& layer, const Rgba& color, std::span<const uint8_t> clip) const {
    // The width must match because cell indices are built from layerWidth_; for the height it is
    // enough that the covered rows fit.
    if (alpha_.empty() || static_cast<int64_t>(layer.Width) != layerWidth_ ||
        static_cast<int64_t>(top_) + height_ > static_cast<int64_t>(layer.Height))
        return;
    detail::CheckPixels(layer);
    const std::span<uint8_t> pixels(layer.Pixels);
    Rgba partial = color;
    for (int32_t y = 0; y < height_; ++y) {
        const uint8_t* row = alpha_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        const size_t base =
            static_cast<size_t>(top_ + y) * static_cast<size_t>(layerWidth_) + static_cast<size_t>(left_);
        for (int32_t x = 0; x < width_; ++x) {
            if (row[x] == 0) continue;
            const size_t index = base + static_cast<size_t>(x);
            // Pixels beyond the end of a short mask count as masked out, and any non-zero byte
            // lets the full alpha through.
            if (!clip.empty() && (index >= clip.size() || clip[index] == 0)) continue;
            // The cell replaces the colour's own alpha rather than scaling it, as AddSegment was
            // already given the stroke's alpha.
            partial[3] = row[x];
            detail::BlendPixelAt(pixels, index, partial);
        }
    }
}

}  // namespace zamo::vector
