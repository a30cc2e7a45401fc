#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "core/Simd.h"

namespace zamo {
namespace {

using Pixel = std::array<uint8_t, 4>;
using enum BlendMode;

// Hands out the bytes it was given, in order, then repeats the last.
class FixedRandom final : public IRandomByteSource {
public:
    explicit FixedRandom(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint8_t NextByte() override {
        uint8_t b = bytes_[std::min(next_, bytes_.size() - 1)];
        ++next_;
        return b;
    }
    size_t Draws() const { return next_; }

private:
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
};

Pixel Blend(Pixel backdrop, Pixel source, BlendMode mode, float opacity = 1.0f, IRandomByteSource* random = nullptr) {
    Pixel out{};
    BlendOps::BlendPixelsInto(backdrop, source, mode, random, opacity, out);
    return out;
}

Pixel Opaque(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }
Pixel Grey(uint8_t v) { return {v, v, v, 255}; }

TEST(BlendOps, ModeTableOnOpaquePixels) {
    struct Case {
        BlendMode mode;
        uint8_t backdrop;
        uint8_t source;
        uint8_t expected;
    };
    const Case cases[] = {
        {Normal, 10, 200, 200},
        {ColorBurn, 255, 0, 255},  // the backdrop is tested first
        {ColorBurn, 128, 0, 0},
        {ColorBurn, 128, 255, 128},
        {ColorDodge, 0, 255, 0},  // likewise
        {ColorDodge, 128, 255, 255},
        {ColorDodge, 128, 0, 128},
        {Divide, 0, 0, 0},
        {Divide, 200, 0, 255},
        {Divide, 51, 102, 128},
        {HardMix, 102, 153, 255},  // backdrop and source add up to one
        {HardMix, 128, 127, 255},
        {HardMix, 255, 1, 255},
        {HardMix, 127, 127, 0},
        {HardMix, 0, 0, 0},
        {VividLight, 100, 127, 99},   // burn by 2s below one half: 1 - 155/254
        {VividLight, 100, 128, 100},  // dodge by 2(s - 0.5) at or above it: 100/254
        {VividLight, 1, 127, 0},
        {VividLight, 100, 0, 0},
        {VividLight, 100, 255, 255},
        {VividLight, 255, 0, 0},  // the source decides, not the backdrop
        {VividLight, 0, 255, 255},
        {Darken, 90, 90, 90},
        {Darken, 90, 30, 30},
        {Lighten, 90, 90, 90},
        {Lighten, 90, 30, 90},
        {Multiply, 255, 77, 77},
        {Multiply, 0, 77, 0},
        {Screen, 0, 77, 77},
        {Screen, 255, 77, 255},
        {LinearBurn, 100, 100, 0},
        {LinearDodge, 200, 100, 255},
        {Overlay, 0, 200, 0},
        {Overlay, 255, 10, 255},
        {HardLight, 200, 0, 0},
        {HardLight, 10, 255, 255},
        {SoftLight, 0, 255, 0},
        {SoftLight, 255, 0, 255},
        {LinearLight, 100, 0, 0},
        {LinearLight, 100, 255, 255},
        {PinLight, 200, 50, 100},
        {PinLight, 10, 200, 145},
        {Difference, 200, 50, 150},
        {Difference, 50, 200, 150},
        {Exclusion, 255, 255, 0},
        {Exclusion, 0, 77, 77},
        {Subtract, 200, 50, 150},
        {Subtract, 50, 200, 0},
    };
    for (const Case& c : cases) {
        Pixel out = Blend(Grey(c.backdrop), Grey(c.source), c.mode);
        EXPECT_EQ(out, Grey(c.expected)) << "mode " << static_cast<int>(c.mode) << " b=" << int(c.backdrop)
                                         << " s=" << int(c.source);
    }
}

// The W3C compositing formulas in double precision, b and s in 0..1.
double W3cBurn(double b, double s) { return b == 1 ? 1 : s == 0 ? 0 : 1 - std::min(1.0, (1 - b) / s); }
double W3cDodge(double b, double s) { return b == 0 ? 0 : s == 1 ? 1 : std::min(1.0, b / (1 - s)); }
// Vivid light tests the source first: a black source burns a white backdrop.
double SourceFirstVividLight(double b, double s) {
    return s < 0.5 ? (s == 0 ? 0 : 1 - std::min(1.0, (1 - b) / (2 * s)))
                   : (s == 1 ? 1 : std::min(1.0, b / (1 - 2 * (s - 0.5))));
}

// Every backdrop byte against every source byte, opaque and half covered:
// within one level of the formulas, and the row kernel equal to the scalar
// path byte for byte.
TEST(BlendOps, BurnDodgeAndVividLightFollowTheirFormulasOverTheWholeGrid) {
    const struct {
        BlendMode Mode;
        double (*Reference)(double, double);
    } modes[] = {{ColorBurn, W3cBurn}, {ColorDodge, W3cDodge}, {VividLight, SourceFirstVividLight}};
    for (const auto& m : modes) {
        for (uint8_t alpha : {255, 128}) {
            std::vector<uint8_t> backdrop, source;
            for (int b = 0; b < 256; ++b) {
                for (int s = 0; s < 256; ++s) {
                    backdrop.insert(backdrop.end(), {uint8_t(b), uint8_t(255 - b), uint8_t(b), 255});
                    source.insert(source.end(), {uint8_t(s), uint8_t(s), uint8_t(255 - s), alpha});
                }
            }
            std::vector<uint8_t> row = backdrop;
            BlendOps::BlendRowSkippingTransparent(row, source, m.Mode, nullptr, 1.0f);
            int worst = 0;
            for (size_t p = 0; p < backdrop.size(); p += 4) {
                Pixel scalar{};
                BlendOps::BlendPixelsInto(std::span(backdrop).subspan(p, 4), std::span(source).subspan(p, 4), m.Mode,
                                          nullptr, 1.0f, scalar);
                ASSERT_TRUE(std::equal(scalar.begin(), scalar.end(), row.begin() + static_cast<ptrdiff_t>(p)))
                    << static_cast<int>(m.Mode) << " pixel " << p / 4;
                for (size_t c = 0; c < 3; ++c) {
                    const double b = backdrop[p + c] / 255.0, s = source[p + c] / 255.0, a = alpha / 255.0;
                    const double expected = (1 - a) * b + a * m.Reference(b, s);
                    worst = std::max(worst, std::abs(int(scalar[c]) - int(std::lround(expected * 255))));
                }
            }
            EXPECT_LE(worst, 1) << static_cast<int>(m.Mode) << " alpha " << int(alpha);
        }
    }
}

TEST(BlendOps, OpacityAndAlphaCompositing) {
    EXPECT_EQ(Blend(Grey(0), Grey(255), Normal, 0.5f), Grey(128));
    EXPECT_EQ(Blend(Grey(0), Opaque(1, 2, 3), Normal), Opaque(1, 2, 3));

    for (int m = 0; m < static_cast<int>(PassThrough); ++m) {
        const auto mode = static_cast<BlendMode>(m);
        if (mode == Dissolve) continue;
        // Over a transparent backdrop the blended colour drops out.
        EXPECT_EQ(Blend({9, 9, 9, 0}, {10, 200, 30, 128}, mode), (Pixel{10, 200, 30, 128})) << m;
        EXPECT_EQ(Blend({9, 9, 9, 0}, {10, 200, 30, 128}, mode, 0.5f), (Pixel{10, 200, 30, 64})) << m;
        // A transparent source leaves the backdrop, or clears a transparent one.
        EXPECT_EQ(Blend({9, 9, 9, 0}, {10, 200, 30, 0}, mode), (Pixel{0, 0, 0, 0})) << m;
        EXPECT_EQ(Blend({40, 80, 120, 200}, {10, 200, 30, 0}, mode), (Pixel{40, 80, 120, 200})) << m;
        EXPECT_EQ(Blend({40, 80, 120, 200}, {10, 200, 30, 255}, mode, 0.0f), (Pixel{40, 80, 120, 200})) << m;
    }
    // Half over half: alpha 0.75, colour weighted by the two alphas.
    EXPECT_EQ(Blend({0, 0, 0, 128}, {255, 255, 255, 128}, Normal), (Pixel{170, 170, 170, 192}));
}

TEST(BlendOps, NonSeparableModes) {
    const Pixel backdrop = Opaque(200, 60, 30);
    // 0.3 x 200 + 0.59 x 60 + 0.11 x 30 = 98.7
    const uint8_t luminosity = 99;
    for (BlendMode mode : {Hue, Saturation, Color}) {
        for (uint8_t g : {0, 77, 255}) {
            Pixel out = Blend(backdrop, Grey(g), mode);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], luminosity, 1) << static_cast<int>(mode) << " " << int(g);
            EXPECT_EQ(out[3], 255);
        }
    }
    // Luminosity of a grey source: the backdrop's hue at the grey's level.
    Pixel lum = Blend(Opaque(255, 0, 0), Grey(128), Luminosity);
    EXPECT_GT(lum[0], lum[1]);
    EXPECT_EQ(lum[1], lum[2]);
    EXPECT_NEAR(0.3 * lum[0] + 0.59 * lum[1] + 0.11 * lum[2], 128, 1.0);
    // Color keeps the source's hue at the backdrop's luminosity.
    Pixel color = Blend(Grey(128), Opaque(0, 0, 255), Color);
    EXPECT_GT(color[2], color[0]);
    EXPECT_NEAR(0.3 * color[0] + 0.59 * color[1] + 0.11 * color[2], 128, 1.0);

