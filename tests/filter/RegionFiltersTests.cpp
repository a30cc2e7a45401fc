#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "document/PixelBuffer.h"
#include "filter/ColorModeOps.h"
#include "filter/FilterOps.h"
#include "filter/FilterRows.h"
#include "filter/FilterSupport.h"
#include "filter/RegionFilters.h"

namespace zamo {
namespace {

using test::NoiseLayer;

// Images wide and tall enough for several tiles and row stripes, on all
// cores and on one, at every SIMD level the machine has: always the
// definition's bytes. The blurs run on the layer in place where it is wide
// enough for bands of their reach, and through the region form otherwise
// (and always in the "region" cases); sigma 8 and 12 have too many taps for
// fixed point and sum their float weights.
TEST(RegionFilters, TilesThreadsAndSimdLevelsGiveTheDefinition) {
    struct Case {
        const char* Name;
        int W, H;
        std::function<void(Layer&)> Run;
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>&, int, int)> Expected;
    };
    auto regionForm = [](float sigma) {
        return [sigma](Layer& l) {
            RegionFilters::FilterWholeLayer(l, [sigma](ConstRgbaView source, PixelRect region, RgbaView out) {
                RegionFilters::GaussianBlur(source, region, out, sigma);
            });
        };
    };
    auto fixed = [](float sigma) {
        return [sigma](const auto& src, int w, int h) { return test::FixedPointGaussian(src, w, h, sigma); };
    };
    auto floats = [](float sigma) {
        return [sigma](const auto& src, int w, int h) { return test::NaiveGaussian(src, w, h, sigma); };
    };
    auto unsharp = [](const auto& src, int w, int h) {
        return test::NaiveUnsharp(src, test::FixedPointGaussian(src, w, h, 1.5f), 1.7f);
    };
    const Case cases[] = {
        {"gaussian 5", 700, 150, [](Layer& l) { FilterOps::ApplyGaussianBlur(l, 5); }, fixed(5)},
        {"gaussian 5 wide", 1500, 40, [](Layer& l) { FilterOps::ApplyGaussianBlur(l, 5); }, fixed(5)},
        {"gaussian 5 region", 700, 150, regionForm(5), fixed(5)},
        {"gaussian 0.6", 333, 97, [](Layer& l) { FilterOps::ApplyGaussianBlur(l, 0.6f); }, fixed(0.6f)},
        {"gaussian 8", 1500, 40, [](Layer& l) { FilterOps::ApplyGaussianBlur(l, 8); }, floats(8)},
        {"gaussian 12 region", 300, 130, regionForm(12), floats(12)},
        {"unsharp 1.5", 1500, 40, [](Layer& l) { FilterOps::ApplyUnsharpMask(l, 1.5f, 1.7f); }, unsharp},
        {"unsharp 1.5 region", 300, 130,
         [](Layer& l) {
             RegionFilters::FilterWholeLayer(l, [](ConstRgbaView source, PixelRect region, RgbaView out) {
                 RegionFilters::UnsharpMask(source, region, out, 1.5f, 1.7f);
             });
         },
         unsharp},
        {"median 2", 301, 130, [](Layer& l) { ColorModeOps::MedianFilter(l, 2); },
         [](const auto& src, int w, int h) { return test::NaiveMedian(src, w, h, 2); }},
        {"median 5", 300, 131, [](Layer& l) { ColorModeOps::MedianFilter(l, 5); },
         [](const auto& src, int w, int h) { return test::NaiveMedian(src, w, h, 5); }},
        // Streaks at odd and even distances, leaning every way, some longer
        // than the image is wide or tall, and the premultiplied blurs with
        // windows wider than the image.
        {"motion 10 at 30", 301, 67, [](Layer& l) { FilterOps::ApplyMotionBlur(l, 10, 30); },
         [](const auto& src, int w, int h) { return test::NaiveMotionBlur(src, w, h, 10, 30); }},
        {"motion 7 at -100", 97, 130, [](Layer& l) { FilterOps::ApplyMotionBlur(l, 7, -100); },
         [](const auto& src, int w, int h) { return test::NaiveMotionBlur(src, w, h, 7, -100); }},
        {"motion 90 at 200", 61, 45, [](Layer& l) { FilterOps::ApplyMotionBlur(l, 90, 200); },
         [](const auto& src, int w, int h) { return test::NaiveMotionBlur(src, w, h, 90, 200); }},
        {"gamma gaussian 5", 301, 67,
         [](Layer& l) {
             const JsonValue p = test::Params(R"({"radius": 5})");
             ColorModeOps::ApplyGaussianBlurGamma(l, &p);
         },
         [](const auto& src, int w, int h) { return test::NaiveGammaGaussian(src, w, h, 5); }},
        {"gamma gaussian 9 narrow", 13, 150,
         [](Layer& l) {
             const JsonValue p = test::Params(R"({"radius": 9})");
             ColorModeOps::ApplyGaussianBlurGamma(l, &p);
         },
         [](const auto& src, int w, int h) { return test::NaiveGammaGaussian(src, w, h, 9); }},
        {"gamma box 5", 301, 67,
         [](Layer& l) {
             const JsonValue p = test::Params(R"({"radius": 5})");
             ColorModeOps::ApplyBoxBlurGamma(l, &p);
         },
         [](const auto& src, int w, int h) { return test::ExactGammaBox(src, w, h, 5); }},
        {"gamma box 40 narrow", 27, 50,
         [](Layer& l) {
             const JsonValue p = test::Params(R"({"radius": 40})");
             ColorModeOps::ApplyBoxBlurGamma(l, &p);
         },
         [](const auto& src, int w, int h) { return test::ExactGammaBox(src, w, h, 40); }},
        // 261 x 261 windows hold more values than 16-bit counts can.
        {"median 130", 150, 40, [](Layer& l) { ColorModeOps::MedianFilter(l, 130); },
         [](const auto& src, int w, int h) { return test::NaiveMedian(src, w, h, 130); }},
    };
    for (const Case& c : cases) {
        auto layer = NoiseLayer(c.W, c.H, 11);
        const auto source = layer->Pixels;
        const auto expected = c.Expected(source, c.W, c.H);
        for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
            for (const bool serial : {false, true}) {
                const ScopedSimdLevel pin(level);
                const ScopedForceSerial force(serial);
                layer->Pixels = source;
                c.Run(*layer);
                EXPECT_EQ(layer->Pixels, expected)
                    << c.Name << (serial ? " serial" : " parallel") << " level " << static_cast<int>(level);
            }
    }
}

// The float blur's region form on random regions of random images, at radii
// from 8 to 30, and on regions wide enough for more column bands than there
// are threads: the definition's bytes over the region, the blur reading the
// image around it, at every SIMD level, serial and parallel.
TEST(RegionFilters, TheFloatBlurOfAnyRegionIsTheDefinition) {
    struct Case {
        int W, H;
        float Sigma;
        PixelRect Region;
    };
    std::vector<Case> cases = {{2000, 12, 30, {0, 0, 2000, 12}}, {1203, 9, 9.5f, {5, 2, 1198, 9}}};
    std::mt19937 random(29);
    for (int i = 0; i < 12; ++i) {
        const int w = 1 + static_cast<int>(random() % 97), h = 1 + static_cast<int>(random() % 61);
        const int x0 = static_cast<int>(random() % w), y0 = static_cast<int>(random() % h);
        const int x1 = x0 + 1 + static_cast<int>(random() % (w - x0)),
                  y1 = y0 + 1 + static_cast<int>(random() % (h - y0));
        cases.push_back({w, h, 8.0f + static_cast<float>(random() % 221) / 10.0f, {x0, y0, x1, y1}});
    }
    for (const Case& c : cases) {
        const auto source = test::NoisePixels(c.W, c.H, 5);
        const auto expected = test::NaiveGaussian(source, c.W, c.H, c.Sigma);
        const int rw = c.Region.X1 - c.Region.X0, rh = c.Region.Y1 - c.Region.Y0;
        for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
            for (const bool serial : {false, true}) {
                const ScopedSimdLevel pin(level);
                const ScopedForceSerial force(serial);
                std::vector<uint8_t> out(static_cast<size_t>(rw) * rh * 4);
                RegionFilters::GaussianBlur(*ConstRgbaView::Tight(source, c.W, c.H), c.Region,
                                            *RgbaView::Tight(out, rw, rh), c.Sigma);
                for (int y = 0; y < rh; ++y)
                    ASSERT_TRUE(std::equal(out.begin() + 4 * y * rw, out.begin() + 4 * (y + 1) * rw,
                                           expected.begin() + 4 * ((c.Region.Y0 + y) * c.W + c.Region.X0)))
                        << c.W << " x " << c.H << " sigma " << c.Sigma << " row " << c.Region.Y0 + y
                        << (serial ? " serial" : " parallel") << " level " << static_cast<int>(level);
            }
    }
}

// The premultiplied box sums its windows exactly and rounds once; the two
// float passes of its definition, rounding on the way, stay within one
// level of that: on noise with transparent pixels, on faint and on opaque
// images, at radii from 1 to wider than the image, and on an opaque image
// whose middle windows hold the largest totals the 32-bit sums take, past
// what a float holds exactly.
TEST(RegionFilters, TheExactBoxIsWithinALevelOfTheFloatPasses) {
    struct Case {
        int W, H, R;
        uint8_t AlphaMask, AlphaBase;
    };
    const Case cases[] = {{61, 37, 1, 255, 0}, {61, 37, 5, 255, 0}, {40, 23, 40, 255, 0},  {50, 30, 3, 3, 0},
                          {50, 30, 7, 0, 255}, {33, 41, 12, 15, 1}, {182, 181, 90, 0, 255}};
    for (const Case& c : cases) {
        std::vector<uint8_t> src = test::NoisePixels(c.W, c.H, 17);
        for (size_t i = 3; i < src.size(); i += 4) src[i] = static_cast<uint8_t>((src[i] & c.AlphaMask) | c.AlphaBase);
        const auto exact = test::ExactGammaBox(src, c.W, c.H, c.R);
        EXPECT_LE(test::MaxDifference(exact, test::NaiveGammaBox(src, c.W, c.H, c.R)), 1)
            << c.W << "x" << c.H << " r " << c.R;
        const JsonValue params = test::Params("{\"radius\": " + std::to_string(c.R) + "}");
        for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
            const ScopedSimdLevel pin(level);
            auto layer = test::MakeLayer(c.W, c.H, src);
            ColorModeOps::ApplyBoxBlurGamma(*layer, &params);
            EXPECT_EQ(layer->Pixels, exact)
                << c.W << "x" << c.H << " r " << c.R << " level " << static_cast<int>(level);
        }
    }
    // Every pair of alphas under colours a level apart at the top (ties and
    // near ties at 254.5), far apart, and at the middle: one row of triples,
    // two pixels and a transparent one, so each window of three holds one
    // pair and the divisions meet every alpha total up to 510.
    std::vector<uint8_t> pairs;
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; ++b)
            pairs.insert(pairs.end(),
                         {254, 0, 127, static_cast<uint8_t>(a), 255, 255, 128, static_cast<uint8_t>(b), 9, 9, 9, 0});
    const int width = static_cast<int>(pairs.size() / 4);
    const auto expected = test::ExactGammaBox(pairs, width, 1, 1);
    const JsonValue one = test::Params(R"({"radius": 1})");
    for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
        const ScopedSimdLevel pin(level);
        auto layer = test::MakeLayer(width, 1, pairs);
        ColorModeOps::ApplyBoxBlurGamma(*layer, &one);
        EXPECT_EQ(layer->Pixels, expected) << "level " << static_cast<int>(level);
    }
}

