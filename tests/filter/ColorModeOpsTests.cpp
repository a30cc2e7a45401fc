/*
 * Checks ColorModeOps on small layers whose expected bytes can be worked out by hand, and on noise
 * where a slower reference or OpenCV supplies the answer. A case builds a layer of RGBA bytes,
 * parses settings from JSON text where it needs them, runs a filter in place and reads Pixels
 * back. Because the filters overwrite their input, a test that needs the old bytes copies them
 * before the call.
 */
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Simd.h"
#include "filter/ColorModeOps.h"
#include "filter/FilterOps.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

TEST(ColorModeOps, BitmapThresholdsLinearLuminanceAndCmykKeepsBytes) {
    auto layer = MakeLayer(3, 1, {0, 0, 0, 9, 128, 128, 128, 9, 255, 255, 255, 9});
    JsonValue zero = Params(R"({"threshold": 0})");
    // Luminance 0 is not below a threshold of 0, so even black turns white. The alpha of 9 must
    // come through unchanged.
    ColorModeOps::ApplyBitmap(*layer, {}, &zero);
    EXPECT_EQ(layer->Pixels, (std::vector<uint8_t>{255, 255, 255, 9, 255, 255, 255, 9, 255, 255, 255, 9}));

    auto top = MakeLayer(2, 1, {254, 255, 255, 1, 255, 255, 255, 1});
    // 999 acts like the top of the range: white still reaches it, while a red of 254 leaves the
    // luminance just short and gives black.
    JsonValue high = Params(R"({"threshold": 999})");
    ColorModeOps::ApplyBitmap(*top, {}, &high);
    EXPECT_EQ(top->Pixels, (std::vector<uint8_t>{0, 0, 0, 1, 255, 255, 255, 1}));

    // A fractional or negative number is an error, whereas a value of another JSON kind, such as
    // the string further down, falls back to the default.
    for (const char* bad : {R"({"threshold": 2.5})", R"({"threshold": -1})"}) {
        auto l = NoiseLayer(2, 2);
        JsonValue p = Params(bad);
        EXPECT_THROW(ColorModeOps::ApplyBitmap(*l, {}, &p), FormatError) << bad;
    }
    JsonValue wrongKind = Params(R"({"threshold": "7"})");
    auto lenient = MakeLayer(1, 1, {200, 200, 200, 255});
    ColorModeOps::ApplyBitmap(*lenient, {}, &wrongKind);  // default 128
    EXPECT_EQ(lenient->Pixels[0], 255);

    std::vector<uint8_t> every;
    for (int v = 0; v < 256; ++v) every.insert(every.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), 77});
    auto cmyk = MakeLayer(256, 1, every);
    ColorModeOps::ApplyCmyk(*cmyk, {});
    EXPECT_EQ(cmyk->Pixels, every);
}

TEST(ColorModeOps, GammaBlursWorkOnPremultipliedValues) {
    auto flat = MakeLayer(5, 4, {});
    std::vector<uint8_t> flatBytes;
    for (int i = 0; i < 20; ++i) flatBytes.insert(flatBytes.end(), {30, 140, 220, 255});
    flat->Pixels = flatBytes;
    const auto original = flat->Pixels;
    ColorModeOps::ApplyGaussianBlurGamma(*flat, nullptr);
    EXPECT_EQ(flat->Pixels, original);

    // A transparent pixel next to an opaque red one turns partly opaque red,
    // without the transparent pixel's junk colour bleeding in.
    auto edge = MakeLayer(2, 1, {255, 0, 0, 255, 0, 255, 0, 0});
    JsonValue radius = Params(R"({"radius": 1})");
    // If the opaque pixel has weight w, premultiplied red and alpha both become w at the second
    // pixel, and their quotient restores red to 255. Its green is multiplied by alpha 0 before the
    // blur and so adds nothing.
    ColorModeOps::ApplyGaussianBlurGamma(*edge, &radius);
    EXPECT_EQ(edge->Pixels[4], 255);
    EXPECT_EQ(edge->Pixels[5], 0);
    EXPECT_GT(edge->Pixels[7], 0);
    EXPECT_LT(edge->Pixels[7], 255);

    // The box window is cut at the corner: (r + 1)^2 pixels.
    std::vector<uint8_t> px(4 * 4 * 4, 0);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    px[0] = 200;  // top-left red
    auto box = MakeLayer(4, 4, px);
    JsonValue one = Params(R"({"radius": 1})");
    ColorModeOps::ApplyBoxBlurGamma(*box, &one);
    // The stored bytes are averaged as they are. Averaging in linear light would give about 106
    // here instead of 50.
    EXPECT_EQ(box->Pixels[0], 50);  // 200 / 4
    auto unchanged = NoiseLayer(6, 6);
    const auto before = unchanged->Pixels;
    JsonValue zero = Params(R"({"radius": 0})");
    ColorModeOps::ApplyBoxBlurGamma(*unchanged, &zero);
    EXPECT_EQ(unchanged->Pixels, before);
}