    // Equal luminosity keeps the backdrop; otherwise the darker or lighter.
    const Pixel a = Opaque(100, 0, 0);  // 30
    const Pixel b = Opaque(0, 0, 100);  // 11
    const Pixel c = Opaque(0, 0, 0);
    EXPECT_EQ(Blend(a, b, DarkerColor), b);
    EXPECT_EQ(Blend(b, a, DarkerColor), b);
    EXPECT_EQ(Blend(a, b, LighterColor), a);
    EXPECT_EQ(Blend(b, a, LighterColor), a);
    EXPECT_EQ(Blend(c, Opaque(0, 0, 0), DarkerColor), c);
    EXPECT_EQ(Blend(Opaque(10, 20, 30), Opaque(10, 20, 30), LighterColor), Opaque(10, 20, 30));
}

// Hard Mix below full coverage fades its threshold rather than mixing the
// hard result in: green over blue at half opacity over half alpha gives
// (0, 85, 170) at alpha 192, as a PSD file's merged image shows; over an
// opaque backdrop the backdrop is stretched about the threshold; nothing of
// the source leaves the backdrop; full coverage keeps the hard threshold.
TEST(BlendOps, HardMixBelowFullCoverageFadesItsThreshold) {
    const struct {
        Pixel Backdrop, Source;
        float Opacity;
        Pixel Expected;
    } cases[] = {
        {{0, 0, 255, 128}, {0, 255, 0, 255}, 128 / 255.0f, {0, 85, 170, 192}},
        {{0, 0, 255, 255}, {0, 255, 0, 128}, 1.0f, {0, 0, 255, 255}},
        {Grey(153), Grey(153), 0.5f, Grey(204)},
        {Grey(153), Grey(51), 0.5f, Grey(102)},
        {Grey(153), Grey(153), 0.0f, Grey(153)},
        {Grey(102), Grey(153), 1.0f, Grey(255)},
        {Grey(127), Grey(127), 1.0f, Grey(0)},
        {{0, 0, 0, 0}, {10, 200, 30, 128}, 1.0f, {10, 200, 30, 128}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Blend(c.Backdrop, c.Source, HardMix, c.Opacity), c.Expected)
            << int(c.Backdrop[0]) << " " << int(c.Source[0]) << " at " << c.Opacity;
}

// A row dissolving in a pattern draws each pixel by its own position: the
// same pixel draws alike in any row that holds it, the pattern's draws are
// spread over all bytes, and a single pixel drawn alone agrees.
TEST(BlendOps, DissolvePatternDrawsByPosition) {
    constexpr size_t Pixels = 4096;
    std::vector<uint8_t> source(Pixels * 4);
    for (size_t i = 0; i < Pixels; ++i) {
        source[i * 4] = static_cast<uint8_t>(i);
        source[i * 4 + 3] = i % 9 == 0 ? 0 : 255;
    }
    std::vector<uint8_t> whole(Pixels * 4, 0);
    const BlendOps::DissolvePattern pattern{7, -100, 33};
    BlendOps::BlendRowSkippingTransparent(whole, source, Dissolve, nullptr, 0.5f, {}, &pattern);
    std::vector<uint8_t> tail(whole.size() - 400 * 4, 0);
    const BlendOps::DissolvePattern later{7, 300, 33};
    BlendOps::BlendRowSkippingTransparent(tail, std::span(source).subspan(400 * 4), Dissolve, nullptr, 0.5f, {},
                                          &later);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.begin() + 400 * 4));
    std::array<size_t, 256> counts{};
    for (int64_t x = 0; x < 256 * 64; ++x) ++counts[BlendOps::DissolveDraw(7, x, 33)];
    EXPECT_GT(*std::min_element(counts.begin(), counts.end()), 30u);
    EXPECT_LT(*std::max_element(counts.begin(), counts.end()), 100u);
    for (size_t i : {size_t{1}, size_t{50}, size_t{4095}}) {
        BlendOps::DissolvePixelDraw draw(7, -100 + static_cast<int64_t>(i), 33);
        EXPECT_EQ(Blend({0, 0, 0, 0}, {source[i * 4], 0, 0, 255}, Dissolve, 0.5f, &draw),
                  (Pixel{whole[i * 4], whole[i * 4 + 1], whole[i * 4 + 2], whole[i * 4 + 3]}))
            << i;
    }
}