// A selection of scattered pixels, near the layer's edges and inside, with
// mask values from 1 to 255: the masked path gives the whole-layer result on
// them and leaves every other pixel alone.
TEST(RegionFilters, MaskedFiltersMatchTheWholeLayerOnTheSelection) {
    constexpr int W = 90, H = 70;
    std::vector<uint8_t> mask(W * H, 0);
    for (int y = 3; y < 20; ++y)
        for (int x = 0; x < 12; ++x) mask[y * W + x] = static_cast<uint8_t>(1 + (x * 37 + y) % 255);
    for (int y = 40; y < 52; ++y)
        for (int x = 50; x < 61; x += 2) mask[y * W + x] = 255;
    mask[(H - 1) * W + W - 1] = 9;
    // Rows the selection fills from edge to edge.
    std::fill(mask.begin() + 25 * W, mask.begin() + 28 * W, uint8_t{200});
    const std::pair<const char*, const char*> filters[] = {
        {"gaussian_blur", R"({"radius": 3})"},
        {"unsharp_mask", R"({"radius": 2, "amount": 1.5})"},
        {"median_filter", R"({"radius": 1})"},
        {"median_filter", R"({"radius": 4})"},
        {"box_blur", R"({"radius": 5})"},
        {"sharpen", "{}"},
        {"hue_saturation", R"({"hue": 40, "saturation": 1.4})"},
        {"threshold", R"({"threshold": 100})"},
        {"invert", "{}"},
        {"curves", R"({"points": [[0, 30], [100, 60], [255, 200]]})"},
        {"levels", R"({"in_min": 0.2, "in_max": 0.7, "gamma": 0.6})"},
        {"levels", R"({"shadows": 10, "midtones": 40})"},
        {"levels", R"({"shadows_adjust": 30, "highlights_adjust": -20})"},
        {"brightness_contrast", R"({"use_classic": true, "brightness": 30, "contrast": 20})"},
        {"brightness_contrast", R"({"brightness": -40, "contrast": 35})"},
        {"brightness_contrast", R"({"brightness": 60, "contrast": -25})"},
        {"brightness_contrast_ps", R"({"use_classic": true, "brightness": -20, "contrast": 50})"},
        {"brightness_contrast_ps", R"({"brightness": 45, "contrast": 10})"},
    };
    for (const auto& [id, text] : filters) {
        const JsonValue params = test::Params(text);
        auto whole = NoiseLayer(W, H, 5);
        const auto source = whole->Pixels;
        ASSERT_TRUE(FilterOps::ApplyFilterRegistered(*whole, id, &params));
        std::vector<uint8_t> expected = source;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] != 0) std::copy_n(whole->Pixels.begin() + 4 * i, 4, expected.begin() + 4 * i);

        auto masked = NoiseLayer(W, H, 5);
        EXPECT_TRUE(FilterOps::ApplyFilterMasked(*masked, id, mask, &params)) << id;
        EXPECT_EQ(masked->Pixels, expected) << id << " " << text;
        EXPECT_TRUE(masked->Dirty);

        // Kept apart, over a rectangle holding the selection: the same
        // pixels in the rectangle, and the layer as it was.
        const PixelRect rect{0, 3, W, H};
        std::vector<uint8_t> out(static_cast<size_t>(rect.Width()) * rect.Height() * 4, 7);
        auto apart = NoiseLayer(W, H, 5);
        const auto changed = FilterOps::ApplyFilterMaskedInto(*apart, id, mask, &params, rect,
                                                              *RgbaView::Tight(out, rect.Width(), rect.Height()));
        ASSERT_TRUE(changed.has_value()) << id;
        EXPECT_TRUE(*changed) << id;
        EXPECT_EQ(apart->Pixels, source) << id;
        EXPECT_FALSE(apart->Dirty) << id;
        EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin() + 4 * rect.Y0 * W)) << id << " " << text;

        // Kept in place, by the mask and by its runs, on a buffer of its own
        // and on one a snapshot shares: the layer takes the result and the
        // buffer the rectangle's pixels as they were; the snapshot keeps them.
        const auto runs = RegionFilters::MaskRuns::Of(mask, W, H, rect, mask.size());
        ASSERT_TRUE(runs);
        for (const bool byRuns : {false, true})
            for (const bool shared : {false, true}) {
                std::vector<uint8_t> kept(out.size(), 7);
                auto keeping = NoiseLayer(W, H, 5);
                const PixelBuffer snapshot = shared ? keeping->Pixels : PixelBuffer();
                const auto exchanged =
                    FilterOps::ApplyFilterMaskedKeeping(*keeping, id, byRuns ? std::span<const uint8_t>{} : mask,
                                                        &params, rect, kept, byRuns ? &*runs : nullptr);
                const std::string how = std::string(byRuns ? " by runs" : "") + (shared ? " shared" : "");
                ASSERT_TRUE(exchanged.has_value()) << id;
                EXPECT_TRUE(*exchanged) << id;
                EXPECT_TRUE(keeping->Dirty) << id << how;
                EXPECT_EQ(keeping->Pixels, expected) << id << " " << text << how;
                EXPECT_TRUE(std::equal(kept.begin(), kept.end(), source.begin() + 4 * rect.Y0 * W)) << id << how;
                if (shared) {
                    EXPECT_EQ(snapshot, source) << id << how;
                }
            }
    }

    // A result the layer already shows (a blur of one colour) changes
    // nothing: the layer is as it was, not dirty, and a buffer a snapshot
    // shares is left shared.
    const JsonValue box = test::Params(R"({"radius": 5})");
    const PixelRect all{0, 0, W, H};
    const auto allRuns = RegionFilters::MaskRuns::Of(mask, W, H, all, mask.size());
    ASSERT_TRUE(allRuns);
    for (const bool byRuns : {false, true})
        for (const bool shared : {false, true}) {
            auto flat = NoiseLayer(W, H, 5);
            std::fill(flat->Pixels.begin(), flat->Pixels.end(), uint8_t{90});
            const PixelBuffer snapshot = shared ? flat->Pixels : PixelBuffer();
            std::vector<uint8_t> kept(4 * W * H, 7);
            const auto exchanged =
                FilterOps::ApplyFilterMaskedKeeping(*flat, "box_blur", byRuns ? std::span<const uint8_t>{} : mask, &box,
                                                    all, kept, byRuns ? &*allRuns : nullptr);
            ASSERT_TRUE(exchanged.has_value());
            EXPECT_FALSE(*exchanged) << byRuns << shared;
            EXPECT_FALSE(flat->Dirty) << byRuns << shared;
            EXPECT_TRUE(std::all_of(flat->Pixels.cbegin(), flat->Pixels.cend(), [](uint8_t b) { return b == 90; }));
            EXPECT_EQ(flat->Pixels.IsShared(), shared) << byRuns;
        }
    // A filter without a region form is left to the masked run.
    std::vector<uint8_t> spare(4 * W * H);
    EXPECT_FALSE(FilterOps::ApplyFilterMaskedInto(*NoiseLayer(W, H, 5), "auto_contrast", mask, nullptr, {0, 0, W, H},
                                                  *RgbaView::Tight(spare, W, H)));

    // Nothing selected: nothing changes, but bad parameters still fail.
    const std::vector<uint8_t> none(W * H, 0);
    auto layer = NoiseLayer(W, H, 5);
    const auto before = layer->Pixels;
    const JsonValue radius = test::Params(R"({"radius": 3})");
    EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, "gaussian_blur", none, &radius));
    EXPECT_EQ(layer->Pixels, before);
    EXPECT_FALSE(layer->Dirty);
    const JsonValue wrong = test::Params(R"({"radius": "3"})");
    EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, "gaussian_blur", none, &wrong), InvalidOperationError);
    EXPECT_EQ(layer->Pixels, before);
}

