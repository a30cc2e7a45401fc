/*
 * Keeps a stroke's sample queue bounded by choosing, once it is full, which samples survive, then
 * putting them back in arrival order.
 */
#include "shell/canvas/PendingStrokeSample.h"

#include <algorithm>
#include <cmath>

namespace zamo {

void AddPendingStrokeSample(std::vector<PendingStrokeSample>& queue, const PendingStrokeSample& sample) {
    if (queue.size() < MaxPendingStrokeSamples) {
        queue.push_back(sample);
        return;
    }
    std::vector<PendingStrokeSample> candidates = queue;
    candidates.push_back(sample);
    size_t n = candidates.size();

    std::vector<PendingStrokeSample> keep;
    keep.reserve(MaxPendingStrokeSamples);
    auto add = [&keep](const PendingStrokeSample& s) {
        // Sequence is the identity here, so numbers must be distinct within a queue; the first
        // sample may also be the lowest, and must take one slot.
        for (const auto& k : keep)
            if (k.Sequence == s.Sequence) return;
        keep.push_back(s);
    };
    auto lowest = std::min_element(candidates.begin(), candidates.end(),
                                   [](const auto& a, const auto& b) { return a.Pressure < b.Pressure; });
    auto highest = std::max_element(candidates.begin(), candidates.end(),
                                    [](const auto& a, const auto& b) { return a.Pressure < b.Pressure; });
    add(candidates.front());
    add(sample);
    add(*lowest);
    add(*highest);
    // With four samples held, r is 12 and the 17 candidates are picked at 16 * i / 13: indexes 1,
    // 2, 4 and so on to 15.
    size_t r = MaxPendingStrokeSamples - keep.size();
    for (size_t i = 1; i <= r; ++i) {
        double at = static_cast<double>(n - 1) * static_cast<double>(i) / static_cast<double>(r + 1);
        add(candidates[static_cast<size_t>(std::nearbyint(at))]);
    }
    // Picks that hit a sample already held leave slots free; the oldest unused ones fill them.
    for (size_t i = 1; keep.size() < MaxPendingStrokeSamples && i < n - 1; ++i) add(candidates[i]);

    std::sort(keep.begin(), keep.end(), [](const auto& a, const auto& b) { return a.Sequence < b.Sequence; });
    queue = std::move(keep);
}

}  // namespace zamo