TEST(BlendOps, DissolveDrawsByAlphaTimesOpacity) {
    // Full opacity: only the draw 255 shows the backdrop.
    FixedRandom last({255, 0});
    EXPECT_EQ(Blend(Grey(0), Grey(255), Dissolve, 1.0f, &last), Grey(0));
    EXPECT_EQ(Blend(Grey(0), Grey(255), Dissolve, 1.0f, &last), Grey(255));

    // Half opacity: a draw below one half shows the source at its own alpha,
    // above it the backdrop; either way the pixel is not faded.
    FixedRandom draws({100, 200, 50, 200});
    EXPECT_EQ(Blend(Grey(0), Grey(255), Dissolve, 0.5f, &draws), Grey(255));
    EXPECT_EQ(Blend(Grey(0), Grey(255), Dissolve, 0.5f, &draws), Grey(0));
    EXPECT_EQ(Blend({0, 0, 0, 0}, {10, 20, 30, 200}, Dissolve, 0.5f, &draws), (Pixel{10, 20, 30, 200}));
    EXPECT_EQ(Blend({0, 0, 0, 0}, {10, 20, 30, 200}, Dissolve, 0.5f, &draws), (Pixel{0, 0, 0, 0}));
    // One draw per pixel, whatever the opacity.
    FixedRandom counted({0});
    Blend(Grey(0), Grey(255), Dissolve, 0.0f, &counted);
    EXPECT_EQ(counted.Draws(), 1u);

    // The shared source, drawn from by several threads at once.
    const size_t pixels = 200'000;
    std::vector<uint8_t> source(pixels * 4, 255);
    std::vector<std::vector<uint8_t>> outputs(4);
    std::vector<std::thread> threads;
    for (auto& out : outputs) {
        threads.emplace_back([&source, &out, pixels] {
            out.assign(pixels * 4, 0);
            for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
            BlendOps::BlendBuffers(out, source, Dissolve, nullptr, 0.5f);
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& out : outputs) {
        size_t drawn = 0;
        for (size_t i = 0; i < out.size(); i += 4) {
            ASSERT_TRUE(out[i] == 0 || out[i] == 255);
            drawn += out[i] == 255;
        }
        // The draw must be below 127.5, so 128 of 256 values pass.
        EXPECT_NEAR(static_cast<double>(drawn) / pixels, 0.5, 0.01);
    }
    EXPECT_NE(outputs[0], outputs[1]);
}

TEST(BlendOps, PassThroughAndUndefinedModesAreRefused) {
    for (int m : {27, 28, -1, 1000}) {
        try {
            Blend(Grey(0), Grey(0), static_cast<BlendMode>(m));
            FAIL() << m;
        } catch (const InvalidOperationError& e) {
            EXPECT_STREQ(e.what(), "PassThrough is a group isolation mode, not a per-pixel blend mode");
        }
    }
    std::vector<uint8_t> dst(8, 7), src(8, 9);
    EXPECT_THROW(BlendOps::BlendBuffers(dst, src, PassThrough, nullptr, 1.0f), InvalidOperationError);
    EXPECT_EQ(dst, std::vector<uint8_t>(8, 7));

    std::vector<uint8_t> three(3);
    Pixel out{};
    EXPECT_THROW(BlendOps::BlendPixelsInto(three, Grey(0), Normal, nullptr, 1.0f, out), ArgumentOutOfRangeError);
    EXPECT_THROW(BlendOps::BlendPixelsInto(Grey(0), three, Normal, nullptr, 1.0f, out), ArgumentOutOfRangeError);
    EXPECT_THROW(BlendOps::BlendPixelsInto(Grey(0), Grey(0), Normal, nullptr, 1.0f, three), ArgumentOutOfRangeError);
}

TEST(BlendOps, OutputMayAliasAnInput) {
    Pixel p{0, 0, 0, 128};
    BlendOps::BlendPixelsInto(p, Pixel{255, 255, 255, 128}, Normal, nullptr, 1.0f, p);
    EXPECT_EQ(p, (Pixel{170, 170, 170, 192}));
    Pixel s{255, 255, 255, 128};
    BlendOps::BlendPixelsInto(Pixel{0, 0, 0, 128}, s, Multiply, nullptr, 1.0f, s);
    // Black x white is black where both are present: (0.25 x 1) / 0.75.
    EXPECT_EQ(s, (Pixel{85, 85, 85, 192}));
}

TEST(BlendOps, BlendBuffersChecksTheSourceFirst) {
    std::vector<uint8_t> dst(10, 50);
    std::vector<uint8_t> src(9, 255);
    for (BlendMode mode : {Normal, Multiply}) {
        try {
            BlendOps::BlendBuffers(dst, src, mode, nullptr, 1.0f);
            FAIL();
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "The source buffer must be at least as long as the destination buffer.");
            EXPECT_EQ(e.ParamName(), "src");
        }
        EXPECT_EQ(dst, std::vector<uint8_t>(10, 50));
    }
}

TEST(BlendOps, BlendBuffersMatchesPixelByPixelAndKeepsTrailingBytes) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    // 1,003 pixels and two stray bytes; runs of opaque pixels between
    // partly transparent ones, so both paths of the Normal copy are taken.
    const size_t length = 1003 * 4 + 2;
    std::vector<uint8_t> backdrop(length), source(length);
    for (size_t i = 0; i < length; ++i) {
        backdrop[i] = static_cast<uint8_t>(byte(rng));
        source[i] = static_cast<uint8_t>(byte(rng));
    }
    for (size_t p = 0; p < 1003; ++p) {
        if (p % 37 > 5) source[p * 4 + 3] = 255;
    }
    for (BlendMode mode : {Normal, Overlay, Hue}) {
        for (float opacity : {1.0f, 0.6f}) {
            std::vector<uint8_t> expected = backdrop;
            for (size_t i = 0; i + 3 < length; i += 4) {
                BlendOps::BlendPixelsInto(std::span(backdrop).subspan(i, 4), std::span(source).subspan(i, 4), mode,
                                          nullptr, opacity, std::span(expected).subspan(i, 4));
            }
            std::vector<uint8_t> actual = backdrop;
            BlendOps::BlendBuffers(actual, source, mode, nullptr, opacity);
            EXPECT_EQ(actual, expected) << static_cast<int>(mode) << " " << opacity;
            EXPECT_EQ(actual[length - 2], backdrop[length - 2]);
            EXPECT_EQ(actual[length - 1], backdrop[length - 1]);
        }
    }
    // A longer source is fine; only the destination's length is blended.
    std::vector<uint8_t> dst(10, 0), longer(64, 255);
    BlendOps::BlendBuffers(dst, longer, Normal, nullptr, 1.0f);
    EXPECT_EQ(dst, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 0, 0}));
}