// Every row's region form, with the row's defaults and with the parameters
// below, gives the whole-layer result inside its region, at the layer's
// corners and inside it, and reads no farther than the row's reach says: the
// layer's pixels beyond the region grown by the reach are scrambled and the
// result must not change.
TEST(RegionFilters, EveryRegionFormIsTheWholeLayerResultOnItsRegion) {
    constexpr int W = 90, H = 70;
    const PixelRect regions[] = {{0, 0, 13, 9}, {30, 20, 47, 41}, {80, 61, 90, 70}};
    std::vector<std::pair<const FilterRow*, JsonValue>> runs;
    for (const FilterRow& row : FilterRows::All())
        if (row.Region) runs.emplace_back(&row, FilterRows::Defaults(row));
    const std::pair<const char*, const char*> more[] = {
        {"motion_blur", R"({"distance": 7, "angle": 37})"},
        {"motion_blur", R"({"distance": 12, "angle": -100})"},
        {"gaussian_blur_gamma", R"({"radius": 1.3})"},
        {"box_blur_gamma", R"({"radius": 4})"},
        {"levels", R"({"in_min": 0.1, "in_max": 0.8, "gamma": 1.7})"},
        {"curves", R"({"points": [[0, 20], [128, 90], [255, 240]]})"},
        {"brightness_contrast", R"({"use_classic": true, "brightness": 30, "contrast": 20})"},
        {"brightness_contrast", R"({"brightness": -40, "contrast": 35})"},
        {"box_blur", R"({"radius": 17})"},
        {"box_blur", R"({"radius": 500})"},
        {"oil_paint", R"({"radius": 7, "levels": 9})"},
        {"bitmap", R"({"threshold": 90})"},
        {"dehaze", R"({"strength": 0.8})"},
    };
    for (const auto& [id, text] : more) runs.emplace_back(FilterRows::Find(id), test::Params(text));
    for (const auto& [row, params] : runs) {
        ASSERT_TRUE(row && row->Region);
        const FilterArgs args = ParseFilterArgs(*row, &params);
        auto whole = NoiseLayer(W, H, 13);
        const auto source = whole->Pixels;
        row->Run(*whole, args);
        for (const PixelRect& region : regions) {
            const int64_t reach = row->Reach(args);
            const PixelRect read =
                PixelRect::Clamped(region.X0 - reach, region.Y0 - reach, region.X1 + reach, region.Y1 + reach, W, H);
            std::vector<uint8_t> far = source;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (x < read.X0 || x >= read.X1 || y < read.Y0 || y >= read.Y1)
                        for (int c = 0; c < 4; ++c) far[4 * (y * W + x) + c] = static_cast<uint8_t>(x * 31 + y * 7 + c);
            const int rw = region.X1 - region.X0, rh = region.Y1 - region.Y0;
            std::vector<uint8_t> out(static_cast<size_t>(rw) * rh * 4);
            row->Region(*ConstRgbaView::Tight(far, W, H), region, *RgbaView::Tight(out, rw, rh), args);
            for (int y = 0; y < rh; ++y)
                for (int x = 0; x < rw; ++x)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(out[4 * (y * rw + x) + c],
                                  whole->Pixels[4 * ((region.Y0 + y) * W + region.X0 + x) + c])
                            << row->Id << " at " << region.X0 + x << ", " << region.Y0 + y;
        }
    }
    // The neighbourhood filters, the point operations and the blurs that
    // read the parameter object themselves.
    EXPECT_EQ(runs.size() - std::size(more), 32u);
}

