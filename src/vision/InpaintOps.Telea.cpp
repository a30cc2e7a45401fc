/*
 * Fills a hole from its rim inwards, in order of estimated distance from the known pixels. Hole
 * pixels move from Inside to Band to Known: the rim seeds a priority queue, and each pixel taken
 * from it gets a weighted mean of the Known pixels within the radius, then queues its Inside
 * neighbours with an arrival time. Colours filled earlier thus feed later ones. The work happens
 * on a copy that replaces the layer's pixels at the end.
 */
#include <cmath>
#include <cstdint>
#include <queue>
#include <tuple>
#include <vector>

#include "core/Numerics.h"
#include "vision/InpaintInternal.h"
#include "vision/InpaintOps.h"

namespace zamo::InpaintOps {

namespace {

enum : uint8_t { Known = 0, Band = 1, Inside = 2 };

// The narrow band ordered by arrival time; among equal times the pixel queued
// first leaves first, so a fill does not depend on the heap's layout.
struct Queued {
    float Time;
    uint64_t Sequence;
    size_t Index;
    bool operator>(const Queued& other) const {
        // std::greater on this operator turns the priority queue into a min-heap, so the earliest
        // time is on top.
        return std::tie(Time, Sequence) > std::tie(other.Time, other.Sequence);
    }
};

}  // namespace

void TeleaInpaint(Layer& layer, std::span<const uint8_t> hole, int32_t radius) {
    using InpaintDetail::Unreached;
    const size_t n = InpaintDetail::FillablePixels(layer, hole);
    if (n == 0 || radius <= 0) return;
    const int64_t w = layer.Width, h = layer.Height;
    std::vector<uint8_t> px = InpaintDetail::CopyPixels(layer, n);
    std::vector<uint8_t> state(n);
    std::vector<float> t(n);
    for (size_t i = 0; i < n; ++i) {
        state[i] = hole[i] ? Inside : Known;
        t[i] = hole[i] ? Unreached : 0.0f;
    }
    std::priority_queue<Queued, std::vector<Queued>, std::greater<>> queue;
    uint64_t sequence = 0;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            if (state[i] != Inside) continue;
            // Only Known neighbours count, not pixels this same scan has just made Band; otherwise
            // the seed would spread through the whole hole. A hole covering the entire layer seeds
            // nothing, and the pixels stay as they were.
            const bool touches = (x > 0 && state[i - 1] == Known) || (x < w - 1 && state[i + 1] == Known) ||
                                 (y > 0 && state[i - size_t(w)] == Known) ||
                                 (y < h - 1 && state[i + size_t(w)] == Known);
            if (!touches) continue;
            state[i] = Band;
            t[i] = 1.0f;
            queue.push({1.0f, sequence++, i});
        }
    const int64_t r = radius;
    const int64_t r2 = r * r;
    // The gradient of T along one axis at c, from its two neighbours a (before)
    // and b (after).
    const auto axisGradient = [&](size_t c, size_t a, size_t b) -> float {
        // Band pixels already carry a time but still count as open. With t[a] = 1 and t[c] = 2 and
        // b open the slope is 1; with both known at 1 and 3 it is (3 - 1) / 2 = 1.
        const bool aOpen = state[a] != Known, bOpen = state[b] != Known;
        if (bOpen) return aOpen ? 0.0f : t[c] - t[a];
        return aOpen ? t[b] - t[c] : (t[b] - t[a]) * 0.5f;
    };
    // The smaller arrival time of two known neighbours (Unreached for none).
    const auto knownMin = [&](int64_t x, int64_t y, int64_t dx, int64_t dy) {
        float best = Unreached;
        for (const int64_t s : {int64_t{-1}, int64_t{1}}) {
            const int64_t qx = x + s * dx, qy = y + s * dy;
            if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
            const size_t q = static_cast<size_t>(qy * w + qx);
            if (state[q] == Known && t[q] < best) best = t[q];
        }
        return best;
    };
    while (!queue.empty()) {
        const size_t c = queue.top().Index;
        queue.pop();
        // Marking c first lets its neighbours use its time in knownMin below. Each pixel is queued
        // once, so no stale entries turn up.
        state[c] = Known;
        const int64_t x = static_cast<int64_t>(c) % w, y = static_cast<int64_t>(c) / w;
        // On the first and last column or row the slope is 0, which also keeps the neighbour
        // indices inside the image.
        const float gx = (x > 0 && x < w - 1) ? axisGradient(c, c - 1, c + 1) : 0.0f;
        const float gy = (y > 0 && y < h - 1) ? axisGradient(c, c - size_t(w), c + size_t(w)) : 0.0f;
        const float gradient = std::sqrt(gx * gx + gy * gy);
        float sum[4] = {0, 0, 0, 0};
        float weights = 0;
        for (int64_t qy = std::max<int64_t>(0, y - r); qy <= std::min(h - 1, y + r); ++qy)
            for (int64_t qx = std::max<int64_t>(0, x - r); qx <= std::min(w - 1, x + r); ++qx) {
                const size_t q = static_cast<size_t>(qy * w + qx);
                // Skipping c itself is required, as it is already Known and its distance of 0
                // would be divided by.
                if (q == c || state[q] != Known) continue;
                const int64_t dx = x - qx, dy = y - qy;
                const int64_t d2 = dx * dx + dy * dy;
                if (d2 > r2) continue;
                const auto fd2 = static_cast<float>(d2);
                const float dist = std::sqrt(fd2);
                // This is the absolute cosine between the offset and the gradient: for gx = 1, gy
                // = 0 a pixel two to the left gives 2 / 2 = 1, one straight above gives 0.
                const float direction =
                    gradient > 0.0001f
                        ? std::fabs(static_cast<float>(dx) * gx + static_cast<float>(dy) * gy) / (dist * gradient)
                        : 1.0f;
                const float level = 1.0f / (std::fabs(t[c] - t[q]) + 1.0f);
                // At d2 = 4, direction 1 and a time difference of 1 the weight is 0.25 * 1 * 0.5 =
                // 0.125. The small addend keeps the sum positive when every direction is 0.
                const float weight = (1.0f / fd2) * direction * level + 0.000001f;
                for (size_t k = 0; k < 4; ++k) sum[k] += weight * static_cast<float>(px[4 * q + k]);
                weights += weight;
            }
        if (weights > 0)
            for (size_t k = 0; k < 4; ++k) px[4 * c + k] = RoundToByte(sum[k] / weights);
        const int64_t next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t m = static_cast<size_t>(ny * w + nx);
            // A Band pixel keeps the time it was first given; its queue entry could not be
            // updated.
            if (state[m] != Inside) continue;
            state[m] = Band;
            const float th = knownMin(nx, ny, 1, 0), tv = knownMin(nx, ny, 0, 1);
            float time;
            if (th == Unreached) {
                time = tv < Unreached ? tv + 1.0f : t[c] + 1.0f;
            } else if (tv < Unreached) {
                const float d = th - tv;
                // Solves (t - th)^2 + (t - tv)^2 = 1 for the later root: th = tv = 1 gives (2 +
                // 1.414) / 2 = 1.707. From a difference of 1 upwards, the nearer side alone
                // decides.
                time = std::fabs(d) < 1.0f ? (th + tv + std::sqrt(2.0f - d * d)) * 0.5f : std::min(th, tv) + 1.0f;
            } else {
                time = th + 1.0f;
            }
            t[m] = time;
            queue.push({time, sequence++, m});
        }
    }
    InpaintDetail::ReplacePixels(layer, std::move(px));
}

}  // namespace zamo::InpaintOps