TEST(BlendOps, RowBlendMatchesPixelByPixelAndSkipsTransparentSources) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr size_t Pixels = 403;
    std::vector<uint8_t> backdrop(Pixels * 4), source(Pixels * 4);
    std::vector<float> weights(Pixels);
    for (size_t i = 0; i < Pixels * 4; ++i) {
        backdrop[i] = static_cast<uint8_t>(byte(rng));
        source[i] = static_cast<uint8_t>(byte(rng));
    }
    for (size_t p = 0; p < Pixels; ++p) {
        // Opaque, transparent and partial sources; transparent backdrops too.
        if (p % 5 == 0) source[p * 4 + 3] = 255;
        if (p % 7 == 0) source[p * 4 + 3] = 0;
        if (p % 11 == 0) backdrop[p * 4 + 3] = 0;
        // Runs of opaque backdrop.
        if (p % 40 < 16) backdrop[p * 4 + 3] = 255;
        weights[p] = p % 13 == 0 ? 1.0f : static_cast<float>(byte(rng)) / 255.0f;
    }
    for (int m = 0; m < static_cast<int>(PassThrough); ++m) {
        const auto mode = static_cast<BlendMode>(m);
        if (mode == Dissolve) continue;
        for (bool weighted : {false, true}) {
            for (float opacity : {1.0f, 0.7f}) {
                std::vector<uint8_t> expected = backdrop;
                for (size_t p = 0; p < Pixels; ++p) {
                    if (source[p * 4 + 3] == 0) continue;
                    BlendOps::BlendPixelsInto(std::span(backdrop).subspan(p * 4, 4),
                                              std::span(source).subspan(p * 4, 4), mode, nullptr,
                                              weighted ? weights[p] : opacity, std::span(expected).subspan(p * 4, 4));
                }
                // The baseline build of the row kernel and the widest one this processor runs.
                for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
                    const ScopedSimdLevel pin(level);
                    std::vector<uint8_t> actual = backdrop;
                    BlendOps::BlendRowSkippingTransparent(
                        actual, source, mode, nullptr, opacity,
                        weighted ? std::span<const float>(weights) : std::span<const float>());
                    ASSERT_EQ(actual, expected)
                        << m << (weighted ? " weighted" : " ") << opacity << " level " << static_cast<int>(level);
                }
            }
        }
    }
    std::vector<uint8_t> row(8);
    EXPECT_THROW(BlendOps::BlendRowSkippingTransparent(row, std::span(source).first(7), Normal, nullptr, 1),
                 ArgumentError);
    EXPECT_THROW(BlendOps::BlendRowSkippingTransparent(row, source, Normal, nullptr, 1, std::span(weights).first(1)),
                 ArgumentError);
}

