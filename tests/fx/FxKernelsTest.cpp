#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "core/Simd.h"
#include "fx/BoxCascade.h"
#include "fx/Edt.h"
#include "fx/FxHelpers.h"
#include "fx/FxMath.h"
#include "fx/FxTestSupport.h"
#include "fx/ScratchBuffers.h"

namespace zamo {
namespace {

TEST(FxKernelsTest, BoxBlurShrinksItsWindowAtTheBorders) {
    const std::vector<float> row{0, 0, 9};
    EXPECT_EQ(FxHelpers::BoxBlurF32(row, 3, 1, 1), (std::vector<float>{0, 3, 4.5f}));
}

// The shadows' repeated passes with their buffers reused: each pass count
// gives what that many separate passes give, bit for bit.
TEST(FxKernelsTest, RepeatedBoxPassesEqualSeparatePasses) {
    std::mt19937 random(4);
    std::vector<float> field(67 * 41);
    for (float& v : field) v = static_cast<float>(random() % 256);
    for (int32_t passes : {0, 1, 2, 5}) {
        std::vector<float> expected = field;
        for (int32_t p = 0; p < passes; ++p) expected = FxHelpers::BoxBlurF32(expected, 67, 41, 6);
        EXPECT_EQ(FxHelpers::RepeatedBoxBlurF32(field, 67, 41, 6, passes), expected) << passes;
    }
}

// The shadows' fixed-point cascade against the float passes on a field with
// room for the blur: within a level everywhere, whole where the mask is, the
// same bytes in every block it is cut into and at every vector width.
TEST(FxKernelsTest, BoxCascadeIsWithinALevelOfFloatPassesAndTheSameHoweverItIsCut) {
    constexpr int32_t Mw = 61, Mh = 57;
    std::mt19937 random(9);
    std::vector<uint8_t> mask(static_cast<size_t>(Mw) * Mh);
    for (uint8_t& v : mask) v = static_cast<uint8_t>(random() % 256);
    // A solid block wider than the blur's reach keeps its full level.
    for (int32_t y = 5; y < 52; ++y)
        for (int32_t x = 8; x < 52; ++x) mask[static_cast<size_t>(x + Mw * y)] = 255;
    for (const int32_t r : {1, 2, 4}) {
        SCOPED_TRACE(r);
        const int32_t margin = 6 * r, pw = Mw + 2 * margin, ph = Mh + 2 * margin;
        std::vector<float> field(static_cast<size_t>(pw) * ph);
        for (int32_t y = 0; y < Mh; ++y)
            for (int32_t x = 0; x < Mw; ++x)
                field[static_cast<size_t>(x + margin + pw * (y + margin))] = mask[static_cast<size_t>(x + Mw * y)];
        const std::vector<uint8_t> reference =
            FxHelpers::TruncatedBytes(FxHelpers::RepeatedBoxBlurF32(field, pw, ph, r, 5));
        const BoxCascade::MovedMask moved{mask.data(), Mw, PixelRect{0, 0, Mw, Mh}, margin, margin};
        std::vector<uint8_t> whole(reference.size());
        BoxCascade::BlurBlock(moved, r, 5, 0, 0, pw, ph, whole.data(), static_cast<size_t>(pw));
        int32_t worst = 0;
        for (size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::abs(whole[i] - reference[i]));
        EXPECT_LE(worst, 1);
        EXPECT_EQ(whole[static_cast<size_t>(margin + 30 + pw * (margin + 28))], 255);
        EXPECT_EQ(whole[0], 0);

        // Blocks of 7 x 5 (and the edge remainders), at the baseline width.
        const ScopedSimdLevel baseline(SimdLevel::Baseline);
        std::vector<uint8_t> cut(whole.size(), 77);
        for (int32_t y = 0; y < ph; y += 5)
            for (int32_t x = 0; x < pw; x += 7)
                BoxCascade::BlurBlock(moved, r, 5, x, y, std::min(7, pw - x), std::min(5, ph - y),
                                      cut.data() + x + static_cast<size_t>(pw) * y, static_cast<size_t>(pw));
        EXPECT_EQ(cut, whole);
    }
}

TEST(FxKernelsTest, GaussianBoxRadii) {
    EXPECT_EQ(FxHelpers::GetGaussianBoxRadii(3, 0), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(FxHelpers::GetGaussianBoxRadii(3, 1), (std::vector<int32_t>{0, 0, 1}));
}

TEST(FxKernelsTest, GaussianBlurKeepsAConstantFieldAndReplicatesEdges) {
    const std::vector<float> field(7 * 5, 42.0f);
    for (float v : FxHelpers::GaussianBoxBlurF32(field, 7, 5, 3, 4.3f)) EXPECT_FLOAT_EQ(v, 42.0f);
    // A step keeps its two levels far from the edge and its mean at the centre.
    std::vector<float> step(40);
    for (int x = 20; x < 40; ++x) step[static_cast<size_t>(x)] = 10;
    const auto blurred = FxHelpers::GaussianBoxBlurF32(step, 40, 1, 3, 2.0f);
    EXPECT_FLOAT_EQ(blurred[0], 0.0f);
    EXPECT_FLOAT_EQ(blurred[39], 10.0f);
    EXPECT_NEAR(blurred[19] + blurred[20], 10.0f, 1e-4f);
}

// The Gaussian's passes written plainly: per radius, every value of each
// row and then of each column the mean of its window of 2r + 1 values (the
// end values replicated beyond the ends). Exact: the field enters the grid
// and every window is summed afresh in whole steps of it, its mean rounded
// to it; otherwise plain float running sums, whose bits depend on where each
// line starts, as the glows were drawn before.
std::vector<float> DefinedGaussianBoxBlur(std::vector<float> b, int32_t width, int32_t height, float sigma,
                                          bool exact) {
    const std::vector<int32_t> radii = FxHelpers::GetGaussianBoxRadii(3, sigma);
    const int32_t widest = *std::max_element(radii.begin(), radii.end());
    const FxMath::ExactGrid grid = FxMath::ExactGrid::For(2 * widest + 1, 255.0f);
    if (exact && widest > 0)
        for (float& v : b) v = grid.OnGrid(std::clamp(v, -255.0f, 255.0f));
    std::vector<float> t(b.size());
    for (const int32_t r : radii) {
        if (r <= 0) continue;
        const float k = 1.0f / static_cast<float>(2 * r + 1);
        const auto line = [&](const auto& get, const auto& put, int32_t length) {
            const auto at = [&](int32_t p) { return get(std::clamp(p, 0, length - 1)); };
            float sum = static_cast<float>(r) * at(0);
            for (int32_t p = 0; p <= r; ++p) sum += at(p);
            for (int32_t p = 0; p < length; ++p) {
                if (exact) {
                    int64_t steps = 0;
                    for (int32_t q = p - r; q <= p + r; ++q)
                        steps += std::llround(at(q) * static_cast<double>(grid.Scale));
                    put(p, grid.OnGrid(static_cast<float>(steps) * grid.Step * k));
                    continue;
                }
                put(p, sum * k);
                sum += at(p + r + 1) - at(p - r);
            }
        };
        for (int32_t y = 0; y < height; ++y)
            line([&](int32_t x) { return b[static_cast<size_t>(y * width + x)]; },
                 [&](int32_t x, float v) { t[static_cast<size_t>(y * width + x)] = v; }, width);
        for (int32_t x = 0; x < width; ++x)
            line([&](int32_t y) { return t[static_cast<size_t>(y * width + x)]; },
                 [&](int32_t y, float v) { b[static_cast<size_t>(y * width + x)] = v; }, height);
    }
    return b;
}

// The running sums, eight columns at a time or one by one, give the bits of
// every window summed afresh, on fields narrower and wider than the groups
// and the blocks of columns, at both levels; and they stay within a
// hundredth of a level of the float sums the glows were drawn with before.
TEST(FxKernelsTest, GaussianBlurSumsEveryWindowExactly) {
    std::mt19937 random(5150);
    std::uniform_real_distribution<float> unit(0, 255);
    for (const auto& [width, height] : {std::pair{3, 11}, std::pair{21, 9}, std::pair{77, 30}, std::pair{150, 12}}) {
        std::vector<float> field(static_cast<size_t>(width) * height);
        for (float& v : field) v = unit(random) < 100 ? 0.0f : unit(random);
        for (const float sigma : {1.0f, 2.5f, 7.0f, 30.0f}) {
            const std::vector<float> exact = DefinedGaussianBoxBlur(field, width, height, sigma, true);
            const std::vector<float> floats = DefinedGaussianBoxBlur(field, width, height, sigma, false);
            for (size_t i = 0; i < exact.size(); ++i) ASSERT_NEAR(exact[i], floats[i], 0.01f) << i;
            for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
                const ScopedSimdLevel pin(level);
                const std::vector<float> got = FxHelpers::GaussianBoxBlurF32(field, width, height, 3, sigma);
                EXPECT_EQ(std::memcmp(got.data(), exact.data(), exact.size() * sizeof(float)), 0)
                    << width << "x" << height << " sigma " << sigma << " level " << static_cast<int>(level);
            }
        }
    }
}

// A block of a field blurs to the bits the whole field gives it wherever
// the block starts, once its pixels lie beyond the passes' reach from the
// block's cut sides; a negative field takes a bound of its own.
TEST(FxKernelsTest, GaussianBlurOfABlockGivesTheWholeFieldsBits) {
    std::mt19937 random(808);
    std::uniform_real_distribution<float> unit(-40, 255);
    constexpr int32_t width = 131, height = 97;
    std::vector<float> field(static_cast<size_t>(width) * height);
    for (float& v : field) v = unit(random) < 60 ? 0.0f : unit(random);
    for (const float sigma : {1.5f, 4.0f, 9.0f}) {
        SCOPED_TRACE(sigma);
        const std::vector<int32_t> radii = FxHelpers::GetGaussianBoxRadii(3, sigma);
        fxtest::ExpectBlocksBlurToTheWholeBits(field, width, height, std::accumulate(radii.begin(), radii.end(), 0),
                                               {{0, 0, 70, 50}, {13, 29, 131, 97}, {41, 7, 109, 88}, {5, 60, 128, 97}},
                                               [&](const std::vector<float>& f, int32_t w, int32_t h) {
                                                   return FxHelpers::GaussianBoxBlurF32(f, w, h, 3, sigma, 255.0f);
                                               });
    }
}

// A kept buffer lends its memory to the next request it holds best (its
// odd size is one no other kept buffer has), which sees zeros unless it
// asked for whatever the memory held.
// The sampled Gaussian against the same kernel summed in double precision
// over the whole 2-D window, edges repeated: fields narrower and wider than
// the blocks the columns are blurred in, and reaches beyond the field.
TEST(FxKernelsTest, SampledGaussianMatchesTheDirectSumOverEveryPixel) {
    struct Case {
        int32_t Width, Height;
        float Sigma;
    };
    for (const Case c : {Case{5, 3, 0.8f}, Case{300, 170, 2.5f}, Case{131, 65, 9.0f}, Case{40, 20, 30.0f}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << ", sigma " << c.Sigma);
        std::mt19937 random(7);
        std::vector<float> field(static_cast<size_t>(c.Width) * c.Height);
        for (float& v : field) v = static_cast<float>(random() % 256);
        const std::vector<float> blurred = FxHelpers::SampledGaussianBlurF32(field, c.Width, c.Height, c.Sigma);
        const int32_t r = FxHelpers::SampledGaussianReach(c.Sigma);
        std::vector<double> weights(static_cast<size_t>(2 * r + 1));
        double total = 0;
        for (int32_t j = -r; j <= r; ++j)
            total += weights[static_cast<size_t>(j + r)] = std::exp(-0.5 * j * j / (double{c.Sigma} * c.Sigma));
        const auto at = [&](int32_t x, int32_t y) {
            return double{field[static_cast<size_t>(std::clamp(y, 0, c.Height - 1)) * c.Width +
                                static_cast<size_t>(std::clamp(x, 0, c.Width - 1))]};
        };
        double worst = 0;
        for (int32_t y = 0; y < c.Height; ++y)
            for (int32_t x = 0; x < c.Width; ++x) {
                double sum = 0;
                for (int32_t dy = -r; dy <= r; ++dy)
                    for (int32_t dx = -r; dx <= r; ++dx)
                        sum += weights[static_cast<size_t>(dy + r)] * weights[static_cast<size_t>(dx + r)] *
                               at(x + dx, y + dy);
                worst = std::max(worst, std::abs(sum / (total * total) -
                                                 blurred[static_cast<size_t>(y) * c.Width + static_cast<size_t>(x)]));
            }
        EXPECT_LT(worst, 2e-3);
    }
}

TEST(FxKernelsTest, ScratchBuffersReuseKeptMemory) {
    constexpr size_t n = (size_t{1} << 20) + 4321;
    std::vector<uint8_t> first = ScratchBuffers::Bytes(n);
    std::fill(first.begin(), first.end(), uint8_t{7});
    const uint8_t* memory = first.data();
    ScratchBuffers::Keep(std::move(first));
    std::vector<uint8_t> zeroed = ScratchBuffers::Bytes(n);
    EXPECT_EQ(zeroed.data(), memory);
    ASSERT_EQ(zeroed.size(), n);
    EXPECT_TRUE(std::all_of(zeroed.begin(), zeroed.end(), [](uint8_t v) { return v == 0; }));
    ScratchBuffers::Keep(std::move(zeroed));
    const std::vector<uint8_t> any = ScratchBuffers::Bytes(n, ScratchBuffers::Contents::Any);
    EXPECT_EQ(any.data(), memory);
    EXPECT_EQ(any.size(), n);
    // Floats keep their own.
    std::vector<float> floats = ScratchBuffers::Floats(n);
    const float* kept = floats.data();
    floats[5] = 3;
    ScratchBuffers::Keep(std::move(floats));
    const std::vector<float> again = ScratchBuffers::Floats(n);
    EXPECT_EQ(again.data(), kept);
    EXPECT_EQ(again[5], 0.0f);
}

TEST(FxKernelsTest, SpreadGain) {
    struct Case {
        float Spread;
        uint8_t In, Out;
    };
    for (const Case c : {Case{0, 100, 100}, Case{50, 100, 200}, Case{50, 200, 255}, Case{100, 1, 255}, Case{100, 0, 0},
                         Case{-5, 7, 7}}) {
        std::vector<uint8_t> mask{c.In};
        FxHelpers::ApplySpread(mask, c.Spread);
        EXPECT_EQ(mask[0], c.Out) << c.Spread << " " << int(c.In);
    }
}

// Brute-force squared distances: the independent reference for the
// transform.
std::vector<float> BruteForce(const std::vector<uint8_t>& mask, int w, int h, bool toZero) {
    std::vector<float> out(mask.size(), Edt::Unreached);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int sy = 0; sy < h; ++sy)
                for (int sx = 0; sx < w; ++sx) {
                    if ((mask[static_cast<size_t>(sx + w * sy)] == 0) != toZero) continue;
                    const float d = static_cast<float>((x - sx) * (x - sx) + (y - sy) * (y - sy));
                    out[static_cast<size_t>(x + w * y)] = std::min(out[static_cast<size_t>(x + w * y)], d);
                }
    return out;
}

TEST(FxKernelsTest, DistanceTransformIsExact) {
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        const int w = 9 + round, h = 13 - round;
        std::vector<uint8_t> mask(static_cast<size_t>(w * h));
        for (auto& v : mask) v = random() % 3 == 0 ? 0 : 200;
        EXPECT_EQ(Edt::EdtInside(mask, w, h), BruteForce(mask, w, h, true));
        EXPECT_EQ(Edt::EdtOutside(mask, w, h), BruteForce(mask, w, h, false));
    }
    const auto single = Edt::EdtOutside(fxtest::RectMask(64, 64, 0, 0, 1, 1), 64, 64);
    EXPECT_EQ(single[5 + 64 * 7], 25.0f + 49.0f);
    for (float v : Edt::EdtInside(std::vector<uint8_t>(12, 9), 4, 3)) EXPECT_EQ(v, Edt::Unreached);
}

