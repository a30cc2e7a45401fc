#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zamo::test {

// How far one RGBA composite is from a reference, both seen over white.
struct CompositeDifference {
    double Mean = 0;      // mean absolute difference over R, G and B
    double FarShare = 0;  // share of pixels with a channel off by more than 8
    // Within 2 levels on average, at most 1 % of the pixels far.
    bool Within() const { return Mean <= 2 && FarShare <= 0.01; }
};

inline uint8_t OverWhite(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255); }

inline CompositeDifference Compare(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs) {
    CompositeDifference d;
    const size_t pixels = ours.size() / 4;
    uint64_t sum = 0, far = 0;
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta =
                std::abs(OverWhite(ours[p * 4 + c], ours[p * 4 + 3]) - OverWhite(theirs[p * 4 + c], theirs[p * 4 + 3]));
            sum += static_cast<uint64_t>(delta);
            worst = std::max(worst, delta);
        }
        far += worst > 8;
    }
    if (pixels) d.Mean = static_cast<double>(sum) / (3.0 * pixels), d.FarShare = static_cast<double>(far) / pixels;
    return d;
}

}  // namespace zamo::test