// One colour over rows of pixels at each pixel's coverage, as the text
// canvas lays a glyph down, and over a run at full coverage, as the vector
// fills do, against the blend of one pixel at a time that they stand for:
// every coverage byte, over clear (black and not), opaque and translucent
// backdrops, across the pieces a row is cut into and the pixels left after
// the last eight, at both builds of the kernel. A pixel of no coverage and
// the bytes between and after the rows keep their bytes, and a colour
// without alpha still blends.
TEST(BlendOps, ColorRowsAndRunsMatchPixelByPixelAtEveryCoverage) {
    constexpr size_t Pixels = 2 * 256 + 13, Rows = 3;
    constexpr size_t Stride = Pixels * 4 + 8, CoverageStride = Pixels + 5;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> backdrop(Stride * Rows), coverage(CoverageStride * Rows);
    for (auto& v : backdrop) v = static_cast<uint8_t>(byte(rng));
    for (size_t y = 0; y < Rows; ++y) {
        for (size_t x = 0; x < Pixels; ++x) {
            const size_t p = y * Pixels + x;
            uint8_t* pixel = backdrop.data() + y * Stride + x * 4;
            if (p % 3 == 0) pixel[3] = 255;
            if (p % 5 == 0) pixel[3] = 0;
            if (p % 10 == 0) std::fill_n(pixel, 4, uint8_t{0});
            uint8_t& c = coverage[y * CoverageStride + x];
            c = static_cast<uint8_t>(p * 7);
            // Runs of nothing and of full coverage, as glyph rows have.
            if (p % 64 < 12) c = 0;
            if (p % 64 >= 40 && p % 64 < 52) c = 255;
        }
    }
    const auto expect = [&](const Pixel& color, size_t width, size_t rows, bool covered) {
        std::vector<uint8_t> expected = backdrop;
        for (size_t y = 0; y < rows; ++y) {
            for (size_t x = 0; x < width; ++x) {
                const uint8_t c = covered ? coverage[y * CoverageStride + x] : 255;
                if (c == 0) continue;
                const std::span<uint8_t> pixel = std::span(expected).subspan(y * Stride + x * 4, 4);
                BlendOps::BlendPixelsInto(pixel, color, Normal, nullptr, covered ? c / 255.0f : 1.0f, pixel);
            }
        }
        return expected;
    };
    for (const Pixel color : {Pixel{30, 60, 200, 255}, Pixel{250, 200, 20, 140}, Pixel{200, 10, 10, 1},
                              Pixel{0, 250, 0, 0}, Pixel{9, 99, 199, 254}}) {
        for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
            const ScopedSimdLevel pin(level);
            for (const size_t width : {Pixels, size_t{7}, size_t{1}}) {
                SCOPED_TRACE(testing::Message() << "colour alpha " << int(color[3]) << " width " << width << " level "
                                                << static_cast<int>(level));
                std::vector<uint8_t> rows = backdrop;
                BlendOps::BlendColorRows(rows, Stride, coverage, CoverageStride, width, Rows, color);
                ASSERT_EQ(rows, expect(color, width, Rows, true));
                std::vector<uint8_t> run = backdrop;
                BlendOps::BlendColorRun(std::span(run).first(width * 4), color);
                ASSERT_EQ(run, expect(color, width, 1, false));
            }
        }
    }
    std::vector<uint8_t> rows = backdrop;
    EXPECT_THROW(BlendOps::BlendColorRows(rows, Stride, coverage, CoverageStride, Pixels, Rows + 1, Pixel{1, 2, 3, 4}),
                 ArgumentError);
    EXPECT_THROW(BlendOps::BlendColorRows(rows, Stride, std::span(coverage).first(CoverageStride * 2), CoverageStride,
                                          Pixels, Rows, Pixel{1, 2, 3, 4}),
                 ArgumentError);
    EXPECT_EQ(rows, backdrop);
}

