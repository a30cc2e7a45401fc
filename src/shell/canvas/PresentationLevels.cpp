/*
 * Builds a chain of half-size pictures on demand and repairs just the parts that fell behind. Each
 * request first compares the picture's size and generation with the remembered ones, which either
 * drops the chain or widens every level's stale rectangle. It then walks from level 1 down to the
 * wanted level, since each level is reduced from the one before it. Deeper levels keep their stale
 * rectangles until they are asked for.
 */
#include "shell/canvas/PresentationLevels.h"

#include <algorithm>
#include <cmath>

#include "core/Parallel.h"

namespace zamo {
namespace {

constexpr int MaxLevel = 30;

// Rounds up so an odd last row or column keeps a pixel of its own: 5 gives 3, and 1 stays 1.
// Adding the remainder separately avoids the overflow that side + 1 could have.
uint32_t Halved(uint32_t side) { return side / 2 + side % 2; }

// Writes the level's pixels inside `r` (level pixels) as the means of the
// 2 x 2 blocks of the picture one step up, `source` (sw x sh). The
// presentation itself is straight alpha: its colours are weighted by their
// alpha on the way, so a transparent pixel's colour adds nothing.
void Reduce(std::span<const uint8_t> source, uint32_t sw, uint32_t sh, bool straight, std::vector<uint8_t>& level,
            uint32_t lw, PreviewDirtyRegion r) {
    const size_t sourceStride = size_t{sw} * 4;
    const size_t levelStride = size_t{lw} * 4;
    const auto rows = [&](int64_t first, int64_t last) {
        for (auto y = static_cast<uint32_t>(first); y < static_cast<uint32_t>(last); ++y) {
            // The last row of an odd height has one source row: sh = 5 and y = 2 leave 1. The
            // subtraction is unsigned, so y must stay below the halved height, which the caller's
            // clamped region ensures.
            const uint32_t ny = std::min<uint32_t>(2, sh - 2 * y);
            uint8_t* out = level.data() + y * levelStride + size_t{r.X0} * 4;
            for (uint32_t x = r.X0; x < r.X1; ++x, out += 4) {
                const uint32_t nx = std::min<uint32_t>(2, sw - 2 * x);
                const uint32_t n = nx * ny;
                uint32_t sum[4] = {0, 0, 0, 0};
                for (uint32_t dy = 0; dy < ny; ++dy) {
                    const uint8_t* in = source.data() + (2 * y + dy) * sourceStride + size_t{2 * x} * 4;
                    for (uint32_t dx = 0; dx < nx; ++dx, in += 4) {
                        const uint32_t a = in[3];
                        const uint32_t weight = straight ? a : 1;
                        sum[0] += in[0] * weight;
                        sum[1] += in[1] * weight;
                        sum[2] += in[2] * weight;
                        sum[3] += a;
                    }
                }
                // Rounded to nearest; a weighted colour never rounds above its alpha.
                const uint32_t colour = straight ? n * 255 : n;
                for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sum[c] + colour / 2) / colour);
                out[3] = static_cast<uint8_t>((sum[3] + n / 2) / n);
            }
        }
    };
    const int64_t width = std::max<int64_t>(1, r.X1 - r.X0);
    // Each row writes its own part of the level and just reads the source, so rows do not depend
    // on each other. The last argument falls as the region widens, 32 for a width of 512, and both
    // floors of 1 keep it and the divisor above zero.
    ParallelFor(r.Y0, r.Y1, rows, std::max<int64_t>(1, 16384 / width));
}

}  // namespace

int PresentationLevels::LevelFor(double zoom) {
    // The negated test also catches NaN, which would pass a plain zoom <= 0.
    if (!(zoom > 0) || !std::isfinite(zoom) || zoom >= 1) return 0;
    // Adding 0.5 before the floor rounds the exponent to the nearest level: zoom 0.3 gives 1.74 +
    // 0.5, so level 2.
    return std::clamp(static_cast<int>(std::floor(std::log2(1 / zoom) + 0.5)), 0, MaxLevel);
}

void PresentationLevels::Clear() {
    levels_.clear();
    width_ = height_ = 0;
    generation_ = -1;
}

void PresentationLevels::Follow(const PresentationBitmap& bitmap, int64_t generation,
                                const ChangedSince& changedSince) {
    if (bitmap.Width != width_ || bitmap.Height != height_) {
        Clear();
        width_ = bitmap.Width;
        height_ = bitmap.Height;
        generation_ = generation;
        return;
    }
    if (generation == generation_) return;
    const std::optional<PreviewDirtyRegion> changed =
        generation_ >= 0 && changedSince ? changedSince(generation_) : std::nullopt;
    const PreviewDirtyRegion whole{0, 0, width_, height_};
    // Joining keeps the area a level still owed from earlier generations. Without a known change
    // area the whole picture counts as stale.
    for (Stored& level : levels_) level.Stale = changed ? level.Stale.Joined(*changed) : whole;
    generation_ = generation;
}

PresentationLevels::Level PresentationLevels::Get(const PresentationBitmap& bitmap, int64_t generation, int level,
                                                  const ChangedSince& changedSince) {
    // Must come before the walk, which trusts the sizes and stale rectangles set here.
    Follow(bitmap, generation, changedSince);
    level = std::clamp(level, 1, MaxLevel);
    if (width_ == 0 || height_ == 0 || bitmap.Pixels.size() < size_t{width_} * height_ * 4) return {};
    for (int j = 1; j <= level; ++j) {
        const bool first = j == 1;
        const std::span<const uint8_t> source =
            first ? std::span<const uint8_t>(std::as_const(bitmap.Pixels)) : levels_[j - 2].Pixels;
        const uint32_t sw = first ? width_ : levels_[j - 2].Width;
        const uint32_t sh = first ? height_ : levels_[j - 2].Height;
        if (levels_.size() < static_cast<size_t>(j)) {
            Stored made;
            made.Width = Halved(sw);
            made.Height = Halved(sh);
            made.Pixels.resize(size_t{made.Width} * made.Height * 4);
            made.Stale = {0, 0, width_, height_};
            // The span in source outlives a regrowth of levels_ because a moved vector keeps its
            // heap buffer; a Stored that had to be copied would leave it dangling.
            levels_.push_back(std::move(made));
        }
        Stored& stored = levels_[j - 1];
        if (stored.Stale.PixelCount() == 0) continue;
        // The level's pixels that hold any stale picture pixel.
        const PreviewDirtyRegion& s = stored.Stale;
        const uint64_t block = uint64_t{1} << j;
        // Starts round down and ends round up, so partly touched blocks are redone: at j = 2,
        // columns 5 to 9 become level columns 1 to 3, end excluded. The 64-bit block keeps the
        // rounding sum from wrapping.
        const PreviewDirtyRegion region{
            static_cast<uint32_t>(s.X0 >> j), static_cast<uint32_t>(s.Y0 >> j),
            static_cast<uint32_t>(std::min<uint64_t>(stored.Width, (s.X1 + block - 1) >> j)),
            static_cast<uint32_t>(std::min<uint64_t>(stored.Height, (s.Y1 + block - 1) >> j))};
        if (region.PixelCount() > 0) Reduce(source, sw, sh, first, stored.Pixels, stored.Width, region);
        stored.Stale = {};
    }
    const Stored& chosen = levels_[level - 1];
    // The span points into this object's storage, so a later Get or Clear can overwrite or free
    // it.
    return {chosen.Pixels, chosen.Width, chosen.Height};
}

}  // namespace zamo
