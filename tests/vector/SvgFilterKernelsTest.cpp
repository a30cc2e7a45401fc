/*
 * Runs the filter kernels on tiny RGBA buffers, four bytes a pixel and row by row, and compares
 * the resulting bytes. The blur, composite, matrix, flood and blend calls overwrite the buffer
 * they get first, while the offset reads one buffer and writes another. A closing table passes bad
 * sizes and counts and checks the message and parameter name of the error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/Errors.h"
#include "vector/SvgFilterKernels.h"

namespace zamo::vector {
namespace {

std::vector<uint8_t> Uniform(int w, int h, std::array<uint8_t, 4> px) {
    std::vector<uint8_t> v(static_cast<size_t>(w * h) * 4);
    for (size_t i = 0; i < v.size(); ++i) v[i] = px[i % 4];
    return v;
}

TEST(SvgFilterKernelsTest, BlurRadiusKeepsTheInteriorOfUniformRegionsAndFadesAtTheBorder) {
    // These agree with three sigma taken to a whole number: 0.6 gives 1 and 30 gives 90. A NaN
    // sigma gives radius 0 instead of spreading into the size.
    EXPECT_EQ(GaussianBlurKernel::Radius(0.2f), 1);
    EXPECT_EQ(GaussianBlurKernel::Radius(NAN), 0);
    EXPECT_EQ(GaussianBlurKernel::Radius(30), 90);
    for (const float sigma : {0.8f, 1.5f, 3.0f, 4.0f}) {
        auto px = Uniform(60, 60, {200, 100, 50, 255});
        GaussianBlurKernel::ApplyCore(px, 60, 60, true, sigma, sigma);
        // Pixel (30, 30) starts at byte 7320 and lies at least 29 pixels from each edge, while
        // three times the largest sigma is 12, so no transparency from outside may reach it.
        const size_t centre = (30 * 60 + 30) * 4;
        EXPECT_EQ(px[centre + 3], 255) << sigma;
        EXPECT_EQ(px[centre], 200) << sigma;
        // Beyond the region is transparent, so the border fades.
        EXPECT_LT(px[3], 255) << sigma;
    }
    auto column = Uniform(1, 5, {0, 0, 0, 255});
    // The gap in the middle row would fill up if anything were blurred down the column. A zero
    // sigma on one axis must leave the bytes alone even though the other is 2, and so must NaN on
    // both.
    column[2 * 4 + 3] = 0;
    const auto before = column;
    GaussianBlurKernel::ApplyCore(column, 1, 5, false, 2, 0);
    EXPECT_EQ(column, before);
    GaussianBlurKernel::ApplyCore(column, 1, 5, false, NAN, NAN);
    EXPECT_EQ(column, before);
}

TEST(SvgFilterKernelsTest, OffsetMovesWholePixelsAndClearsTheRest) {
    // The destination starts as 7s so that a byte the kernel fails to write shows up. The 1 marks
    // pixel (0, 0) and must land on (1, 1), at byte 20.
    std::vector<uint8_t> src = Uniform(4, 2, {9, 9, 9, 255}), dst(src.size(), 7);
    src[0] = 1;
    OffsetKernel::Apply(dst, src, 4, 2, 1, 1);
    EXPECT_EQ(dst[(1 * 4 + 1) * 4], 1);
    EXPECT_EQ(dst[3], 0);
    EXPECT_EQ(dst[(1 * 4 + 0) * 4 + 3], 0);
    // A shift of -4 in a region 4 wide pushes out each column, so what the previous call left must
    // be cleared too.
    OffsetKernel::Apply(dst, src, 4, 2, -4, 0);
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0));
}

TEST(SvgFilterKernelsTest, CompositeOperators) {
    const std::vector<uint8_t> opaque{10, 20, 30, 255}, half{0, 0, 128, 128}, clear{0, 0, 0, 0};
    // Taking dst by value lets the three constants serve several cases, as the kernel writes into
    // its first argument.
    const auto run = [](std::vector<uint8_t> dst, const std::vector<uint8_t>& src, int op, float k2 = 1) {
        CompositeKernel::ApplyCore(dst, src, 1, op, 0, k2, 0, 0, true);
        return dst;
    };
    EXPECT_EQ(run(half, opaque, 0), opaque);
    EXPECT_EQ(run(clear, opaque, 1), clear);
    EXPECT_EQ(run(half, opaque, 99), opaque);
    // The pixels are premultiplied: the backdrop keeps 127/255 of itself, so 30 becomes 15 and the
    // source adds 128 to give 143. An unknown operator such as 99 acts like operator 0.
    EXPECT_EQ(run(opaque, half, 0), (std::vector<uint8_t>{5, 10, 143, 255}));
    EXPECT_EQ(run(clear, half, 2), half);
    EXPECT_EQ(run(opaque, half, 4), (std::vector<uint8_t>{5, 10, 15, 127}));
}

TEST(SvgFilterKernelsTest, ColorMatrixAndFlood) {
    const std::vector<float> identity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    std::vector<uint8_t> px{100, 50, 25, 200, 0, 0, 0, 0};
    ColorMatrixKernel::ApplyCore(px, 2, identity, true);
    EXPECT_EQ(px, (std::vector<uint8_t>{100, 50, 25, 200, 0, 0, 0, 0}));
    std::vector<float> alphaConstant(20, 0);
    // The matrix has rows of five with the constant last, on a scale of 0 to 1. Index 4 sets red
    // to 1 and index 19 sets alpha to 0.5; stored premultiplied, both become 128, even in the
    // pixel that was fully transparent.
    alphaConstant[4] = 1;
    alphaConstant[19] = 0.5f;
    ColorMatrixKernel::ApplyCore(px, 2, alphaConstant, false);
    EXPECT_EQ(px[4], 128);
    EXPECT_EQ(px[7], 128);
    // The four bytes are stored as given, not multiplied by the alpha of 4. With a count of 0 the
    // later call leaves the buffer as it was.
    FloodKernel::ApplyCore(px, 2, 1, 2, 3, 4, true);
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    FloodKernel::ApplyCore(px, 0, 9, 9, 9, 9, true);
    EXPECT_EQ(px[0], 1);
}

TEST(SvgFilterKernelsTest, BlendUnpremultipliesAroundTheStraightBlend) {
    // Half-transparent white over opaque black, premultiplied: normal
    // blending gives mid grey.
    std::vector<uint8_t> backdrop{0, 0, 0, 255};
    BlendKernel::Apply(backdrop, std::vector<uint8_t>{128, 128, 128, 128}, BlendMode::Normal, 1);
    EXPECT_NEAR(backdrop[0], 128, 1);
    EXPECT_EQ(backdrop[3], 255);
}

TEST(SvgFilterKernelsTest, ArgumentErrorsNameTheirParameter) {
    // One pixel against sixteen: a 2 x 2 region needs 16 bytes, so small fails wherever it is
    // paired with such a size. The lambdas hold these by reference and run while they are in
    // scope.
    std::vector<uint8_t> small(4), big(64);
    const std::vector<float> short19(19);
    // An empty param stands for errors that concern two buffers together and name neither.
    const struct {
        std::function<void()> call;
        std::string param, message;
    } cases[] = {
        {[&] { GaussianBlurKernel::ApplyCore(big, 0, 1, true, 1, 1); }, "width", "Region dimensions must be positive."},
        {[&] { GaussianBlurKernel::ApplyCore(small, 2, 2, true, 1, 1); }, "pixels",
         "Buffer is smaller than the region."},
        {[&] { OffsetKernel::Apply(big, small, 2, 2, 0, 0); }, "", "Buffer is smaller than the region."},
        {[&] { FloodKernel::ApplyCore(big, -1, 0, 0, 0, 0, true); }, "count", "Pixel count cannot be negative."},
        {[&] { FloodKernel::ApplyCore(small, 2, 0, 0, 0, 0, true); }, "pixels",
         "Buffer is smaller than the pixel count."},
        {[&] { CompositeKernel::ApplyCore(big, small, 2, 0, 0, 0, 0, 0, true); }, "",
         "Buffer is smaller than the pixel count."},
        {[&] { ColorMatrixKernel::ApplyCore(big, 1, short19, true); }, "matrix",
         "A colour matrix needs 20 coefficients."},
        {[&] { BlendKernel::Apply(big, small, BlendMode::Normal, 1); }, "",
         "Backdrop and source regions must have the same length."},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.ParamName(), c.param) << c.message;
        }
    }
}

}  // namespace
}  // namespace zamo::vector