// Type's edges mixed at gamma 1.45, against layer_effects.psd's merged image:
// its blue colour overlay (0, 51, 153) over a grey of 129, at the text's
// stored alphas 128 and 64, reads (80, 95, 141) and (106, 113, 135), where a
// plain mix gives (64, 90, 141) and (97, 109, 135). Sources that cover their
// pixel wholly or not at all, and the weights, act as in plain Normal; at
// gamma 1 the row is the plain one.
TEST(BlendOps, GammaRowMixesPartlyCoveredPixelsAsTypeEdgesShow) {
    const struct {
        Pixel Backdrop, Source;
        float Weight;
        Pixel Expected;
    } cases[] = {
        {{129, 129, 129, 255}, {0, 51, 153, 128}, 1.0f, {80, 95, 141, 255}},
        {{129, 129, 129, 255}, {0, 51, 153, 64}, 1.0f, {106, 113, 135, 255}},
        {{129, 129, 129, 255}, {0, 51, 153, 255}, 0.5f, {80, 95, 141, 255}},
        {{129, 129, 129, 255}, {0, 51, 153, 255}, 1.0f, {0, 51, 153, 255}},
        {{129, 129, 129, 255}, {0, 51, 153, 0}, 1.0f, {129, 129, 129, 255}},
        {{200, 10, 30, 0}, {0, 51, 153, 128}, 1.0f, {0, 51, 153, 128}},
    };
    for (const auto& c : cases) {
        Pixel out = c.Backdrop;
        const float weight[] = {c.Weight};
        BlendOps::BlendNormalRowWithGamma(out, c.Source, 1.45f, 1.0f, weight);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[k], c.Expected[k], 1) << "channel " << k << " of source alpha " << int(c.Source[3]);
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> backdrop(4 * 512), source(4 * 512);
    for (auto& v : backdrop) v = static_cast<uint8_t>(byte(rng));
    for (auto& v : source) v = static_cast<uint8_t>(byte(rng));
    std::vector<uint8_t> plain = backdrop, gamma = backdrop;
    BlendOps::BlendRowSkippingTransparent(plain, source, Normal, nullptr, 0.8f);
    BlendOps::BlendNormalRowWithGamma(gamma, source, 1.0f, 0.8f);
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_NEAR(plain[i], gamma[i], 1) << "byte " << i;
    std::vector<uint8_t> row(8);
    EXPECT_THROW(BlendOps::BlendNormalRowWithGamma(row, std::span(source).first(7), 1.45f, 1.0f), ArgumentError);
}

