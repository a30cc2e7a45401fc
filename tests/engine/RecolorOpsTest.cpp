/*
 * Checks the Oklab colour arithmetic and the pixel operations built on it, with expected numbers
 * worked out by hand. The first tests cover conversion, gamut fitting and the small scalar
 * helpers. Later ones recolour a small two-colour image, either in one flood call or through a
 * stroke object that is created once and then fed gestures and dabs. Flood results come back as an
 * optional buffer, while a stroke gathers its result in WorkingPixels, so the input image stays
 * available for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/RecolorOps.h"

namespace zamo {
namespace {

using namespace RecolorOps;
using Bytes = std::vector<uint8_t>;

TEST(Oklab, MatchesThePublishedReferenceValues) {
    struct Case {
        Rgba Colour;
        Oklab Expected;
    };
    for (const Case& c :
         {Case{{255, 255, 255, 255}, {1.0f, 0.0f, 0.0f}}, Case{{255, 0, 0, 255}, {0.62796f, 0.22486f, 0.12585f}},
          Case{{0, 255, 0, 255}, {0.86644f, -0.23389f, 0.17950f}},
          Case{{0, 0, 255, 255}, {0.45201f, -0.03246f, -0.31153f}}, Case{{0, 0, 0, 255}, {0.0f, 0.0f, 0.0f}}}) {
        const Oklab lab = RgbToOklab(c.Colour);
        // The channels are cast to int because a uint8_t would be streamed as a character.
        EXPECT_NEAR(lab.L, c.Expected.L, 1e-4)
            << int(c.Colour[0]) << "," << int(c.Colour[1]) << "," << int(c.Colour[2]);
        EXPECT_NEAR(lab.A, c.Expected.A, 1e-4);
        EXPECT_NEAR(lab.B, c.Expected.B, 1e-4);
    }
}

TEST(Oklab, SrgbBytesRoundTripExactly) {
    // A step of 3 hits both ends, since 255 = 3 * 85. That gives 86 values per channel and 636,056
    // colours, compared with no tolerance.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3) {
                const Rgba c{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
                const Oklab lab = RgbToOklab(c);
                const auto back = OklabToRgb(lab.L, lab.A, lab.B);
                ASSERT_EQ(back, (std::array<uint8_t, 3>{c[0], c[1], c[2]})) << r << "," << g << "," << b;
            }
}

TEST(Oklab, TransferCurveUsesTheSrgbConstants) {
    EXPECT_EQ(SrgbToLinear(0), 0.0f);
    EXPECT_EQ(SrgbToLinear(255), 1.0f);
    // 10 / 255 lies below the 0.04045 knee: the linear segment.
    EXPECT_FLOAT_EQ(SrgbToLinear(10), 10.0f / 255.0f / 12.92f);
    // 128 / 255 is about 0.502, above the knee, so this takes the power segment: ((0.502 + 0.055)
    // / 1.055) ^ 2.4 is about 0.216.
    EXPECT_NEAR(SrgbToLinear(128), 0.2158605f, 1e-6);
    // Linear values outside 0..1 must be clamped before they become a byte, or 1.5 and -0.5 would
    // wrap.
    EXPECT_EQ(LinearToSrgb(1.5f), 255);
    EXPECT_EQ(LinearToSrgb(-0.5f), 0);
    EXPECT_EQ(LinearToSrgb(0.2158605f), 128);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(LinearToSrgb(SrgbToLinear(static_cast<uint8_t>(v))), v);
}

TEST(Oklab, GamutFittingKeepsLightnessAndHue) {
    // Far outside the gamut: the chroma shrinks along the same hue.
    const Oklab fitted = FitOklabGamut(0.6f, 0.4f, 0.3f);
    // Lightness is compared exactly: fitting may give up chroma but not L. The a to b ratio below
    // stands for the hue and stays at 4 to 3.
    EXPECT_EQ(fitted.L, 0.6f);
    EXPECT_NEAR(fitted.A / fitted.B, 0.4f / 0.3f, 1e-4);
    const auto rgb = OklabToLinearRgb(fitted.L, fitted.A, fitted.B);
    EXPECT_TRUE(LinearRgbIsInGamut(rgb[0], rgb[1], rgb[2]));
    // A colour already in gamut comes back bit for bit, so fitting twice does no harm. Lightness
    // above 1 is cut to 1.
    EXPECT_EQ(FitOklabGamut(0.5f, 0.01f, 0.01f), (Oklab{0.5f, 0.01f, 0.01f}));
    EXPECT_EQ(FitOklabGamut(1.5f, 0, 0), (Oklab{1.0f, 0, 0}));
}

TEST(RecolorOps, SmallFunctions) {
    // Sizes become odd, so that the window has a centre pixel, and stay within 1..31.
    for (auto [in, out] : {std::pair{0u, 1u}, {2u, 3u}, {3u, 3u}, {30u, 31u}, {31u, 31u}, {100u, 31u}})
        EXPECT_EQ(NormalizeSampleSize(in), out) << in;
    // Coverage is full up to tolerance times the third argument, here 0.5 * 0.45 = 0.225, and
    // reaches 0 at the tolerance itself. 0.3625 is halfway between the two and gives 0.5.
    EXPECT_EQ(ToleranceCoverage(0.225f, 0.5f, 0.45f), 1.0f);
    EXPECT_EQ(ToleranceCoverage(0.5f, 0.5f, 0.45f), 0.0f);
    EXPECT_FLOAT_EQ(ToleranceCoverage(0.3625f, 0.5f, 0.45f), 0.5f);
    // The tolerance is at least 0.001.
    EXPECT_FLOAT_EQ(ToleranceCoverage(0.0005f, 0.0f, 0.0f), 0.5f);
    // With hardness 1 the dab is at full strength right out to its rim. With 0.5 the fade runs
    // from half the radius to the rim, so 0.75 lies in the middle.
    for (float r : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(RadialFalloff(r, 1), 1.0f);
    EXPECT_FLOAT_EQ(RadialFalloff(0.75f, 0.5f), 0.5f);
    EXPECT_EQ(RadialFalloff(1.0f, 0.5f), 0.0f);
    EXPECT_EQ(LerpU8(0, 255, 0.5f), 128);  // 127.5 to even
    // The factor is clamped to 1; unclamped, 2 would give 30.
    EXPECT_EQ(LerpU8(10, 20, 2), 20);
    EXPECT_EQ(MixOklab({0, 0, 0}, {1, 1, 1}, 0.25f), (Oklab{0.25f, 0.25f, 0.25f}));
}

TEST(RecolorOps, MatchDistanceIsHueAware) {
    // A grey reference compares plain a/b differences.
    EXPECT_FLOAT_EQ(OklabMatchDistance({0.5f, 0.01f, 0}, {0.5f, 0, 0}), 0.35f * 0.01f);
    EXPECT_FLOAT_EQ(OklabMatchDistance({0.5f, 0, 0.01f}, {0.5f, 0, 0}), 1.8f * 0.01f);
    // This reference lies on the +a axis, so a change in a is a change of chroma along its hue and
    // a change in b goes across it.
    const Oklab red{0.6f, 0.2f, 0};
    // Along the hue counts moderately, across it strongly.
    EXPECT_FLOAT_EQ(OklabMatchDistance({0.6f, 0.25f, 0}, red), 0.35f * 0.05f);
    EXPECT_FLOAT_EQ(OklabMatchDistance({0.6f, 0.2f, 0.05f}, red), 1.8f * 0.05f);
    // The opposite side of grey is pushed far away: the same chroma
    // difference on the source's side is four times closer.
    EXPECT_GT(OklabMatchDistance({0.6f, -0.1f, 0}, red), 4 * OklabMatchDistance({0.6f, 0.5f, 0}, red));
    // Lightness has the smallest weight, 0.2, so shading within one colour hardly counts as a
    // difference.
    EXPECT_FLOAT_EQ(OklabMatchDistance({0.7f, 0.2f, 0}, red), 0.2f * 0.1f);
}

TEST(RecolorOps, TonalityTransferOntoTheSourceRaisesChromaByAQuarter) {
    const Oklab s{0.55f, 0.05f, 0.03f};
    // The arguments are the pixel, the source colour and the target colour. With all three equal,
    // lightness and hue must come through unchanged.
    const Oklab t = TransferTonality(s, s, s);
    EXPECT_NEAR(t.L, 0.55f, 1e-6);
    EXPECT_NEAR(std::atan2(t.B, t.A), std::atan2(s.B, s.A), 1e-5);
    EXPECT_NEAR(std::hypot(t.A, t.B), std::hypot(s.A, s.B) * 1.25f, 1e-5);
    // A darker pixel stays darker by its offset, slightly stretched.
    EXPECT_NEAR(TransferTonality({0.45f, 0.05f, 0.03f}, s, {0.7f, -0.05f, 0}).L, 0.7f - 0.1f * 1.245f, 1e-5);
}

// A 16 x 8 image: red on the left half, blue on the right, one transparent
// column at x = 0.
struct Image {
    static constexpr uint32_t W = 16, H = 8;
    Bytes Px = Bytes(W * H * 4);
    Image() {
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                uint8_t* p = &Px[(y * W + x) * 4];
                const bool left = x < W / 2;
                p[0] = left ? 200 : 30;
                p[1] = 30;
                p[2] = left ? 30 : 200;
                // The transparent column keeps its red bytes, so alpha alone sets it apart from
                // the red beside it.
                p[3] = x == 0 ? 0 : 255;
            }
    }
    // Takes the buffer as an argument so that results with the same layout can be read like the
    // image itself.
    Rgba At(const Bytes& px, uint32_t x, uint32_t y) const {
        const uint8_t* p = &px[(y * W + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

const Rgba kGreen{40, 200, 60, 255};

TEST(RecolorOps, FloodReplacesOnlyTheSourceColour) {
    Image img;
    // The seed window of 3 around (3, 3) covers columns 2..4, all opaque red.
    const auto result = FloodRecolor(img.Px, std::nullopt, Image::W, Image::H, 3, 3, 0.45f, 0.5f, 1, 3, std::nullopt,
                                     kGreen, true, false);
    ASSERT_TRUE(result);
    const Rgba recoloured = img.At(*result, 3, 3);
    EXPECT_GT(recoloured[1], recoloured[0]);
    EXPECT_EQ(img.At(*result, 12, 3), img.At(img.Px, 12, 3));  // blue untouched
    EXPECT_EQ(img.At(*result, 0, 3), img.At(img.Px, 0, 3));    // transparent untouched
    // Nothing to do: opacity 0, or a sample window that is all transparent.
    EXPECT_FALSE(FloodRecolor(img.Px, std::nullopt, Image::W, Image::H, 3, 3, 0.45f, 0.5f, 0, 3, std::nullopt, kGreen,
                              true, false));
    // A window of 1 at x = 0 sees just the transparent column; a window of 3 would reach the
    // opaque red at x = 1.
    EXPECT_FALSE(FloodRecolor(img.Px, std::nullopt, Image::W, Image::H, 0, 3, 0.45f, 0.5f, 1, 1, std::nullopt, kGreen,
                              true, false));
}

TEST(RecolorOps, ContiguousFloodStopsAtAHardColourEdge) {
    // Red | blue wall | red: the far red matches the source but is cut off.
    Image img;
    for (uint32_t y = 0; y < Image::H; ++y)
        for (uint32_t x = 12; x < Image::W; ++x) {
            // Columns 12..15 turn red, which leaves columns 8..11 as the blue wall. Green is 30 on
            // both sides already.
            uint8_t* p = &img.Px[(y * Image::W + x) * 4];
            p[0] = 200, p[2] = 30;
        }
    const auto joined = FloodRecolor(img.Px, std::nullopt, Image::W, Image::H, 3, 3, 0.45f, 0.5f, 1, 1, std::nullopt,
                                     kGreen, true, true);
    ASSERT_TRUE(joined);
    EXPECT_NE(img.At(*joined, 3, 3), img.At(img.Px, 3, 3));
    EXPECT_EQ(img.At(*joined, 14, 3), img.At(img.Px, 14, 3));
    // The same call without the contiguous flag reaches the far red, so it was the wall and not
    // the colour match that kept it out above.
    const auto all = FloodRecolor(img.Px, std::nullopt, Image::W, Image::H, 3, 3, 0.45f, 0.5f, 1, 1, std::nullopt,
                                  kGreen, true, false);
    EXPECT_NE(img.At(*all, 14, 3), img.At(img.Px, 14, 3));
}

// The base class is built first, so Px is already filled when Red is sampled from it.
// Dereferencing the sample relies on (4, 4) being opaque.
struct StrokeImage : Image {
    RecolorSource Red = *SampleSource(Px, W, H, 4, 4, 1);
    std::optional<RecolorStroke> Make() { return RecolorStroke::Create(Px, std::nullopt, W, H, 3, kGreen, 4, 4, Red); }
};

TEST(RecolorStroke, TransparentPixelsStayAsTheyAre) {
    StrokeImage img;
    auto stroke = img.Make();
    ASSERT_TRUE(stroke);
    // The dab is centred at x = 0.5 and so covers the transparent column.
    stroke->ApplyTo(Image::W, Image::H, false, false, 0.5f, 4, 1.2f, 1, 1, 1);
    for (uint32_t y = 0; y < Image::H; ++y) EXPECT_EQ(img.At(stroke->WorkingPixels(), 0, y)[3], 0);
}

TEST(RecolorStroke, RepeatedPassesDoNotCompound) {
    StrokeImage img;
    auto once = img.Make();
    auto twice = img.Make();
    // One pass is a gesture from (2, 4) to (7, 4), with a soft edge and an opacity of 0.8, where a
    // second coat would show.
    const auto pass = [](RecolorStroke& s) {
        s.BeginGesture(2, 4);
        s.ApplyTo(Image::W, Image::H, true, false, 7, 4, 3, 0.2f, 0.5f, 0.8f);
    };
    pass(*once);
    pass(*twice);
    pass(*twice);
    EXPECT_EQ(once->WorkingPixels(), twice->WorkingPixels());
    // Guards against a pass that changes nothing, for which the equality above would hold
    // trivially.
    EXPECT_NE(once->WorkingPixels(), img.Px);
}

TEST(RecolorStroke, CompletePartialBringsASoftEdgeToFullStrength) {
    StrokeImage img;
    auto soft = img.Make();
    auto completed = img.Make();
    soft->ApplyTo(Image::W, Image::H, true, true, 4, 4, 3, 0, 0.5f, 1);
    completed->ApplyTo(Image::W, Image::H, true, true, 4, 4, 3, 0, 0.5f, 1);
    // A new gesture over the same spot, with completion on, is what lifts the partial pixels; the
    // single dab in soft leaves them partial.
    completed->BeginGesture(4, 4);
    completed->ApplyTo(Image::W, Image::H, true, true, 4, 4, 3, 0, 0.5f, 1);
    // A full-strength reference: hardness 1 reaches every pixel of the dab at 1.
    auto full = img.Make();
    full->ApplyTo(Image::W, Image::H, true, true, 4, 4, 3, 1, 0.5f, 1);
    EXPECT_NE(soft->WorkingPixels(), full->WorkingPixels());
    // (6, 4) lies about two pixels from the centre of a dab of radius 3, inside the fade when
    // hardness is 0.
    const Rgba edge = img.At(completed->WorkingPixels(), 6, 4);
    EXPECT_NE(edge, img.At(soft->WorkingPixels(), 6, 4));
    EXPECT_EQ(edge, img.At(full->WorkingPixels(), 6, 4));
}

TEST(RecolorStroke, CreationRefusals) {
    Image img;
    EXPECT_FALSE(RecolorStroke::Create(img.Px, std::nullopt, 0, Image::H, 3, kGreen, 4, 4, std::nullopt));
    // The pixel buffer needs 16 * 8 * 4 = 512 bytes and the mask in the next call 16 * 8 = 128;
    // other lengths are refused.
    EXPECT_FALSE(RecolorStroke::Create(Bytes(12), std::nullopt, Image::W, Image::H, 3, kGreen, 4, 4, std::nullopt));
    EXPECT_FALSE(RecolorStroke::Create(img.Px, Bytes(5), Image::W, Image::H, 3, kGreen, 4, 4, std::nullopt));
    // Nothing to sample under a transparent start.
    EXPECT_FALSE(RecolorStroke::Create(img.Px, std::nullopt, Image::W, Image::H, 1, kGreen, 0, 4, std::nullopt));
    EXPECT_TRUE(RecolorStroke::Create(img.Px, std::nullopt, Image::W, Image::H, 1, kGreen, -3, 4, std::nullopt) ==
                std::nullopt);
    // The same arguments with a start on red succeed, so the two refusals before come from the
    // start point.
    EXPECT_TRUE(RecolorStroke::Create(img.Px, std::nullopt, Image::W, Image::H, 1, kGreen, 4, 4, std::nullopt));
}

}  // namespace
}  // namespace zamo