// Filtering around a kept rectangle gives the whole-layer result outside it
// and leaves it alone: for neighbourhood filters (through their region
// forms, reading the kept pixels as the whole layer does), for a filter
// without one, for a kept part at an edge, and for one that keeps nothing.
TEST(RegionFilters, FilteringAroundAKeptPartIsTheWholeLayerResultOutsideIt) {
    constexpr int W = 90, H = 70;
    const std::pair<const char*, const char*> filters[] = {
        {"gaussian_blur", R"({"radius": 6})"},
        {"median_filter", R"({"radius": 2})"},
        {"box_blur", R"({"radius": 5})"},
        {"oil_paint", "{}"},
    };
    const PixelRect kept[] = {{7, 5, 80, 61}, {0, 0, 60, 70}, {40, 30, 40, 30}};
    for (const auto& [id, text] : filters)
        for (const PixelRect& k : kept) {
            const JsonValue params = test::Params(text);
            auto whole = NoiseLayer(W, H, 21);
            const auto source = whole->Pixels;
            ASSERT_TRUE(FilterOps::ApplyFilterRegistered(*whole, id, &params)) << id;
            std::vector<uint8_t> expected = whole->Pixels;
            for (int y = k.Y0; y < k.Y1; ++y)
                std::copy_n(source.begin() + 4 * (y * W + k.X0), 4 * (k.X1 - k.X0),
                            expected.begin() + 4 * (y * W + k.X0));
            auto around = NoiseLayer(W, H, 21);
            EXPECT_TRUE(FilterOps::ApplyFilterAround(*around, id, &params, k)) << id;
            EXPECT_EQ(around->Pixels, expected)
                << id << " keeping " << k.X0 << "," << k.Y0 << " " << k.X1 << "," << k.Y1;
        }
}

TEST(RegionFilters, MaskBoundsCoverTheNonZeroBytes) {
    std::vector<uint8_t> mask(7 * 5, 0);
    EXPECT_TRUE(RegionFilters::MaskBounds(mask, 7, 5).IsEmpty());
    mask[1 * 7 + 4] = 1;
    mask[3 * 7 + 2] = 200;
    EXPECT_EQ(RegionFilters::MaskBounds(mask, 7, 5), (PixelRect{2, 1, 5, 4}));
    mask[4 * 7 + 6] = 3;
    EXPECT_EQ(RegionFilters::MaskBounds(mask, 7, 5), (PixelRect{2, 1, 7, 5}));
    // Within a rectangle only its part of the mask counts; a rectangle
    // reaching past the grid is cut to it.
    const std::pair<PixelRect, PixelRect> within[] = {
        {{0, 0, 4, 5}, {2, 3, 3, 4}}, {{3, 0, 9, 9}, {4, 1, 7, 5}}, {{-2, 2, 5, 4}, {2, 3, 3, 4}},
        {{5, 0, 6, 5}, {}},           {{4, 1, 4, 5}, {}},
    };
    for (const auto& [rect, bounds] : within)
        EXPECT_EQ(RegionFilters::MaskBounds(mask, 7, 5, rect), bounds) << rect.X0 << "," << rect.Y0;
}

// The bounds of a mask are those a plain walk over its bytes finds, on the
// whole grid and within a part of it: rows of every length about the scan's
// step of 64 bytes, set bytes in a row's last partial step, bounds widened
// row after row both ways (in tasks of a few rows each on a wide grid), and
// the same bounds found as the mask is copied.
TEST(RegionFilters, MaskBoundsOfLongRowsAreThoseOfAWalkOverTheBytes) {
    const auto walked = [](const std::vector<uint8_t>& mask, int32_t w, PixelRect area) {
        PixelRect b{area.X1, area.Y1, area.X0, area.Y0};
        for (int32_t y = area.Y0; y < area.Y1; ++y)
            for (int32_t x = area.X0; x < area.X1; ++x)
                if (mask[static_cast<size_t>(y) * w + x] != 0) b = b.Union({x, y, x + 1, y + 1});
        return b.IsEmpty() ? PixelRect{} : b;
    };
    using Points = std::vector<std::pair<int32_t, int32_t>>;
    const struct {
        int32_t W, H;
        Points Set;  // (x, y); x -1: every byte of the row
    } cases[] = {
        {1, 1, {{0, 0}}},
        {63, 3, {{62, 0}, {0, 2}}},
        {64, 2, {{63, 1}}},
        {65, 4, {{64, 2}}},
        {130, 6, {{70, 0}, {66, 1}, {129, 2}, {1, 3}, {128, 5}}},
        {200, 3, {{-1, 1}}},
        {200, 3, {}},
        {9000, 40, {{4500, 0}, {4400, 13}, {8999, 14}, {4600, 25}, {0, 39}}},
        {9000, 40, {{8191, 17}, {8192, 17}, {3, 18}}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> mask(static_cast<size_t>(c.W) * c.H, 0);
        for (const auto& [x, y] : c.Set) {
            if (x < 0)
                std::fill_n(mask.begin() + static_cast<ptrdiff_t>(y) * c.W, c.W, uint8_t{1});
            else
                mask[static_cast<size_t>(y) * c.W + x] = static_cast<uint8_t>(1 + (x + y) % 255);
        }
        const PixelRect whole{0, 0, c.W, c.H};
        for (const PixelRect area : {whole, PixelRect{1, 1, c.W - 1, c.H}, PixelRect{c.W / 2, 0, c.W, c.H - 1}}) {
            SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + " within " + std::to_string(area.X0) +
                         "," + std::to_string(area.Y0) + " " + std::to_string(area.X1) + "," + std::to_string(area.Y1));
            EXPECT_EQ(RegionFilters::MaskBounds(mask, c.W, c.H, area), walked(mask, c.W, area.ClampTo(c.W, c.H)));
        }
        // Copied, the mask's bounds come with the copy; a copy onto the
        // mask itself leaves it as it is.
        std::vector<uint8_t> copy(mask.size(), 7);
        EXPECT_EQ(RegionFilters::CopyMaskBounds(mask, copy, c.W, c.H), walked(mask, c.W, whole));
        EXPECT_EQ(copy, mask);
        const std::vector<uint8_t> before = mask;
        EXPECT_EQ(RegionFilters::CopyMaskBounds(mask, mask, c.W, c.H), walked(mask, c.W, whole));
        EXPECT_EQ(mask, before);
        // One task or many, the same bounds.
        ScopedForceSerial serial;
        EXPECT_EQ(RegionFilters::MaskBounds(mask, c.W, c.H), walked(mask, c.W, whole));
        std::fill(copy.begin(), copy.end(), uint8_t{7});
        EXPECT_EQ(RegionFilters::CopyMaskBounds(mask, copy, c.W, c.H), walked(mask, c.W, whole));
        EXPECT_EQ(copy, mask);
    }
    // A copy of another size is refused before a byte is written.
    std::vector<uint8_t> mask(6, 1), shorter(5, 0);
    EXPECT_THROW(RegionFilters::CopyMaskBounds(mask, shorter, 3, 2), std::invalid_argument);
    EXPECT_THROW(RegionFilters::CopyMaskBounds(shorter, mask, 3, 2), std::invalid_argument);
    EXPECT_EQ(shorter, std::vector<uint8_t>(5, 0));
}