// Every byte value in every channel of the backdrop and the source, over
// opaque and translucent backdrops: the row blend's eight-at-a-time
// arithmetic gives each pixel exactly what the single-pixel blend gives.
TEST(BlendOps, RowBlendMatchesPixelByPixelForEveryByteValue) {
    constexpr size_t Pixels = 256 * 8;
    std::vector<uint8_t> source(Pixels * 4), opaque(Pixels * 4), translucent(Pixels * 4);
    std::vector<float> weights(Pixels);
    for (size_t p = 0; p < Pixels; ++p) {
        for (size_t c = 0; c < 4; ++c) {
            source[p * 4 + c] = static_cast<uint8_t>(p + 67 * c);
            translucent[p * 4 + c] = static_cast<uint8_t>(p * 5 + 31 * c + p / 256);
        }
        std::copy_n(translucent.begin() + static_cast<std::ptrdiff_t>(p * 4), 3,
                    opaque.begin() + static_cast<std::ptrdiff_t>(p * 4));
        opaque[p * 4 + 3] = 255;
        weights[p] = static_cast<float>(p % 256) / 255.0f;
    }
    for (BlendMode mode : {Normal, Multiply, SoftLight, Divide}) {
        for (const std::vector<uint8_t>* backdrop : {&opaque, &translucent}) {
            for (bool weighted : {false, true}) {
                for (float opacity : {1.0f, 0.45f}) {
                    std::vector<uint8_t> expected = *backdrop;
                    for (size_t p = 0; p < Pixels; ++p) {
                        if (source[p * 4 + 3] == 0) continue;
                        BlendOps::BlendPixelsInto(
                            std::span(*backdrop).subspan(p * 4, 4), std::span(source).subspan(p * 4, 4), mode, nullptr,
                            weighted ? weights[p] : opacity, std::span(expected).subspan(p * 4, 4));
                    }
                    std::vector<uint8_t> actual = *backdrop;
                    BlendOps::BlendRowSkippingTransparent(
                        actual, source, mode, nullptr, opacity,
                        weighted ? std::span<const float>(weights) : std::span<const float>());
                    ASSERT_EQ(actual, expected) << static_cast<int>(mode) << (backdrop == &opaque ? " opaque" : "")
                                                << (weighted ? " weighted " : " ") << opacity;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zamo
