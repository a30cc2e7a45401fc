#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/Numerics.h"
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
    std::mt19937_64 engine_{42};
};

struct Synthesis {
    int64_t W, H, R;
    std::vector<uint8_t>& Work;
    const std::vector<uint8_t>& Hole;
    // Summed-area table of the hole flags, (W + 1) x (H + 1).
    std::vector<uint32_t> HoleSums;

    size_t At(int64_t x, int64_t y) const { return static_cast<size_t>(y * W + x); }
    bool IsHole(int64_t x, int64_t y) const { return Hole[At(x, y)] != 0; }

    void BuildSums() {
        HoleSums.assign(static_cast<size_t>((W + 1) * (H + 1)), 0);
        for (int64_t y = 0; y < H; ++y) {
            uint32_t row = 0;
            for (int64_t x = 0; x < W; ++x) {
                row += Hole[At(x, y)] ? 1 : 0;
                HoleSums[static_cast<size_t>((y + 1) * (W + 1) + x + 1)] =
                    HoleSums[static_cast<size_t>(y * (W + 1) + x + 1)] + row;
            }
        }
    }
    // The patch centred on (x, y), wholly inside the image, holds no hole pixel.
    bool PatchKnown(int64_t x, int64_t y) const {
        const auto sum = [&](int64_t sx, int64_t sy) { return HoleSums[static_cast<size_t>(sy * (W + 1) + sx)]; };
        const int64_t x0 = x - R, y0 = y - R, x1 = x + R + 1, y1 = y + R + 1;
        return sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0) == 0;
    }
    bool ValidSource(int64_t sx, int64_t sy) const {
        return sx >= R && sx < W - R && sy >= R && sy < H - R && PatchKnown(sx, sy);
    }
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
    int64_t X0, Y0, X1, Y1;
    int64_t Width() const { return X1 - X0 + 1; }
};

void ReconstructHole(Synthesis& s, const std::vector<NnfEntry>& field, const Box& region, const Box& bounds,
                     std::vector<float> (&votes)[5]) {
    for (auto& plane : votes) std::fill(plane.begin(), plane.end(), 0.0f);
    const int64_t bw = bounds.Width();
    for (int64_t y = region.Y0; y <= region.Y1; ++y)
        for (int64_t x = region.X0; x <= region.X1; ++x) {
            if (!s.IsHole(x, y)) continue;
            const NnfEntry& e = field[static_cast<size_t>((y - region.Y0) * region.Width() + (x - region.X0))];
            const float w = 1.0f / (e.Cost + 1.0f);
            for (int64_t dy = -s.R; dy <= s.R; ++dy) {
                if (y + dy < 0 || y + dy >= s.H || e.Y + dy < 0 || e.Y + dy >= s.H) continue;
                for (int64_t dx = -s.R; dx <= s.R; ++dx) {
                    if (x + dx < 0 || x + dx >= s.W || !s.IsHole(x + dx, y + dy) || e.X + dx < 0 || e.X + dx >= s.W)
                        continue;
                    const uint8_t* from = &s.Work[4 * s.At(e.X + dx, e.Y + dy)];
                    const auto at = static_cast<size_t>((y + dy - bounds.Y0) * bw + (x + dx - bounds.X0));
                    for (size_t k = 0; k < 4; ++k) votes[k][at] += w * static_cast<float>(from[k]);
                    votes[4][at] += w;
                }
            }
        }
    for (int64_t y = region.Y0; y <= region.Y1; ++y)
        for (int64_t x = region.X0; x <= region.X1; ++x) {
            if (!s.IsHole(x, y)) continue;
            const auto at = static_cast<size_t>((y - bounds.Y0) * bw + (x - bounds.X0));
            const float weight = votes[4][at];
            if (!(weight > 0)) continue;
            uint8_t* to = &s.Work[4 * s.At(x, y)];
            for (size_t k = 0; k < 4; ++k) to[k] = RoundToByte(votes[k][at] / weight);
        }
}

}  // namespace