// A mask's runs within a box are those of a walk over its bytes: runs of
// every length from one pixel to the box's width, across the 64-column words
// the rows are read in and cut by the box's sides, on masks of random rows,
// one storage refilled from case to case; the limit on their number holds
// at the count exactly.
TEST(RegionFilters, MaskRunsWithinABoxAreThoseOfAWalkOverTheBytes) {
    using Runs = std::vector<RegionFilters::MaskRuns::Run>;
    const auto walked = [](const std::vector<uint8_t>& mask, int32_t w, PixelRect area, int32_t y) {
        Runs runs;
        for (int32_t x = area.X0; x < area.X1;) {
            if (mask[static_cast<size_t>(y) * w + x] == 0) {
                ++x;
                continue;
            }
            const int32_t first = x;
            while (x < area.X1 && mask[static_cast<size_t>(y) * w + x] != 0) ++x;
            runs.emplace_back(first, x);
        }
        return runs;
    };
    std::mt19937 random(11);
    RegionFilters::MaskRuns found;
    for (const int32_t W : {1, 7, 63, 64, 65, 129, 200, 300}) {
        constexpr int32_t H = 24;
        std::vector<uint8_t> mask(static_cast<size_t>(W) * H, 0);
        for (int32_t y = 0; y < H; ++y) {
            // Row kinds: clear, full, single pixels, and runs of random lengths.
            const int kind = y % 4;
            for (int32_t x = 0; x < W;) {
                const int32_t gap = kind == 0   ? W
                                    : kind == 1 ? 0
                                                : static_cast<int32_t>(random() % (kind == 2 ? 3 : 70));
                x += gap;
                const int32_t length = kind == 1 ? W : kind == 2 ? 1 : 1 + static_cast<int32_t>(random() % 90);
                for (int32_t k = x; k < std::min(W, x + length); ++k)
                    mask[static_cast<size_t>(y) * W + k] = static_cast<uint8_t>(1 + random() % 255);
                x += length;
            }
        }
        for (const PixelRect area : {PixelRect{0, 0, W, H}, PixelRect{1, 2, W - 1, H - 3},
                                     PixelRect{W / 3, 1, W / 3 + 70, H}, PixelRect{W - 1, 0, W + 5, H}}) {
            SCOPED_TRACE(std::to_string(W) + " within " + std::to_string(area.X0) + ".." + std::to_string(area.X1));
            const PixelRect box = area.ClampTo(W, H);
            size_t count = 0;
            std::optional<PixelRect> bounds;
            for (int32_t y = box.Y0; y < box.Y1; ++y) {
                const Runs row = walked(mask, W, box, y);
                count += row.size();
                const PixelRect line{row.empty() ? 0 : row.front().first, y, row.empty() ? 0 : row.back().second,
                                     y + 1};
                if (!row.empty()) bounds = bounds ? bounds->Union(line) : line;
            }
            ASSERT_TRUE(found.Find(mask, W, H, area, count));
            EXPECT_EQ(found.Bounds, bounds.value_or(PixelRect{}));
            for (int32_t y = box.Y0; y < box.Y1; ++y) {
                const auto row = found.Row(y);
                EXPECT_EQ(Runs(row.begin(), row.end()), walked(mask, W, box, y)) << "row " << y;
            }
            if (count > 0) {
                EXPECT_FALSE(found.Find(mask, W, H, area, count - 1));
                EXPECT_TRUE(found.Runs.empty());
            }
        }
    }
}

// A rectangle said to hold the selection, tight or loose, gives the mask's
// own result, and nothing of the mask outside it is read: bytes set there
// (which a scan of the whole mask would take) change nothing.
TEST(RegionFilters, ARectangleHoldingTheSelectionGivesTheMasksResult) {
    constexpr int W = 40, H = 30;
    std::vector<uint8_t> mask(W * H, 0);
    for (int y = 9; y < 17; ++y)
        for (int x = 12; x < 25; ++x) mask[y * W + x] = static_cast<uint8_t>(1 + (x + 3 * y) % 200);
    const JsonValue params = test::Params(R"({"radius": 2})");
    auto expected = NoiseLayer(W, H, 8);
    ASSERT_TRUE(FilterOps::ApplyFilterMasked(*expected, "median_filter", mask, &params));
    std::vector<uint8_t> stray = mask;
    stray[0] = stray[W * H - 1] = 255;
    const std::pair<PixelRect, const std::vector<uint8_t>*> cases[] = {
        {{12, 9, 25, 17}, &stray},
        {{5, 2, 31, 30}, &mask},
    };
    for (const auto& [selected, given] : cases) {
        auto layer = NoiseLayer(W, H, 8);
        EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, "median_filter", *given, &params, selected));
        EXPECT_EQ(layer->Pixels, expected->Pixels) << selected.X0;
    }
}

// The point operations that are tables of colour bytes take the rectangle
// given with the mask as the rows to visit: a selected pixel beyond it stays,
// and so does the layer when the table changes none of the selected pixels.
TEST(RegionFilters, ATableWithinASelectionVisitsOnlyTheGivenRectangle) {
    constexpr int W = 40, H = 30;
    std::vector<uint8_t> mask(W * H, 0);
    for (int y = 9; y < 17; ++y)
        for (int x = y < 12 ? 0 : 12; x < (y < 12 ? W : 25); ++x) mask[y * W + x] = 1;
    const PixelRect selected{0, 9, W, 17};
    std::vector<uint8_t> stray = mask;
    stray[0] = stray[W * H - 1] = 255;
    const JsonValue params = test::Params(R"({"points": [[0, 255], [255, 0]]})");
    auto expected = NoiseLayer(W, H, 8);
    ASSERT_TRUE(FilterOps::ApplyFilterMasked(*expected, "invert", mask, nullptr));
    auto layer = NoiseLayer(W, H, 8);
    EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, "curves", stray, &params, selected));
    EXPECT_EQ(layer->Pixels, expected->Pixels);

    // Selected pixels already white: the identity there changes nothing.
    auto white = test::MakeLayer(W, H, std::vector<uint8_t>(W * H * 4, 255));
    const JsonValue lift = test::Params(R"({"in_min": 0.5, "in_max": 1})");
    EXPECT_FALSE(FilterOps::ApplyFilterMasked(*white, "levels", mask, &lift, selected));
    EXPECT_FALSE(white->Dirty);
}

