#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FilterTestSupport.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "filter/ColorModeOps.h"
#include "filter/MedianNetworks.h"
#include "filter/RegionFilters.h"

namespace zamo {
namespace {

using test::NoiseLayer;

// A comparison network gives every input its result when it gives every
// input of zeros and ones its result (min and max commute with thresholds).
// The column networks must sort every column; the window networks must give
// the median of every window whose columns are sorted, which for zeros and
// ones means every count of ones per column.
template <int R>
void CheckNetworks() {
    using N = MedianNetworks::Network<R>;
    constexpr int S = N::Side;
    for (int bits = 0; bits < (1 << S); ++bits) {
        std::array<uint8_t, S> column;
        for (int i = 0; i < S; ++i) column[i] = static_cast<uint8_t>(bits >> i & 1);
        std::array<uint8_t, S> sorted = column;
        std::sort(sorted.begin(), sorted.end());
        MedianNetworks::Run<N::Column>(column);
        ASSERT_EQ(column, sorted) << "radius " << R << " column " << bits;
    }
    std::array<int, S> ones{};
    int windows = 0;
    while (true) {
        std::array<uint8_t, S * S> v;
        int total = 0;
        for (int j = 0; j < S; ++j)
            for (int i = 0; i < S; ++i) {
                v[i * S + j] = i >= S - ones[j];
                total += v[i * S + j];
            }
        MedianNetworks::Run<N::Window>(v);
        // The median of S * S zeros and ones is 1 exactly when the ones
        // reach past the middle place.
        ASSERT_EQ(v[N::Out], total > S * S / 2 ? 1 : 0) << "radius " << R << " window " << windows;
        ++windows;
        int j = 0;
        while (j < S && ++ones[j] > S) ones[j++] = 0;
        if (j == S) break;
    }
    EXPECT_EQ(windows, R == 1 ? 4 * 4 * 4 : 6 * 6 * 6 * 6 * 6);
}

TEST(MedianNetworks, SortEveryColumnAndTakeEveryWindowToItsMedian) {
    CheckNetworks<1>();
    CheckNetworks<2>();
}

// Radius 1 and 2 on images of every shape of cut window (narrower and
// shorter than a window, one row, one column) and on one tall enough for
// several bands and wide enough for whole vectors with tails: in place and
// as the region form over a corner and the middle, at every SIMD level, on
// all cores and on one, always the definition's bytes. A buffer shared with
// the layer before the filter keeps the old pixels.
TEST(MedianNetworks, TheMediansOfRadiusOneAndTwoAreTheDefinitionsAtEveryEdge) {
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 4}, {9, 2}, {45, 70}};
    for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
        for (const bool serial : {false, true})
            for (const int r : {1, 2})
                for (const auto& [w, h] : sizes) {
                    const ScopedSimdLevel pin(level);
                    const ScopedForceSerial force(serial);
                    auto layer = NoiseLayer(w, h, static_cast<uint32_t>(w * 31 + h));
                    const auto src = layer->Pixels;
                    const auto expected = test::NaiveMedian(src, w, h, r);
                    const PixelBuffer shared = layer->Pixels;
                    ColorModeOps::MedianFilter(*layer, static_cast<uint32_t>(r));
                    const std::string where = std::to_string(w) + " x " + std::to_string(h) + " radius " +
                                              std::to_string(r) + (serial ? " serial" : "") + " level " +
                                              std::to_string(static_cast<int>(level));
                    EXPECT_EQ(layer->Pixels, expected) << where;
                    EXPECT_EQ(shared, src) << where;
                    for (const PixelRect& region : {PixelRect{0, 0, std::min(w, 11), std::min(h, 3)},
                                                    PixelRect{w / 3, h / 3, w - w / 4, h - h / 5}}) {
                        if (region.IsEmpty()) continue;
                        const int rw = static_cast<int>(region.Width()), rh = static_cast<int>(region.Height());
                        std::vector<uint8_t> out(static_cast<size_t>(rw) * rh * 4);
                        RegionFilters::Median(*ConstRgbaView::Tight(src, w, h), region, *RgbaView::Tight(out, rw, rh),
                                              static_cast<uint32_t>(r));
                        for (int y = 0; y < rh; ++y)
                            ASSERT_TRUE(std::equal(out.begin() + 4 * y * rw, out.begin() + 4 * (y + 1) * rw,
                                                   expected.begin() + 4 * ((region.Y0 + y) * w + region.X0)))
                                << where << " region row " << region.Y0 + y;
                    }
                }
}

}  // namespace
}  // namespace zamo
