/*
 * Checks half-open pixel rectangles, given as left, top, right, bottom, and the views that lay
 * rows of four-byte pixels over a span. Both are tested at the edges of their integer ranges,
 * where 32-bit arithmetic would wrap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/PixelRect.h"
#include "document/RgbaView.h"

namespace zamo {
namespace {

TEST(PixelRectTest, IntersectClampAndSize) {
    struct Case {
        PixelRect A, B, Common;
        bool Empty;
    };
    for (const Case& c :
         {Case{{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, false},
          Case{{0, 0, 5, 5}, {5, 0, 9, 5}, {5, 0, 5, 5}, true}, Case{{-4, -4, 2, 3}, {0, 0, 8, 8}, {0, 0, 2, 3}, false},
          Case{{3, 3, 1, 9}, {0, 0, 8, 8}, {3, 3, 1, 8}, true}}) {
        // Takes the larger left and top and the smaller right and bottom. Rectangles that merely
        // touch give (5, 0, 5, 5), which is empty, and an inverted one stays inverted.
        const PixelRect common = c.A.Intersect(c.B);
        EXPECT_EQ(common, c.Common);
        EXPECT_EQ(common.IsEmpty(), c.Empty);
        EXPECT_EQ(common.Width() == 0 || common.Height() == 0, c.Empty);
    }
    EXPECT_EQ((PixelRect{-5, 2, 50, 9}.ClampTo(10, 4)), (PixelRect{0, 2, 10, 4}));
    EXPECT_TRUE((PixelRect{0, 0, 5, 5}.ClampTo(-3, 5)).IsEmpty());
    // Ends 2^32 apart still measure.
    EXPECT_EQ((PixelRect{INT32_MIN, 0, INT32_MAX, 1}.Width()), int64_t{UINT32_MAX});
    // An inverted rectangle measures 0, not -2.
    EXPECT_EQ((PixelRect{4, 0, 2, 1}.Width()), 0);
}

TEST(PixelRectTest, SixtyFourBitEdgesAreClampedIntoTheGrid) {
    const int64_t far = int64_t{1} << 52;
    EXPECT_EQ(PixelRect::Clamped(-far, 3, far, 7, 100, 5), (PixelRect{0, 3, 100, 5}));
    // Wholly right of the grid, both edges land on 100 and leave nothing.
    EXPECT_EQ(PixelRect::Clamped(200, 0, 300, 1, 100, 5), (PixelRect{100, 0, 100, 1}));
    EXPECT_EQ(PixelRect::Clamped(0, 0, 9, 9, -1, far), (PixelRect{0, 0, 0, 9}));
}

TEST(RgbaViewTest, ASpanIsAcceptedOnlyWhenItHoldsTheImage) {
    std::vector<uint8_t> bytes(3 * 2 * 4 + 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    const std::optional<RgbaView> view = RgbaView::Tight(bytes, 3, 2);
    ASSERT_TRUE(view.has_value());
    // The stride comes from the width, 3 * 4, and ignores the four spare bytes.
    EXPECT_EQ(view->Stride, 12u);
    EXPECT_EQ(view->Bounds(), (PixelRect{0, 0, 3, 2}));
    const std::span<uint8_t> row = view->Row(1, 1, 3);
    EXPECT_EQ(row.size(), 8u);
    // Row 1 from column 1 starts at byte 12 + 4 = 16, and each byte holds its own index.
    EXPECT_EQ(row[0], 16);

    EXPECT_FALSE(RgbaView::Tight(std::span<uint8_t>(bytes).first(23), 3, 2).has_value());
    EXPECT_FALSE(RgbaView::Tight(bytes, -1, 2).has_value());
    // No columns need no bytes, so an empty span is enough.
    EXPECT_TRUE(ConstRgbaView::Tight(std::span<const uint8_t>(), 0, 7).has_value());
    // The size is measured in 64 bits: no wrap to a small number.
    EXPECT_EQ(ConstRgbaView::TightBytes(INT32_MAX, INT32_MAX), uint64_t{INT32_MAX} * INT32_MAX * 4);
    // 2^33 bytes would fit in 64 bits, so it is the side beyond INT32_MAX that is refused.
    EXPECT_FALSE(ConstRgbaView::TightBytes(int64_t{INT32_MAX} + 1, 1).has_value());
}

}  // namespace
}  // namespace zamo
