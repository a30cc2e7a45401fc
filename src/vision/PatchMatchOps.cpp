/*
 * Fills the hole of a layer by matching small patches around hole pixels with patches that contain
 * no hole pixel. TeleaInpaint runs first so the hole has values to compare; each hole pixel then
 * draws random starting matches, and repeated passes improve them from neighbours and random
 * probes. After every pass ReconstructHole rewrites the hole in the working copy, which the next
 * pass compares against. Draws and passes run in a fixed sequential order, and only work that does
 * not depend on that order is spread over threads. The layer receives the result at the end.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "vision/InpaintInternal.h"
#include "vision/InpaintOps.h"

namespace zamo::PatchMatchOps {

namespace {

using InpaintDetail::Unreached;

// A fixed generator, so that a fill depends on its input only.
class Draws {
public:
    // Uniform in [0, n), n > 0.
    int64_t Below(int64_t n) { return static_cast<int64_t>(engine_() % static_cast<uint64_t>(n)); }
    // Uniform in [lo, hi].
    int64_t Between(int64_t lo, int64_t hi) { return lo + Below(hi - lo + 1); }

private:
    // The standard fixes the sequence of this engine. Below takes a plain remainder rather than a
    // library distribution, whose results may differ between standard libraries.
    std::mt19937_64 engine_{42};
};

// Work and Hole are references, so the vectors passed in must outlive this object. Work changes
// between passes; Hole must not change after BuildSums.
struct Synthesis {
    int64_t W, H, R;
    std::vector<uint8_t>& Work;
    const std::vector<uint8_t>& Hole;
    // Summed-area table of the hole flags, (W + 1) x (H + 1).
    std::vector<uint32_t> HoleSums;

    size_t At(int64_t x, int64_t y) const { return static_cast<size_t>(y * W + x); }
    bool IsHole(int64_t x, int64_t y) const { return Hole[At(x, y)] != 0; }

    void BuildSums() {
        // The extra first row and column stay zero, so a patch touching the top or left edge needs
        // no special case.
        HoleSums.assign(static_cast<size_t>((W + 1) * (H + 1)), 0);
        for (int64_t y = 0; y < H; ++y) {
            uint32_t row = 0;
            for (int64_t x = 0; x < W; ++x) {
                row += Hole[At(x, y)] ? 1 : 0;
                // Entry (x + 1, y + 1) counts the hole pixels in columns 0 to x of rows 0 to y:
                // the count above plus this row so far.
                HoleSums[static_cast<size_t>((y + 1) * (W + 1) + x + 1)] =
                    HoleSums[static_cast<size_t>(y * (W + 1) + x + 1)] + row;
            }
        }
    }
    // The patch centred on (x, y), wholly inside the image, holds no hole pixel.
    bool PatchKnown(int64_t x, int64_t y) const {
        const auto sum = [&](int64_t sx, int64_t sy) { return HoleSums[static_cast<size_t>(sy * (W + 1) + sx)]; };
        const int64_t x0 = x - R, y0 = y - R, x1 = x + R + 1, y1 = y + R + 1;
        // Four lookups whatever the radius. With R = 2 and x = 10 the columns are 8 to 12, taken
        // as sums at 13 and 8. The unsigned subtraction may wrap on the way, but adding the last
        // corner brings back the exact count.
        return sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0) == 0;
    }
    bool ValidSource(int64_t sx, int64_t sy) const {
        // The bounds come first because PatchKnown indexes the table without checking them.
        return sx >= R && sx < W - R && sy >= R && sy < H - R && PatchKnown(sx, sy);
    }
    // Squared RGB difference per patch pixel plus a small price for distance, which favours nearby
    // sources. If R = 1 and all nine pixels differ by 10 in one channel, the first part is 900 / 9
    // = 100; a source 50 pixels away adds 1. Alpha is ignored. Both patches must lie wholly inside
    // the image.
    float Cost(int64_t x, int64_t y, int64_t sx, int64_t sy) const {
        int64_t sum = 0;
        for (int64_t dy = -R; dy <= R; ++dy)
            for (int64_t dx = -R; dx <= R; ++dx) {
                const uint8_t* t = &Work[4 * At(x + dx, y + dy)];
                const uint8_t* s = &Work[4 * At(sx + dx, sy + dy)];
                for (size_t k = 0; k < 3; ++k) {
                    const int64_t d = int64_t{t[k]} - s[k];
                    sum += d * d;
                }
            }
        const int64_t side = 2 * R + 1;
        const int64_t d2 = (sx - x) * (sx - x) + (sy - y) * (sy - y);
        return static_cast<float>(sum) / static_cast<float>(side * side) + 0.02f * std::sqrt(static_cast<float>(d2));
    }
};

struct Box {
    // Both corners are inclusive, hence the + 1 in Width.
    int64_t X0, Y0, X1, Y1;
    int64_t Width() const { return X1 - X0 + 1; }
};

// Every hole pixel of the region takes the weighted mean of the votes of the
// matched patches that cover it. Each pixel gathers its votes from the
// patch centres around it in row-major order, the order in which a scatter
// over the centres would add them, so rows can be summed in parallel with
// the same floats; all votes are read before any pixel is written.
void ReconstructHole(Synthesis& s, const std::vector<NnfEntry>& field, const Box& region,
                     std::vector<uint8_t>& rebuilt) {
    const int64_t rw = region.Width();
    ParallelFor(region.Y0, region.Y1 + 1, [&](int64_t yBegin, int64_t yEnd) {
        for (int64_t y = yBegin; y < yEnd; ++y)
            for (int64_t x = region.X0; x <= region.X1; ++x) {
                if (!s.IsHole(x, y)) continue;
                float sum[4] = {0, 0, 0, 0}, weight = 0;
                for (int64_t cy = std::max(region.Y0, y - s.R); cy <= std::min(region.Y1, y + s.R); ++cy)
                    for (int64_t cx = std::max(region.X0, x - s.R); cx <= std::min(region.X1, x + s.R); ++cx) {
                        // Only hole pixels have a match in the field, so other centres cast no
                        // vote.
                        if (!s.IsHole(cx, cy)) continue;
                        const NnfEntry& e = field[static_cast<size_t>((cy - region.Y0) * rw + (cx - region.X0))];
                        // The pixel keeps its place within the patch: for x = 12, a centre at 10
                        // matched to column 40 votes with column 42.
                        const int64_t fx = e.X + (x - cx), fy = e.Y + (y - cy);
                        if (fy < 0 || fy >= s.H || fx < 0 || fx >= s.W) continue;
                        // Better matches count more: cost 0 weighs 1, cost 99 weighs 0.01. Adding
                        // 1 avoids a division by zero.
                        const float w = 1.0f / (e.Cost + 1.0f);
                        const uint8_t* from = &s.Work[4 * s.At(fx, fy)];
                        for (size_t k = 0; k < 4; ++k) sum[k] += w * static_cast<float>(from[k]);
                        weight += w;
                    }
                uint8_t* to = &rebuilt[4 * s.At(x, y)];
                // Written as a negation so that a NaN weight also ends here; the pixel then keeps
                // its present value.
                if (!(weight > 0)) {
                    std::copy_n(&s.Work[4 * s.At(x, y)], 4, to);
                    continue;
                }
                for (size_t k = 0; k < 4; ++k) to[k] = RoundToByte(sum[k] / weight);
            }
    });
    for (int64_t y = region.Y0; y <= region.Y1; ++y)
        for (int64_t x = region.X0; x <= region.X1; ++x)
            if (s.IsHole(x, y)) std::copy_n(&rebuilt[4 * s.At(x, y)], 4, &s.Work[4 * s.At(x, y)]);
}

}  // namespace

void PatchMatchInpaint(Layer& layer, std::span<const uint8_t> hole, int32_t patchRadius, int32_t iterations) {
    const size_t n = InpaintDetail::FillablePixels(layer, hole);
    if (n == 0 || patchRadius < 1) return;
    const int64_t w = layer.Width, h = layer.Height, r = patchRadius;
    // Starts inverted, so the first hole pixel sets all four sides and an X1 still at -1 means
    // that there is none.
    Box bounds{w, h, -1, -1};
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            if (hole[static_cast<size_t>(y * w + x)]) {
                bounds.X0 = std::min(bounds.X0, x);
                bounds.X1 = std::max(bounds.X1, x);
                bounds.Y0 = std::min(bounds.Y0, y);
                bounds.Y1 = std::max(bounds.Y1, y);
            }
    if (bounds.X1 < 0) return;
    const std::vector<uint8_t> mask(hole.begin(), hole.end());
    // The early returns further down leave the layer as this call left it, so it has to come
    // before them.
    InpaintOps::TeleaInpaint(layer, mask, std::max<int32_t>(3, patchRadius));
    std::vector<uint8_t> work = InpaintDetail::CopyPixels(layer, n);
    Synthesis s{w, h, r, work, mask, {}};
    s.BuildSums();

    std::vector<std::pair<int64_t, int64_t>> candidates;
    // The margin is the extent of the hole but at least 80: a hole from column 100 to 299 searches
    // 199 columns to either side.
    const int64_t mx = std::max<int64_t>(80, bounds.X1 - bounds.X0), my = std::max<int64_t>(80, bounds.Y1 - bounds.Y0);
    for (int64_t y = std::max(r + 1, bounds.Y0 - my); y <= std::min(h - r - 2, bounds.Y1 + my); y += 2)
        for (int64_t x = std::max(r + 1, bounds.X0 - mx); x <= std::min(w - r - 2, bounds.X1 + mx); x += 2)
            if (s.PatchKnown(x, y)) candidates.emplace_back(x, y);
    // A coarse grid over the whole image adds distant sources: a longer side of 4096 gives a step
    // of 32, one of 800 stays at 8. A centre found by both scans is listed twice and is simply
    // drawn more often.
    const int64_t step = std::max<int64_t>(8, std::max(w, h) / 128);
    for (int64_t y = r + 1; y < h - r - 1; y += step)
        for (int64_t x = r + 1; x < w - r - 1; x += step)
            if (s.PatchKnown(x, y)) candidates.emplace_back(x, y);
    if (candidates.empty()) return;
    // Clipped so that the patch around every target pixel fits in the image, as Cost requires.
    // Hole pixels within r of the border get no match and keep the value they already have in
    // work.
    const Box region{std::max(r, bounds.X0), std::max(r, bounds.Y0), std::min(bounds.X1, w - r - 1),
                     std::min(bounds.Y1, h - r - 1)};
    if (region.X1 < region.X0 || region.Y1 < region.Y0) return;

    // Created anew for each call, so earlier fills do not affect this one.
    Draws draws;
    const int64_t rw = region.Width();
    std::vector<NnfEntry> field(static_cast<size_t>(rw * (region.Y1 - region.Y0 + 1)));
    const auto entry = [&](int64_t x, int64_t y) -> NnfEntry& {
        return field[static_cast<size_t>((y - region.Y0) * rw + (x - region.X0))];
    };
    // The starting matches: the draws in row-major order, then their costs
    // by rows in parallel.
    constexpr int tries = 5;
    // Drawn before the parallel part, since a shared generator would make the result depend on
    // thread timing.
    std::vector<uint32_t> starts;
    for (int64_t y = region.Y0; y <= region.Y1; ++y)
        for (int64_t x = region.X0; x <= region.X1; ++x)
            if (s.IsHole(x, y))
                for (int attempt = 0; attempt < tries; ++attempt)
                    starts.push_back(static_cast<uint32_t>(draws.Below(int64_t(candidates.size()))));
    // Tells each row where its draws begin, so rows can run independently. Rows with 2, 0 and 3
    // holes give 0, 10, 10, 25.
    std::vector<size_t> rowStart(static_cast<size_t>(region.Y1 - region.Y0 + 2), 0);
    for (int64_t y = region.Y0; y <= region.Y1; ++y) {
        size_t holes = 0;
        for (int64_t x = region.X0; x <= region.X1; ++x) holes += s.IsHole(x, y) ? 1 : 0;
        rowStart[size_t(y - region.Y0 + 1)] = rowStart[size_t(y - region.Y0)] + holes * tries;
    }
    ParallelFor(region.Y0, region.Y1 + 1, [&](int64_t yBegin, int64_t yEnd) {
        for (int64_t y = yBegin; y < yEnd; ++y) {
            size_t next = rowStart[size_t(y - region.Y0)];
            for (int64_t x = region.X0; x <= region.X1; ++x) {
                if (!s.IsHole(x, y)) continue;
                NnfEntry best{0, 0, Unreached};
                for (int attempt = 0; attempt < tries; ++attempt) {
                    const auto& [cx, cy] = candidates[starts[next++]];
                    // The strict comparison keeps the earlier draw on a tie.
                    if (const float cost = s.Cost(x, y, cx, cy); cost < best.Cost)
                        best = {static_cast<int32_t>(cx), static_cast<int32_t>(cy), cost};
                }
                entry(x, y) = best;
            }
        }
    });
    std::vector<uint8_t> rebuilt(work.size());
    const float reach0 = static_cast<float>(std::max(w, h)) * 0.5f;
    // At least two passes, so that both scan directions take place.
    const int32_t passes = std::max<int32_t>(2, iterations);
    for (int32_t pass = 0; pass < passes; ++pass) {
        const bool forward = pass % 2 == 0;
        // Stays sequential: each pixel uses matches updated earlier in the same pass, and the
        // random draws must come in a fixed order.
        for (int64_t row = 0; row <= region.Y1 - region.Y0; ++row) {
            const int64_t y = forward ? region.Y0 + row : region.Y1 - row;
            for (int64_t col = 0; col < rw; ++col) {
                const int64_t x = forward ? region.X0 + col : region.X1 - col;
                if (!s.IsHole(x, y)) continue;
                NnfEntry e = entry(x, y);
                const auto tryMatch = [&](int64_t sx, int64_t sy) {
                    if (!s.ValidSource(sx, sy)) return;
                    if (const float cost = s.Cost(x, y, sx, sy); cost < e.Cost)
                        e = {static_cast<int32_t>(sx), static_cast<int32_t>(sy), cost};
                };
                if (forward) {
                    // Neighbouring pixels tend to have neighbouring sources, so the neighbour's
                    // match is shifted by one: if the left pixel matches (40, 7), this one tries
                    // (41, 7). A forward pass looks left and up, a backward pass right and down,
                    // which are the pixels already visited. A neighbour outside the hole has no
                    // match to offer.
                    if (x > region.X0 && s.IsHole(x - 1, y)) tryMatch(entry(x - 1, y).X + 1, entry(x - 1, y).Y);
                    if (y > region.Y0 && s.IsHole(x, y - 1)) tryMatch(entry(x, y - 1).X, entry(x, y - 1).Y + 1);
                } else {
                    if (x < region.X1 && s.IsHole(x + 1, y)) tryMatch(entry(x + 1, y).X - 1, entry(x + 1, y).Y);
                    if (y < region.Y1 && s.IsHole(x, y + 1)) tryMatch(entry(x, y + 1).X, entry(x, y + 1).Y - 1);
                }
                // Random search around the best match so far, halving the reach each time: a
                // longer side of 1000 tries 500, 250 and so on to 1.95, nine probes. When a probe
                // wins, the next one is centred on it.
                for (float reach = reach0; reach >= 1.0f; reach *= 0.5f) {
                    const int64_t xlo = std::max(r, SaturatingCast<int64_t>(static_cast<float>(e.X) - reach));
                    const int64_t xhi = std::min(SaturatingCast<int64_t>(static_cast<float>(e.X) + reach), w - r - 1);
                    const int64_t ylo = std::max(r, SaturatingCast<int64_t>(static_cast<float>(e.Y) - reach));
                    const int64_t yhi = std::min(SaturatingCast<int64_t>(static_cast<float>(e.Y) + reach), h - r - 1);
                    // Between needs a range that is not empty.
                    if (xhi < xlo || yhi < ylo) continue;
                    const int64_t sx = draws.Between(xlo, xhi);
                    const int64_t sy = draws.Between(ylo, yhi);
                    // The range is already clamped to centres whose patch fits, so the bounds test
                    // of ValidSource is not needed.
                    if (!s.PatchKnown(sx, sy)) continue;
                    if (const float cost = s.Cost(x, y, sx, sy); cost < e.Cost)
                        e = {static_cast<int32_t>(sx), static_cast<int32_t>(sy), cost};
                }
                // Stored at once, because the next pixels of this scan propagate from it.
                entry(x, y) = e;
            }
        }
        // Comes after the full scan, so all costs within one pass are measured against the same
        // working pixels.
        ReconstructHole(s, field, region, rebuilt);
    }
    // The working pixels are moved out, and s still refers to that vector, so nothing may use s
    // after this.
    InpaintDetail::ReplacePixels(layer, std::move(work));
}

}  // namespace zamo::PatchMatchOps