void PatchMatchInpaint(Layer& layer, std::span<const uint8_t> hole, int32_t patchRadius, int32_t iterations) {
    const size_t n = InpaintDetail::FillablePixels(layer, hole);
    if (n == 0 || patchRadius < 1) return;
    const int64_t w = layer.Width, h = layer.Height, r = patchRadius;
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
    InpaintOps::TeleaInpaint(layer, mask, std::max<int32_t>(3, patchRadius));
    std::vector<uint8_t> work = InpaintDetail::CopyPixels(layer, n);
    Synthesis s{w, h, r, work, mask, {}};
    s.BuildSums();

    std::vector<std::pair<int64_t, int64_t>> candidates;
    const int64_t mx = std::max<int64_t>(80, bounds.X1 - bounds.X0), my = std::max<int64_t>(80, bounds.Y1 - bounds.Y0);
    for (int64_t y = std::max(r + 1, bounds.Y0 - my); y <= std::min(h - r - 2, bounds.Y1 + my); y += 2)
        for (int64_t x = std::max(r + 1, bounds.X0 - mx); x <= std::min(w - r - 2, bounds.X1 + mx); x += 2)
            if (s.PatchKnown(x, y)) candidates.emplace_back(x, y);
    const int64_t step = std::max<int64_t>(8, std::max(w, h) / 128);
    for (int64_t y = r + 1; y < h - r - 1; y += step)
        for (int64_t x = r + 1; x < w - r - 1; x += step)
            if (s.PatchKnown(x, y)) candidates.emplace_back(x, y);
    if (candidates.empty()) return;
    const Box region{std::max(r, bounds.X0), std::max(r, bounds.Y0), std::min(bounds.X1, w - r - 1),
                     std::min(bounds.Y1, h - r - 1)};
    if (region.X1 < region.X0 || region.Y1 < region.Y0) return;

    Draws draws;
    const int64_t rw = region.Width();
    std::vector<NnfEntry> field(static_cast<size_t>(rw * (region.Y1 - region.Y0 + 1)));
    const auto entry = [&](int64_t x, int64_t y) -> NnfEntry& {
        return field[static_cast<size_t>((y - region.Y0) * rw + (x - region.X0))];
    };
    for (int64_t y = region.Y0; y <= region.Y1; ++y)
        for (int64_t x = region.X0; x <= region.X1; ++x) {
            if (!s.IsHole(x, y)) continue;
            NnfEntry best{0, 0, Unreached};
            for (int attempt = 0; attempt < 5; ++attempt) {
                const auto& [cx, cy] = candidates[static_cast<size_t>(draws.Below(int64_t(candidates.size())))];
                if (const float cost = s.Cost(x, y, cx, cy); cost < best.Cost)
                    best = {static_cast<int32_t>(cx), static_cast<int32_t>(cy), cost};
            }
            entry(x, y) = best;
        }
    std::vector<float> votes[5];
    for (auto& plane : votes) plane.resize(static_cast<size_t>(bounds.Width() * (bounds.Y1 - bounds.Y0 + 1)));
    const float reach0 = static_cast<float>(std::max(w, h)) * 0.5f;
    const int32_t passes = std::max<int32_t>(2, iterations);
    for (int32_t pass = 0; pass < passes; ++pass) {
        const bool forward = pass % 2 == 0;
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
                    if (x > region.X0 && s.IsHole(x - 1, y)) tryMatch(entry(x - 1, y).X + 1, entry(x - 1, y).Y);
                    if (y > region.Y0 && s.IsHole(x, y - 1)) tryMatch(entry(x, y - 1).X, entry(x, y - 1).Y + 1);
                } else {
                    if (x < region.X1 && s.IsHole(x + 1, y)) tryMatch(entry(x + 1, y).X - 1, entry(x + 1, y).Y);
                    if (y < region.Y1 && s.IsHole(x, y + 1)) tryMatch(entry(x, y + 1).X, entry(x, y + 1).Y - 1);
                }
                for (float reach = reach0; reach >= 1.0f; reach *= 0.5f) {
                    const int64_t xlo = std::max(r, SaturatingCast<int64_t>(static_cast<float>(e.X) - reach));
                    const int64_t xhi = std::min(SaturatingCast<int64_t>(static_cast<float>(e.X) + reach), w - r - 1);
                    const int64_t ylo = std::max(r, SaturatingCast<int64_t>(static_cast<float>(e.Y) - reach));
                    const int64_t yhi = std::min(SaturatingCast<int64_t>(static_cast<float>(e.Y) + reach), h - r - 1);
                    if (xhi < xlo || yhi < ylo) continue;
                    const int64_t sx = draws.Between(xlo, xhi);
                    const int64_t sy = draws.Between(ylo, yhi);
                    if (!s.PatchKnown(sx, sy)) continue;
                    if (const float cost = s.Cost(x, y, sx, sy); cost < e.Cost)
                        e = {static_cast<int32_t>(sx), static_cast<int32_t>(sy), cost};
                }
                entry(x, y) = e;
            }
        }
        ReconstructHole(s, field, region, bounds, votes);
    }
    InpaintDetail::ReplacePixels(layer, std::move(work));
}

}  // namespace zamo::PatchMatchOps