TEST(ColorModeOps, MedianMatchesItsDefinitionAndOpenCvInside) {
    for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
        for (int r : {1, 2, 3, 4, 9}) {
            const ScopedSimdLevel pin(level);
            // Wide enough for whole vectors and a tail in the 3 x 3 kernel.
            auto layer = NoiseLayer(43, 17, static_cast<uint32_t>(r));
            const auto src = layer->Pixels;
            ColorModeOps::MedianFilter(*layer, static_cast<uint32_t>(r));
            EXPECT_EQ(layer->Pixels, test::NaiveMedian(src, 43, 17, r))
                << "radius " << r << " level " << static_cast<int>(level);
        }
    // OpenCV repeats the border where the window here is cut; away from the
    // border the two agree exactly.
    auto layer = NoiseLayer(40, 30);
    const auto src = layer->Pixels;
    ColorModeOps::MedianFilter(*layer, 1);
    const auto cv = test::RunOpenCv(src, 40, 30, "dst = cv2.medianBlur(src, 3)");
    // Must stop the test here: the loops below index cv by the layer's size and would read past a
    // shorter result.
    ASSERT_EQ(cv.size(), src.size()) << "OpenCV (python3-opencv) did not run";
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 39; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(layer->Pixels[4 * (y * 40 + x) + c], cv[4 * (y * 40 + x) + c]) << x << "," << y;

    auto single = MakeLayer(1, 1, {1, 2, 3, 4});
    ColorModeOps::MedianFilter(*single, 1);
    EXPECT_EQ(single->Pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(ColorModeOps, CloudsAreOpaqueGreyAndFreshEachTime) {
    // Both layers start from the same bytes, so a difference afterwards can come only from
    // ApplyClouds.
    auto a = NoiseLayer(32, 16), b = NoiseLayer(32, 16);
    ColorModeOps::ApplyClouds(*a, nullptr);
    ColorModeOps::ApplyClouds(*b, nullptr);
    EXPECT_NE(a->Pixels, b->Pixels);
    for (size_t i = 0; i < a->Pixels.size(); i += 4) {
        ASSERT_EQ(a->Pixels[i], a->Pixels[i + 1]);
        ASSERT_EQ(a->Pixels[i], a->Pixels[i + 2]);
        ASSERT_EQ(a->Pixels[i + 3], 255);
    }
    // A very negative roughness asks for endless octaves; it is bounded.
    JsonValue rough = Params(R"({"roughness": -1e30})");
    ColorModeOps::ApplyClouds(*a, &rough);
    for (int y = 0; y < 3; ++y) {
        const float v = ColorModeOps::ValueNoise2D(5, 0.25f * y, 0.5f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST(ColorModeOps, GradientMapFollowsLinearLuminance) {
    // Default black to white in linear light: grey maps to itself.
    auto grey = MakeLayer(3, 1, {0, 0, 0, 0, 128, 128, 128, 10, 255, 255, 255, 255});
    // Alpha comes from the gradient, not from the layer: 0 and 10 both become 255. Grey 128 is
    // about 0.216 in linear light, which is also the mix of black and white found at that
    // position.
    ColorModeOps::ApplyGradientMap(*grey, nullptr);
    EXPECT_EQ(grey->Pixels, (std::vector<uint8_t>{0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}));

    // One stop paints everything; reverse maps black to the end of the list.
    auto one = NoiseLayer(4, 4);
    // The 7 is not a stop object and is skipped. An alpha of 0.5 gives 127.5, stored as 128.
    JsonValue single = Params(R"({"stops": [{"pos": 0.3, "r": 1, "g": 0, "b": 0, "a": 0.5}, 7]})");
    ColorModeOps::ApplyGradientMap(*one, &single);
    for (size_t i = 0; i < one->Pixels.size(); i += 4)
        EXPECT_EQ((std::vector<uint8_t>(one->Pixels.begin() + i, one->Pixels.begin() + i + 4)),
                  (std::vector<uint8_t>{255, 0, 0, 128}));
    auto black = MakeLayer(1, 1, {0, 0, 0, 0});
    // The stops are listed out of order, and their missing channels count as 0 and missing alpha
    // as 1. Black has luminance 0, reversed to 1, which picks the green stop at position 1.
    JsonValue reverse = Params(R"({"reverse": true, "stops": [{"pos": 1, "g": 1}, {"pos": 0, "b": 1}]})");
    ColorModeOps::ApplyGradientMap(*black, &reverse);
    EXPECT_EQ(black->Pixels, (std::vector<uint8_t>{0, 255, 0, 255}));
}

}  // namespace
}  // namespace zamo