// The self-inverse edit of the filter over the runs, starting from
// `previous`; none for a filter that is no such edit.
std::shared_ptr<const ISelfInverseEdit> SelfInverseEdit(const std::string& id, const JsonValue* parameters,
                                                        const std::shared_ptr<const RegionFilters::MaskRuns>& runs,
                                                        std::shared_ptr<const ISelfInverseEdit> previous = nullptr) {
    return FilterOps::RenewSelfInverseEdit(id, parameters, runs, previous) ? previous : nullptr;
}

// Runs the self-inverse cases of the test below on a layer under the mask's runs.
void ExpectFlipsUndoThemselves(const std::vector<uint8_t>& mask, int W, int H, SimdLevel level) {
    const ScopedSimdLevel pin(level);
    const auto runs = std::make_shared<const RegionFilters::MaskRuns>(
        *RegionFilters::MaskRuns::Of(mask, W, H, {0, 0, W, H}, size_t(W) * H));
    SCOPED_TRACE(std::string(runs->Filled ? "rectangle" : "holed") + " level " +
                 std::to_string(static_cast<int>(level)));
    const PixelRect& bounds = runs->Bounds;
    const struct {
        const char* Id;
        const char* Params;
        bool SelfInverse;
    } cases[] = {
        {"invert", "{}", true},
        {"curves", R"({"points": [[0, 255], [255, 0]]})", true},
        {"curves", R"({"points": [[0, 250], [255, 0]]})", false},
        {"levels", R"({"in_min": 0.5, "in_max": 1})", false},
        {"box_blur", R"({"radius": 1})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Id) + " " + c.Params);
        const JsonValue params = test::Params(c.Params);
        auto layer = NoiseLayer(W, H, 5);
        const std::vector<uint8_t> original = layer->Pixels;
        EXPECT_EQ(SelfInverseEdit(c.Id, &params, nullptr), nullptr);
        const auto edit = SelfInverseEdit(c.Id, &params, runs);
        ASSERT_EQ(edit != nullptr, c.SelfInverse);
        if (!edit) continue;
        auto expected = NoiseLayer(W, H, 5);
        ASSERT_TRUE(FilterOps::ApplyFilterMasked(*expected, c.Id, mask, &params));

        const std::vector<uint8_t> rows = edit->Applied(*layer, bounds);
        EXPECT_EQ(layer->Pixels, original);
        for (int y = bounds.Y0; y < bounds.Y1; ++y)
            ASSERT_TRUE(std::equal(rows.begin() + 4 * (y - bounds.Y0) * bounds.Width(),
                                   rows.begin() + 4 * (y - bounds.Y0 + 1) * bounds.Width(),
                                   expected->Pixels.begin() + 4 * (y * W + bounds.X0)))
                << y;
        EXPECT_TRUE(edit->Apply(*layer, bounds));
        EXPECT_EQ(layer->Pixels, expected->Pixels);
        EXPECT_TRUE(edit->Apply(*layer, bounds));
        EXPECT_EQ(layer->Pixels, original);

        // Made again over the same runs it is the edit before; over others,
        // only where they are a rectangle's, as is any rectangle's.
        EXPECT_EQ(SelfInverseEdit(c.Id, &params, runs, edit), edit);
        const auto copied = std::make_shared<const RegionFilters::MaskRuns>(*runs);
        EXPECT_EQ(SelfInverseEdit(c.Id, &params, copied, edit) == edit, runs->Filled);
        if (!runs->Filled) continue;
        // A rectangle's edit holds no runs, which stay free to be refilled
        // for another rectangle: applied to that one, it flips it alone.
        const auto refilled = std::make_shared<RegionFilters::MaskRuns>(*runs);
        EXPECT_EQ(SelfInverseEdit(c.Id, &params, refilled, edit), edit);
        EXPECT_EQ(refilled.use_count(), 1);
        refilled->MakeRectangle({bounds.X0 + 1, bounds.Y0, bounds.X1, bounds.Y1 - 2});
        EXPECT_EQ(SelfInverseEdit(c.Id, &params, refilled, edit), edit);
        auto smaller = NoiseLayer(W, H, 5);
        ASSERT_TRUE(FilterOps::ApplyFilterMasked(*smaller, c.Id, refilled->Paint(W, H), &params));
        EXPECT_TRUE(edit->Apply(*layer, refilled->Bounds));
        EXPECT_EQ(layer->Pixels, smaller->Pixels);
    }
}

// A filter whose table flips the same colour bits of every value (invert, a
// curve that inverts) is, over the pixels a selection's runs choose, its own
// inverse: applied, it is the masked filter; applied again, the pixels it
// found; its rows as it would leave them are those, the layer untouched. So
// for a selection with a hole and for a rectangle (flipped without reading
// its runs), at every SIMD level. Any other filter, or none of the runs,
// gives no such edit.
TEST(RegionFilters, AFlipOfColourBitsOverTheRunsIsItsOwnInverse) {
    constexpr int W = 40, H = 30;
    std::vector<uint8_t> holed(W * H, 0), rectangle(W * H, 0);
    for (int y = 6; y < 22; ++y)
        for (int x = 3; x < 31; ++x) {
            holed[y * W + x] = x > 10 && x < 20 && y > 9 && y < 15 ? 0 : 90;
            rectangle[y * W + x] = 200;
        }
    for (const auto& [mask, level] :
         {std::pair{&holed, SimdLevel::Baseline}, std::pair{&holed, DetectedSimdLevel()},
          std::pair{&rectangle, SimdLevel::Baseline}, std::pair{&rectangle, DetectedSimdLevel()}})
        ExpectFlipsUndoThemselves(*mask, W, H, level);
}

// The flip of the runs' pixels gives what flipping each selected pixel of the
// rectangle alone gives, for shapes whose rows take each way through it: a
// disc (one run a row, its rows not a multiple of eight, runs of every
// length up to 37 pixels), a wide disc (runs past 64 pixels), a ring (rows
// of one run and of two, eight of one run between), two discs one above the
// other (rows of no run between them) and one beside the other; each over
// the whole layer and through rectangles that cut runs at both ends and
// start and stop rows within a group of eight, into the layer's buffer and
// into a buffer of the rectangle alone, at every SIMD level.
TEST(RegionFilters, AFlipOfTheRunsFlipsEachSelectedPixelOfTheRectangle) {
    constexpr int W = 96, H = 80;
    const auto disc = [](int cx, int cy, int r) {
        return [=](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
    };
    const std::pair<const char*, std::function<bool(int, int)>> shapes[] = {
        {"disc", disc(30, 40, 18)},
        {"wide disc", disc(48, 40, 39)},
        {"ring", [&](int x, int y) { return disc(32, 40, 26)(x, y) && !(x >= 24 && x < 40 && y >= 36 && y < 44); }},
        {"discs above each other", [&](int x, int y) { return disc(20, 15, 9)(x, y) || disc(40, 60, 11)(x, y); }},
        {"discs side by side", [&](int x, int y) { return disc(14, 40, 10)(x, y) || disc(48, 41, 12)(x, y); }},
    };
    const PixelRect rects[] = {{0, 0, W, H}, {13, 25, 44, 61}, {31, 3, 64, 70}, {0, 43, 21, 80}};
    constexpr uint8_t Bits = 0xA5;
    for (const auto& [name, inside] : shapes) {
        std::vector<uint8_t> mask(W * H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) mask[y * W + x] = inside(x, y) ? 255 : 0;
        const auto runs = RegionFilters::MaskRuns::Of(mask, W, H, {0, 0, W, H}, size_t(W) * H);
        ASSERT_TRUE(runs && !runs->Filled) << name;
        for (const PixelRect& rect : rects)
            for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
                SCOPED_TRACE(std::string(name) + " in " + std::to_string(rect.X0) + "," + std::to_string(rect.Y0) +
                             " level " + std::to_string(static_cast<int>(level)));
                const ScopedSimdLevel pin(level);
                const auto layer = NoiseLayer(W, H, 11);
                std::vector<uint8_t> expected = layer->Pixels;
                bool flips = false;
                for (int y = rect.Y0; y < rect.Y1; ++y)
                    for (int x = rect.X0; x < rect.X1; ++x)
                        if (mask[y * W + x] != 0) {
                            for (int c = 0; c < 3; ++c) expected[4 * (y * W + x) + c] ^= Bits;
                            flips = true;
                        }
                std::vector<uint8_t> pixels = layer->Pixels;
                EXPECT_EQ(FilterSupport::FlipColourRuns(pixels.data(), 4 * W, {0, 0, W, H}, rect, *runs, Bits), flips);
                EXPECT_EQ(pixels, expected);

                // The rectangle's rows alone, the buffer placed at its corner.
                const size_t rowBytes = 4 * static_cast<size_t>(rect.Width());
                std::vector<uint8_t> own, wanted;
                for (int y = rect.Y0; y < rect.Y1; ++y) {
                    const auto from = static_cast<ptrdiff_t>(4 * (y * W + rect.X0));
                    own.insert(own.end(), layer->Pixels.begin() + from, layer->Pixels.begin() + from + rowBytes);
                    wanted.insert(wanted.end(), expected.begin() + from, expected.begin() + from + rowBytes);
                }
                EXPECT_EQ(FilterSupport::FlipColourRuns(own.data(), rowBytes, rect, rect, *runs, Bits), flips);
                EXPECT_EQ(own, wanted);
            }
    }
}

// A rectangle (its runs filled, flipped without reading them) flips every
// pixel of it and nothing beside it, at widths around the vector's eight
// pixels and the steps of 32 and their overlapped last step, at every SIMD
// level.
TEST(RegionFilters, AFlipOfARectangleFlipsEachOfItsPixelsAtEveryWidth) {
    constexpr int W = 180, H = 9;
    constexpr uint8_t Bits = 0x5A;
    for (const int width : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 128, 129, 161})
        for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
            SCOPED_TRACE("width " + std::to_string(width) + " level " + std::to_string(static_cast<int>(level)));
            const ScopedSimdLevel pin(level);
            const PixelRect rect{5, 2, 5 + width, 8};
            std::vector<uint8_t> mask(W * H, 0);
            for (int y = rect.Y0; y < rect.Y1; ++y)
                for (int x = rect.X0; x < rect.X1; ++x) mask[y * W + x] = 255;
            const auto runs = RegionFilters::MaskRuns::Of(mask, W, H, rect, static_cast<size_t>(rect.Width()) * 6);
            ASSERT_TRUE(runs && runs->Filled);
            const auto layer = NoiseLayer(W, H, 5);
            std::vector<uint8_t> expected = layer->Pixels;
            for (int y = rect.Y0; y < rect.Y1; ++y)
                for (int x = rect.X0; x < rect.X1; ++x)
                    for (int c = 0; c < 3; ++c) expected[4 * (y * W + x) + c] ^= Bits;
            std::vector<uint8_t> pixels = layer->Pixels;
            EXPECT_TRUE(FilterSupport::FlipColourRuns(pixels.data(), 4 * W, {0, 0, W, H}, rect, *runs, Bits));
            EXPECT_EQ(pixels, expected);
        }
}

