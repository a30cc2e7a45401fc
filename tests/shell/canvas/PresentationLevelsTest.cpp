#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "shell/canvas/PresentationLevels.h"

namespace zamo {
namespace {

using Pixel = std::array<uint8_t, 4>;

PresentationBitmap Filled(uint32_t width, uint32_t height, Pixel colour) {
    PresentationBitmap bitmap;
    bitmap.Width = width;
    bitmap.Height = height;
    bitmap.Pixels = PixelBuffer(std::vector<uint8_t>(size_t{width} * height * 4));
    for (size_t i = 0; i < size_t{width} * height; ++i)
        for (int c = 0; c < 4; ++c) bitmap.Pixels.data()[i * 4 + c] = colour[c];
    return bitmap;
}

void Set(PresentationBitmap& bitmap, uint32_t x, uint32_t y, Pixel colour) {
    for (int c = 0; c < 4; ++c) bitmap.Pixels.data()[(size_t{y} * bitmap.Width + x) * 4 + c] = colour[c];
}

Pixel At(const PresentationLevels::Level& level, uint32_t x, uint32_t y) {
    const uint8_t* p = level.Pixels.data() + (size_t{y} * level.Width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

const PresentationLevels::ChangedSince kUnknown = [](int64_t) { return std::nullopt; };

TEST(PresentationLevelsTest, TheLevelNearestTheZoomInRatioIsDrawn) {
    const struct {
        double Zoom;
        int Level;
    } cases[] = {{4, 0},
                 {1, 0},
                 {0.75, 0},
                 {0.7, 1},
                 {0.5, 1},
                 {0.36, 1},
                 {0.3, 2},
                 {0.22, 2},
                 {0.125, 3},
                 {0.01, 7},
                 {0, 0},
                 {-1, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases) EXPECT_EQ(PresentationLevels::LevelFor(c.Zoom), c.Level) << c.Zoom;
}

// A one-pixel line survives every halving as a faint line where sampling
// would step over it; transparent pixels lend the mean no colour; the blocks
// at odd edges average the pixels they hold.
TEST(PresentationLevelsTest, LevelsAreTheMeansOfTheirBlocks) {
    PresentationBitmap bitmap = Filled(67, 37, {255, 255, 255, 255});
    for (uint32_t y = 0; y < 37; ++y) Set(bitmap, 13, y, {0, 0, 0, 255});
    PresentationLevels levels;
    const struct {
        int Level;
        uint32_t Width, Height, LineX;
        uint8_t Line;
    } cases[] = {{1, 34, 19, 6, 128}, {2, 17, 10, 3, 192}, {3, 9, 5, 1, 224}, {4, 5, 3, 0, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        const PresentationLevels::Level level = levels.Get(bitmap, 1, c.Level, kUnknown);
        ASSERT_EQ(level.Width, c.Width);
        ASSERT_EQ(level.Height, c.Height);
        EXPECT_EQ(At(level, c.LineX, 2), (Pixel{c.Line, c.Line, c.Line, 255}));
        EXPECT_EQ(At(level, c.LineX + 1, 2), (Pixel{255, 255, 255, 255}));
        EXPECT_EQ(At(level, c.Width - 1, c.Height - 1), (Pixel{255, 255, 255, 255})) << "the edge block";
    }
    EXPECT_EQ(levels.LevelCount(), 4u);

    // Two opaque blue pixels beside two transparent red ones: half-covered blue.
    PresentationBitmap mixed = Filled(2, 2, {0, 0, 255, 255});
    Set(mixed, 1, 0, {255, 0, 0, 0});
    Set(mixed, 1, 1, {255, 0, 0, 0});
    PresentationLevels other;
    EXPECT_EQ(At(other.Get(mixed, 1, 1, kUnknown), 0, 0), (Pixel{0, 0, 128, 128}));
}

// After a change the levels redraw what the presentation reports changed
// since the frame they were made from, each level when it is drawn next; a
// change it cannot place, or a picture of another size, redraws everything.
TEST(PresentationLevelsTest, LevelsFollowTheReportedChanges) {
    PresentationBitmap bitmap = Filled(64, 64, {255, 255, 255, 255});
    PresentationLevels levels;
    (void)levels.Get(bitmap, 1, 1, kUnknown);
    (void)levels.Get(bitmap, 1, 3, kUnknown);
    // Two changes: one reported, one outside it that is not.
    for (uint32_t y = 16; y < 32; ++y)
        for (uint32_t x = 16; x < 32; ++x) Set(bitmap, x, y, {0, 0, 0, 255});
    Set(bitmap, 60, 60, {0, 0, 0, 255});
    std::optional<int64_t> asked;
    const PresentationLevels::ChangedSince reported = [&asked](int64_t since) {
        asked = since;
        return std::optional(PreviewDirtyRegion{16, 16, 32, 32});
    };
    const PresentationLevels::Level two = levels.Get(bitmap, 5, 2, reported);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(At(two, 5, 5), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(two, 15, 15), (Pixel{255, 255, 255, 255})) << "only the reported area is redrawn";
    // Level 3 lagged behind while level 2 was drawn; it catches up now.
    EXPECT_EQ(At(levels.Get(bitmap, 5, 3, reported), 2, 2), (Pixel{0, 0, 0, 255}));
    // The same frame asks nothing.
    asked.reset();
    (void)levels.Get(bitmap, 5, 2, reported);
    EXPECT_FALSE(asked);

    EXPECT_EQ(At(levels.Get(bitmap, 6, 2, kUnknown), 15, 15), (Pixel{239, 239, 239, 255}));
    const PresentationBitmap smaller = Filled(8, 8, {10, 20, 30, 255});
    const PresentationLevels::Level resized = levels.Get(smaller, 7, 1, reported);
    EXPECT_EQ(resized.Width, 4u);
    EXPECT_EQ(At(resized, 3, 3), (Pixel{10, 20, 30, 255}));
}

}  // namespace
}  // namespace zamo
