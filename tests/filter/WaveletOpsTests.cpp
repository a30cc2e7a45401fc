/*
 * Exercises the Haar wavelet denoiser in two ways: directly through WaveletOps::DenoiseRgba on
 * RGBA bytes, and through FilterOps::ApplyFilterMasked with JSON parameters. Both work in place,
 * so the tests copy the input first and compare afterwards. They pin which inputs must come back
 * byte for byte, how levels and parameters are limited, the gain on a noisy gradient, agreement
 * with PyWavelets where Python has it, and equal bytes with and without threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "filter/FilterOps.h"
#include "filter/WaveletOps.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

// Colour is constant, but alpha is i * 37 modulo 256 and so differs between neighbours: a filter
// that touched alpha would show. For v = 100 the colour bytes are 100, 50 and 155.
std::vector<uint8_t> Uniform(uint32_t w, uint32_t h, uint8_t v) {
    std::vector<uint8_t> px;
    for (uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), {v, uint8_t(v / 2), uint8_t(255 - v), uint8_t(i * 37)});
    return px;
}

TEST(WaveletOps, FlatImagesAndNoOpCallsStayAsTheyAre) {
    // Every detail coefficient of a flat image is 0, whatever the strength;
    // odd sizes keep their untransformed last column or row as well.
    for (auto [w, h] :
         std::initializer_list<std::pair<uint32_t, uint32_t>>{{16, 8}, {5, 4}, {4, 5}, {33, 17}, {2, 2}}) {
        for (float strength : {0.5f, 1.0f, 3.0f}) {
            auto px = Uniform(w, h, 100);
            const auto before = px;
            WaveletOps::DenoiseRgba(px, int32_t(w), int32_t(h), 5, strength);
            EXPECT_EQ(px, before) << w << "x" << h << " strength " << strength;
        }
    }
    // Noise is used here because any filtering would change it. NaN needs its own case, since it
    // fails every ordered comparison and would slip past a guard written as strength <= 0.
    for (auto [w, h, strength] : std::initializer_list<std::tuple<int32_t, int32_t, float>>{
             {8, 8, 0.0f}, {8, 8, -1.0f}, {8, 8, NAN}, {1, 9, 1.0f}, {9, 1, 1.0f}}) {
        auto px = test::NoisePixels(uint32_t(w), uint32_t(h));
        const auto before = px;
        WaveletOps::DenoiseRgba(px, w, h, 2, strength);
        EXPECT_EQ(px, before) << w << "x" << h;
    }
}

// The shorter side is halved, rounding down, for as long as it is at least 2: 6 goes to 3 and then
// 1, so 1024 x 6 has two levels however many are asked for. The request caps the count (1024 has
// room for ten, 9 are given), and a request of 0 still gives 1.
TEST(WaveletOps, LevelsFollowTheSize) {
    EXPECT_EQ(WaveletOps::LevelCount(2, 2, 5), 1);
    EXPECT_EQ(WaveletOps::LevelCount(4, 4, 5), 2);
    EXPECT_EQ(WaveletOps::LevelCount(1024, 1024, 9), 9);
    EXPECT_EQ(WaveletOps::LevelCount(1024, 6, 9), 2);
    EXPECT_EQ(WaveletOps::LevelCount(64, 64, 0), 1);

    // Through the filter, scales clamp to 1..5 and strength to 0..1; the
    // direct call takes them as given.
    struct Case {
        const char* Params;
        int32_t Levels;
        float Strength;
    };
    for (const Case& c : std::initializer_list<Case>{{R"({"scales": 9})", 5, 0.5f},
                                                     {R"({"scales": 0})", 1, 0.5f},
                                                     {R"({"scales": 2.5})", 2, 0.5f},
                                                     {R"({"strength": 2})", 2, 1.0f},
                                                     {"[1, 2]", 2, 0.5f}}) {
        SCOPED_TRACE(c.Params);
        // A side of 128 has room for seven levels, so the result for scales 9 shows the filter's
        // own limit of 5 and not one set by the size.
        auto layer = NoiseLayer(128, 128, 3);
        auto expected = layer->Pixels;
        WaveletOps::DenoiseRgba(expected, 128, 128, c.Levels, c.Strength);
        JsonValue p = Params(c.Params);
        FilterOps::ApplyFilterMasked(*layer, "wavelet_denoise", {}, &p);
        EXPECT_EQ(layer->Pixels, expected);
    }
    auto strong = test::NoisePixels(64, 64), clamped = strong;
    WaveletOps::DenoiseRgba(strong, 64, 64, 9, 2.0f);
    WaveletOps::DenoiseRgba(clamped, 64, 64, 9, 1.0f);
    EXPECT_NE(strong, clamped);

    // Values of the wrong JSON type are refused, not converted, and the error must leave the
    // layer's pixels as they were.
    for (const char* bad : {R"({"scales": "2"})", R"({"strength": true})"}) {
        auto layer = NoiseLayer(8, 8);
        const auto before = layer->Pixels;
        JsonValue p = Params(bad);
        EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, "wavelet_denoise", {}, &p), InvalidOperationError) << bad;
        EXPECT_EQ(layer->Pixels, before);
    }
}

TEST(WaveletOps, LowersTheNoiseOfAGradientWithoutShiftingItsMean) {
    const uint32_t w = 256, h = 192;
    std::vector<uint8_t> clean, noisy;
    std::mt19937 random(21);
    std::normal_distribution<float> noise(0, 12);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Values run from 40 to 220, about three standard deviations of the noise from either
            // limit, so the clamp below seldom acts and hardly biases the mean.
            const uint8_t v = uint8_t(40 + x * 170 / w + y / 16);
            clean.insert(clean.end(), {v, v, v, 255});
            for (int c = 0; c < 3; ++c) noisy.push_back(uint8_t(std::clamp(v + noise(random), 0.0f, 255.0f)));
            noisy.push_back(uint8_t(x));  // alpha varies and must survive
        }
    auto psnr = [&](const std::vector<uint8_t>& px) {
        double se = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            for (int c = 0; c < 3; ++c) se += std::pow(double(px[i + c]) - clean[i + c], 2);
        // Noise of deviation 12 has a mean squared error near 144, or about 26.5 dB. The 3 dB gain
        // required below therefore means halving that error.
        return 10 * std::log10(255.0 * 255.0 / (se / (px.size() / 4 * 3)));
    };
    auto mean = [](const std::vector<uint8_t>& px) {
        double sum = 0;
        for (size_t i = 0; i < px.size(); i += 4) sum += px[i] + px[i + 1] + px[i + 2];
        return sum / (px.size() / 4 * 3);
    };
    auto layer = MakeLayer(w, h, noisy);
    JsonValue p = Params(R"({"scales": 3, "strength": 1})");
    FilterOps::ApplyFilterMasked(*layer, "wavelet_denoise", {}, &p);
    EXPECT_GT(psnr(layer->Pixels), psnr(noisy) + 3) << psnr(noisy);
    // Measured against the noisy input because the cast to uint8_t drops fractions, which already
    // puts its mean about half a level below the clean one.
    EXPECT_LE(std::fabs(mean(layer->Pixels) - mean(noisy)), 1.0);
    for (size_t i = 3; i < noisy.size(); i += 4) ASSERT_EQ(layer->Pixels[i], noisy[i]);
}

TEST(WaveletOps, MatchesPyWaveletsOnEvenSizes) {
    const uint32_t w = 64, h = 48;
    auto px = test::NoisePixels(w, h, 8);
    // Both sides halve evenly three times (64 to 8, 48 to 6), so no odd column or row is left
    // over. The soft threshold of 12.5 is the counterpart of strength 0.5 below: a detail of 20
    // becomes 7.5, one of 10 becomes 0. The coarsest averages, coeffs[0], are not thresholded.
    const std::string script = R"(import pywt
dst = src.copy()
for c in range(3):
    coeffs = pywt.wavedec2(src[:, :, c].astype(np.float64), 'haar', mode='periodization', level=3)
    coeffs = [coeffs[0]] + [tuple(pywt.threshold(d, 12.5, mode='soft') for d in band) for band in coeffs[1:]]
    out = pywt.waverec2(coeffs, 'haar', mode='periodization')
    dst[:, :, c] = np.floor(np.clip(out, 0, 255) + 0.5).astype(np.uint8))";
    const auto expected = test::RunOpenCv(px, w, h, script);
    if (expected.empty()) GTEST_SKIP() << "python3 with numpy, OpenCV and PyWavelets is not available";
    WaveletOps::DenoiseRgba(px, int32_t(w), int32_t(h), 3, 0.5f);
    EXPECT_LE(test::MaxDifference(px, expected), 1);
    EXPECT_EQ(std::vector<uint8_t>(px.begin() + 3, px.begin() + 4),
              std::vector<uint8_t>(expected.begin() + 3, expected.begin() + 4));
}

TEST(WaveletOps, SameBytesOnOneThreadAndOnAll) {
    auto a = test::NoisePixels(301, 203, 4), b = a;
    WaveletOps::DenoiseRgba(a, 301, 203, 5, 0.7f);
    // Must stay after the first call: it lasts to the end of the test, so only the second call
    // runs serially.
    ScopedForceSerial one;
    WaveletOps::DenoiseRgba(b, 301, 203, 5, 0.7f);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace zamo