TEST(FxKernelsTest, CompositeLeavesPixelsWithoutEffectAlphaAlone) {
    const std::vector<uint8_t> backdrop{10, 20, 30, 40, 200, 100, 50, 255};
    const std::vector<uint8_t> effect{255, 255, 255, 0, 255, 0, 0, 0};
    for (int mode = 0; mode < static_cast<int>(BlendMode::PassThrough); ++mode) {
        std::vector<uint8_t> dst = backdrop;
        FxHelpers::CompositeEffect(dst, effect, static_cast<BlendMode>(mode), 2, 1.0f);
        EXPECT_EQ(dst, backdrop) << mode;
    }
}

TEST(FxKernelsTest, CompositeBlendsEachCoveredPixelWithTheMode) {
    const std::vector<uint8_t> backdrop{200, 100, 50, 255};
    const std::vector<uint8_t> effect{90, 180, 20, 200};
    std::vector<uint8_t> dst = backdrop;
    FxHelpers::CompositeEffect(dst, effect, BlendMode::Multiply, 1, 0.6f);
    std::vector<uint8_t> expected(4);
    BlendOps::BlendPixelsInto(backdrop, effect, BlendMode::Multiply, nullptr, 0.6f, expected);
    EXPECT_EQ(dst, expected);
}

TEST(FxKernelsTest, ColorDodgeScalesTheSourceColourInsteadOfItsAlpha) {
    const std::vector<uint8_t> backdrop{60, 60, 60, 255};
    std::vector<uint8_t> dst = backdrop;
    FxHelpers::CompositeEffectSourceScaled(dst, std::vector<uint8_t>{200, 100, 50, 255}, BlendMode::ColorDodge, 1,
                                           0.5f);
    std::vector<uint8_t> expected(4);
    BlendOps::BlendPixelsInto(backdrop, std::vector<uint8_t>{100, 50, 25, 255}, BlendMode::ColorDodge, nullptr, 1.0f,
                              expected);
    EXPECT_EQ(dst, expected);
}

