#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "BrushTestSupport.h"
#include "brush/Brng.h"
#include "brush/SprayBrush.h"

namespace zamo {
namespace {

using SprayBrush::SprayStampKey;
using SprayBrush::SprayStampPixel;
using testing::Canvas;
using testing::CountingRng;

TEST(SprayBrush, SmallDotsAreOnePixelOrAPixelWithItsNeighbours) {
    EXPECT_EQ(SprayBrush::BuildSprayStamp(1, 0.5f), (SprayBrush::Stamp{{0, 0, 0.65f}}));
    const SprayBrush::Stamp two = SprayBrush::BuildSprayStamp(2, 1);
    ASSERT_EQ(two.size(), 9u);
    EXPECT_EQ(two[0], (SprayStampPixel{0, 0, 1.0f}));
    EXPECT_EQ(two[1], (SprayStampPixel{-1, -1, 0.3f}));
    EXPECT_EQ(two[4], (SprayStampPixel{-1, 0, 0.3f}));
    EXPECT_EQ(two[8], (SprayStampPixel{1, 1, 0.3f}));
    EXPECT_EQ(SprayBrush::BuildSprayStamp(1.2f, 0).size(), 1u);
}

TEST(SprayBrush, LargeDotsAreDiscsWithAHardCore) {
    // Radius 2: the offsets within distance 2, row by row.
    const SprayBrush::Stamp four = SprayBrush::BuildSprayStamp(4, 1);
    ASSERT_EQ(four.size(), 13u);
    EXPECT_EQ(four.front(), (SprayStampPixel{0, -2, 1.0f}));
    EXPECT_EQ(four.back(), (SprayStampPixel{0, 2, 1.0f}));
    // Hardness 0: full only within half the radius, then a linear edge.
    const SprayBrush::Stamp soft = SprayBrush::BuildSprayStamp(8, 0);
    for (const SprayStampPixel& p : soft) {
        const float d = std::hypot(static_cast<float>(p.Dx), static_cast<float>(p.Dy));
        if (d <= 2.0f) {
            EXPECT_EQ(p.AlphaFactor, 1.0f);
        }
        if (d == 4.0f) {
            EXPECT_NEAR(p.AlphaFactor, 0.0f, 1e-5f);
        }
        if (d == 3.0f) {
            EXPECT_NEAR(p.AlphaFactor, 0.5f, 1e-5f);
        }
    }
}

TEST(SprayBrush, KeysQuantiseSizeToQuarterPixelsAndHardnessToTwentieths) {
    EXPECT_EQ(SprayStampKey::For(600, 0.5f), (SprayStampKey{2048, 10}));
    EXPECT_EQ(SprayStampKey::For(-1, -1), (SprayStampKey{0, 0}));
    EXPECT_EQ(SprayStampKey::For(2.1f, 0.52f).Hardness, 10);
    EXPECT_EQ(SprayStampKey::For(2.1f, 0.53f).Hardness, 11);
    EXPECT_EQ(SprayStampKey::For(2.1f, 0.51f), SprayStampKey::For(2.1f, 0.52f));
    EXPECT_EQ(SprayStampKey::For(2.1f, 1).DotSize, 8);
    // The stamp is built for the quantised pair.
    EXPECT_EQ(*SprayBrush::SprayStamp(4.1f, 0.51f), SprayBrush::BuildSprayStamp(4, 0.5f));
}

// Declared before the test that fills the cache: the threads here must be the
// first to ask for their stamps, so that they store while others read.
TEST(SprayBrush, ConcurrentPreviewsAndTheCanvasShareTheCacheSafely) {
    // Each thread sprays with its own seeded generator while all of them fill
    // and read the one stamp cache; every result must match a serial run.
    const auto spray = [](uint64_t seed) {
        Canvas canvas(64, 64);
        CountingRng rng(seed);
        Brng::Scoped(rng, [&](IRng&) {
            for (int k = 0; k < 40; ++k) {
                // Keys the threads share, in a different order on each.
                const float particle = 20.0f + static_cast<float>((seed * 7 + k) % 40) * 0.25f;
                SprayBrush::DrawSprayBrush(canvas.Target(), 50, {200, 50, 20, 255}, false, 32, 32, 20, particle, 1,
                                           0.3f, static_cast<float>(k % 3) / 20.0f);
            }
        });
        return canvas.pixels;
    };
    std::vector<std::vector<uint8_t>> got(8);
    std::vector<std::thread> threads;
    for (uint64_t seed = 0; seed < 8; ++seed) threads.emplace_back([&, seed] { got[seed] = spray(seed); });
    for (std::thread& t : threads) t.join();
    for (uint64_t seed = 0; seed < 8; ++seed) EXPECT_EQ(got[seed], spray(seed)) << seed;
    EXPECT_LE(SprayBrush::CachedStampCount(), SprayBrush::MaxCachedStamps);
}

TEST(SprayBrush, CacheHoldsAtMost128StampsAndStillServesEveryKey) {
    for (int i = 0; i < 200; ++i) {
        const float size = 3.25f + static_cast<float>(i) * 0.25f;
        EXPECT_EQ(*SprayBrush::SprayStamp(size, 0.25f), SprayBrush::BuildSprayStamp(size, 0.25f)) << size;
    }
    EXPECT_EQ(SprayBrush::CachedStampCount(), SprayBrush::MaxCachedStamps);
    // A key seen first now is built, correct, and not stored.
    EXPECT_EQ(*SprayBrush::SprayStamp(300, 0.95f), SprayBrush::BuildSprayStamp(300, 0.95f));
    EXPECT_EQ(SprayBrush::CachedStampCount(), SprayBrush::MaxCachedStamps);
}

TEST(SprayBrush, DotCountHalvesForSmallBrushes) {
    EXPECT_EQ(SprayBrush::DotCount(10, 10), 6u);
    EXPECT_EQ(SprayBrush::DotCount(100, 50), 100u);
    EXPECT_EQ(SprayBrush::DotCount(100, 400), 100u);
    EXPECT_EQ(SprayBrush::DotCount(100, 0), 50u);
    EXPECT_EQ(SprayBrush::DotCount(-5, 50), 0u);
}

TEST(SprayBrush, OneDotOfParticleSizeOneIsOnePixelWithTruncatedCoverage) {
    Canvas canvas(9, 9);
    CountingRng rng;
    Brng::Scoped(rng, [&](IRng&) {
        SprayBrush::DrawSprayBrush(canvas.Target(), 1, {10, 20, 30, 255}, false, 4, 4, 0.4f, 1, 1, 0.5f, 1);
    });
    int painted = 0;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            if (canvas.Alpha(x, y) == 0) continue;
            ++painted;
            // trunc(1 x 0.5 x 255), not the rounded 128.
            EXPECT_EQ(canvas.Pixel(x, y), (Rgba{10, 20, 30, 127}));
        }
    }
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(rng.Draws, 2);
}

TEST(SprayBrush, DotsOffTheCanvasOrOutsideTheSelectionAreLost) {
    Canvas canvas(8, 8);
    CountingRng rng;
    const std::vector<uint8_t> none(64, 0);
    Brng::Scoped(rng, [&](IRng&) {
        // Far off the buffer, and over an empty selection.
        SprayBrush::DrawSprayBrush(canvas.Target(), 500, {0, 0, 0, 255}, false, -100, -100, 20, 2, 1, 1, 1);
        SprayBrush::DrawSprayBrush(canvas.Target(none), 500, {0, 0, 0, 255}, false, 4, 4, 4, 2, 1, 1, 1);
    });
    EXPECT_EQ(rng.Draws, 2000) << "lost dots still count";
    for (size_t i = 3; i < canvas.pixels.size(); i += 4) EXPECT_EQ(canvas.pixels[i], 0);
}

}  // namespace
}  // namespace zamo
