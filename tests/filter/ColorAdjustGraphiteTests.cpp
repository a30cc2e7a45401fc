/*
 * Checks the tone and colour adjustments: brightness and contrast, channel mixing and extraction,
 * gamma, levels, curves and selective colour. It first confirms that neutral settings change
 * nothing, then compares small layers with bytes worked out by hand or with the order the results
 * must keep. Helpers for control points, value mapping, pixel classification and splines are also
 * called directly, so their rules are tested apart from the filters. Alpha values such as 7 and 9
 * are used so that an accidental change to alpha would show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "filter/ColorAdjustGraphite.h"
#include "filter/FilterOps.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;
using Bytes = std::vector<uint8_t>;

TEST(ColorAdjustGraphite, NeutralSettingsKeepTheImage) {
    // Each pair is a filter id and its parameters. A nullptr entry reaches the filter as no
    // parameters at all, not as a JSON null.
    const char* cases[][2] = {
        {"brightness_contrast", nullptr},
        {"brightness_contrast_ps", R"({"brightness": 0, "contrast": 0})"},
        {"brightness_contrast", R"({"use_classic": true})"},
        {"channel_mixer", nullptr},
        {"gamma_correction", R"({"gamma": 1})"},
        {"levels", nullptr},
        {"curves", nullptr},
        {"selective_color", R"({"mode": "Absolute"})"},
    };
    for (const auto& c : cases) {
        auto layer = NoiseLayer(32, 8);
        const Bytes original = layer->Pixels;
        const JsonValue params = c[1] ? Params(c[1]) : JsonValue();
        // False must go with untouched bytes: the result reports whether pixels changed, not
        // whether the filter ran.
        EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, c[0], {}, c[1] ? &params : nullptr)) << c[0];
        EXPECT_EQ(layer->Pixels, original) << c[0];
    }
}

TEST(ColorAdjustGraphite, AdjustmentsGiveTheDefinedBytes) {
    // Brightness lifts every mid tone and keeps black and white.
    auto ramp = MakeLayer(256, 1, {});
    std::vector<uint8_t> rampBytes;
    // Pixel v holds the grey value v, so the byte at 4 * v is the adjusted form of v and the layer
    // reads as a lookup table.
    for (int v = 0; v < 256; ++v) rampBytes.insert(rampBytes.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
    ramp->Pixels = rampBytes;
    auto bright = MakeLayer(256, 1, ramp->Pixels), dark = MakeLayer(256, 1, ramp->Pixels);
    const JsonValue up = Params(R"({"brightness": 60})"), down = Params(R"({"brightness": -60})");
    ColorAdjustGraphite::ApplyBrightnessContrastPs(*bright, &up);
    ColorAdjustGraphite::ApplyBrightnessContrastPs(*dark, &down);
    EXPECT_EQ(bright->Pixels[0], 0);
    EXPECT_EQ(bright->Pixels[4 * 255], 255);
    // The ends are left out because black and white must stay put. Between them only direction and
    // order are fixed, not exact bytes: no tone may move the wrong way or end up below the one
    // before it.
    for (int v = 1; v < 255; ++v) {
        EXPECT_GE(bright->Pixels[4 * v], v) << v;
        EXPECT_LE(dark->Pixels[4 * v], v) << v;
        EXPECT_GE(bright->Pixels[4 * v], bright->Pixels[4 * (v - 1)]) << "monotone at " << v;
    }
    EXPECT_GT(bright->Pixels[4 * 128], 150);

    // Black & white of pure red with the default weights and white tint: 40%.
    auto red = MakeLayer(1, 1, {255, 0, 0, 9});
    ColorAdjustGraphite::ApplyBlackAndWhite(*red, nullptr);
    // 255 x 0.4 = 102 in each colour channel, with alpha kept at 9. The monochrome mixer below
    // gives the same bytes with its own default weights.
    EXPECT_EQ(red->Pixels, (Bytes{102, 102, 102, 9}));

    auto mono = MakeLayer(1, 1, {255, 0, 0, 9});
    const JsonValue monoParams = Params(R"({"monochrome": true})");
    ColorAdjustGraphite::ApplyChannelMixer(*mono, &monoParams);
    EXPECT_EQ(mono->Pixels, (Bytes{102, 102, 102, 9}));

    // Extract: alpha keeps its value, a colour channel makes the pixel opaque.
    auto alpha = MakeLayer(1, 1, {10, 20, 30, 128});
    const JsonValue a = Params(R"({"channel": "a"})"), upper = Params(R"({"channel": "Green"})");
    ColorAdjustGraphite::ApplyExtractChannel(*alpha, &a);
    EXPECT_EQ(alpha->Pixels, (Bytes{128, 128, 128, 128}));
    auto fallback = MakeLayer(1, 1, {10, 20, 30, 128});
    ColorAdjustGraphite::ApplyExtractChannel(*fallback, &upper);  // case-sensitive: red
    // The capitalised name matches no channel, so red's 10 is copied to all three colours and the
    // pixel turns opaque like any colour extraction.
    EXPECT_EQ(fallback->Pixels, (Bytes{10, 10, 10, 255}));

    // Gamma and its inverse come back within a step.
    auto gamma = NoiseLayer(16, 4);
    const Bytes original = gamma->Pixels;
    const JsonValue g = Params(R"({"gamma": 2.2})"), inverse = Params(R"({"gamma": 2.2, "inverse": true})");
    ColorAdjustGraphite::ApplyGammaCorrection(*gamma, &g);
    EXPECT_NE(gamma->Pixels, original);
    ColorAdjustGraphite::ApplyGammaCorrection(*gamma, &inverse);
    for (size_t i = 0; i < original.size(); ++i)
        if (original[i] > 60) {
            // Both passes round to bytes, hence the tolerance of 2, and only original bytes above
            // 60 are held to it.
            EXPECT_NEAR(gamma->Pixels[i], original[i], 2) << i;
        }

    // Lenient readers: a wrong kind is the default, an overflowing float fails.
    auto layer = NoiseLayer(4, 4);
    // 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38. It is refused,
    // while the string "3" quietly gives the default gamma.
    const JsonValue wrongKind = Params(R"({"gamma": "3"})"), tooBig = Params(R"({"gamma": 1e39})");
    const Bytes before = layer->Pixels;
    ColorAdjustGraphite::ApplyGammaCorrection(*layer, &wrongKind);
    // Built from the bytes saved before the first call, so both layers start equal and differ only
    // in how the default was reached.
    auto reference = MakeLayer(4, 4, before);
    ColorAdjustGraphite::ApplyGammaCorrection(*reference, nullptr);
    EXPECT_EQ(layer->Pixels, reference->Pixels);
    EXPECT_THROW(ColorAdjustGraphite::ApplyGammaCorrection(*layer, &tooBig), FormatError);
}

TEST(ColorAdjustGraphite, CurvesLevelsAndSelectiveColour) {
    // Inverting curve; a single point makes two segments.
    auto layer = MakeLayer(2, 1, {0, 128, 255, 7, 64, 200, 10, 9});
    // The stray "x" and the one-number [3] are skipped, which leaves the line from (0, 255) to
    // (255, 0): 64 becomes 191 and 128 becomes 127.
    const JsonValue invert = Params(R"({"points": [[0, 255], [255, 0], "x", [3]]})");
    ColorAdjustGraphite::ApplyCurves(*layer, &invert);
    EXPECT_EQ(layer->Pixels, (Bytes{255, 127, 0, 7, 191, 55, 245, 9}));
    const JsonValue one = Params(R"({"points": [[128, 200]]})");
    const auto points = ColorAdjustGraphite::ControlPoints(&one);
    ASSERT_EQ(points.size(), 3u);
    // End points (0, 0) and (255, 255) are added around the single point, so 64 lies halfway up
    // the first segment: 200 x 64 / 128 = 100.
    EXPECT_EQ(ColorAdjustGraphite::MapValue(64, points), 100);
    EXPECT_EQ(ColorAdjustGraphite::MapValue(128, points), 200);
    const JsonValue merged = Params(R"({"points": [[50, 10], [50, 90], [300, -5]]})");
    const auto m = ColorAdjustGraphite::ControlPoints(&merged);
    // For two points at the same x the later one wins. The point (300, -5) is clamped to (255, 0)
    // and then serves as the right end, so no other is added.
    ASSERT_EQ(m.size(), 3u);  // (0,0), (50, 90), (255, 0)
    EXPECT_EQ(m[1].Y, 90.0f);
    EXPECT_EQ(m[2].X, 255.0f);
    const JsonValue badPoint = Params(R"({"points": [["a", 1]]})");
    // A pair with a string in it is an error, unlike an entry that is not a pair, which is
    // skipped.
    EXPECT_THROW(ColorAdjustGraphite::ControlPoints(&badPoint), InvalidOperationError);

    // Levels: gamma alone takes the normalized form (exponent 1 / 2).
    auto grey = MakeLayer(1, 1, {64, 64, 64, 255});
    const JsonValue gamma = Params(R"({"gamma": 2})");
    ColorAdjustGraphite::ApplyLevels(*grey, &gamma);
    // Worked through: 64 / 255 = 0.251, its square root is 0.501, and times 255 that rounds to
    // 128.
    EXPECT_EQ(grey->Pixels[0], static_cast<uint8_t>(std::nearbyint(std::sqrt(64 / 255.0f) * 255)));
    // The signed form counts a present key even when it is null.
    auto signedForm = MakeLayer(1, 1, {128, 128, 128, 255});
    const JsonValue nullKey = Params(R"({"shadows_adjust": null, "midtones_adjust": 100})");
    ColorAdjustGraphite::ApplyLevels(*signedForm, &nullKey);
    EXPECT_GT(signedForm->Pixels[0], 160);
    // Highlights below shadows: everything above the black point goes white.
    auto crossed = MakeLayer(2, 1, {10, 10, 10, 255, 200, 200, 200, 255});
    const JsonValue cross = Params(R"({"shadows": 50, "highlights": 20})");
    ColorAdjustGraphite::ApplyLevels(*crossed, &cross);
    // 10 lies below the black point of 50 and goes to black. The crossed range must not invert the
    // image or divide by a negative width.
    EXPECT_EQ(crossed->Pixels, (Bytes{0, 0, 0, 255, 255, 255, 255, 255}));

    // Selective colour: classification, and cyan added to reds lowers red.
    EXPECT_EQ(ColorAdjustGraphite::ClassifyPixel(1, 0.2f, 0.1f), ColorAdjustGraphite::SCGroup::Reds);
    // The rules are tried in order: the minimum at red wins over the maximum at blue.
    EXPECT_EQ(ColorAdjustGraphite::ClassifyPixel(0.2f, 0.4f, 0.9f), ColorAdjustGraphite::SCGroup::Cyans);
    // Here the minimum is at green, and that does not take precedence over the maximum at blue.
    EXPECT_EQ(ColorAdjustGraphite::ClassifyPixel(0.4f, 0.2f, 0.9f), ColorAdjustGraphite::SCGroup::Blues);
    auto red = MakeLayer(1, 1, {230, 40, 30, 255});
    const JsonValue cyan = Params(R"({"reds_cyan": 100, "mode": "absolute"})");
    ColorAdjustGraphite::ApplySelectiveColor(*red, &cyan);
    EXPECT_LT(red->Pixels[0], 230);
    // Only the cyan share of the reds was set, so green must keep its exact value.
    EXPECT_EQ(red->Pixels[1], 40);
}

TEST(ColorAdjustGraphite, SplineThroughCollinearKnotsIsTheLine) {
    const ColorAdjustGraphite::CubicSplines line{{0, 0.25f, 0.75f, 1}, {0, 0.25f, 0.75f, 1}};
    // Solve must run first, as Interpolate takes its result together with the knots. With every
    // knot on y = x there is no bend, so the curve must match the line between the knots too.
    const auto k = line.Solve();
    for (float x : {0.1f, 0.5f, 0.9f}) EXPECT_NEAR(line.Interpolate(k, x), x, 1e-6f);
    const ColorAdjustGraphite::CubicSplines bend{{0, 0.3f, 0.7f, 1}, {0, 0.5f, 0.9f, 1}};
    const auto kb = bend.Solve();
    // A bent curve has no simple value between its knots, so it is checked at the inner knots,
    // which it must pass through.
    EXPECT_NEAR(bend.Interpolate(kb, 0.3f), 0.5f, 1e-6f);
    EXPECT_NEAR(bend.Interpolate(kb, 0.7f), 0.9f, 1e-6f);
    // Left of the first knot the curve holds that knot's y, 0, instead of running on below it.
    EXPECT_EQ(bend.Interpolate(kb, -1), 0.0f);
}

}  // namespace
}  // namespace zamo
