/*
 * Tests the brush stamp generators pixel by pixel, then the dab offsets and angle, the grain hash
 * and the texture protection. Stamps are flat byte arrays in row order, with 0 for empty and 255
 * for full coverage. The random helpers draw from the generator that Brng has current, so those
 * tests install a seeded one and compare its state or a twin generator to count the draws.
 * GenerateBrushStamp derives side, centre and radius from a tip, while the shape generators take
 * them directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "brush/Brng.h"
#include "brush/BrushCore.h"
#include "brush/Xoshiro256StarStar.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using Stamp = std::vector<uint8_t>;

// Reads row y, column x without a bounds check; the caller must pass the side the stamp was made
// with.
uint8_t At(const Stamp& stamp, int side, int x, int y) { return stamp[static_cast<size_t>(y) * side + x]; }

BrushTip TipOfSize(float size, BrushStyle style = BrushStyle::Round) {
    BrushTip tip;
    tip.Size = size;
    tip.Style = style;
    return tip;
}

// A size of 0.4 doubles to 0.8 and still gets one pixel, and 1500 is held at a side of 2048. Zero,
// negative and NaN sizes give an empty stamp rather than an error.
TEST(BrushCore, StampSideIsTwiceTheSizeUpToTheLimit) {
    const struct {
        float size;
        size_t bytes;
    } cases[] = {
        {10.0f, 20u * 20u}, {0.4f, 1u},  {1500.0f, 2048u * 2048u},
        {0.0f, 0u},         {-3.0f, 0u}, {std::numeric_limits<float>::quiet_NaN(), 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(BrushCore::GenerateBrushStamp(TipOfSize(c.size)).size(), c.bytes) << c.size;
}

TEST(BrushCore, LargeTipsShrinkTheirRadiusWithTheStamp) {
    BrushTip tip = TipOfSize(1500.0f);
    tip.Hardness = 1.0f;
    const Stamp stamp = BrushCore::GenerateBrushStamp(tip);
    // Radius 1024 about the centre 1024.
    EXPECT_EQ(At(stamp, 2048, 2047, 1024), 255);
    // Distances run from the pixel index, not the pixel's middle: column 0 is 1024 from the centre
    // and so not strictly inside, while column 2047 is 1023 away. The disc therefore touches one
    // edge and not the other.
    EXPECT_EQ(At(stamp, 2048, 0, 1024), 0);
    EXPECT_EQ(At(stamp, 2048, 1, 1024), 255);
}

TEST(BrushCore, HardRoundStampIsFullStrictlyInsideTheCircle) {
    const Stamp stamp = BrushCore::GenerateRoundStamp(21, 10.5f, 7.0f, 1.0f);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            const float dx = x - 10.5f;
            const float dy = y - 10.5f;
            // For example (17, 13) gives 6.5² + 2.5² = 48.5 and is full, while (17, 14) gives 6.5²
            // + 3.5² = 54.5 and is empty.
            EXPECT_EQ(At(stamp, 21, x, y), dx * dx + dy * dy < 49.0f ? 255 : 0) << x << "," << y;
        }
    }
}

TEST(BrushCore, SoftRoundStampFallsSmoothlyFromTheCentre) {
    const Stamp stamp = BrushCore::GenerateBrushStamp([] {
        BrushTip tip = TipOfSize(10.0f);
        tip.Hardness = 0.0f;
        return tip;
    }());
    // The stamp radius is the tip size: the disc spans the whole stamp.
    EXPECT_EQ(At(stamp, 20, 10, 10), 255);
    for (int x = 11; x < 20; ++x) EXPECT_LT(At(stamp, 20, x, 10), At(stamp, 20, x - 1, 10)) << x;
    // Halfway out, at 5 of 10, coverage is 0.5, and 127.5 rounds up to 128.
    EXPECT_EQ(At(stamp, 20, 15, 10), 128);
    EXPECT_GT(At(stamp, 20, 19, 10), 0);
    EXPECT_EQ(At(stamp, 20, 0, 10), 0);
}

TEST(BrushCore, SquareStampFollowsTheLargerAxis) {
    const Stamp hard = BrushCore::GenerateSquareStamp(10, 5.0f, 4.0f, 1.0f);
    EXPECT_EQ(At(hard, 10, 2, 8), 255);
    // Three pixels off on both axes is 3 by the larger axis, within 4; a round tip of that radius
    // would leave this corner empty at about 4.24.
    EXPECT_EQ(At(hard, 10, 8, 8), 255);
    EXPECT_EQ(At(hard, 10, 9, 5), 0);
    const Stamp soft = BrushCore::GenerateSquareStamp(10, 5.0f, 4.0f, 0.0f);
    // A linear ramp along the larger axis: |d| = 2 of 4 gives 0.5.
    EXPECT_EQ(At(soft, 10, 7, 6), 128);
    EXPECT_EQ(At(soft, 10, 6, 7), 128);
}

TEST(BrushCore, StarStampOfADefaultTipUsesTheClampedShape) {
    BrushTip tip = TipOfSize(20.0f, BrushStyle::Star);
    const Stamp star = BrushCore::GenerateBrushStamp(tip);
    EXPECT_EQ(star, BrushCore::GenerateStarStamp(40, 20.0f, 20.0f, tip.Hardness, 0.35f, 0.12f));
    // Points on the axes reach near the radius; the diagonals stay near q = 2.4.
    EXPECT_EQ(At(star, 40, 20 + 17, 20), 255);
    EXPECT_EQ(At(star, 40, 20, 20 - 17), 255);
    // About 8.5 from the centre, well within the radius of 20 but in the gap between two points.
    EXPECT_EQ(At(star, 40, 20 + 6, 20 + 6), 0);
    EXPECT_EQ(At(star, 40, 20, 20), 255);
}

TEST(BrushCore, BitmapTipMatchingTheStampSideIsCopiedExactly) {
    BrushTip tip = TipOfSize(10.0f, BrushStyle::Bitmap);
    tip.TipMaskWidth = 20;
    tip.TipMaskHeight = 20;
    // The cast wraps modulo 256, so i = 7 stores 259 - 256 = 3. As 37 is odd, 256 entries in a row
    // all differ, and a shifted or resampled copy would show.
    for (int i = 0; i < 400; ++i) tip.TipMask.push_back(static_cast<uint8_t>(i * 37));
    EXPECT_EQ(BrushCore::GenerateBrushStamp(tip), tip.TipMask);
}

TEST(BrushCore, BitmapTipWithoutAMaskIsRound) {
    BrushTip tip = TipOfSize(6.0f, BrushStyle::Bitmap);
    EXPECT_EQ(BrushCore::GenerateBrushStamp(tip), BrushCore::GenerateRoundStamp(12, 6.0f, 6.0f, tip.Hardness));
    tip.TipMask = {1, 2, 3, 4};
    // Pixels and a width are not enough: with the height left at its default the tip still counts
    // as having no mask.
    tip.TipMaskWidth = 2;
    EXPECT_EQ(BrushCore::GenerateBrushStamp(tip), BrushCore::GenerateRoundStamp(12, 6.0f, 6.0f, tip.Hardness));
}

TEST(BrushCore, BitmapScalesByNearestNeighbour) {
    const Stamp mask{10, 20, 30, 40};
    // Each mask pixel fills a 2 by 2 block without blending.
    EXPECT_EQ(BrushCore::ScaleBitmapToStamp(mask, 2, 2, 4),
              (Stamp{10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}));
}

TEST(BrushCore, BitmapRotatesAndMirrors) {
    // A mask whose left column is full.
    Stamp mask(16, 0);
    for (int y = 0; y < 4; ++y) mask[y * 4] = 255;
    const float quarter = std::numbers::pi_v<float> / 2.0f;

    const Stamp mirrored = BrushCore::TransformBitmapToStamp(mask, 4, 4, 4, true, false, 0.0f);
    const Stamp rotated = BrushCore::TransformBitmapToStamp(mask, 4, 4, 4, false, false, quarter);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(At(mirrored, 4, x, y), x == 3 ? 255 : 0) << x << "," << y;
            // A positive quarter turn takes the left column to the top row, which is clockwise
            // with y pointing down.
            EXPECT_EQ(At(rotated, 4, x, y), y == 0 ? 255 : 0) << x << "," << y;
        }
    }
}

TEST(BrushCore, ShortMasksRaiseAnErrorInsteadOfReadingPastTheirEnd) {
    // One byte short of 20 x 20, so just the last pixel, index 399, is missing.
    const Stamp shortMask(399, 255);
    EXPECT_THROW(BrushCore::ScaleBitmapToStamp(shortMask, 20, 20, 20), ArgumentOutOfRangeError);
    EXPECT_THROW(BrushCore::ScaleBitmapToStamp(shortMask, 20, 20, 31), ArgumentOutOfRangeError);
    EXPECT_THROW(BrushCore::TransformBitmapToStamp(shortMask, 20, 20, 20, false, true, 0.0f), ArgumentOutOfRangeError);
    BrushTip tip = TipOfSize(10.0f, BrushStyle::Bitmap);
    tip.TipMask = Stamp(10, 255);
    tip.TipMaskWidth = 1000;
    tip.TipMaskHeight = -5;
    // Inconsistent dimensions on a tip that has mask bytes raise the error instead of falling back
    // to the round shape.
    EXPECT_THROW(BrushCore::GenerateBrushStamp(tip), ArgumentOutOfRangeError);
    // A short mask is refused only once a sample falls beyond it.
    EXPECT_EQ(BrushCore::ScaleBitmapToStamp(shortMask, 20, 20, 10).size(), 100u);
}

TEST(BrushCore, StampSidesAreBounded) {
    EXPECT_TRUE(BrushCore::GenerateRoundStamp(0, 0.0f, 1.0f, 1.0f).empty());
    EXPECT_TRUE(BrushCore::GenerateRoundStamp(-4, 0.0f, 1.0f, 1.0f).empty());
    // Called directly, a generator refuses an oversized side, whereas GenerateBrushStamp reduces a
    // large tip to fit.
    EXPECT_THROW(BrushCore::GenerateRoundStamp(BrushCore::MaxStampSide + 1, 0.0f, 1.0f, 1.0f), ArgumentOutOfRangeError);
    EXPECT_THROW(BrushCore::ScaleBitmapToStamp(Stamp{1}, 1, 1, 1 << 20), ArgumentOutOfRangeError);
}

TEST(BrushCore, OffsetsHaveAFixedLengthAndDrawOnlyWhenPositive) {
    Xoshiro256StarStar rng(10);
    Brng::Scoped(rng, [](IRng& g) {
        const auto before = static_cast<Xoshiro256StarStar&>(g).State();
        EXPECT_EQ(BrushCore::JitterOffset(0.0f, 50.0f).X, 0.0f);
        EXPECT_EQ(BrushCore::ScatterOffset(-1.0f, 50.0f).Y, 0.0f);
        // An unchanged state proves that no word was drawn, so switching an offset off does not
        // shift the random sequence of the others.
        EXPECT_EQ(static_cast<Xoshiro256StarStar&>(g).State(), before);
        for (int i = 0; i < 20; ++i) {
            const auto jitter = BrushCore::JitterOffset(0.5f, 40.0f);
            // Half of 0.5 * 40 is 10; the scatter below uses 0.3 of the same product, which is 6.
            // Only the direction is random.
            EXPECT_NEAR(std::hypot(jitter.X, jitter.Y), 10.0f, 1e-4f);
            const auto scatter = BrushCore::ScatterOffset(0.5f, 40.0f);
            EXPECT_NEAR(std::hypot(scatter.X, scatter.Y), 6.0f, 1e-4f);
        }
    });
}

TEST(BrushCore, OffsetDirectionComesFromOneDraw) {
    Xoshiro256StarStar rng(21);
    Xoshiro256StarStar reference(21);
    Brng::Scoped(rng, [&](IRng&) {
        const float phi = reference.NextFloat() * 2.0f * std::numbers::pi_v<float>;
        const auto offset = BrushCore::JitterOffset(1.0f, 2.0f);
        // Strength 1 and size 2 give a length of 1, so the components are the bare cosine and
        // sine.
        EXPECT_FLOAT_EQ(offset.X, std::cos(phi));
        EXPECT_FLOAT_EQ(offset.Y, std::sin(phi));
    });
}

TEST(BrushCore, DabAngleFollowsTheTipTheStrokeAndTheRandomRotation) {
    BrushTip tip;
    tip.Angle = 0.3f;
    Xoshiro256StarStar rng(4);
    Brng::Scoped(rng, [&](IRng&) {
        const auto before = rng.State();
        EXPECT_EQ(BrushCore::EffectiveDabAngle(tip, 1.0f, 1.0f), 0.3f);
        tip.DrawingAngle = true;
        // The stroke direction replaces the tip's own angle rather than adding to it. Without
        // movement there is no direction, and the tip angle of 0.3 applies again.
        EXPECT_FLOAT_EQ(BrushCore::EffectiveDabAngle(tip, 0.0f, 2.0f), std::numbers::pi_v<float> / 2.0f);
        EXPECT_EQ(BrushCore::EffectiveDabAngle(tip, 0.0f, 0.0f), 0.3f);
        EXPECT_EQ(rng.State(), before);

        tip.DrawingAngle = false;
        tip.RotationRandom = 0.25f;
        Xoshiro256StarStar reference(4);
        // The random part covers a quarter of a full turn here, so the result lies between 0.3 and
        // 0.3 + pi / 2.
        const float expected = 0.3f + reference.NextFloat() * 2.0f * std::numbers::pi_v<float> * 0.25f;
        EXPECT_FLOAT_EQ(BrushCore::EffectiveDabAngle(tip, 0.0f, 0.0f), expected);
        EXPECT_EQ(rng.State(), reference.State());
    });
}

TEST(BrushCore, GrainUnitIsAPositionHash) {
    EXPECT_EQ(BrushCore::GrainUnit(0, 0), 0.0f);
    // The hash yields a step from 0 to 1023 scaled to the unit range. It depends on the order of
    // the coordinates and on no generator.
    EXPECT_EQ(BrushCore::GrainUnit(1, 2), 352.0f / 1023.0f);
    EXPECT_EQ(BrushCore::GrainUnit(12345, 678), 320.0f / 1023.0f);
    EXPECT_EQ(BrushCore::GrainUnit(1, 2), BrushCore::GrainUnit(1, 2));
    EXPECT_NE(BrushCore::GrainUnit(1, 2), BrushCore::GrainUnit(2, 1));
}

struct ProtectCase {
    const char* name;
    bool hasPrevious;
    bool protects;
    bool previousEnabled;
    bool newEnabled;
    bool carried;
};

class ApplyProtectedTexture : public testing::TestWithParam<ProtectCase> {};

TEST_P(ApplyProtectedTexture, CarriesThePatternOnlyWhenBothTexturesAreOnAndTheOldOneIsProtected) {
    const ProtectCase c = GetParam();
    BrushTip previous;
    previous.ProtectTexture = c.protects;
    auto oldTexture = std::make_shared<BrushTexture>();
    oldTexture->Enabled = c.previousEnabled;
    oldTexture->Pattern.Pixels = {5, 6};
    oldTexture->Pattern.Kind = 1;
    oldTexture->Scale = 3.0f;
    oldTexture->Depth = 0.4f;
    previous.Texture = oldTexture;

    BrushTip next;
    auto newTexture = std::make_shared<BrushTexture>();
    newTexture->Enabled = c.newEnabled;
    newTexture->Depth = 0.9f;
    next.Texture = newTexture;

    // Carrying the pattern over takes the old pattern and scale but keeps the new depth. It goes
    // into a separate texture object, because newTexture is shared and must stay as it was. The
    // protection flag moves along with the pattern.
    BrushTip& result = BrushCore::ApplyProtectedTexture(next, c.hasPrevious ? &previous : nullptr);
    EXPECT_EQ(&result, &next);
    EXPECT_EQ(next.ProtectTexture, c.carried);
    if (c.carried) {
        EXPECT_NE(next.Texture, newTexture);
        EXPECT_EQ(next.Texture->Pattern, oldTexture->Pattern);
        EXPECT_EQ(next.Texture->Scale, 3.0f);
        EXPECT_EQ(next.Texture->Depth, 0.9f);
    } else {
        EXPECT_EQ(next.Texture, newTexture);
    }
    EXPECT_TRUE(newTexture->Pattern.Pixels.empty());
}

// The first row meets every condition and each later row drops one of them. The names become part
// of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyProtectedTexture,
                         testing::Values(ProtectCase{"Carried", true, true, true, true, true},
                                         ProtectCase{"NoPrevious", false, true, true, true, false},
                                         ProtectCase{"NotProtected", true, false, true, true, false},
                                         ProtectCase{"PreviousTextureOff", true, true, false, true, false},
                                         ProtectCase{"NewTextureOff", true, true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zamo
