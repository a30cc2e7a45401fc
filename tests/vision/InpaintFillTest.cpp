/*
 * Checks the hole fills by painting a small synthetic layer, marking a hole in a
 * one-entry-per-pixel mask, running a fill and comparing the resulting bytes. The shared method
 * table sends the common cases through RunInpaint at radius 3, while tests of one algorithm call
 * it directly. Fills work in place, so a test clones the starting picture before the first fill
 * that would overwrite it. OpenCV's Telea serves as the outside reference, both for closeness on
 * smooth ramps and as the baseline that the patch-based fills must beat on stripes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include "core/Parallel.h"
#include "vision/InpaintOps.h"
#include "vision/VisionTestSupport.h"

namespace zamo {
namespace {

using InpaintOps::HoleMask;
using vision_test::Flat;
using vision_test::Painted;
using vision_test::PixelAt;
using vision_test::RectHole;
using vision_test::Rgba4;

// Name labels failures and is also compared as text to skip Telea in the texture test, so renaming
// that entry changes which fills the test covers.
struct Method {
    const char* Name;
    std::function<void(Layer&, const HoleMask&)> Fill;
};

const std::vector<Method>& Methods() {
    // Built once on first use and kept until exit, so the returned reference stays valid in each
    // loop over it.
    static const std::vector<Method> methods{
        {"Telea", [](Layer& l, const HoleMask& m) { InpaintOps::RunInpaint(l, m, InpaintMethod::Telea, 3); }},
        {"Criminisi", [](Layer& l, const HoleMask& m) { InpaintOps::RunInpaint(l, m, InpaintMethod::Criminisi, 3); }},
        {"PatchMatch", [](Layer& l, const HoleMask& m) { InpaintOps::RunInpaint(l, m, InpaintMethod::PatchMatch, 3); }},
    };
    return methods;
}

// Vertical stripes of period 8, a texture diffusion cannot rebuild.
Rgba4 Stripes(uint32_t x, uint32_t) { return x % 8 < 4 ? Rgba4{200, 60, 40, 255} : Rgba4{30, 90, 160, 255}; }

// Peak signal-to-noise ratio in decibels over the RGB bytes of the hole alone; alpha and known
// pixels do not count. A mean squared error of 1 gives about 48.1 dB. The hole must hold at least
// one pixel, since an empty one makes 0/0 and the result is not a number.
double Psnr(const Layer& a, const Layer& b, const HoleMask& hole) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < hole.size(); ++i) {
        if (!hole[i]) continue;
        for (size_t k = 0; k < 3; ++k) {
            const double d = double(std::as_const(a.Pixels)[4 * i + k]) - std::as_const(b.Pixels)[4 * i + k];
            sum += d * d;
        }
        count += 3;
    }
    const double mse = sum / double(count);
    // Equal pixels would divide by zero, so they score a fixed 99, above the 48.1 dB of a mean
    // squared error of 1.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// OpenCV's Telea fill of the RGB channels.
std::vector<uint8_t> OpenCvTelea(const Layer& layer, const HoleMask& hole, int radius) {
    const int w = int(layer.Width), h = int(layer.Height);
    cv::Mat rgb(h, w, CV_8UC3), mask(h, w, CV_8UC1), out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba4 p = PixelAt(layer, uint32_t(x), uint32_t(y));
            // Channels go in as RGB and come back in that order, so the result can be compared
            // with layer bytes without a swap.
            rgb.at<cv::Vec3b>(y, x) = {p[0], p[1], p[2]};
            mask.at<uint8_t>(y, x) = hole[size_t(y) * w + x] ? 255 : 0;
        }
    cv::inpaint(rgb, mask, out, radius, cv::INPAINT_TELEA);
    std::vector<uint8_t> result(size_t(w) * h * 3);
    // inpaint allocates out with the size and type of rgb, and a freshly allocated Mat has no
    // padding between rows, so one copy takes the whole picture.
    std::memcpy(result.data(), out.data, result.size());
    return result;
}

TEST(InpaintFillTest, EveryMethodRebuildsAFlatColourExactlyAndLeavesKnownPixels) {
    // Colours whose bytes a truncating refinement would lower by one.
    for (const Method& m : Methods())
        for (const Rgba4 colour : {Rgba4{13, 21, 26, 255}, Rgba4{200, 31, 42, 128}}) {
            auto layer = Flat(40, 30, colour);
            // A border of another colour that must come through untouched.
            for (uint32_t x = 0; x < 40; ++x) layer->SetPixel(int32_t(x), 0, {1, 2, 3, 255});
            const HoleMask hole = RectHole(40, 30, 12, 10, 24, 20);
            m.Fill(*layer, hole);
            for (uint32_t y = 0; y < 30; ++y)
                for (uint32_t x = 0; x < 40; ++x) {
                    // The comparison includes alpha, so with the second colour the filled pixels
                    // must end at 128 rather than opaque.
                    const Rgba4 expected = y == 0 ? Rgba4{1, 2, 3, 255} : colour;
                    ASSERT_EQ(PixelAt(*layer, x, y), expected) << m.Name << " at " << x << "," << y;
                }
        }
}

TEST(InpaintFillTest, FillsReproduceByteForByte) {
    for (const Method& m : Methods()) {
        const HoleMask hole = RectHole(48, 40, 14, 12, 30, 26);
        auto a = Painted(48, 40, [](uint32_t x, uint32_t y) {
            return Rgba4{uint8_t(x * 5 + y), uint8_t((x * y) % 251), uint8_t(y * 6), 255};
        });
        // Both clones are taken before the first fill, so the three runs start from identical
        // bytes.
        auto b = Layer::CloneLayer(*a), serial = Layer::CloneLayer(*a);
        m.Fill(*a, hole);
        m.Fill(*b, hole);
        EXPECT_TRUE(std::as_const(a->Pixels) == std::as_const(b->Pixels)) << m.Name;
        // Spread over every core or run on one, the fill is the same.
        const ScopedForceSerial oneCore;
        // The guard above lives until the end of this loop pass, so the next method's first two
        // fills run without it.
        m.Fill(*serial, hole);
        EXPECT_TRUE(std::as_const(a->Pixels) == std::as_const(serial->Pixels)) << m.Name;
    }
}

TEST(InpaintFillTest, AMaskOfTheWrongLengthLeavesTheLayerAlone) {
    // The layer has 256 pixels; lengths 0, 255 and 257 catch a check that tests only for empty,
    // only for too short or only for too long.
    for (const Method& m : Methods())
        for (const size_t length : {size_t{0}, size_t{16 * 16 - 1}, size_t{16 * 16 + 1}}) {
            auto layer = Painted(16, 16, Stripes);
            const std::vector<uint8_t> before = layer->Pixels.Bytes();
            // Cleared after painting, so a set flag afterwards can only come from the fill.
            layer->Dirty = false;
            m.Fill(*layer, HoleMask(length, 1));
            EXPECT_EQ(layer->Pixels.Bytes(), before) << m.Name << " " << length;
            EXPECT_FALSE(layer->Dirty) << m.Name << " " << length;
        }
}

TEST(InpaintFillTest, WithoutHolesOnlyTheDiffusionMarksTheLayer) {
    const HoleMask none(16 * 16, 0);
    auto layer = Painted(16, 16, Stripes);
    const std::vector<uint8_t> before = layer->Pixels.Bytes();
    layer->Dirty = false;
    InpaintOps::CriminisiInpaintWithRadius(*layer, none, 3);
    EXPECT_FALSE(layer->Dirty);
    PatchMatchOps::PatchMatchInpaint(*layer, none, 3, 5);
    EXPECT_FALSE(layer->Dirty);
    // Runs last because it sets Dirty even with nothing to fill; placed earlier, it would spoil
    // the two checks that expect the flag clear. The pixel bytes must still be unchanged.
    InpaintOps::TeleaInpaint(*layer, none, 3);
    EXPECT_TRUE(layer->Dirty);
    EXPECT_EQ(layer->Pixels.Bytes(), before);
}

TEST(InpaintFillTest, TeleaFollowsOpenCvOnRamps) {
    struct Ramp {
        const char* Name;
        std::function<Rgba4(uint32_t, uint32_t)> Colour;
    };
    const Ramp ramps[] = {
        {"horizontal",
         [](uint32_t x, uint32_t) {
             // The largest x is 59, so the channels reach 236 and fall to 78 without wrapping; a
             // wrap would put a hard edge into the ramp.
             return Rgba4{uint8_t(x * 4), uint8_t(255 - x * 3), 90, 255};
         }},
        {"diagonal",
         [](uint32_t x, uint32_t y) {
             return Rgba4{uint8_t(x * 2 + y * 2), uint8_t(x * 3), uint8_t(y * 4), 255};
         }},
    };
    for (const Ramp& ramp : ramps) {
        auto truth = Painted(60, 50, ramp.Colour);
        auto ours = Layer::CloneLayer(*truth);
        const HoleMask hole = RectHole(60, 50, 20, 16, 38, 32);
        const std::vector<uint8_t> theirs = OpenCvTelea(*truth, hole, 3);
        InpaintOps::TeleaInpaint(*ours, hole, 3);
        double oursError = 0, theirsError = 0, apart = 0;
        size_t count = 0;
        for (size_t i = 0; i < hole.size(); ++i) {
            if (!hole[i]) continue;
            for (size_t k = 0; k < 3; ++k) {
                // Layer pixels take four bytes and OpenCV's result three, hence the two different
                // strides for the same pixel i.
                const double t = std::as_const(truth->Pixels)[4 * i + k];
                const double o = std::as_const(ours->Pixels)[4 * i + k];
                oursError += std::fabs(o - t);
                theirsError += std::fabs(theirs[3 * i + k] - t);
                apart += std::fabs(o - theirs[3 * i + k]);
            }
            count += 3;
        }
        // The same method: our error is within a level of OpenCV's, and the two
        // fills stay close pixel for pixel (their weights differ in detail).
        EXPECT_LE(oursError / count, theirsError / count + 1.0) << ramp.Name;
        EXPECT_LE(apart / count, 3.0) << ramp.Name;
    }
}

TEST(InpaintFillTest, ExemplarFillsRebuildTextureBetterThanDiffusion) {
    auto truth = Painted(64, 48, Stripes);
    const HoleMask hole = RectHole(64, 48, 24, 16, 40, 32);
    auto diffused = Layer::CloneLayer(*truth);
    const std::vector<uint8_t> cv = OpenCvTelea(*truth, hole, 3);
    for (size_t i = 0; i < hole.size(); ++i)
        for (size_t k = 0; k < 3; ++k) diffused->Pixels[4 * i + k] = cv[3 * i + k];
    // The baseline comes from OpenCV's fill, not ours, so a change to our Telea cannot move the
    // bar. The loop above copies the whole picture, but Psnr reads only the hole.
    const double baseline = Psnr(*diffused, *truth, hole);
    for (const Method& m : Methods()) {
        if (std::string(m.Name) == "Telea") continue;
        auto layer = Layer::CloneLayer(*truth);
        m.Fill(*layer, hole);
        // Six decibels more means roughly a quarter of the squared error, as 10 * log10(4) is
        // about 6.02.
        EXPECT_GT(Psnr(*layer, *truth, hole), baseline + 6.0) << m.Name;
    }
}

TEST(InpaintFillTest, PatchMatchKeepsTheDiffusionWhereNoPatchIsKnown) {
    // A hole leaving no whole 7 x 7 patch outside it: the result is the
    // diffusion pre-fill; radius 0 changes nothing at all.
    auto layer = Painted(20, 20, Stripes);
    // The known frame is only 2 pixels wide on each side, while a patch of radius 3 needs 2 * 3 +
    // 1 = 7 known pixels in both directions.
    const HoleMask hole = RectHole(20, 20, 2, 2, 18, 18);
    auto telea = Layer::CloneLayer(*layer);
    InpaintOps::TeleaInpaint(*telea, hole, 3);
    auto untouched = Layer::CloneLayer(*layer);
    PatchMatchOps::PatchMatchInpaint(*untouched, hole, 0, 5);
    // Has to come before the next call, which fills layer itself and would leave nothing unpainted
    // to compare with.
    EXPECT_TRUE(std::as_const(untouched->Pixels) == std::as_const(layer->Pixels));
    PatchMatchOps::PatchMatchInpaint(*layer, hole, 3, 5);
    EXPECT_TRUE(std::as_const(layer->Pixels) == std::as_const(telea->Pixels));
}

TEST(InpaintFillTest, EveryMethodWithoutALocalFillTakesPatchMatchWithAtLeastRadiusTwo) {
    const HoleMask hole = RectHole(40, 32, 14, 10, 24, 20);
    auto texture = Painted(40, 32, [](uint32_t x, uint32_t y) {
        return Rgba4{uint8_t((x * 37 + y * 11) % 256), uint8_t((x * y * 7) % 256), uint8_t(y * 8), 255};
    });
    for (const int32_t radius : {1, 3}) {
        auto expected = Layer::CloneLayer(*texture);
        // The expected picture uses the raised radius: 1 becomes 2, and 3 stays 3. AiLaMa matches
        // it only when the network fill cannot run, because the dispatch falls back to PatchMatch
        // in that case.
        PatchMatchOps::PatchMatchInpaint(*expected, hole, std::max(2, radius), 5);
        for (const InpaintMethod method :
             {InpaintMethod::PatchMatch, InpaintMethod::Annular, InpaintMethod::AiLaMa, InpaintMethod::AiComfy,
              InpaintMethod::AiOpenAi, InpaintMethod::AiGemini, InpaintMethod::AiOllama}) {
            auto layer = Layer::CloneLayer(*texture);
            InpaintOps::RunInpaint(*layer, hole, method, radius);
            EXPECT_TRUE(std::as_const(layer->Pixels) == std::as_const(expected->Pixels))
                << static_cast<int>(method) << " radius " << radius;
        }
    }
    // Radius 1 and radius 2 are the same synthesis; radius 3 is not.
    auto two = Layer::CloneLayer(*texture), three = Layer::CloneLayer(*texture);
    PatchMatchOps::PatchMatchInpaint(*two, hole, 2, 5);
    PatchMatchOps::PatchMatchInpaint(*three, hole, 3, 5);
    // Guards the comparisons above: if PatchMatch ignored its radius, they would pass without
    // proving that 1 is raised to 2.
    EXPECT_FALSE(std::as_const(two->Pixels) == std::as_const(three->Pixels));
}

TEST(InpaintFillTest, AHoleAlongTheBorderIsFilledFromItsInnerSide) {
    auto layer = Painted(24, 16, [](uint32_t, uint32_t y) {
        return y < 8 ? Rgba4{10, 20, 30, 255} : Rgba4{220, 210, 200, 255};
    });
    // The hole takes rows 0 and 1 across the full width, so known pixels lie only below it. Rows 2
    // to 7 hold the expected colour; row 0 is checked because it is farthest from them.
    const HoleMask hole = RectHole(24, 16, 0, 0, 24, 2);
    for (const Method& m : Methods()) {
        auto copy = Layer::CloneLayer(*layer);
        m.Fill(*copy, hole);
        for (uint32_t x = 0; x < 24; ++x)
            EXPECT_EQ(PixelAt(*copy, x, 0), (Rgba4{10, 20, 30, 255})) << m.Name << " " << x;
    }
}

}  // namespace
}  // namespace zamo
