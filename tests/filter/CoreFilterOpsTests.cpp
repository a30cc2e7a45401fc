/*
 * Checks the basic pixel filters, blurs, convolutions and distortions of FilterOps against
 * independent answers. Small cases use bytes worked out by hand, while larger ones compare noise
 * with a plain reference loop, a formula restated in the test, or OpenCV run as a script. The
 * filters change Pixels in place, so a test copies the source first whenever its reference needs
 * it. Where a filter has several execution paths, serial or parallel and baseline or detected
 * SIMD, the box blur tests require the same bytes from each. Exact equality is the norm, and a
 * tolerance appears only where two methods round at different steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "filter/ColorAdjustGraphite.h"
#include "filter/FilterOps.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;

// Alpha gets the same value as the colour channels, so a filter that averages alpha and one that
// keeps it can both be checked from a single list.
std::vector<uint8_t> Grey(std::initializer_list<uint8_t> values) {
    std::vector<uint8_t> px;
    for (uint8_t v : values) px.insert(px.end(), {v, v, v, v});
    return px;
}

TEST(CoreFilterOps, PointOperationsGiveTheDefinedBytes) {
    auto layer = MakeLayer(3, 1, {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30});
    FilterOps::ApplyGrayscale(*layer);
    // The weights are 0.299, 0.587 and 0.114: 255 times each is 76.2, 149.7 and 29.1, rounded to
    // the nearest byte.
    EXPECT_EQ(layer->Pixels, (std::vector<uint8_t>{76, 76, 76, 10, 150, 150, 150, 20, 29, 29, 29, 30}));

    // Luma 127 is below the threshold, 128 is not.
    auto threshold = MakeLayer(2, 1, Grey({127, 128}));
    FilterOps::ApplyThreshold(*threshold, 128);
    EXPECT_EQ(threshold->Pixels, (std::vector<uint8_t>{0, 0, 0, 127, 255, 255, 255, 128}));

    // Posterize clamps its level count to 2..255.
    auto two = MakeLayer(3, 1, Grey({100, 127, 128}));
    FilterOps::ApplyPosterize(*two, 1);
    // Two levels leave only 0 and 255, and the nearer one wins: 127 / 255 is just under a half and
    // 128 / 255 just over.
    EXPECT_EQ(two->Pixels, (std::vector<uint8_t>{0, 0, 0, 100, 0, 0, 0, 127, 255, 255, 255, 128}));
    auto many = NoiseLayer(16, 16), most = NoiseLayer(16, 16);
    const auto original = many->Pixels;
    FilterOps::ApplyPosterize(*many, 1000);
    FilterOps::ApplyPosterize(*most, 255);
    EXPECT_EQ(many->Pixels, most->Pixels);
    // With 255 levels for 256 byte values at least one value has to move, so even the highest
    // setting is not a copy.
    EXPECT_NE(many->Pixels, original);

    auto inverted = NoiseLayer(16, 16);
    FilterOps::ApplyInvert(*inverted);
    // original was taken from another layer, which works because NoiseLayer gives the same bytes
    // for the same arguments.
    for (size_t i = 3; i < original.size(); i += 4) EXPECT_EQ(inverted->Pixels[i], original[i]);
    FilterOps::ApplyInvert(*inverted);
    EXPECT_EQ(inverted->Pixels, original);
}

// Both classic brightness / contrast rules, each channel value of every
// pixel by its formula and alpha untouched, at ordinary, extreme and
// non-finite settings.
TEST(CoreFilterOps, ClassicBrightnessContrastMapsEachChannelByItsFormula) {
    std::vector<uint8_t> px;
    // 7 and 13 are odd, so their multiples modulo 256 run through every byte value once. Each of
    // the four channels therefore covers the whole range, in a different order.
    for (int i = 0; i < 256; ++i)
        px.insert(px.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7 % 256),
                             static_cast<uint8_t>(i * 13 % 256)});
    // Contrast 258 sits next to the pole of the first formula at 259 and gives a factor of about
    // 521. At -300 the factor is about -0.08, which slightly inverts the image.
    const std::pair<float, float> settings[] = {{30, 20}, {-80, -50}, {150, 100}, {0, 258}, {NAN, 10}, {-20, -300}};
    for (const auto& [b, c] : settings) {
        // Worked example for brightness 30 and contrast 20: the factor is about 1.169, so 128
        // becomes ((0.502 + 0.118 - 0.5) * 1.169 + 0.5) * 255, about 163.
        const float factor = (c + 255.0f) * 259.0f / (255.0f * (259.0f - c));
        const auto plain = [&](uint8_t v) {
            return RoundToByte(((v / 255.0f + b / 255.0f - 0.5f) * factor + 0.5f) * 255.0f);
        };
        float k = c / 100.0f;
        // Only positive contrast is bent by the tangent. The 0.01 keeps contrast 100 off the pole
        // at a quarter turn, giving a k of about 100, while contrast -50 is used directly as k =
        // -0.5.
        if (k > 0) k = std::tan(k * std::numbers::pi_v<float> * 0.5f - 0.01f);
        // The k * 0.5 term fixes mid-grey: with brightness 0, x = 0.5 gives 0.5 + 0.5k - 0.5k =
        // 0.5 for any k.
        const float o = (b / 255.0f) * (1 + k) - k * 0.5f;
        const auto graphite = [&](uint8_t v) {
            const float x = v / 255.0f;
            return RoundToByte(Clamp01(x + x * k + o) * 255.0f);
        };
        auto ours = MakeLayer(256, 1, px), theirs = MakeLayer(256, 1, px);
        FilterOps::ApplyBrightnessContrast(*ours, b, c);
        const JsonValue params = JsonValue::Object({{"use_classic", JsonValue::Bool(true)},
                                                    {"brightness", JsonValue::Number(std::to_string(b))},
                                                    {"contrast", JsonValue::Number(std::to_string(c))}});
        // NaN has no JSON number form, so that setting is tried on FilterOps alone and theirs is
        // not compared below.
        if (!std::isnan(b)) ColorAdjustGraphite::ApplyBrightnessContrastPs(*theirs, &params);
        for (size_t i = 0; i < px.size(); ++i) {
            const bool alpha = i % 4 == 3;
            ASSERT_EQ(ours->Pixels[i], alpha ? px[i] : plain(px[i])) << b << ", " << c << " byte " << i;
            if (!std::isnan(b)) {
                ASSERT_EQ(theirs->Pixels[i], alpha ? px[i] : graphite(px[i])) << b << ", " << c << " byte " << i;
            }
        }
    }
}

TEST(CoreFilterOps, NeutralSettingsLeaveTheImageAlone) {
    using Op = std::function<void(Layer&)>;
    // Neutral does not always mean 0. Saturation is a factor, so 1 keeps it; a mosaic cell of 1 is
    // a single pixel; and a noise amount below one whole level adds nothing.
    const std::pair<const char*, Op> cases[] = {
        {"brightness/contrast 0", [](Layer& l) { FilterOps::ApplyBrightnessContrast(l, 0, 0); }},
        {"hue 0 saturation 1", [](Layer& l) { FilterOps::ApplyHueSaturation(l, 0, 1, 0); }},
        {"vibrance 0", [](Layer& l) { FilterOps::ApplyVibrance(l, 0); }},
        {"exposure 0", [](Layer& l) { FilterOps::ApplyExposure(l, 0); }},
        {"pinch 0", [](Layer& l) { FilterOps::ApplyPinch(l, 0); }},
        {"twirl 0", [](Layer& l) { FilterOps::ApplyTwirl(l, 0); }},
        {"gaussian 0", [](Layer& l) { FilterOps::ApplyGaussianBlur(l, 0); }},
        {"gaussian NaN", [](Layer& l) { FilterOps::ApplyGaussianBlur(l, NAN); }},
        {"box 0", [](Layer& l) { FilterOps::ApplyBoxBlur(l, 0); }},
        {"motion 1", [](Layer& l) { FilterOps::ApplyMotionBlur(l, 1, 30); }},
        {"mosaic 1", [](Layer& l) { FilterOps::ApplyMosaic(l, 1); }},
        {"noise 0.9", [](Layer& l) { FilterOps::ApplyAddNoise(l, 0.9f); }},
    };
    for (const auto& [name, op] : cases) {
        auto layer = NoiseLayer(23, 17);
        const auto original = layer->Pixels;
        op(*layer);
        EXPECT_EQ(layer->Pixels, original) << name;
    }
    // Vibrance never moves a grey pixel.
    auto grey = MakeLayer(2, 1, Grey({40, 200}));
    FilterOps::ApplyVibrance(*grey, 3);
    EXPECT_EQ(grey->Pixels, Grey({40, 200}));
}

TEST(CoreFilterOps, HslRoundTripsEveryPrimaryAndSecondary) {
    // The six pure colours sit on the boundaries between hue sectors, where the choice of the
    // largest channel can tie. The last colour lies inside a sector, with hue 210 degrees,
    // saturation 0.5 and lightness 0.4.
    const float colours[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {0.2f, 0.4f, 0.6f}};
    for (const auto& c : colours) {
        const auto hsl = FilterOps::RgbToHsl(c[0], c[1], c[2]);
        const auto rgb = FilterOps::HslToRgb(hsl.H, hsl.S, hsl.L);
        EXPECT_NEAR(rgb.R, c[0], 1e-5f);
        EXPECT_NEAR(rgb.G, c[1], 1e-5f);
        EXPECT_NEAR(rgb.B, c[2], 1e-5f);
    }
    // A half turn of hue takes red to cyan.
    auto layer = MakeLayer(1, 1, {255, 0, 0, 255});
    FilterOps::ApplyHueSaturation(*layer, 180, 1, 0);
    EXPECT_EQ(layer->Pixels, (std::vector<uint8_t>{0, 255, 255, 255}));
}

// The box blur by its definition: the window cut at the edges, truncating.
std::vector<uint8_t> NaiveBoxBlur(const std::vector<uint8_t>& src, int w, int h, int r) {
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                uint64_t sum = 0, n = 0;
                // Clamping both ends drops pixels outside the image instead of repeating the
                // border, and n counts just those that were added. The divisor therefore shrinks
                // at edges and corners.
                for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy)
                    for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx, ++n)
                        sum += src[4 * (yy * w + xx) + c];
                out[4 * (y * w + x) + c] = static_cast<uint8_t>(sum / n);
            }
    return out;
}

// The same by a table of sums from the corner, for images too large for the
// window-by-window sums.
std::vector<uint8_t> TableBoxBlur(const std::vector<uint8_t>& src, int w, int h, int r) {
    // One extra row and column of zeros lets windows that start at x or y 0 look up their corner
    // without a special case.
    std::vector<uint64_t> table(static_cast<size_t>(w + 1) * (h + 1) * 4, 0);
    const auto at = [&](int x, int y, int c) -> uint64_t& {
        return table[(static_cast<size_t>(y) * (w + 1) + x) * 4 + c];
    };
    // Each entry holds the sum of everything above and to the left of it: the pixel, plus the sums
    // ending one column left and one row up, minus their overlap, which was counted twice.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                at(x + 1, y + 1, c) =
                    src[4 * (static_cast<size_t>(y) * w + x) + c] + at(x, y + 1, c) + at(x + 1, y, c) - at(x, y, c);
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // x1 and y1 are exclusive ends, matching the table's offset of one. At x = 0 with
            // radius 37 in a 300-wide image, the range is 0 to 38, so 38 columns count.
            const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
            const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
            const auto n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
            // The strips left of and above the window are subtracted, and their shared corner is
            // added back. The unsigned value may wrap before that last addition, but the final sum
            // is still right.
            for (int c = 0; c < 4; ++c)
                out[4 * (static_cast<size_t>(y) * w + x) + c] =
                    static_cast<uint8_t>((at(x1, y1, c) - at(x0, y1, c) - at(x1, y0, c) + at(x0, y0, c)) / n);
        }
    return out;
}

TEST(CoreFilterOps, BoxBlurMatchesItsDefinitionAtEveryRadius) {
    auto row = MakeLayer(3, 1, Grey({0, 90, 255}));
    FilterOps::ApplyBoxBlur(*row, 1);
    // The windows are cut at the ends: (0 + 90) / 2 = 45, (0 + 90 + 255) / 3 = 115, and (90 + 255)
    // / 2 = 172.5, truncated to 172.
    EXPECT_EQ(row->Pixels, Grey({45, 115, 172}));
    auto single = MakeLayer(1, 1, {9, 8, 7, 6});
    FilterOps::ApplyBoxBlur(*single, 1);
    EXPECT_EQ(single->Pixels, (std::vector<uint8_t>{9, 8, 7, 6}));

    // From radius 40 up, every window covers the whole 37 x 29 image, so each pixel becomes the
    // overall mean.
    for (int r : {1, 2, 5, 16, 40, 1000}) {
        for (bool serial : {false, true}) {
            ScopedForceSerial force(serial);
            auto layer = NoiseLayer(37, 29, static_cast<uint32_t>(r));
            const auto expected = NaiveBoxBlur(layer->Pixels, 37, 29, r);
            FilterOps::ApplyBoxBlur(*layer, static_cast<uint32_t>(r));
            EXPECT_EQ(layer->Pixels, expected) << "radius " << r << (serial ? " serial" : " parallel");
        }
    }
    // Windows of up to 2^31 / 256 pixels and more (where the sums widen to 64
    // bits); even images, whose every quotient is whole, over windows of many
    // sizes; and one darker pixel in a white image, whose windows' quotients
    // fall short of 255 by less than one part in their count: an estimate of
    // the quotient from below or from above must be put right.
    const struct {
        int W, H, R, Even;
    } large[] = {{640, 480, 9, -1}, {3000, 3000, 1600, -1}, {300, 200, 37, 255}, {170, 150, 60, 1},
                 {211, 9, 150, 77}, {400, 400, 150, 255},   {200, 200, 44, 255}};
    for (const auto& c : large) {
        auto layer = NoiseLayer(c.W, c.H, 5);
        if (c.Even >= 0) std::fill(layer->Pixels.begin(), layer->Pixels.end(), static_cast<uint8_t>(c.Even));
        // Lowers one red byte near the centre. A full window of radius 150 has 301 * 301 = 90,601
        // pixels, so its mean is 255 - 1 / 90,601 and must truncate to 254, while windows that
        // miss the pixel stay at 255.
        if (c.W == 400 || c.W == 200) layer->Pixels[4 * (c.H / 2 * c.W + c.W / 2 - 10)] = 254;
        const auto source = layer->Pixels;
        const auto expected = TableBoxBlur(source, c.W, c.H, c.R);
        for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
            const ScopedSimdLevel pin(level);
            // The previous level left its blurred result in the layer, so each level has to start
            // again from the source.
            layer->Pixels = source;
            FilterOps::ApplyBoxBlur(*layer, static_cast<uint32_t>(c.R));
            EXPECT_EQ(layer->Pixels, expected)
                << c.W << " x " << c.H << " radius " << c.R << " level " << static_cast<int>(level);
        }
    }
}

// Within one level of the float taps summed in order (the blur as it was
// before fixed point) and of their real-valued sum; within two of OpenCV.
TEST(CoreFilterOps, GaussianBlurMatchesItsKernelAndOpenCv) {
    for (float sigma : {0.6f, 2.0f, 5.5f}) {
        auto layer = NoiseLayer(41, 33);
        const auto source = layer->Pixels;
        FilterOps::ApplyGaussianBlur(*layer, sigma);
        EXPECT_LE(test::MaxDifference(layer->Pixels, test::NaiveGaussian(source, 41, 33, sigma)), 1) << sigma;
        EXPECT_LE(test::MaxDifference(layer->Pixels, test::ExactGaussian(source, 41, 33, sigma)), 1) << sigma;

        // OpenCV blurs in one pass without the byte step between passes, so
        // the two differ by the rounding of the first pass at most.
        const int k = std::max(1, static_cast<int>(std::ceil(3.0f * sigma)));
        const auto cv = test::RunOpenCv(source, 41, 33,
                                        "dst = cv2.GaussianBlur(src, (" + std::to_string(2 * k + 1) + ", " +
                                            std::to_string(2 * k + 1) + "), " + std::to_string(sigma) +
                                            ", borderType=cv2.BORDER_REPLICATE)");
        ASSERT_EQ(cv.size(), source.size()) << "OpenCV (python3-opencv) did not run";
        EXPECT_LE(test::MaxDifference(layer->Pixels, cv), 2) << sigma;
    }
}

TEST(CoreFilterOps, ConvolutionsMatchOpenCvFilter2D) {
    struct Case {
        void (*Op)(Layer&);
        const char* Kernel;
        int Bias;
    };
    // The sharpen and emboss weights add up to 1 and the edge weights to 0. A flat area thus stays
    // as it is when sharpened, rises by 128 when embossed and turns black under find edges.
    const Case cases[] = {
        {FilterOps::ApplySharpen, "[[0,-1,0],[-1,5,-1],[0,-1,0]]", 0},
        {FilterOps::ApplyEmboss, "[[-2,-1,0],[-1,1,1],[0,1,2]]", 128},
        {FilterOps::ApplyFindEdges, "[[-1,-1,-1],[-1,8,-1],[-1,-1,-1]]", 0},
    };
    for (const Case& c : cases) {
        auto layer = NoiseLayer(31, 19);
        const auto source = layer->Pixels;
        c.Op(*layer);
        // The script filters in float so that negative sums survive until the clip. filter2D does
        // not flip the kernel, which matters for emboss, whose weights are not symmetric. Alpha is
        // copied back because the filters leave it alone.
        const auto cv =
            test::RunOpenCv(source, 31, 19,
                            std::string("k = np.array(") + c.Kernel +
                                ", dtype=np.float32)\n"
                                "f = cv2.filter2D(src.astype(np.float32), -1, k, borderType=cv2.BORDER_REPLICATE) + " +
                                std::to_string(c.Bias) +
                                "\n"
                                "dst = np.clip(np.rint(f), 0, 255).astype(np.uint8)\n"
                                "dst[:, :, 3] = src[:, :, 3]");
        ASSERT_EQ(cv.size(), source.size()) << "OpenCV (python3-opencv) did not run";
        EXPECT_EQ(layer->Pixels, cv) << c.Kernel;
    }
}

TEST(CoreFilterOps, UnsharpMaskAddsTheRoundedDetailAndKeepsAlpha) {
    auto layer = NoiseLayer(29, 21);
    const auto source = layer->Pixels;
    FilterOps::ApplyUnsharpMask(*layer, 1.5f, 0.8f);
    // The reference has to be the fixed-point blur. The float version may differ by one level,
    // which the exact comparison below would not allow.
    const auto blurred = test::FixedPointGaussian(source, 29, 21, 1.5f);
    for (size_t i = 0; i < source.size(); ++i) {
        if (i % 4 == 3) {
            ASSERT_EQ(layer->Pixels[i], source[i]);
            continue;
        }
        // The detail is rounded before it is added, so the sum is whole and the cast drops
        // nothing. With source 200 and blurred 180, the detail is 20 * 0.8 = 16 and the result
        // 216.
        const float detail = std::nearbyint((static_cast<float>(source[i]) - blurred[i]) * 0.8f);
        ASSERT_EQ(layer->Pixels[i], static_cast<uint8_t>(std::clamp(source[i] + detail, 0.0f, 255.0f))) << i;
    }
}

TEST(CoreFilterOps, MotionBlurAveragesTheStreak) {
    auto layer = NoiseLayer(11, 3);
    const auto src = layer->Pixels;
    FilterOps::ApplyMotionBlur(*layer, 2, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x)
            for (int c = 0; c < 4; ++c) {
                // Positions past the ends repeat the border pixel, unlike the box blur, which cuts
                // its window. At x = 0 the result is (2 * first + third) / 3, truncated.
                const auto at = [&](int sx) { return src[4 * (y * 11 + std::clamp(sx, 0, 10)) + c]; };
                ASSERT_EQ(layer->Pixels[4 * (y * 11 + x) + c], (at(x - 2) + at(x) + at(x + 2)) / 3);
            }
    // An extreme distance is bounded, not an endless loop.
    auto wide = NoiseLayer(5, 5);
    // There are no pixels to compare here; the check is that the call returns.
    FilterOps::ApplyMotionBlur(*wide, 2'000'000'000, 45);
}

TEST(CoreFilterOps, MosaicCellsAreCutAtTheEdges) {
    std::vector<uint8_t> px(10 * 10 * 4);
    // The values peak at 90 + 9 + 3 = 102, so none wraps in a byte, and they vary along both axes,
    // which gives the four cells different means.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            for (int c = 0; c < 4; ++c) px[4 * (y * 10 + x) + c] = static_cast<uint8_t>(x * 10 + y + c);
    auto layer = MakeLayer(10, 10, px);
    FilterOps::ApplyMosaic(*layer, 8);
    // Division truncates: the first channel of the full 8 x 8 cell averages 38.5 and is stored as
    // 38.
    const auto cellMean = [&](int x0, int y0, int x1, int y1, int c) {
        int sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += px[4 * (y * 10 + x) + c];
        return sum / ((x1 - x0) * (y1 - y0));
    };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            for (int c = 0; c < 4; ++c) {
                // A cell size of 8 on a 10 x 10 image leaves strips 2 pixels wide on the right and
                // at the bottom. Their means divide by the pixels present, not by 64.
                const int x0 = x < 8 ? 0 : 8, y0 = y < 8 ? 0 : 8;
                ASSERT_EQ(layer->Pixels[4 * (y * 10 + x) + c], cellMean(x0, y0, x0 == 0 ? 8 : 10, y0 == 0 ? 8 : 10, c));
            }
}

TEST(CoreFilterOps, AverageRoundsTheMeanAndSkipsEmptyLayers) {
    auto layer = MakeLayer(2, 1, {0, 10, 255, 7, 1, 11, 254, 9});
    FilterOps::ApplyAverage(*layer);
    EXPECT_EQ(layer->Pixels, (std::vector<uint8_t>{1, 11, 255, 7, 1, 11, 255, 9}));  // 0.5 rounds up
    EXPECT_TRUE(layer->Dirty);
    auto empty = MakeLayer(0, 0, {});
    FilterOps::ApplyAverage(*empty);
    // With no pixels there is no mean to form, and the layer must not be marked as changed.
    EXPECT_FALSE(empty->Dirty);
}

TEST(CoreFilterOps, AddNoiseIsReproducibleAndRefusesNegativeAmounts) {
    auto a = NoiseLayer(20, 20), b = NoiseLayer(20, 20);
    const auto original = a->Pixels;
    FilterOps::ApplyAddNoise(*a, 25);
    FilterOps::ApplyAddNoise(*b, 25);
    // Unlike the clouds filter, noise has to repeat exactly for equal input and amount.
    EXPECT_EQ(a->Pixels, b->Pixels);
    EXPECT_NE(a->Pixels, original);
    for (size_t i = 0; i < original.size(); i += 4) {
        // Monochrome: the same offset on all three channels unless clamped.
        const int d = a->Pixels[i] - original[i];
        // Values from 26 to 229 stay within 1 to 254 after an offset of up to 25, so no clamping
        // can make the two channels differ.
        if (original[i] > 25 && original[i] < 230 && original[i + 1] > 25 && original[i + 1] < 230) {
            EXPECT_EQ(a->Pixels[i + 1] - original[i + 1], d);
        }
        EXPECT_LE(std::abs(d), 25);
        EXPECT_EQ(a->Pixels[i + 3], original[i + 3]);
    }
    auto c = NoiseLayer(20, 20);
    EXPECT_THROW(FilterOps::ApplyAddNoise(*c, -5), ArgumentError);
    // The amount must be refused before any pixel is written.
    EXPECT_EQ(c->Pixels, original);
}

TEST(CoreFilterOps, PinchAndTwirlLeaveTheOutsideOfTheCircle) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one list.
    for (auto op :
         {+[](Layer& l) { FilterOps::ApplyPinch(l, 0.7f); }, +[](Layer& l) { FilterOps::ApplyTwirl(l, 120); }}) {
        auto layer = NoiseLayer(21, 15);
        const auto original = layer->Pixels;
        op(*layer);
        bool insideChanged = false;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 21; ++x) {
                // The circle is centred at half the width and height, and its radius is half the
                // shorter side, 15 / 2 = 7.5.
                const float dx = x - 10.5f, dy = y - 7.5f;
                const bool outside = std::sqrt(dx * dx + dy * dy) >= 7.5f;
                const bool same =
                    std::equal(original.begin() + 4 * (y * 21 + x), original.begin() + 4 * (y * 21 + x) + 4,
                               layer->Pixels.begin() + 4 * (y * 21 + x));
                // Pixels outside must match byte for byte. Inside, a single changed pixel is
                // enough, since some may map back to their own value.
                if (outside) {
                    EXPECT_TRUE(same) << x << "," << y;
                }
                insideChanged |= !same;
            }
        EXPECT_TRUE(insideChanged);
        // At width 1 the radius is 0.5, and even the nearest pixels lie about 0.71 from the centre
        // (0.5, 4.5). Nothing falls inside the circle, so nothing may change.
        auto thin = NoiseLayer(1, 9);
        const auto thinOriginal = thin->Pixels;
        op(*thin);
        EXPECT_EQ(thin->Pixels, thinOriginal);
    }
}

TEST(CoreFilterOps, BilinearSampleBlendsTheFourNeighbours) {
    const std::vector<uint8_t> px = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 255, 255, 255, 255};
    uint8_t out[4];
    // Halfway between all four pixels each has a weight of a quarter. The blend is rounded to the
    // nearest byte, not truncated as in the box blur.
    FilterOps::SampleBilinear(px, 2, 2, out, 0.5f, 0.5f);
    EXPECT_EQ(out[0], 139);  // (0 + 100 + 200 + 255) / 4 = 138.75
    FilterOps::SampleBilinear(px, 2, 2, out, -3.0f, 9.0f);
    EXPECT_EQ(out[0], 200);  // clamped to the bottom-left pixel
}

}  // namespace
}  // namespace zamo
