/*
 * Checks the drawing of an RGBA image into a four-cornered area of a target buffer, from exact
 * copies through scaling, clipping and blending to perspective. RenderQuad takes the corners in
 * the order top left, top right, bottom right, bottom left, followed by the target size. The
 * homography solver and the rounding helper are also tested on their own, so a wrong pixel can be
 * traced to geometry or to quantization.
 */
#include <gtest/gtest.h>

#include <random>

#include "composite/SmartObjectRenderer.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using namespace SmartObjectRenderer;

// The same seed gives the same image. About a quarter of the pixels get alpha 0 but keep random
// colour, which lets a test see whether hidden colour leaks into the target.
std::vector<uint8_t> RandomImage(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < px.size(); i += 4) {
        for (int c = 0; c < 3; ++c) px[i + static_cast<size_t>(c)] = static_cast<uint8_t>(rng());
        px[i + 3] = (rng() % 4 == 0) ? 0 : static_cast<uint8_t>(1 + rng() % 255);
    }
    return px;
}

TEST(SmartObjectRenderer, IdentityQuadReproducesTheSource) {
    const int w = 7, h = 5;
    auto src = RandomImage(w, h, 3);
    std::vector<uint8_t> dst(src.size(), 0);
    RenderQuad(src, w, h, dst, 0, 0, w, 0, w, h, 0, h, w, h);
    for (size_t i = 0; i < src.size(); i += 4) {
        // The target began as zeros, so a transparent source pixel must leave both its alpha and
        // its colour at 0.
        if (src[i + 3] == 0) {
            EXPECT_EQ(dst[i + 3], 0) << i;
            EXPECT_EQ(dst[i], 0) << i;
        } else {
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(dst[i + static_cast<size_t>(c)], src[i + static_cast<size_t>(c)]) << i;
        }
    }
}

TEST(SmartObjectRenderer, ScaledAndClippedQuads) {
    // A 2 x 2 opaque red source scaled to the right half of a 4 x 2 target.
    std::vector<uint8_t> red(16);
    for (size_t i = 0; i < 16; i += 4) red[i] = red[i + 3] = 255;
    std::vector<uint8_t> dst(4 * 2 * 4, 0);
    RenderQuad(red, 2, 2, dst, 2, 0, 4, 0, 4, 2, 2, 2, 4, 2);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst[static_cast<size_t>(x) * 4 + 3], x >= 2 ? 255 : 0) << x;

    // Entirely outside the target: nothing drawn.
    std::vector<uint8_t> none(16, 0);
    RenderQuad(red, 2, 2, none, 10, 10, 12, 10, 12, 12, 10, 12, 2, 2);
    EXPECT_EQ(none, std::vector<uint8_t>(16, 0));

    // Partly outside: the visible part only.
    std::vector<uint8_t> part(16, 0);
    // The quad spans -1 to 1 at the source's own scale, so one source pixel lands on target pixel
    // (0, 0). Bytes 7 and 15 are the alphas of (1, 0) and (1, 1), which stay empty.
    RenderQuad(red, 2, 2, part, -1, -1, 1, -1, 1, 1, -1, 1, 2, 2);
    EXPECT_EQ(part[3], 255);
    EXPECT_EQ(part[7], 0);
    EXPECT_EQ(part[15], 0);
}

TEST(SmartObjectRenderer, CompositesOverExistingPixelsAndIgnoresTransparentSources) {
    std::vector<uint8_t> half = {0, 0, 255, 128};
    std::vector<uint8_t> dst = {255, 0, 0, 255};
    RenderQuad(half, 1, 1, dst, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1);
    EXPECT_EQ(dst[3], 255);
    EXPECT_EQ(dst[0], 127);  // (1 * 1 * (1 - 128/255) + 0) = 0.498 -> 127
    // Blue comes from the source alone: 1 * 128/255 over an opaque target gives 128.
    EXPECT_EQ(dst[2], 128);

    std::vector<uint8_t> clear = {10, 20, 30, 0};
    std::vector<uint8_t> kept = {1, 2, 3, 4};
    RenderQuad(clear, 1, 1, kept, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1);
    EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(SmartObjectRenderer, PerspectiveQuadMapsCorners) {
    auto h = SolveTargetToSourceHomography(100, 50, 10, 10, 90, 20, 80, 70, 5, 60);
    auto map = [&](double x, double y) {
        // The ninth coefficient is fixed at 1, so eight values describe the map. Dividing by w is
        // what makes it a perspective map and not an affine one.
        const double w = h[6] * x + h[7] * y + 1;
        return std::pair((h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w);
    };
    struct Corner {
        double x, y, u, v;
    } corners[] = {{10, 10, 0, 0}, {90, 20, 100, 0}, {80, 70, 100, 50}, {5, 60, 0, 50}};
    for (const auto& c : corners) {
        auto [u, v] = map(c.x, c.y);
        EXPECT_NEAR(u, c.u, 1e-9);
        EXPECT_NEAR(v, c.v, 1e-9);
    }
}

TEST(SmartObjectRenderer, Validation) {
    std::vector<uint8_t> src(4, 255), dst(4, 0);
    // Each case breaks one argument. The first two keep 4-byte buffers that do not fit their bad
    // dimensions either, so their messages also show that dimensions are checked before lengths.
    struct Case {
        int sw, sh, tw, th;
        size_t srcLen, dstLen;
        const char* message;
    } cases[] = {
        {0, 1, 1, 1, 4, 4, "Source dimensions must be positive."},
        {1, 1, 1, -1, 4, 4, "Target dimensions must be positive."},
        {1, 1, 1, 1, 3, 4, "Source buffer length does not match source dimensions."},
        {1, 1, 1, 1, 4, 8, "Target buffer length does not match target dimensions."},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> s(c.srcLen), d(c.dstLen);
        try {
            RenderQuad(s, c.sw, c.sh, d, 0, 0, 1, 0, 1, 1, 0, 1, c.tw, c.th);
            FAIL() << c.message;
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    try {
        // All four corners are the point (3, 3), so the quad has no area and the equations for the
        // map have no unique solution.
        RenderQuad(src, 1, 1, dst, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Destination quad is degenerate; no projective map exists.");
    }
}

TEST(SmartObjectRenderer, QuantizeRoundsHalfToEven) {
    // 0.5 goes down to 0 and 1.5 up to 2, the even neighbour both times; rounding halves upward
    // would give 1 for the first.
    EXPECT_EQ(Quantize(0.5 / 255.0), 0);
    EXPECT_EQ(Quantize(1.5 / 255.0), 2);
    EXPECT_EQ(Quantize(-1.0), 0);
    EXPECT_EQ(Quantize(2.0), 255);
    // NaN compares false with both limits, so an ordinary clamp may let it through; the expected
    // result is 0.
    EXPECT_EQ(Quantize(std::nan("")), 0);
}

}  // namespace
}  // namespace zamo
