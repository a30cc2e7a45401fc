/*
 * Fills the flagged pixels of a layer with patches copied from its known parts, then blends the
 * result. CriminisiInpaintWithRadius works on its own copies and repeats one round until no hole
 * pixel borders a known one: score the front of the hole, pick the best target, find a matching
 * source window, copy it and clear the filled flags. The Exemplar methods read those same copies
 * by reference, so a round sees what earlier rounds filled and may use it as source. PoissonRefine
 * runs last, with the untouched mask, and the layer's pixels are replaced once at the end.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/Numerics.h"
#include "vision/InpaintInternal.h"
#include "vision/InpaintOps.h"

namespace zamo::InpaintOps {

namespace {

using InpaintDetail::Unreached;

// The working state of one exemplar fill.
struct Exemplar {
    int64_t W, H, R;
    // These refer to buffers owned by CriminisiInpaintWithRadius, whose loop writes to them
    // between calls; they must outlive this struct.
    std::vector<uint8_t>& Px;
    std::vector<uint8_t>& Hole;
    std::vector<float>& Confidence;

    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < W && y < H; }
    size_t At(int64_t x, int64_t y) const { return static_cast<size_t>(y * W + x); }
    // No bounds check: x and y must already be inside the image, which is why Lum and M test
    // Inside first.
    bool IsHole(int64_t x, int64_t y) const { return Hole[At(x, y)] != 0; }

    // Minus one stands for outside the image or still a hole; a real luminance is never below 0,
    // so the sign is enough to tell them apart.
    float Lum(int64_t x, int64_t y) const {
        if (!Inside(x, y) || IsHole(x, y)) return -1.0f;
        const uint8_t* p = &Px[4 * At(x, y)];
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
    float M(int64_t x, int64_t y) const { return Inside(x, y) && IsHole(x, y) ? 1.0f : 0.0f; }

    // The sum covers the window clipped to the image, but area is that of the full window, so
    // pixels near the image edge score lower. With radius 4 area is 81; a hole pixel in a corner
    // sees 25 pixels, at most 24 of them known, and reaches at most 24 / 81, about 0.30.
    float ConfTerm(int64_t px, int64_t py, float area) const {
        float sum = 0;
        for (int64_t y = std::max<int64_t>(0, py - R); y <= std::min(H - 1, py + R); ++y)
            for (int64_t x = std::max<int64_t>(0, px - R); x <= std::min(W - 1, px + R); ++x)
                if (!IsHole(x, y)) sum += Confidence[At(x, y)];
        return sum / area;
    }

    // Takes the strongest luminance gradient among the known pixels of the 3 x 3 block, turns it
    // by 90 degrees to run along the edge, and measures how squarely that meets the hole's border.
    // A gradient of (0, 100) with normal (1, 0) gives 100 / 255, about 0.39; a gradient of (100,
    // 0) gives 0, as that edge runs along the border.
    float DataTerm(int64_t px, int64_t py) const {
        float gx = 0, gy = 0, strongest = -1;
        for (int64_t qy = py - 1; qy <= py + 1; ++qy)
            for (int64_t qx = px - 1; qx <= px + 1; ++qx) {
                const float centre = Lum(qx, qy);
                if (centre < 0) continue;
                const auto at = [&](int64_t x, int64_t y) {
                    const float v = Lum(x, y);
                    // An unknown neighbour borrows the centre's value, so the rim of the hole does
                    // not itself count as an edge.
                    return v < 0 ? centre : v;
                };
                const float ax = (at(qx + 1, qy) - at(qx - 1, qy)) * 0.5f;
                const float ay = (at(qx, qy + 1) - at(qx, qy - 1)) * 0.5f;
                if (ax * ax + ay * ay > strongest) {
                    strongest = ax * ax + ay * ay;
                    gx = ax;
                    gy = ay;
                }
            }
        const float nx = M(px + 1, py) - M(px - 1, py), ny = M(px, py + 1) - M(px, py - 1);
        // Equal flags on both sides, as across a hole one pixel wide, make the normal zero; the
        // floor keeps the division defined and the term becomes 0.
        const float len = std::max(std::sqrt(nx * nx + ny * ny), 1e-8f);
        return std::fabs((nx / len) * -gy + (ny / len) * gx) / 255.0f;
    }

    bool PatchAllKnown(int64_t cx, int64_t cy) const {
        if (cx - R < 0 || cy - R < 0 || cx + R >= W || cy + R >= H) return false;
        for (int64_t y = cy - R; y <= cy + R; ++y)
            for (int64_t x = cx - R; x <= cx + R; ++x)
                if (IsHole(x, y)) return false;
        return true;
    }

    // The source centre must have passed PatchAllKnown, since its window is read without bounds
    // checks. Alpha is not compared. A difference of 10 in one channel at every compared pixel
    // gives 100, however many were compared.
    float PatchSsd(int64_t tx, int64_t ty, int64_t sx, int64_t sy) const {
        int64_t sum = 0, compared = 0;
        for (int64_t dy = -R; dy <= R; ++dy)
            for (int64_t dx = -R; dx <= R; ++dx) {
                if (!Inside(tx + dx, ty + dy) || IsHole(tx + dx, ty + dy)) continue;
                const uint8_t* t = &Px[4 * At(tx + dx, ty + dy)];
                const uint8_t* s = &Px[4 * At(sx + dx, sy + dy)];
                for (size_t k = 0; k < 3; ++k) {
                    const int64_t d = int64_t{t[k]} - s[k];
                    sum += d * d;
                }
                ++compared;
            }
        // Unreached is not below the starting best in FindSource, so a target with nothing to
        // compare finds no source.
        return compared == 0 ? Unreached : static_cast<float>(sum) / static_cast<float>(compared);
    }

    // Tries random windows first, then walks from the best one to better neighbours, and falls
    // back to a regular grid when no draw gave a match. If the grid gives none either, the fill
    // uses BoundaryAvg.
    std::optional<std::pair<int64_t, int64_t>> FindSource(int64_t tx, int64_t ty, Lcg& lcg) const {
        // A full window needs 2 R + 1 pixels each way; past this test the ranges given to Below
        // are at least 1.
        if (W <= 2 * R || H <= 2 * R) return std::nullopt;
        std::vector<std::pair<int64_t, int64_t>> candidates;
        // The limit on draws ends the search when the hole leaves few or no whole windows.
        for (int draw = 0; draw < 10000 && candidates.size() < 1000; ++draw) {
            const int64_t x = R + static_cast<int64_t>(lcg.Below(static_cast<uint64_t>(W - 2 * R)));
            const int64_t y = R + static_cast<int64_t>(lcg.Below(static_cast<uint64_t>(H - 2 * R)));
            if (PatchAllKnown(x, y)) candidates.emplace_back(x, y);
        }
        float best = Unreached;
        std::optional<std::pair<int64_t, int64_t>> found;
        for (const auto& [x, y] : candidates)
            if (const float d = PatchSsd(tx, ty, x, y); d < best) {
                best = d;
                found = {x, y};
            }
        if (found) {
            // The centre moves as soon as a neighbour is better, so later offsets of the same pass
            // start from the new place.
            for (int pass = 0; pass < 5; ++pass) {
                bool improved = false;
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const int64_t x = found->first + dx, y = found->second + dy;
                        if (!PatchAllKnown(x, y)) continue;
                        if (const float d = PatchSsd(tx, ty, x, y); d < best) {
                            best = d;
                            found = {x, y};
                            improved = true;
                        }
                    }
                if (!improved) break;
            }
            return found;
        }
        // Radius 4 visits centres 4, 8, 12 and so on; the minimum of 2 keeps radius 0 from giving
        // a step of 0 and an endless loop.
        const int64_t step = std::max<int64_t>(R, 2);
        for (int64_t y = R; y < H - R; y += step)
            for (int64_t x = R; x < W - R; x += step)
                if (PatchAllKnown(x, y))
                    if (const float d = PatchSsd(tx, ty, x, y); d < best) {
                        best = d;
                        found = {x, y};
                    }
        return found;
    }

    // The mean colour of the known pixels of the target's window, or mid-grey.
    std::array<uint8_t, 3> BoundaryAvg(int64_t tx, int64_t ty) const {
        int64_t sum[3] = {0, 0, 0}, count = 0;
        for (int64_t y = std::max<int64_t>(0, ty - R); y <= std::min(H - 1, ty + R); ++y)
            for (int64_t x = std::max<int64_t>(0, tx - R); x <= std::min(W - 1, tx + R); ++x) {
                if (IsHole(x, y)) continue;
                for (size_t k = 0; k < 3; ++k) sum[k] += Px[4 * At(x, y) + k];
                ++count;
            }
        // A front pixel has a known neighbour, so this happens only with radius 0, where the
        // window is the target alone.
        if (count == 0) return {128, 128, 128};
        return {static_cast<uint8_t>(sum[0] / count), static_cast<uint8_t>(sum[1] / count),
                static_cast<uint8_t>(sum[2] / count)};
    }
};

}  // namespace

void CriminisiInpaintWithRadius(Layer& layer, std::span<const uint8_t> hole, int32_t radius) {
    const size_t n = InpaintDetail::FillablePixels(layer, hole);
    // A negative radius would make windows that fill nothing, and the fill
    // would never end.
    if (n == 0 || radius < 0) return;
    const int64_t w = layer.Width, h = layer.Height, r = radius;
    // The box starts inverted, so maxX stays -1 when nothing is flagged. Later rounds scan only
    // this box, which is enough because flags are cleared and never set.
    int64_t minX = w, minY = h, maxX = -1, maxY = -1;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            if (hole[static_cast<size_t>(y * w + x)]) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) return;
    std::vector<uint8_t> px = InpaintDetail::CopyPixels(layer, n);
    std::vector<uint8_t> open(hole.begin(), hole.end());
    std::vector<float> confidence(n);
    for (size_t i = 0; i < n; ++i) confidence[i] = open[i] ? 0.0f : 1.0f;
    Exemplar fill{w, h, r, px, open, confidence};
    Lcg lcg;
    const auto area = static_cast<float>((2 * r + 1) * (2 * r + 1));
    std::vector<std::pair<int64_t, int64_t>> front;
    // Each round clears at least the target's flag, so the loop ends. A mask covering the whole
    // image has no front, and its pixels go on unfilled.
    for (;;) {
        front.clear();
        for (int64_t y = minY; y <= maxY; ++y)
            for (int64_t x = minX; x <= maxX; ++x) {
                if (!fill.IsHole(x, y)) continue;
                if ((x > 0 && !fill.IsHole(x - 1, y)) || (x < w - 1 && !fill.IsHole(x + 1, y)) ||
                    (y > 0 && !fill.IsHole(x, y - 1)) || (y < h - 1 && !fill.IsHole(x, y + 1)))
                    front.emplace_back(x, y);
            }
        if (front.empty()) break;
        float bestPriority = -std::numeric_limits<float>::infinity();
        std::pair<int64_t, int64_t> target = front.front();
        float targetConfidence = 0;
        for (const auto& [x, y] : front) {
            const float c = fill.ConfTerm(x, y, area);
            // The floor lets confidence still rank pixels in flat areas, where the data term is 0;
            // without it they would tie and the first in row order would win.
            const float priority = c * std::max(fill.DataTerm(x, y), 0.001f);
            if (priority > bestPriority) {
                bestPriority = priority;
                target = {x, y};
                targetConfidence = c;
            }
        }
        const auto [tx, ty] = target;
        const std::optional<std::pair<int64_t, int64_t>> source = fill.FindSource(tx, ty, lcg);
        // Taken before any flag of this round is cleared, so freshly written pixels do not enter
        // the average.
        const std::array<uint8_t, 3> average = source ? std::array<uint8_t, 3>{} : fill.BoundaryAvg(tx, ty);
        for (int64_t dy = -r; dy <= r; ++dy)
            for (int64_t dx = -r; dx <= r; ++dx) {
                const int64_t x = tx + dx, y = ty + dy;
                // Only open pixels are written and the source window has none, so copying cannot
                // alter its own source.
                if (!fill.Inside(x, y) || !fill.IsHole(x, y)) continue;
                uint8_t* to = &px[4 * fill.At(x, y)];
                if (source) {
                    const int64_t sx = std::clamp(source->first + dx, int64_t{0}, w - 1);
                    const int64_t sy = std::clamp(source->second + dy, int64_t{0}, h - 1);
                    std::copy_n(&px[4 * fill.At(sx, sy)], 4, to);
                    // The target's confidence is below the highest in its window, as the target
                    // itself adds nothing. Averaged pixels keep 0 and add nothing to later
                    // ConfTerm sums.
                    confidence[fill.At(x, y)] = targetConfidence;
                } else {
                    to[0] = average[0];
                    to[1] = average[1];
                    to[2] = average[2];
                    to[3] = 255;
                }
                open[fill.At(x, y)] = 0;
            }
    }
    PoissonRefine(px, hole, static_cast<int32_t>(w), static_cast<int32_t>(h), 5);
    InpaintDetail::ReplacePixels(layer, std::move(px));
}

void PoissonRefine(std::span<uint8_t> pixels, std::span<const uint8_t> hole, int32_t width, int32_t height,
                   int32_t iterations) {
    if (width <= 0 || height <= 0) return;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height), n = w * h;
    if (hole.size() < n || pixels.size() < n * 4) return;
    std::vector<float> plane[3];
    for (size_t k = 0; k < 3; ++k) {
        plane[k].resize(n);
        for (size_t i = 0; i < n; ++i) plane[k][i] = pixels[4 * i + k];
    }
    std::vector<size_t> interior;
    // The outermost rows and columns are left out because the sweeps read all four neighbours;
    // flagged pixels there blend with their own value.
    for (size_t y = 1; y + 1 < h; ++y)
        for (size_t x = 1; x + 1 < w; ++x)
            if (hole[y * w + x]) interior.push_back(y * w + x);
    std::vector<float> guidance[3];
    for (size_t k = 0; k < 3; ++k) {
        const std::vector<float>& v = plane[k];
        // A centre of 100 whose neighbours sum to 380 stores 20, the amount a sweep adds back
        // before taking a quarter.
        for (const size_t i : interior) guidance[k].push_back(4 * v[i] - (v[i - w] + v[i + w] + v[i - 1] + v[i + 1]));
    }
    for (int32_t pass = 0; pass < iterations; ++pass)
        for (size_t k = 0; k < 3; ++k) {
            std::vector<float>& v = plane[k];
            // Updates happen in place, so upper and left neighbours already hold this pass's
            // values. Guidance is indexed by position in interior, not by pixel.
            for (size_t j = 0; j < interior.size(); ++j) {
                const size_t i = interior[j];
                v[i] = (v[i - w] + v[i + w] + v[i - 1] + v[i + 1] + guidance[k][j]) * 0.25f;
            }
        }
    // Rounded rather than truncated: the sweeps leave the planes at the fill
    // itself, and truncating the blend would take one level off many values.
    for (size_t i = 0; i < n; ++i)
        if (hole[i])
            for (size_t k = 0; k < 3; ++k)
                pixels[4 * i + k] = RoundToByte(0.85f * pixels[4 * i + k] + 0.15f * plane[k][i]);
}

}  // namespace zamo::InpaintOps
