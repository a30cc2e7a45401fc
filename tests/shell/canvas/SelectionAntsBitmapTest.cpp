/*
 * Checks the bitmap that draws a selection's outline. Ensure builds it from a mask, for one
 * document, generation, mode and cell size, and WriteDashes then colours the border for a given
 * offset, so the dashes can move without a rebuild. The tests read single pixels back and use the
 * build count to see when a cached bitmap is reused.
 */
#include <gtest/gtest.h>

#include "shell/canvas/SelectionAntsBitmap.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// Coordinates are in bitmap pixels, which are cells of the mask when the cell size is above 1.
// There is no range check, so x and y must lie inside the bitmap.
std::array<uint8_t, 4> PixelAt(const SelectionAntsBitmap& ants, uint32_t x, uint32_t y) {
    const uint8_t* p = ants.Pixels().data() + (static_cast<size_t>(y) * ants.Width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(SelectionAntsBitmapTest, TheBorderIsDashedAlongXPlusYAndTheInsideStaysClear) {
    const Guid document = Guid::NewGuid();
    SelectionAntsBitmap ants;
    // A lone pixel is all border: white when (x + y + offset) mod 8 < 4.
    Bytes dot(9 * 7, 0);
    dot[3 * 9 + 4] = 255;
    ASSERT_TRUE(ants.Ensure(document, 1, dot, 9, 7, false));
    // Eight offsets cover one full period. The pixel at (4, 3) has the sum 7, so it is black at
    // offset 0, white from 1 to 4 and black again from 5.
    for (uint32_t offset = 0; offset < 8; ++offset) {
        ants.WriteDashes(offset);
        const uint8_t v = (4 + 3 + offset) % 8 < 4 ? 255 : 0;
        EXPECT_EQ(PixelAt(ants, 4, 3), (std::array<uint8_t, 4>{v, v, v, 255})) << offset;
    }
    EXPECT_EQ(PixelAt(ants, 5, 3)[3], 0);

    // Everything selected: the border runs along the canvas edges.
    ASSERT_TRUE(ants.Ensure(document, 2, Bytes(9 * 7, 255), 9, 7, false));
    ants.WriteDashes(0);
    EXPECT_EQ(PixelAt(ants, 0, 3)[3], 255);
    EXPECT_EQ(PixelAt(ants, 8, 6)[3], 255);
    EXPECT_EQ(PixelAt(ants, 4, 3)[3], 0);
    EXPECT_FALSE(ants.Ensure(document, 3, Bytes(9 * 7 - 1, 255), 9, 7, false)) << "one byte short draws nothing";
    EXPECT_FALSE(ants.Ensure(document, 3, Bytes(), 0, 0, false));
}

TEST(SelectionAntsBitmapTest, PinkModeTintsAboveHalfAndBuildsOncePerGenerationAndMode) {
    const Guid document = Guid::NewGuid();
    SelectionAntsBitmap ants;
    Bytes mask(5 * 5, 0);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x) mask[y * 5 + x] = 128;
    mask[2 * 5 + 2] = 129;
    mask[2 * 5 + 1] = 128;
    ASSERT_TRUE(ants.Ensure(document, 7, mask, 5, 5, true));
    ants.WriteDashes(3);
    // The corner's mask value is 128, so the outline already counts 128 as selected while the tint
    // needs more than that.
    EXPECT_EQ(PixelAt(ants, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255})) << "black outline, no dashes";
    EXPECT_EQ(PixelAt(ants, 2, 2), (std::array<uint8_t, 4>{235, 60, 210, 85}));
    EXPECT_EQ(PixelAt(ants, 1, 2)[3], 0) << "128 is left untinted";

    const int builds = ants.BuildCount();
    ants.Ensure(document, 7, mask, 5, 5, true);
    EXPECT_EQ(ants.BuildCount(), builds);
    ants.Ensure(document, 7, mask, 5, 5, false);
    ants.Ensure(Guid::NewGuid(), 7, mask, 5, 5, false);
    ants.Ensure(Guid::NewGuid(), 8, mask, 5, 5, false);
    // Three builds: one for the mode and one for each new document, the last of which also has a
    // new generation.
    EXPECT_EQ(ants.BuildCount(), builds + 3);
}

TEST(SelectionAntsBitmapTest, ZoomedOutTheBorderIsBuiltInCellsSoNoEdgeIsSkipped) {
    // Below scale 1 the cell is 1 / scale rounded up: 0.3 gives 3.33, so 4. Scale 0 has no such
    // quotient and gives 4096.
    for (const auto& [scale, cell] : std::vector<std::pair<double, uint32_t>>{
             {4, 1}, {1, 1}, {0.99, 2}, {0.5, 2}, {0.3, 4}, {0.25, 4}, {0.1, 10}, {0, 4096}})
        EXPECT_EQ(SelectionAntsBitmap::CellFor(scale), cell) << scale;

    // Pixels 2..9 of a 12 x 12 canvas in cells of 4: every cell but the
    // middle one holds part of the edge.
    Bytes mask(12 * 12, 0);
    // The middle cell covers pixels 4 to 7, clear of the edges at 2 and 9; each other cell holds
    // some of them.
    for (uint32_t y = 2; y < 10; ++y)
        for (uint32_t x = 2; x < 10; ++x) mask[y * 12 + x] = 255;
    const Guid document = Guid::NewGuid();
    SelectionAntsBitmap ants;
    ASSERT_TRUE(ants.Ensure(document, 1, mask, 12, 12, false, 4));
    ASSERT_EQ(ants.Width(), 3u);
    ASSERT_EQ(ants.Height(), 3u);
    EXPECT_EQ(ants.Cell(), 4u);
    ants.WriteDashes(2);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            // Dashes are counted in cells, not mask pixels: cell (0, 0) gives 2 and is white, cell
            // (2, 2) gives 6 and is black.
            const uint8_t v = (x + y + 2) % 8 < 4 ? 255 : 0;
            const auto expected =
                x == 1 && y == 1 ? std::array<uint8_t, 4>{0, 0, 0, 0} : std::array<uint8_t, 4>{v, v, v, 255};
            EXPECT_EQ(PixelAt(ants, x, y), expected) << x << ", " << y;
        }
    const int builds = ants.BuildCount();
    ants.Ensure(document, 1, mask, 12, 12, false, 4);
    EXPECT_EQ(ants.BuildCount(), builds);
    ants.Ensure(document, 1, mask, 12, 12, false, 1);
    EXPECT_EQ(ants.BuildCount(), builds + 1) << "another zoom, another cell";
    EXPECT_EQ(ants.Width(), 12u);

    // Pink: a cell with part of the outline is black, an inside one tinted.
    ASSERT_TRUE(ants.Ensure(document, 1, mask, 12, 12, true, 4));
    EXPECT_EQ(PixelAt(ants, 0, 1), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(ants, 1, 1), (std::array<uint8_t, 4>{235, 60, 210, 85}));
}

TEST(SelectionAntsBitmapTest, TheQuickMaskTintFadesWithThePaintedValue) {
    const Bytes tint = SelectionAntsBitmap::QuickMaskTint(Bytes{0, 128, 255});
    // Alpha falls from 100 as the value rises: 127 * 100 / 255 = 49.8, cut to 49. At 255 the
    // colour bytes are zero too.
    EXPECT_EQ(tint, (Bytes{180, 0, 0, 100, 180, 0, 0, 49, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace zamo