// A table that flips the same bits of every value (invert, the identity, a
// flip of some bits) is run as a flip of whole pixels; it gives what looking
// each byte up gives, over runs of every length around the vector's eight
// pixels and the unmasked pass's steps of four vectors, with and without a mask of mixed bytes, in place (keeping the
// pixels as they were apart) and into another buffer (the source left as it
// was), at every SIMD level.
TEST(RegionFilters, ColourRunsFlipBitsAsTheTableLooksThemUp) {
    std::array<uint8_t, 256> invert, identity, low, curve;
    for (int v = 0; v < 256; ++v) {
        invert[v] = static_cast<uint8_t>(255 - v);
        identity[v] = static_cast<uint8_t>(v);
        low[v] = static_cast<uint8_t>(v ^ 0x0F);
        curve[v] = static_cast<uint8_t>(v * v / 255);
    }
    const std::pair<const std::array<uint8_t, 256>*, std::optional<uint8_t>> tables[] = {
        {&invert, uint8_t{0xFF}}, {&identity, uint8_t{0}}, {&low, uint8_t{0x0F}}, {&curve, std::nullopt}};
    constexpr size_t Longest = 75;
    auto noise = NoiseLayer(static_cast<int>(Longest), 1, 4);
    const std::vector<uint8_t> source = noise->Pixels;
    std::vector<uint8_t> mask(Longest);
    for (size_t i = 0; i < Longest; ++i) mask[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i * 40);
    for (const auto& [bytes, flipped] : tables) {
        const FilterSupport::ColourTable table(*bytes);
        EXPECT_EQ(table.FlippedBits, flipped);
        for (size_t count = 0; count <= Longest; ++count)
            for (const bool masked : {false, true}) {
                std::vector<uint8_t> expected = source;
                bool changes = false;
                for (size_t i = 0; i < count; ++i) {
                    if (masked && mask[i] == 0) continue;
                    for (int c = 0; c < 3; ++c) expected[4 * i + c] = (*bytes)[source[4 * i + c]];
                    changes |=
                        !std::equal(expected.begin() + 4 * i, expected.begin() + 4 * i + 4, source.begin() + 4 * i);
                }
                for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
                    for (const bool inPlace : {true, false}) {
                        const ScopedSimdLevel pin(level);
                        std::vector<uint8_t> in = source, out = inPlace ? source : std::vector<uint8_t>(source.size());
                        if (!inPlace) std::copy(source.begin() + 4 * count, source.end(), out.begin() + 4 * count);
                        uint8_t* target = inPlace ? in.data() : out.data();
                        // In place, the pixels as they were kept in the same pass.
                        std::vector<uint8_t> was(source.size(), 7);
                        uint8_t* keep = inPlace ? was.data() : nullptr;
                        const bool changed = masked
                                                 ? FilterSupport::MapSelectedColourRun(in.data(), target, mask.data(),
                                                                                       count, table, keep)
                                                 : FilterSupport::MapColourRun(in.data(), target, count, table, keep);
                        const std::string what = "count " + std::to_string(count) + (masked ? " masked" : "") +
                                                 (inPlace ? " in place" : " into another") + " level " +
                                                 std::to_string(static_cast<int>(level));
                        EXPECT_EQ(changed, changes) << what;
                        EXPECT_EQ(inPlace ? in : out, expected) << what;
                        if (!inPlace) {
                            EXPECT_EQ(in, source) << what;
                        } else {
                            EXPECT_TRUE(std::equal(was.begin(), was.begin() + 4 * count, source.begin())) << what;
                            EXPECT_TRUE(std::all_of(was.begin() + 4 * count, was.end(), [](uint8_t b) {
                                return b == 7;
                            })) << what;
                        }
                    }
            }
    }
}

