/*
 * Tests the pixel kernels that draw dabs: the source-over blend, tip falloff, round, rotated,
 * stamped and grain dabs, stroke capping, pigment mixing and colour sampling. Small cases pin
 * values that can be worked out by hand. The fast row kernels are compared byte for byte with
 * DrawPixelByPixel or AlphaBlendValues, on several threads, on one, and at the baseline
 * instruction level. A capped dab works from a base image and a coverage buffer that records how
 * far the stroke has got, so tests that paint twice must keep both buffers between the dabs.
 * Because bytes must match exactly, the order of float operations in the reference code matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "BrushTestSupport.h"
#include "brush/Brng.h"
#include "brush/DabOps.h"
#include "brush/Xoshiro256StarStar.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"

namespace zamo {
namespace {

using DabOps::DabTarget;
using testing::Canvas;

constexpr Rgba Red{255, 0, 0, 255};

// The first four arguments are the pixel underneath, the last four the paint. The result packs red
// into the lowest byte, so 1, 2, 3, 4 reads as 0x04030201.
TEST(DabOps, AlphaBlendIsStraightSourceOver) {
    EXPECT_EQ(DabOps::AlphaBlendValues(1, 2, 3, 4, 9, 9, 9, 0), 0x04030201u);
    EXPECT_EQ(DabOps::AlphaBlendValues(1, 2, 3, 4, 9, 8, 7, 255), 0xFF070809u);
    // Half red over transparent keeps the full red at half alpha.
    EXPECT_EQ(DabOps::AlphaBlendValues(0, 0, 0, 0, 255, 0, 0, 128), 0x800000FFu);
    // Half black over opaque white.
    EXPECT_EQ(DabOps::AlphaBlendValues(255, 255, 255, 255, 0, 0, 0, 128), 0xFF7F7F7Fu);
}

TEST(DabOps, ScratchRowOverGivesThePixelBlendInEveryLaneAndTail) {
    // Rows of every length up to three groups of lanes and a tail, with
    // bytes drawn so that every shortcut of the blend (no coverage, full
    // coverage, a transparent base, a rounded-away alpha) comes up, at
    // opacities that round differently.
    Xoshiro256StarStar random(58);
    // Half of the values are forced to 0, 1 or 255, as purely random bytes would seldom hit the
    // shortcuts. An alpha of 1 at opacity 0.3 is the rounded-away case.
    const auto byte = [&] {
        const uint64_t v = random.NextU64();
        switch (v % 6) {
            case 0: return uint8_t{0};
            case 1: return uint8_t{255};
            case 2: return uint8_t{1};
            default: return static_cast<uint8_t>(v >> 8);
        }
    };
    // At 0.002 a full alpha comes to 0.51 and rounds to 1, while an alpha of 200 comes to 0.4 and
    // rounds to 0.
    for (const float opacity : {0.0f, 0.002f, 0.3f, 0.5f, 1.0f}) {
        for (int32_t count = 0; count <= 27; ++count) {
            std::vector<uint8_t> base(static_cast<size_t>(count) * 4), scratch(base.size()), out(base.size());
            // The output starts with noise too, so a pixel that should be left as it was can be
            // told from one that was overwritten with the base.
            for (size_t i = 0; i < base.size(); ++i) base[i] = byte(), scratch[i] = byte(), out[i] = byte();
            std::vector<uint8_t> expected = out;
            for (int32_t j = 0; j < count; ++j) {
                const uint8_t* b = &base[static_cast<size_t>(j) * 4];
                const uint8_t* s = &scratch[static_cast<size_t>(j) * 4];
                const float a = static_cast<float>(s[3]) / 255.0f * opacity;
                // No coverage leaves the output's old bytes in place. A coverage above 0 that
                // rounds to alpha 0 is different: the blend then returns the base, and the base is
                // written to the output.
                if (a <= 0.0f) continue;
                const uint32_t packed =
                    DabOps::AlphaBlendValues(b[0], b[1], b[2], b[3], s[0], s[1], s[2], RoundToByte(a * 255.0f));
                for (int c = 0; c < 4; ++c)
                    expected[static_cast<size_t>(j) * 4 + c] = static_cast<uint8_t>(packed >> (8 * c));
            }
            const std::vector<uint8_t> before = out;
            for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
                const ScopedSimdLevel pin(level);
                // The kernel writes into out, so each level must start from the same bytes or the
                // second would be judged on the first one's result.
                out = before;
                DabOps::CompositeScratchRowOver(base.data(), scratch.data(), out.data(), count, opacity);
                ASSERT_EQ(out, expected) << "opacity " << opacity << ", " << count << " pixels, level "
                                         << static_cast<int>(level);
            }
        }
    }
}

// Over an opaque base the lanes blend in whole numbers: every base channel,
// stroke channel and stroke alpha, at both levels, against the pixel blend.
TEST(DabOps, ScratchRowOverAnOpaqueBaseGivesThePixelBlendForEveryByte) {
    // The pixel index doubles as the test pair: its high byte gives the base channel and its low
    // byte the stroke channel, which makes 65536 pixels for all pairs.
    constexpr int32_t count = 256 * 256;
    std::vector<uint8_t> base(static_cast<size_t>(count) * 4), scratch(base.size());
    for (int32_t i = 0; i < count; ++i) {
        const auto d = static_cast<uint8_t>(i >> 8), c = static_cast<uint8_t>(i);
        // Each of the three expressions runs through all 256 values as d does, and so do the
        // stroke's below. Every channel thus sees all pairs, but in different positions, so
        // mixed-up channels would show.
        const uint8_t b[4] = {d, static_cast<uint8_t>(255 - d), static_cast<uint8_t>(d ^ 0x5A), 255};
        std::copy_n(b, 4, &base[static_cast<size_t>(i) * 4]);
        scratch[static_cast<size_t>(i) * 4] = c;
        scratch[static_cast<size_t>(i) * 4 + 1] = static_cast<uint8_t>(c ^ 0x33);
        scratch[static_cast<size_t>(i) * 4 + 2] = static_cast<uint8_t>(255 - c);
    }
    std::vector<uint8_t> expected(base.size()), out(base.size());
    for (int alpha = 1; alpha < 256; ++alpha) {
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* b = &base[static_cast<size_t>(i) * 4];
            uint8_t* s = &scratch[static_cast<size_t>(i) * 4];
            s[3] = static_cast<uint8_t>(alpha);
            // Dividing and multiplying by 255 looks idle, but it repeats the float steps of a
            // stroke at opacity 1, so both sides round from the same value.
            const uint32_t packed = DabOps::AlphaBlendValues(b[0], b[1], b[2], b[3], s[0], s[1], s[2],
                                                             RoundToByte(static_cast<float>(alpha) / 255.0f * 255.0f));
            std::memcpy(&expected[static_cast<size_t>(i) * 4], &packed, 4);
        }
        for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
            const ScopedSimdLevel pin(level);
            // Every expected pixel has alpha 255 over this opaque base, so a pixel the kernel
            // skipped keeps its 7 and fails.
            std::fill(out.begin(), out.end(), uint8_t{7});
            DabOps::CompositeScratchRowOver(base.data(), scratch.data(), out.data(), count, 1.0f);
            ASSERT_EQ(out, expected) << "alpha " << alpha << ", level " << static_cast<int>(level);
        }
    }
}

// The blend exactly as its formula reads, without the shortcuts the kernel takes.
uint32_t ReferenceBlend(uint8_t dc, uint8_t da, uint8_t sc, uint8_t sa) {
    // With dc 0 and da 128 under sc 255 and sa 128, out is 0.502 * 0.498 + 0.502 = 0.752. The
    // colour becomes 255 * 0.502 / 0.752 = 170 and the alpha 192.
    const float o = sa / 255.0f;
    if (o <= 0.0f) return dc | 0u << 8 | 0u << 16 | static_cast<uint32_t>(da) << 24;
    if (o >= 1.0f) return sc | 0u << 8 | 0u << 16 | static_cast<uint32_t>(sa) << 24;
    const float r = da / 255.0f;
    const float k = 1.0f - o;
    const float out = r * k + o;
    // Guards the division below, which weights both colours by their share of the resulting alpha.
    if (out <= 0.0f) return 0;
    // Rounds to nearest with ties to even under the default rounding mode; truncating instead
    // would darken the colour by up to one step.
    const uint8_t c = static_cast<uint8_t>(std::nearbyintf((dc * r * k + sc * o) / out));
    const uint8_t a = static_cast<uint8_t>(std::nearbyintf(255.0f * out));
    return c | static_cast<uint32_t>(a) << 24;
}

// Tries all 65536 pairs of alphas with five channel pairs. One channel is enough here, so green
// and blue stay 0 and the reference leaves their bytes at 0.
TEST(DabOps, AlphaBlendShortcutsMatchTheFormulaEverywhere) {
    const uint8_t channels[][2] = {{0, 255}, {255, 0}, {17, 200}, {128, 129}, {254, 1}};
    for (int sa = 0; sa < 256; ++sa) {
        for (int da = 0; da < 256; ++da) {
            for (const auto& c : channels) {
                const uint32_t got = DabOps::AlphaBlendValues(c[0], 0, 0, static_cast<uint8_t>(da), c[1], 0, 0,
                                                              static_cast<uint8_t>(sa));
                ASSERT_EQ(got, ReferenceBlend(c[0], static_cast<uint8_t>(da), c[1], static_cast<uint8_t>(sa)))
                    << "sa " << sa << " da " << da << " d " << int(c[0]) << " s " << int(c[1]);
            }
        }
    }
}

TEST(DabOps, TipFalloffHasAHardCoreAndAtLeastAOnePixelEdge) {
    EXPECT_EQ(DabOps::TipFalloff(0.0f, 5.0f, 0.0f), 1.0f);
    EXPECT_LT(DabOps::TipFalloff(0.5f, 5.0f, 0.0f), 1.0f);
    EXPECT_EQ(DabOps::TipFalloff(5.5f, 5.0f, 0.0f), 0.0f);
    EXPECT_EQ(DabOps::TipFalloff(4.5f, 5.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(DabOps::TipFalloff(5.0f, 5.0f, 1.0f), 0.5f);
    EXPECT_EQ(DabOps::TipFalloff(5.5f, 5.0f, 1.0f), 0.0f);
}

TEST(DabOps, SoftDabIsFullOnlyAtItsCentre) {
    Canvas canvas(24, 24);
    DabOps::DrawDab(canvas.Target(), Red, false, 11.5f, 12.0f, 10.0f, 0.0f, 1.0f);
    int full = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) full += canvas.Alpha(x, y) == 255;
    // Centred at 11.5, the nearest pixel centres lie half a pixel away, where a soft tip has
    // already dropped below full.
    EXPECT_EQ(full, 0);
    // With the centre on a pixel that pixel alone is full.
    Canvas centred(24, 24);
    DabOps::DrawDab(centred.Target(), Red, false, 12.0f, 12.0f, 10.0f, 0.0f, 1.0f);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) EXPECT_EQ(centred.Alpha(x, y) == 255, x == 12 && y == 12) << x << "," << y;
    // Distance 5.5 from (11.5, 12) is column 17.
    EXPECT_EQ(canvas.Alpha(17, 12), 0);
    EXPECT_GT(canvas.Alpha(16, 12), 0);
    // Straight alpha over transparent canvas keeps red at 255 even on the faint rim; a
    // premultiplied result would be darker there.
    EXPECT_EQ(canvas.At(16, 12)[0], 255);
}

TEST(DabOps, HardDabIsFullWithinItsCore) {
    Canvas canvas(24, 24);
    DabOps::DrawDab(canvas.Target(), Red, false, 12.0f, 12.0f, 10.0f, 1.0f, 1.0f);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const float d = std::hypot(x - 12.0f, y - 12.0f);
            // Radius 5 gives a core of 4.5 and an end at 5.5. Pixels between the two are partly
            // covered and left out of the loop.
            if (d <= 4.5f) {
                EXPECT_EQ(canvas.Alpha(x, y), 255) << x << "," << y;
            } else if (d >= 5.5f) {
                EXPECT_EQ(canvas.Alpha(x, y), 0) << x << "," << y;
            }
        }
    }
    // Exactly 5 px from the centre the coverage is 0.5, and 127.5 rounds to 128.
    EXPECT_EQ(canvas.Alpha(17, 12), 128);
}

TEST(DabOps, TinyDabsStillCoverAPixel) {
    Canvas canvas(5, 5);
    // The radius of 0.1 is raised to 0.5. The tip then ends 1 px from the centre, so the pixel
    // under it is full and its neighbour is empty.
    DabOps::DrawDab(canvas.Target(), Red, false, 2.0f, 2.0f, 0.2f, 0.5f, 1.0f);
    EXPECT_EQ(canvas.Alpha(2, 2), 255);
    EXPECT_EQ(canvas.Alpha(3, 2), 0);
}

TEST(DabOps, OpacityAndColourAlphaScaleTheDab) {
    Canvas canvas(9, 9);
    DabOps::DrawDab(canvas.Target(), {0, 0, 255, 128}, false, 4.0f, 4.0f, 6.0f, 1.0f, 0.5f);
    // Colour alpha and opacity multiply: 128 * 0.5 = 64.
    EXPECT_EQ(canvas.Alpha(4, 4), 64);
    EXPECT_EQ(canvas.At(4, 4)[2], 255);
}

TEST(DabOps, SelectionMaskLimitsAndScalesTheDab) {
    Canvas canvas(10, 10);
    std::vector<uint8_t> mask(100, 255);
    mask[5 * 10 + 5] = 0;
    mask[5 * 10 + 4] = 102;
    // Entries 0 to 59 remain, which are rows 0 to 5 of a 10 px wide canvas. Pixel (5, 6) lies well
    // inside the dab and must still stay empty.
    mask.resize(60);  // rows 6 and below lie beyond the mask
    DabOps::DrawDab(canvas.Target(mask), Red, false, 5.0f, 5.0f, 8.0f, 1.0f, 1.0f);
    EXPECT_EQ(canvas.Alpha(5, 5), 0);
    // A mask byte of 102 scales a full dab to alpha 102, so the mask weighs coverage instead of
    // switching it on and off.
    EXPECT_EQ(canvas.Alpha(4, 5), 102);
    EXPECT_EQ(canvas.Alpha(6, 5), 255);
    EXPECT_EQ(canvas.Alpha(5, 6), 0);
    EXPECT_EQ(canvas.Alpha(5, 4), 255);
}

// Round dabs of every kind over a background that holds every alpha and
// many colours, through a selection mask with every byte that stops short
// of the last rows. The digests were taken from the pixel-by-pixel kernel;
// the wide and the row-parallel ones must give the same bytes, serial or not.
TEST(DabOps, RoundDabsKeepTheirBytesAtEverySize) {
    // Digest covers the canvas after the one dab. A changed digest means changed pixels, so a new
    // value may replace it only when the drawing is meant to change.
    struct Case {
        float Size, Hardness, Opacity;
        uint8_t ColourAlpha;
        bool Erase, Masked;
        float X, Y;
        uint64_t Digest;
    };
    const Case cases[] = {
        {301, 0.8f, 0.5f, 255, false, false, 165.3f, 164.7f, 11466741458923691083ull},
        {301, 0.0f, 1.0f, 128, false, true, 160.5f, 170.25f, 15542998642838975675ull},
        {301, 1.0f, 1.0f, 255, false, false, 165, 165, 16121605898118433255ull},
        {301, 0.5f, 0.7f, 255, true, true, 150.1f, 180.9f, 14530617472093672022ull},
        {40, 0.3f, 0.9f, 200, false, false, 20.6f, 300.2f, 12361794821520894702ull},
        {7, 0.9f, 1.0f, 255, false, false, 3.2f, 3.7f, 9632767206557391440ull},
        {500, 0.6f, 0.4f, 255, false, true, 100, 200, 4997473438118864016ull},
    };
    constexpr int32_t side = 330;
    std::vector<uint8_t> mask(static_cast<size_t>(side) * (side - 7));
    // 37 is odd, so any 256 entries in a row go through every byte value.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i * 37 % 256);
    const auto digest = [](const std::vector<uint8_t>& bytes) {
        uint64_t h = 14695981039346656037ull;
        // Xor first, then multiply: the result depends on the order of the bytes, and swapping the
        // two steps would no longer give the stored digests.
        for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
        return h;
    };
    // Three ways through the kernels: the widest level in parallel, the same on one thread, and
    // the baseline level. One digest per case has to hold for all of them.
    for (const auto& [serial, level] : {std::pair{false, DetectedSimdLevel()}, std::pair{true, DetectedSimdLevel()},
                                        std::pair{false, SimdLevel::Baseline}}) {
        const ScopedForceSerial scope(serial);
        const ScopedSimdLevel pin(level);
        for (const Case& c : cases) {
            Canvas canvas(side, side);
            for (int32_t y = 0; y < side; ++y) {
                for (int32_t x = 0; x < side; ++x) {
                    uint8_t* p = canvas.pixels.data() + (static_cast<size_t>(y) * side + x) * 4;
                    p[0] = static_cast<uint8_t>(x * 7 + y * 3);
                    p[1] = static_cast<uint8_t>((x * 5) ^ y);
                    p[2] = static_cast<uint8_t>(y * 11);
                    // Because 13 is odd and a row is 330 px wide, every row contains every alpha.
                    p[3] = static_cast<uint8_t>(x * 13 + y * 29);
                }
            }
            const DabTarget target = c.Masked ? canvas.Target(mask) : canvas.Target();
            DabOps::DrawDab(target, {40, 200, 90, c.ColourAlpha}, c.Erase, c.X, c.Y, c.Size, c.Hardness, c.Opacity);
            EXPECT_EQ(digest(canvas.pixels), c.Digest)
                << c.Size << " " << c.Hardness << " serial " << serial << " level " << static_cast<int>(level);
        }
    }
}

// Draws a series of dabs that must be refused on one shared canvas and compares it once at the
// end.
TEST(DabOps, DabsOffTheBufferWithoutOpacityOrOnABadBufferDrawNothing) {
    Canvas canvas(8, 8, {1, 2, 3, 4});
    const std::vector<uint8_t> before = canvas.pixels;
    DabOps::DrawDab(canvas.Target(), Red, false, -50.0f, 3.0f, 10.0f, 1.0f, 1.0f);
    // NaN fails ordered comparisons, so a guard of the form size <= 0 would let it through; the
    // opacities below include it for the same reason.
    DabOps::DrawDab(canvas.Target(), Red, false, 3.0f, 3.0f, std::nanf(""), 1.0f, 1.0f);
    for (const float opacity : {0.0f, -0.5f, std::nanf("")})
        DabOps::DrawDab(canvas.Target(), Red, false, 3.5f, 3.5f, 7.0f, 0.5f, opacity);
    // A centre of 1e30 lies far beyond the integer range, so the bounds must be clipped before
    // they are converted to pixel indices.
    DabOps::DrawDabRotated(canvas.Target(), Red, false, 1e30f, 3.0f, 10.0f, 1.0f, 0.0f, 1.0f, 1.0f, nullptr, {});
    // One byte less than 8 * 8 * 4 = 256, so the size check must cover the last alpha byte.
    DabTarget tooSmall{std::span(canvas.pixels).first(8 * 8 * 4 - 1), 8, 8, std::nullopt};
    DabOps::DrawDab(tooSmall, Red, false, 3.0f, 3.0f, 4.0f, 1.0f, 1.0f);
    DabTarget negative{canvas.pixels, -8, 8, std::nullopt};
    DabOps::DrawDab(negative, Red, false, 3.0f, 3.0f, 4.0f, 1.0f, 1.0f);
    EXPECT_EQ(canvas.pixels, before);
}

TEST(DabOps, EraseReducesAlphaAndKeepsColour) {
    Canvas canvas(12, 12, {10, 20, 30, 200});
    DabOps::DrawDab(canvas.Target(), Red, true, 6.0f, 6.0f, 8.0f, 1.0f, 0.5f);
    // Half opacity takes half of what is there: 200 * (1 - 0.5) = 100. The red passed in has no
    // effect when erasing.
    EXPECT_EQ(canvas.Alpha(6, 6), 100);
    EXPECT_EQ(canvas.At(6, 6)[0], 10);
    EXPECT_EQ(canvas.At(6, 6)[1], 20);
    EXPECT_EQ(canvas.At(6, 6)[2], 30);
    EXPECT_EQ(canvas.Alpha(0, 0), 200);
}

// Size 20 at roundness 0.5 gives half axes of 10 and 5. At angle 0 the probes 9 px along and 4 px
// across are full and 6 px across is outside; a quarter turn swaps the axes.
TEST(DabOps, RotatedDabIsAnEllipseAlongItsAngle) {
    Canvas flat(30, 30);
    DabOps::DrawDabRotated(flat.Target(), Red, false, 15.0f, 15.0f, 20.0f, 1.0f, 0.0f, 0.5f, 1.0f, nullptr, {});
    EXPECT_EQ(flat.Alpha(15 + 9, 15), 255);
    EXPECT_EQ(flat.Alpha(15, 15 + 4), 255);
    EXPECT_EQ(flat.Alpha(15, 15 + 6), 0);

    Canvas upright(30, 30);
    DabOps::DrawDabRotated(upright.Target(), Red, false, 15.0f, 15.0f, 20.0f, 1.0f, 1.5707964f, 0.5f, 1.0f, nullptr,
                           {});
    EXPECT_EQ(upright.Alpha(15, 15 + 9), 255);
    EXPECT_EQ(upright.Alpha(15 + 6, 15), 0);
}

// The rotated call passes an angle of 0.7 and a roundness of 0.3, yet the same upright square of 7
// by 7 px is expected from both kernels, columns and rows 7 to 13.
TEST(DabOps, AliasedSquareDabsFillTheirSquare) {
    // Radius 4: the pixel centres at exactly 4 from the centre stay out,
    // through the round and the rotated kernel alike.
    const DabOps::DabFlags hardSquare{.Aliased = true, .Square = true};
    Canvas rotated(20, 20), round(20, 20);
    DabOps::DrawDabRotated(rotated.Target(), Red, false, 10.0f, 10.0f, 8.0f, 0.0f, 0.7f, 0.3f, 1.0f, nullptr,
                           hardSquare);
    DabOps::DrawDabWithStamp(round.Target(), Red, false, 10.0f, 10.0f, 8.0f, 0.0f, 1.0f, 1.0f, {}, nullptr, hardSquare);
    for (const Canvas* canvas : {&rotated, &round}) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                EXPECT_EQ(canvas->Alpha(x, y), std::abs(x - 10) < 4 && std::abs(y - 10) < 4 ? 255 : 0) << x << "," << y;
    }
}

TEST(DabOps, StampedDabSamplesTheStampAndSquashesIt) {
    // A stamp whose left half is full and right half empty.
    std::vector<uint8_t> stamp(100, 0);
    // The stamp is 10 by 10 and the dab 20 px wide, so a stamp cell covers about 2 px and the
    // probes 8 px either side land clearly in one half.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x) stamp[y * 10 + x] = 255;
    Canvas canvas(30, 30);
    DabOps::DrawDabWithStamp(canvas.Target(), Red, false, 15.0f, 15.0f, 20.0f, 1.0f, 1.0f, 1.0f, stamp, nullptr, {});
    EXPECT_EQ(canvas.Alpha(15 - 8, 15), 255);
    EXPECT_EQ(canvas.Alpha(15 + 8, 15), 0);

    Canvas squashed(30, 30);
    // Roundness 0.5 halves the height to 5 px either way, so the probe 7 px below the centre drops
    // out while the same pixel of the unsquashed dab is full.
    DabOps::DrawDabWithStamp(squashed.Target(), Red, false, 15.0f, 15.0f, 20.0f, 1.0f, 1.0f, 0.5f, stamp, nullptr, {});
    EXPECT_EQ(squashed.Alpha(15 - 8, 15), 255);
    EXPECT_EQ(squashed.Alpha(15 - 2, 15 + 7), 0);
    EXPECT_EQ(canvas.Alpha(15 - 2, 15 + 7), 255);
}

TEST(DabOps, StampsThatAreNotSquareAreNeverReadPastTheirEnd) {
    // A side of 4 would need 16 entries, so sampling the last row must stop after two; reading on
    // would run past the vector.
    const std::vector<uint8_t> stamp(14, 255);  // side rounds to 4; the last row is short
    Canvas canvas(20, 20);
    DabOps::DrawDabWithStamp(canvas.Target(), Red, false, 10.0f, 10.0f, 8.0f, 1.0f, 1.0f, 1.0f, stamp, nullptr, {});
    EXPECT_EQ(canvas.Alpha(10, 10), 255);
}

TEST(DabOps, NoisyStampsDrawOneSeedPerDab) {
    // Samples of mid value leave the noise room to change the pixels.
    const std::vector<uint8_t> stamp(400, 128);
    const auto paint = [&](uint64_t seed) {
        Canvas canvas(24, 24);
        Xoshiro256StarStar rng(seed);
        Brng::Scoped(rng, [&](IRng&) {
            DabOps::DrawDabWithStamp(canvas.Target(), Red, false, 12.0f, 12.0f, 20.0f, 1.0f, 1.0f, 1.0f, stamp, nullptr,
                                     {.Noise = true});
        });
        // A reference generator advanced by one NextU64 must end in the same state. A draw per
        // pixel would leave rng far ahead, and the amount of randomness used would depend on the
        // dab's size.
        Xoshiro256StarStar reference(seed);
        reference.NextU64();
        EXPECT_EQ(rng.State(), reference.State());
        return canvas.pixels;
    };
    const auto a = paint(1);
    EXPECT_EQ(paint(1), a);
    EXPECT_NE(paint(2), a);
}

TEST(DabOps, SampledTipFlags) {
    EXPECT_EQ(DabOps::ApplySampledTipFlags(0, 0, false, false, false, 0, 0.0f, 0), 0.0f);
    // The first flag is a threshold, sending 0.4 to 0 and 0.6 to 1. The third turns 1.0 into 0.5
    // but 0.2 into 0.2 * 0.824 = 0.165, so strong samples lose a larger share than weak ones.
    EXPECT_EQ(DabOps::ApplySampledTipFlags(0, 0, true, false, false, 0, 0.4f, 0), 0.0f);
    EXPECT_EQ(DabOps::ApplySampledTipFlags(0, 0, true, false, false, 0, 0.6f, 0), 1.0f);
    EXPECT_EQ(DabOps::ApplySampledTipFlags(0, 0, false, false, true, 0, 1.0f, 0), 0.5f);
    EXPECT_FLOAT_EQ(DabOps::ApplySampledTipFlags(0, 0, false, false, true, 0, 0.2f, 0), 0.2f * (0.648f * 0.5f + 0.5f));
    // GrainUnit(0, 0) is 0, so noise pushes any sample 70 % of the way to 1.
    EXPECT_FLOAT_EQ(DabOps::ApplySampledTipFlags(0, 0, false, true, false, 0, 0.5f, 0), 0.85f);
}

// A canvas together with the two buffers a capped stroke carries: one coverage byte per pixel,
// starting at 0, and the image as it was before the stroke. Copying it copies all three, so a copy
// can carry on the stroke without touching its source.
struct CappedCanvas {
    Canvas canvas;
    std::vector<uint8_t> coverage;
    std::vector<uint8_t> base;

    CappedCanvas(int w, int h, Rgba fill) : canvas(w, h, fill), coverage(static_cast<size_t>(w) * h, 0) {
        base = canvas.pixels;
    }
    // Returns views into this object's own vectors, so it must outlive the cap, and a copied
    // canvas needs a cap of its own.
    DabOps::StrokeCap Cap(float cap) { return {cap, coverage, std::span<const uint8_t>(base)}; }
};

// With a cap of 0.5 the first hard dab already brings its core to coverage 128; the second then
// has nothing to add there, so pixels and coverage must both stay.
TEST(DabOps, CappedDabPaintedTwiceEqualsOnceWhereTheCapIsReached) {
    CappedCanvas once(24, 24, {0, 0, 255, 255});
    DabOps::DrawDabCapped(once.canvas.Target(), Red, false, 12.0f, 12.0f, 10.0f, 1.0f, 1.0f, once.Cap(0.5f), nullptr,
                          {});
    CappedCanvas twice = once;
    DabOps::DrawDabCapped(twice.canvas.Target(), Red, false, 12.0f, 12.0f, 10.0f, 1.0f, 1.0f, twice.Cap(0.5f), nullptr,
                          {});
    int reached = 0;
    for (size_t i = 0; i < once.coverage.size(); ++i) {
        EXPECT_LE(twice.coverage[i], 128);
        if (once.coverage[i] == 128) {
            ++reached;
            EXPECT_EQ(twice.coverage[i], 128);
            EXPECT_TRUE(std::equal(once.canvas.pixels.begin() + i * 4, once.canvas.pixels.begin() + i * 4 + 4,
                                   twice.canvas.pixels.begin() + i * 4));
        }
    }
    // The core of radius 4.5 alone holds 69 pixels, so the comparison above is known to have run
    // on a solid area.
    EXPECT_GT(reached, 60);
    // Alpha 128 of red over opaque blue gives 255 * 128 / 255 = 128 red and leaves 127 blue.
    EXPECT_EQ(once.canvas.At(12, 12)[0], 128);
    EXPECT_EQ(once.canvas.At(12, 12)[2], 127);
}

// Sections that modulate the coverage by where the pixel lies and the dab's
// texture depth, and take it away altogether from every seventh column.
struct RippleSections final : ITipSections {
    float NextTextureDepth() const override { return 0.25f; }
    float Modulate(int32_t column, int32_t row, float coverage, float dx, float dy, float depth) const override {
        // Zero must mean that the pixel isn't touched at all, which a row kernel handling eight
        // pixels at once has to respect within a group.
        if (column % 7 == 0) return 0.0f;
        // The factor stays between 0.1 and 1. It uses column, row, both offsets and the depth with
        // different weights, so a kernel that swapped or misplaced one of them would give other
        // bytes.
        return coverage * (0.55f + 0.45f * std::sin(static_cast<float>(column) * 0.7f + static_cast<float>(row) * 0.3f +
                                                    dx * 0.01f - dy * 0.02f + depth));
    }
};

// A round dab pixel by pixel as its formulas read: the falloff of the
// distance to the centre, the selection's weight, the sections, and the
// blend over the pixel, or, capped, over the base from the coverage the
// stroke has reached.
struct PlainDab {
    float X, Y, Size, Hardness, Opacity;
    Rgba Colour;
    bool Erase;
};

// Holds references, so the vectors must outlive it. Coverage is written as the dab goes on; Base
// is read only.
struct StrokeState {
    std::vector<uint8_t>& Coverage;
    const std::vector<uint8_t>& Base;
    float Cap;
};

// The slow reference for the row kernels. A null mask selects everything, null sections leave the
// coverage as it is, and without a stroke the dab blends over the current pixels. Its float
// expressions must keep their grouping, since another order may round differently and the
// comparisons are exact.
void DrawPixelByPixel(Canvas& canvas, const std::vector<uint8_t>* mask, const PlainDab& d, const ITipSections* sections,
                      const std::optional<StrokeState>& stroke) {
    const float r = std::max(0.5f, d.Size * 0.5f);
    // Asked once per dab, before the pixel loops, as the kernels do; a depth per pixel would
    // disagree with them.
    const float depth = sections ? sections->NextTextureDepth() : 0.0f;
    const float colourAlpha = d.Colour[3] / 255.0f;
    for (int32_t i = 0; i < canvas.height; ++i)
        for (int32_t j = 0; j < canvas.width; ++j) {
            const auto index = static_cast<size_t>(i) * canvas.width + j;
            // Pixels beyond the end of a short mask weigh 0, like unselected ones.
            const float m = !mask ? 1.0f : (index < mask->size() ? (*mask)[index] / 255.0f : 0.0f);
            if (m == 0.0f) continue;
            const float dx = static_cast<float>(j) - d.X, dy = static_cast<float>(i) - d.Y;
            // Compares squares to skip the root. At r + 0.5 the falloff has reached 0, so nothing
            // visible is cut off.
            if (dx * dx + dy * dy > (r + 0.5f) * (r + 0.5f)) continue;
            float c = DabOps::TipFalloff(std::sqrt(dx * dx + dy * dy), r, d.Hardness);
            if (!(c > 0.0f)) continue;
            if (sections) c = sections->Modulate(j, i, c, dx, dy, depth);
            // Tested again because the sections may have taken the coverage to 0; going on would
            // rewrite a capped pixel from the base.
            if (!(c > 0.0f)) continue;
            uint8_t* pixel = canvas.pixels.data() + index * 4;
            float share = m * (colourAlpha * (c * d.Opacity));
            const uint8_t* from = pixel;
            if (stroke) {
                const float q = stroke->Coverage[index] / 255.0f;
                // Adds to what the stroke has reached, in proportion to what is left, then stops
                // at the cap. From 0 a share of 0.3 gives 0.3, the next gives 0.3 * 0.7 + 0.3 =
                // 0.51, and a cap of 0.5 holds it at 0.5.
                share = std::min(colourAlpha * (c * d.Opacity) * m * (1.0f - q) + q, stroke->Cap);
                // Coverage is kept as a byte, so the next dab starts from the rounded value; the
                // kernels must round at the same point.
                stroke->Coverage[index] = RoundToByte(share * 255.0f);
                // Blending from the base replaces the stroke's earlier result at this pixel.
                // Blending over the pixel itself would count the earlier dabs twice, since share
                // already includes them.
                from = stroke->Base.data() + index * 4;
            }
            const uint8_t alpha = RoundToByte(share * 255.0f);
            if (d.Erase) {
                // Erasing changes alpha alone. The capped form uses the share as a float and the
                // uncapped one the share rounded to a byte, a difference that can show in the last
                // bit.
                pixel[3] = RoundToByte(from[3] / 255.0f * (1.0f - (stroke ? share : alpha / 255.0f)) * 255.0f);
                continue;
            }
            const uint32_t packed = DabOps::AlphaBlendValues(from[0], from[1], from[2], from[3], d.Colour[0],
                                                             d.Colour[1], d.Colour[2], alpha);
            std::memcpy(pixel, &packed, 4);
        }
}

// Dabs over a varied background and a stroke coverage already part reached,
// small and large enough for the thread pool, clipped by the edges (their
// centres beyond them too), with a
// mask that ends within a row: soft and hard dabs whose rows hold whole
// groups of eight in the flat core, groups on the rim and a last group that
// overlaps the one before, in rows of more groups than the kernels work out
// at once; over paint of every alpha and over opaque paint
// with a few holes, which the rows blend in whole numbers; without sections
// and with sections that modulate every pixel; one far larger than the
// buffer, whose bounds lie past the integers' range; and an opacity past 1,
// which the alphas clamp. Painted twice, the second time over the paint (and
// coverage) of the first.
struct RowCase {
    float Size, Hardness, Opacity, Cap;
    uint8_t ColourAlpha;
    bool Erase, Masked;
    float X, Y;
};
// The case with colour alpha 3 at opacity 0.3 comes to 0.9 in its core and rounds to 1, which
// tests the weakest paint that still shows.
constexpr RowCase RowCases[] = {
    {41, 0.8f, 0.5f, 0.7f, 255, false, false, 60.3f, 61.7f},
    {41, 0.0f, 1.0f, 1.0f, 128, false, true, 50.5f, 70.25f},
    {200, 1.0f, 1.0f, 0.5f, 255, false, false, 110, 100},
    {200, 0.5f, 0.7f, 1.0f, 255, true, true, 100.1f, 120.9f},
    {13, 0.3f, 0.9f, 0.2f, 200, false, false, 3.6f, 200.2f},
    {9, 0.9f, 1.0f, 1.0f, 255, true, false, 1.2f, 1.7f},
    {160, 0.6f, 0.4f, 0.9f, 255, false, true, 190, 200},
    {7, 1.0f, 0.3f, 1.0f, 3, false, false, 30.5f, 30.5f},
    {11, 0.9f, 0.3f, 0.8f, 255, false, false, 100.5f, 40},
    {290, 0.7f, 0.6f, 0.8f, 255, false, true, 150.5f, 140.2f},
    {41, 0.6f, 0.8f, 0.9f, 255, false, false, 305.5f, 296.3f},
    {120, 0.9f, 1.0f, 1.0f, 255, true, true, -20.5f, 150.5f},
    {5e9f, 1.0f, 0.6f, 0.7f, 255, false, false, 100.5f, 150.25f},
    {30, 0.5f, 1.6f, 1.0f, 255, false, true, 150.3f, 80.6f},
};
constexpr int32_t RowSide = 300;

std::vector<uint8_t> RowMask() {
    // 293 full rows and 5 pixels of the next, so the mask runs out in the middle of a group of
    // eight.
    std::vector<uint8_t> mask(static_cast<size_t>(RowSide) * (RowSide - 7) + 5);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i % 3 == 0 ? 255 : i * 37 % 256);
    return mask;
}

std::vector<uint8_t> RowBackground(bool opaque) {
    std::vector<uint8_t> pixels(static_cast<size_t>(RowSide) * RowSide * 4);
    // When opaque is set, about one alpha in 23 still gets a patterned value, which makes the row
    // kernels switch between their opaque and general blends. Adding i / 997 keeps the pattern
    // from simply repeating every 256 bytes.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i % 4 == 3 && opaque && i % 203 > 8 ? 255 : i * 13 + i / 997);
    return pixels;
}

// check(opaque, sections, case) for both backgrounds, without and with
// sections, and every case.
template <typename Check>
void ForEveryRowCase(const Check& check) {
    const RippleSections ripple;
    // Two backgrounds, with and without sections, times 14 cases makes 56 calls. The casts give
    // the braced list one common pointer type.
    for (const bool opaque : {false, true})
        for (const ITipSections* sections :
             {static_cast<const ITipSections*>(nullptr), static_cast<const ITipSections*>(&ripple)})
            for (const RowCase& c : RowCases) check(opaque, sections, c);
}

// draw(path) on all threads at the widest level, on one thread, and at the
// baseline level; path names the one taken.
template <typename Draw>
void OnEveryKernelPath(const Draw& draw) {
    for (const auto& [serial, level] : {std::pair{false, DetectedSimdLevel()}, std::pair{true, DetectedSimdLevel()},
                                        std::pair{false, SimdLevel::Baseline}}) {
        // Both settings are scoped to the loop body, so draw has to finish its work before it
        // returns.
        const ScopedForceSerial scope(serial);
        const ScopedSimdLevel pin(level);
        // The text goes into failure messages, where it tells which path went wrong.
        draw(" serial " + std::to_string(serial) + " level " + std::to_string(static_cast<int>(level)));
    }
}

TEST(DabOps, CappedRowsGiveThePixelByPixelBytesOnEveryPathAndLevel) {
    const std::vector<uint8_t> mask = RowMask();
    ForEveryRowCase([&](bool opaque, const ITipSections* sections, const RowCase& c) {
        CappedCanvas reference(RowSide, RowSide, {0, 0, 0, 0});
        // The constructor takes a snapshot of a single fill, so base and pixels are both replaced
        // to start the stroke on the varied background.
        reference.base = RowBackground(opaque);
        // One pixel in five starts untouched and the rest part covered, some already above the
        // case's cap; those must come down to the cap as the formula's minimum says.
        for (size_t i = 0; i < reference.coverage.size(); ++i)
            reference.coverage[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i * 29);
        reference.canvas.pixels = reference.base;
        const Rgba colour{40, 200, 90, c.ColourAlpha};
        CappedCanvas expected = reference;
        for (const float dx : {0.0f, 3.5f})
            DrawPixelByPixel(expected.canvas, c.Masked ? &mask : nullptr,
                             {c.X + dx, c.Y, c.Size, c.Hardness, c.Opacity, colour, c.Erase}, sections,
                             StrokeState{expected.coverage, expected.base, c.Cap});
        // If the reference drew nothing, a kernel that drew nothing would pass.
        ASSERT_NE(expected.canvas.pixels, reference.canvas.pixels) << c.Size;
        OnEveryKernelPath([&](const std::string& path) {
            CappedCanvas got = reference;
            // Built after got, since the target views got's pixels and must not point at the
            // reference.
            const DabTarget target = c.Masked ? got.canvas.Target(mask) : got.canvas.Target();
            for (const float dx : {0.0f, 3.5f})
                DabOps::DrawDabCapped(target, colour, c.Erase, c.X + dx, c.Y, c.Size, c.Hardness, c.Opacity,
                                      got.Cap(c.Cap), sections, {});
            EXPECT_EQ(got.canvas.pixels, expected.canvas.pixels)
                << c.Size << " erase " << c.Erase << " opaque " << opaque << " sections " << (sections != nullptr)
                << path;
            // Coverage is compared as well as pixels, because an error there would stay invisible
            // until a later dab of the stroke.
            EXPECT_EQ(got.coverage, expected.coverage) << c.Size << path;
        });
    });
}

TEST(DabOps, RoundRowsGiveThePixelByPixelBytesOverOpaqueAndMixedPaint) {
    const std::vector<uint8_t> mask = RowMask();
    ForEveryRowCase([&](bool opaque, const ITipSections* sections, const RowCase& c) {
        Canvas reference(RowSide, RowSide);
        reference.pixels = RowBackground(opaque);
        const Rgba colour{40, 200, 90, c.ColourAlpha};
        Canvas expected = reference;
        for (const float dx : {0.0f, 3.5f})
            DrawPixelByPixel(expected, c.Masked ? &mask : nullptr,
                             {c.X + dx, c.Y, c.Size, c.Hardness, c.Opacity, colour, c.Erase}, sections, std::nullopt);
        ASSERT_NE(expected.pixels, reference.pixels) << c.Size;
        OnEveryKernelPath([&](const std::string& path) {
            // A fresh copy per path; the second dab of the pair then blends over the first, so an
            // error in one dab carries into the next.
            Canvas got = reference;
            const DabTarget target = c.Masked ? got.Target(mask) : got.Target();
            for (const float dx : {0.0f, 3.5f})
                DabOps::DrawDabWithStamp(target, colour, c.Erase, c.X + dx, c.Y, c.Size, c.Hardness, c.Opacity, 1.0f,
                                         {}, sections, {});
            EXPECT_EQ(got.pixels, expected.pixels) << c.Size << " erase " << c.Erase << " opaque " << opaque
                                                   << " sections " << (sections != nullptr) << path;
        });
    });
}

// A hard dab's flat core paints one alpha, blended in whole numbers where a
// run of eight is opaque and through the division where any of it is not:
// every alpha the core can take, over every channel byte, with runs of eight
// that are opaque, that mix pixels of other alphas in, and that hold none,
// painted and erased, against the pixel-by-pixel dab. The core starts and ends
// off the groups of the row, so the rims' last groups share pixels with it.
TEST(DabOps, RoundDabCoreGivesThePixelBytesForEveryAlphaOverEveryByte) {
    constexpr int32_t side = 72;
    Canvas reference(side, side);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            uint8_t* p = reference.pixels.data() + (static_cast<size_t>(y) * side + x) * 4;
            p[0] = static_cast<uint8_t>(x * 4 + y);
            p[1] = static_cast<uint8_t>(x * 7 + y * 3);
            p[2] = static_cast<uint8_t>(255 - x * 3 - y * 5);
            // Rows take turns: fully opaque, opaque with three patterned pixels at the start of
            // each eight, and patterned in every other run of eight. Together they give runs that
            // are opaque, mixed and without an opaque stretch.
            const bool mixed = y % 3 == 1 && x % 8 < 3;
            const bool open = y % 3 == 2 && x / 8 % 2 == 0;
            p[3] = mixed || open ? static_cast<uint8_t>(x * 37 + y * 11) : 255;
        }
    }
    for (int32_t alpha = 0; alpha < 256; ++alpha) {
        for (const bool erase : {false, true}) {
            // A radius of 31.5 about (35.3, 36.6) fits the 72 px canvas, and the fractional centre
            // puts the core's ends at varying places within the groups from row to row.
            const PlainDab dab{35.3f, 36.6f, 63.0f, 1.0f, 1.0f, {40, 200, 90, static_cast<uint8_t>(alpha)}, erase};
            Canvas expected = reference;
            DrawPixelByPixel(expected, nullptr, dab, nullptr, std::nullopt);
            OnEveryKernelPath([&](const std::string& path) {
                Canvas got = reference;
                DabOps::DrawDab(got.Target(), dab.Colour, erase, dab.X, dab.Y, dab.Size, dab.Hardness, dab.Opacity);
                // An ASSERT inside the lambda returns from the lambda alone, so the remaining
                // paths and alphas still run.
                ASSERT_EQ(got.pixels, expected.pixels) << "alpha " << alpha << " erase " << erase << path;
            });
        }
    }
}

// Without a coverage buffer there is nowhere to record what the stroke has reached, so the cap of
// 0.25 is ignored and the dab comes out like a plain one.
TEST(DabOps, CappedDabWithoutStrokeBuffersIsUncapped) {
    Canvas capped(16, 16);
    DabOps::DrawDabCapped(capped.Target(), Red, false, 8.0f, 8.0f, 8.0f, 1.0f, 1.0f, {0.25f, {}, std::nullopt}, nullptr,
                          {});
    Canvas plain(16, 16);
    DabOps::DrawDab(plain.Target(), Red, false, 8.0f, 8.0f, 8.0f, 1.0f, 1.0f);
    EXPECT_EQ(capped.pixels, plain.pixels);
}

TEST(DabOps, CappedEraseRecomputesFromTheBaseAndKeepsColour) {
    CappedCanvas c(16, 16, {10, 20, 30, 200});
    DabOps::DrawDabCapped(c.canvas.Target(), Red, true, 8.0f, 8.0f, 8.0f, 1.0f, 1.0f, c.Cap(1.0f), nullptr, {});
    // The second pass works from the base's alpha of 200 and a coverage already full, so alpha
    // stays 0 and the colour bytes survive both passes.
    DabOps::DrawDabCapped(c.canvas.Target(), Red, true, 8.0f, 8.0f, 8.0f, 1.0f, 1.0f, c.Cap(1.0f), nullptr, {});
    EXPECT_EQ(c.canvas.Alpha(8, 8), 0);
    EXPECT_EQ(c.canvas.At(8, 8)[0], 10);
    EXPECT_EQ(c.canvas.At(8, 8)[2], 30);
    EXPECT_EQ(c.canvas.Alpha(0, 0), 200);
}

TEST(DabOps, RotatedCappedDabUsesTheCurrentPixelsWithoutABase) {
    Canvas canvas(20, 20, {0, 255, 0, 255});
    std::vector<uint8_t> coverage(400, 0);
    // The cap of 2 is above what coverage can hold, so the byte must saturate at 255 and not wrap.
    // With no base given, the dab blends over the canvas as it stands, here turning green to red.
    const DabOps::StrokeCap cap{2.0f, coverage, std::nullopt};
    DabOps::DrawDabRotatedCapped(canvas.Target(), Red, false, 10.0f, 10.0f, 10.0f, 1.0f, 0.0f, 1.0f, 1.0f, cap, nullptr,
                                 {});
    EXPECT_EQ(coverage[10 * 20 + 10], 255);
    EXPECT_EQ(canvas.At(10, 10)[0], 255);
    EXPECT_EQ(canvas.At(10, 10)[1], 0);

    // A short base refuses the dab; a short coverage buffer too.
    Canvas untouched(20, 20);
    const std::vector<uint8_t> shortBase(10);
    DabOps::DrawDabRotatedCapped(untouched.Target(), Red, false, 10.0f, 10.0f, 10.0f, 1.0f, 0.0f, 1.0f, 1.0f,
                                 {1.0f, coverage, std::span<const uint8_t>(shortBase)}, nullptr, {});
    // The canvas has 400 pixels, so 399 coverage bytes are one too few. The dab is refused as a
    // whole instead of being drawn as far as the buffer goes.
    DabOps::DrawDabRotatedCapped(untouched.Target(), Red, false, 10.0f, 10.0f, 10.0f, 1.0f, 0.0f, 1.0f, 1.0f,
                                 {1.0f, std::span(coverage).first(399), std::nullopt}, nullptr, {});
    EXPECT_EQ(untouched.pixels, Canvas(20, 20).pixels);
}

TEST(DabOps, RotatedCappedEraseRestoresBaseColour) {
    CappedCanvas c(16, 16, {10, 20, 30, 200});
    // Canvas and base now differ, so the colour after erasing shows which of them the rotated
    // kernel took it from.
    std::fill(c.canvas.pixels.begin(), c.canvas.pixels.end(), 77);
    DabOps::DrawDabRotatedCapped(c.canvas.Target(), Red, true, 8.0f, 8.0f, 8.0f, 1.0f, 0.0f, 1.0f, 1.0f, c.Cap(1.0f),
                                 nullptr, {});
    EXPECT_EQ(c.canvas.At(8, 8)[0], 10);
    EXPECT_EQ(c.canvas.At(8, 8)[1], 20);
    EXPECT_EQ(c.canvas.Alpha(8, 8), 0);
}

// Scales coverage by 0.5 inside the dab's left half and counts its calls.
class HalfLeft final : public ITipSections {
public:
    // The counter is mutable because the interface's methods are const; it lets the test see how
    // often a dab asks for the depth.
    float NextTextureDepth() const override {
        ++depthCalls;
        return 0.25f;
    }
    // Expects the depth handed out above, so a kernel that dropped it on the way fails at the
    // pixel where it did.
    float Modulate(int32_t, int32_t, float coverage, float dx, float, float depth) const override {
        EXPECT_EQ(depth, 0.25f);
        return dx < 0.0f ? coverage * 0.5f : coverage;
    }
    mutable int depthCalls = 0;
};

TEST(DabOps, SectionsModulateEveryPixelWithOneDepthPerDab) {
    const HalfLeft sections;
    Canvas canvas(20, 20);
    DabOps::DrawDabRotated(canvas.Target(), Red, false, 10.0f, 10.0f, 10.0f, 1.0f, 0.0f, 1.0f, 1.0f, &sections, {});
    EXPECT_EQ(sections.depthCalls, 1);
    // Two pixels left of the centre a full coverage is halved, and 127.5 rounds to 128; the same
    // distance to the right stays full.
    EXPECT_EQ(canvas.Alpha(8, 10), 128);
    EXPECT_EQ(canvas.Alpha(12, 10), 255);

    CappedCanvas capped(20, 20, {0, 0, 0, 0});
    DabOps::DrawDabCapped(capped.canvas.Target(), Red, false, 10.0f, 10.0f, 10.0f, 1.0f, 1.0f, capped.Cap(1.0f),
                          &sections, {});
    // The count runs on from the first dab, so 2 means that the capped dab asked once as well.
    EXPECT_EQ(sections.depthCalls, 2);
    EXPECT_EQ(capped.coverage[10 * 20 + 8], 128);
}

TEST(DabOps, LineSegmentChainsEvenlySpacedDabs) {
    // 100 px at sizes 10 and 10: n = trunc(100 / 3.5) = 28, so 29 dabs.
    const auto chain = [](int dabs) {
        Canvas canvas(130, 30);
        // Places dabs on both end points with equal gaps: 29 dabs leave 28 gaps of 100 / 28 = 3.57
        // px.
        for (int k = 0; k < dabs; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(dabs - 1);
            DabOps::DrawDab(canvas.Target(), {0, 0, 0, 40}, false, 10.0f + 100.0f * t, 15.0f, 10.0f, 0.9f, 0.8f);
        }
        return canvas.pixels;
    };
    Canvas canvas(130, 30);
    // The weak alpha of 40 lets overlapping dabs build up, so one dab more or less changes the
    // bytes; the comparisons with 28 and 30 confirm that it does.
    DabOps::DrawLineSegment(canvas.Target(), {0, 0, 0, 40}, false, 10.0f, 15.0f, 110.0f, 15.0f, 10.0f, 10.0f, 0.8f);
    EXPECT_EQ(canvas.pixels, chain(29));
    EXPECT_NE(canvas.pixels, chain(28));
    EXPECT_NE(canvas.pixels, chain(30));

    Canvas point(20, 20);
    // A segment without length leaves the canvas empty, so a caller that wants a dot has to draw
    // the dab itself.
    DabOps::DrawLineSegment(point.Target(), Red, false, 5.0f, 5.0f, 5.0f, 5.0f, 10.0f, 10.0f, 1.0f);
    EXPECT_EQ(point.pixels, Canvas(20, 20).pixels);
}

// Repeats a dab without installing a generator, so its grain has to follow from the arguments.
// Pixel (20, 36) lies 16.3 px from the centre, outside the radius of 15.
TEST(DabOps, GrainBrushDependsOnlyOnItsCentre) {
    for (bool woven : {false, true}) {
        Canvas a(40, 40);
        Canvas b(40, 40);
        DabOps::DrawGrainBrush(a.Target(), Red, false, 20.3f, 19.7f, 30.0f, 1.0f, 1.0f, 0.5f, 1.0f, woven);
        DabOps::DrawGrainBrush(b.Target(), Red, false, 20.3f, 19.7f, 30.0f, 1.0f, 1.0f, 0.5f, 1.0f, woven);
        EXPECT_EQ(a.pixels, b.pixels);
        EXPECT_GT(a.Alpha(20, 20), 0);
        EXPECT_EQ(a.Alpha(20, 36), 0);
        Canvas moved(40, 40);
        DabOps::DrawGrainBrush(moved.Target(), Red, false, 20.4f, 19.7f, 30.0f, 1.0f, 1.0f, 0.5f, 1.0f, woven);
        // For the woven grain a move of 0.1 px isn't required to change the result, so the check
        // is left to the plain grain.
        if (!woven) {
            EXPECT_NE(moved.pixels, a.pixels);
        }
    }
    Canvas tiny(10, 10);
    DabOps::DrawGrainBrush(tiny.Target(), Red, false, 5.0f, 5.0f, 1.9f, 0.5f, 1.0f, 0.5f, 1.0f, false);
    EXPECT_EQ(tiny.pixels, Canvas(10, 10).pixels);
}

TEST(DabOps, GrainBrushErases) {
    Canvas canvas(20, 20, {50, 60, 70, 255});
    DabOps::DrawGrainBrush(canvas.Target(), Red, true, 10.0f, 10.0f, 12.0f, 1.0f, 1.0f, 1.0f, 1.0f, false);
    EXPECT_LT(canvas.Alpha(10, 10), 255);
    EXPECT_EQ(canvas.At(10, 10)[0], 50);
}

TEST(DabOps, GrainNoiseStaysInItsRange) {
    for (int i = 0; i < 200; ++i) {
        // x runs from -20 to about 53.6, so the noise is sampled on both sides of 0, where
        // truncating instead of flooring would pick the wrong cell.
        const float x = i * 0.37f - 20.0f;
        const float y = i * 0.91f;
        const float smooth = DabOps::SmoothGrain(x, y);
        EXPECT_GE(smooth, 0.0f);
        EXPECT_LE(smooth, 1.0f);
        const float woven = DabOps::WovenTexture(x, y);
        EXPECT_GE(woven, 0.55f);
        EXPECT_LE(woven, 1.0f);
    }
    EXPECT_EQ(DabOps::SmoothGrain(0.0f, 0.0f), 0.0f);
}

// Packs red into the lowest byte, in the same order as MixPigmentsValues returns it.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return r | g << 8 | b << 16; }

TEST(DabOps, PigmentsMixLikePaint) {
    EXPECT_EQ(DabOps::MixPigmentsValues(255, 0, 0, 0, 0, 255, 0.5f), Rgb(68, 18, 68));
    // At 0 and 1, and beyond them, the result must be one of the inputs to the byte, without a
    // trace of the mixing curve.
    EXPECT_EQ(DabOps::MixPigmentsValues(255, 0, 0, 0, 0, 255, 0.0f), Rgb(255, 0, 0));
    EXPECT_EQ(DabOps::MixPigmentsValues(255, 0, 0, 0, 0, 255, 1.0f), Rgb(0, 0, 255));
    EXPECT_EQ(DabOps::MixPigmentsValues(255, 0, 0, 0, 0, 255, -2.0f), Rgb(255, 0, 0));
    EXPECT_EQ(DabOps::MixPigmentsValues(255, 0, 0, 0, 0, 255, 3.0f), Rgb(0, 0, 255));
    // Greys mix to their geometric mean.
    EXPECT_EQ(DabOps::MixPigmentsValues(200, 200, 200, 100, 100, 100, 0.5f), Rgb(141, 141, 141));
}

// Mixing red and blue yields a green of 18 although neither has any. A colour mixed with itself
// must not pick up such a lift, or repeated mixing would wash it out.
TEST(DabOps, PigmentMixingNeverLightensAColourMixedWithItself) {
    for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        EXPECT_EQ(DabOps::MixPigmentsValues(0, 0, 0, 0, 0, 0, t), Rgb(0, 0, 0)) << t;
        EXPECT_EQ(DabOps::MixPigmentsValues(255, 0, 0, 255, 0, 0, t), Rgb(255, 0, 0)) << t;
    }
}

TEST(DabOps, MixPigmentsReadsThreeBytesOfEachColour) {
    const std::vector<uint8_t> red{255, 0, 0, 255};
    const std::vector<uint8_t> blue{0, 0, 255};
    EXPECT_EQ(DabOps::MixPigments(red, blue, 0.5f), (DabOps::Rgb{68, 18, 68}));
    // Two bytes are one short of a colour. Both arguments are tried, since each needs its own
    // check; a fourth byte, as in red above, is ignored.
    const std::vector<uint8_t> shortColour{1, 2};
    EXPECT_THROW(DabOps::MixPigments(shortColour, blue, 0.5f), ArgumentOutOfRangeError);
    EXPECT_THROW(DabOps::MixPigments(red, shortColour, 0.5f), ArgumentOutOfRangeError);
}

TEST(DabOps, NeighbourhoodColourIsAlphaWeighted) {
    Canvas canvas(5, 5);
    // A window without paint has no colour to average, and the empty result spares the caller from
    // taking black for one.
    EXPECT_EQ(DabOps::SampleNeighborhoodColor(canvas.pixels, 5, 5, 2, 2.0f, 2.0f), std::nullopt);
    auto set = [&](int x, int y, Rgba c) { std::copy(c.begin(), c.end(), canvas.pixels.begin() + (y * 5 + x) * 4); };
    set(1, 1, {255, 0, 0, 255});
    set(2, 1, {0, 0, 255, 85});
    set(3, 3, {0, 255, 0, 2});    // too faint to count
    set(4, 4, {0, 255, 0, 255});  // outside the window
    // Alphas 255 and 85 weigh 3 to 1, so red comes to 255 * 0.75 = 191 and blue to 255 * 0.25 =
    // 64.
    EXPECT_EQ(DabOps::SampleNeighborhoodColor(canvas.pixels, 5, 5, 1, 1.6f, 2.4f), (DabOps::Rgb{191, 0, 64}));
    EXPECT_EQ(DabOps::SampleNeighborhoodColor(canvas.pixels, 5, 5, 0, 1.0f, 1.0f), (DabOps::Rgb{255, 0, 0}));
    EXPECT_EQ(DabOps::SampleNeighborhoodColor(canvas.pixels, 5, 5, -1, 1.0f, 1.0f), std::nullopt);
    // A height of 6 would need 120 bytes and the canvas has 100, so the call must refuse before it
    // reads.
    EXPECT_EQ(DabOps::SampleNeighborhoodColor(canvas.pixels, 5, 6, 1, 1.0f, 1.0f), std::nullopt);
}

}  // namespace
}  // namespace zamo