// A faint Linear Dodge or Linear Burn moves a channel by its alpha times the
// colour (or the colour's distance from white) even where the full sum clips:
// the bevel highlight of a bright shape still whitens it, the shadow still
// blacks out a channel the full sum would take below 0.
TEST(FxKernelsTest, LinearDodgeAndBurnClampAfterTheirOpacity) {
    const struct {
        BlendMode Mode;
        std::vector<uint8_t> Backdrop, Effect;
        float Opacity;
        std::vector<uint8_t> Expected;
    } cases[] = {
        {BlendMode::LinearDodge, {200, 100, 30, 255}, {100, 200, 60, 255}, 0.5f, {250, 200, 60, 255}},
        {BlendMode::LinearDodge, {200, 100, 30, 255}, {100, 200, 60, 128}, 1.0f, {250, 200, 60, 255}},
        {BlendMode::LinearDodge, {249, 237, 52, 255}, {251, 250, 137, 255}, 0.15f, {255, 255, 73, 255}},
        {BlendMode::LinearBurn, {40, 200, 120, 255}, {100, 200, 255, 255}, 0.4f, {0, 178, 120, 255}},
        {BlendMode::LinearBurn, {249, 237, 52, 255}, {244, 210, 21, 255}, 0.32f, {245, 223, 0, 255}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> dst = c.Backdrop;
        FxHelpers::CompositeEffect(dst, c.Effect, c.Mode, 1, c.Opacity);
        EXPECT_EQ(dst, c.Expected) << static_cast<int>(c.Mode) << " at " << c.Opacity;
    }
    // Over a transparent backdrop the effect's own colour shows, at its alpha.
    std::vector<uint8_t> clear{0, 0, 0, 0};
    FxHelpers::CompositeEffect(clear, std::vector<uint8_t>{90, 180, 20, 255}, BlendMode::LinearDodge, 1, 0.5f);
    EXPECT_EQ(clear, (std::vector<uint8_t>{90, 180, 20, 128}));
}

TEST(FxKernelsTest, DissolveIsTheSameOnEveryRun) {
    const std::vector<uint8_t> effect = fxtest::RgbaOf(std::vector<uint8_t>(64, 128), {255, 0, 0, 255});
    std::vector<uint8_t> a(64 * 4), b(64 * 4);
    FxHelpers::CompositeEffect(a, effect, BlendMode::Dissolve, 64, 1.0f);
    FxHelpers::CompositeEffect(b, effect, BlendMode::Dissolve, 64, 1.0f);
    EXPECT_EQ(a, b);
}

TEST(FxKernelsTest, ShortBuffersFailBeforeAnythingIsTouched) {
    std::vector<uint8_t> dst(7, 1);
    EXPECT_THROW(FxHelpers::CompositeEffect(dst, std::vector<uint8_t>(8), BlendMode::Normal, 2, 1), ArgumentError);
    EXPECT_EQ(dst, std::vector<uint8_t>(7, 1));
    EXPECT_THROW(FxHelpers::ExtractAlpha(std::vector<uint8_t>(7), 2), ArgumentError);
    EXPECT_TRUE(FxHelpers::ExtractAlpha({}, 0).empty());
    EXPECT_THROW(Edt::EdtInside(std::vector<uint8_t>(5), 2, 3), ArgumentError);
}

}  // namespace
}  // namespace zamo