// A selection's runs give its pixels as the mask does: across the corner
// where four 256-pixel tiles meet, in rows it fills in part, in pieces or
// from edge to edge, with rows inside its bounds that it misses, and for no
// selection and a full one; cut to a rectangle they are the rectangle's part
// of the mask; too many of them are not kept. They know a rectangle, whole or
// cut. A filter reading the runs (the mask left empty) gives what it gives
// with the mask, in place and apart, for them and for a rectangle tall enough
// to be cut into bands of rows.
TEST(RegionFilters, MaskRunsSelectThePixelsTheMaskSelects) {
    constexpr int W = 300, H = 280;
    const auto selected = [](const std::vector<uint8_t>& mask) {
        std::vector<uint8_t> painted(mask.size());
        for (size_t i = 0; i < mask.size(); ++i) painted[i] = mask[i] != 0 ? 255 : 0;
        return painted;
    };
    std::vector<uint8_t> corner(W * H, 0);
    for (int y = 248; y < 266; ++y) {
        if (y == 255 || y == 260) continue;
        for (int x = 250 - y % 4; x < 262 + y % 5; ++x)
            if (x % 7 != 3) corner[y * W + x] = static_cast<uint8_t>(1 + (x * 13 + y) % 255);
    }
    std::fill(corner.begin() + 270 * W, corner.begin() + 271 * W, uint8_t{40});
    const std::vector<uint8_t> none(W * H, 0), full(W * H, 255);
    std::vector<uint8_t> block(W * H, 0);
    for (int y = 5; y < 275; ++y) std::fill_n(block.begin() + y * W + 7, 280, uint8_t{9});
    for (const std::vector<uint8_t>* mask : {&std::as_const(corner), &none, &full, &std::as_const(block)}) {
        const auto runs = RegionFilters::MaskRuns::Of(*mask, W, H, {0, 0, W, H}, W * H);
        ASSERT_TRUE(runs.has_value());
        EXPECT_EQ(runs->Bounds, RegionFilters::MaskBounds(*mask, W, H));
        EXPECT_EQ(runs->Paint(W, H), selected(*mask));
        EXPECT_EQ(runs->Filled, mask == &full || mask == &block);
        EXPECT_EQ(runs->Cut({100, 100, 120, 110}).Filled, mask == &full || mask == &block);
        EXPECT_EQ(runs->Cut({0, 0, 2, 2}).Filled, mask == &full);
        for (const PixelRect rect :
             {PixelRect{250, 250, 262, 262}, PixelRect{0, 256, W, H}, PixelRect{10, 10, 20, 20}}) {
            const auto cut = runs->Cut(rect);
            const auto w = static_cast<int32_t>(rect.Width()), h = static_cast<int32_t>(rect.Height());
            std::vector<uint8_t> part(static_cast<size_t>(w) * h);
            for (int32_t y = 0; y < h; ++y)
                std::copy_n(mask->begin() + (rect.Y0 + y) * W + rect.X0, w, part.begin() + y * w);
            EXPECT_EQ(cut.Paint(w, h), selected(part)) << rect.X0 << "," << rect.Y0;
            EXPECT_EQ(cut.Bounds, RegionFilters::MaskBounds(part, w, h)) << rect.X0 << "," << rect.Y0;
        }
    }
    const auto counted = RegionFilters::MaskRuns::Of(corner, W, H, {0, 0, W, H}, W * H);
    EXPECT_FALSE(RegionFilters::MaskRuns::Of(corner, W, H, {0, 0, W, H}, counted->Runs.size() - 1));
    EXPECT_TRUE(RegionFilters::MaskRuns::Of(corner, W, H, {0, 0, W, H}, counted->Runs.size()));

    const std::pair<const char*, const char*> filters[] = {{"invert", "{}"},
                                                           {"curves", R"({"points": [[0, 30], [255, 200]]})"},
                                                           {"box_blur", R"({"radius": 3})"},
                                                           {"median_filter", R"({"radius": 1})"}};
    const auto rectangle = RegionFilters::MaskRuns::Of(block, W, H, {0, 0, W, H}, W * H);
    for (const auto& [id, text] : filters)
        for (const auto& [mask, runs] : {std::pair{&corner, &*counted}, std::pair{&block, &*rectangle}}) {
            SCOPED_TRACE(std::string(id) + (mask == &block ? " rectangle" : " corner"));
            const JsonValue params = test::Params(text);
            auto expected = NoiseLayer(W, H, 6);
            ASSERT_TRUE(FilterOps::ApplyFilterMasked(*expected, id, *mask, &params));
            auto layer = NoiseLayer(W, H, 6);
            EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, id, {}, &params, std::nullopt, runs));
            EXPECT_EQ(layer->Pixels, expected->Pixels);

            const PixelRect& b = runs->Bounds;
            std::vector<uint8_t> out(static_cast<size_t>(b.Width()) * b.Height() * 4);
            auto apart = NoiseLayer(W, H, 6);
            EXPECT_EQ(FilterOps::ApplyFilterMaskedInto(*apart, id, {}, &params, b,
                                                       *RgbaView::Tight(out, b.Width(), b.Height()), runs),
                      std::optional(true));
            for (int32_t y = b.Y0; y < b.Y1; ++y)
                EXPECT_TRUE(std::equal(out.begin() + (y - b.Y0) * b.Width() * 4,
                                       out.begin() + (y - b.Y0 + 1) * b.Width() * 4,
                                       expected->Pixels.begin() + (y * W + b.X0) * 4))
                    << "row " << y;
        }
    // An operation that reads a mask of its own gets the runs as one.
    auto expected = NoiseLayer(W, H, 6);
    FilterOps::ApplyFilterMasked(*expected, "auto_contrast", selected(corner), nullptr);
    auto layer = NoiseLayer(W, H, 6);
    FilterOps::ApplyFilterMasked(*layer, "auto_contrast", {}, nullptr, std::nullopt, &*counted);
    EXPECT_EQ(layer->Pixels, expected->Pixels);
}

}  // namespace
}  // namespace zamo
