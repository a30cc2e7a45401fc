/*
 * Checks the RGBA image operations on images small enough to work out by hand. Image packs pixels
 * into a row-major buffer, an operation turns that into an RgbaImage, and At reads single pixels
 * back by column and row. The pixels A to F share no byte value, so a misplaced pixel or a swapped
 * channel shows. Bad input must raise typed errors, and most cases compare their text and
 * parameter name too.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "io/RgbaImageOps.h"

namespace zamo {
namespace {

using namespace RgbaImageOps;

using Px = std::array<uint8_t, 4>;

// The buffer carries no dimensions; the same six pixels are 3 x 2 only because each call says so.
std::vector<uint8_t> Image(std::initializer_list<Px> pixels) {
    std::vector<uint8_t> out;
    for (const Px& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// In an image 3 wide, (2, 1) starts at byte (1 * 3 + 2) * 4 = 20. The coordinates must lie inside
// the image.
Px At(const RgbaImage& img, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(img.Width) + static_cast<size_t>(x)) * 4;
    return {img.Rgba[i], img.Rgba[i + 1], img.Rgba[i + 2], img.Rgba[i + 3]};
}

const Px A{1, 2, 3, 4}, B{5, 6, 7, 8}, C{9, 10, 11, 12}, D{13, 14, 15, 16}, E{17, 18, 19, 20}, F{21, 22, 23, 24};

TEST(RgbaImageOps, RotationsAndFlips) {
    auto ab = Image({A, B});
    RgbaImage cw = Rotate90Cw(ab, 2, 1);
    EXPECT_EQ(cw.Width, 1);
    EXPECT_EQ(cw.Height, 2);
    EXPECT_EQ(At(cw, 0, 0), A);
    EXPECT_EQ(At(cw, 0, 1), B);
    RgbaImage ccw = Rotate90Ccw(ab, 2, 1);
    EXPECT_EQ(At(ccw, 0, 0), B);
    EXPECT_EQ(At(ccw, 0, 1), A);

    // 3 x 2: A B C / D E F
    auto six = Image({A, B, C, D, E, F});
    RgbaImage r180 = Rotate180(six, 3, 2);
    EXPECT_EQ(At(r180, 0, 0), F);
    EXPECT_EQ(At(r180, 2, 1), A);
    RgbaImage h = FlipHorizontal(six, 3, 2);
    EXPECT_EQ(At(h, 0, 0), C);
    EXPECT_EQ(At(h, 0, 1), F);
    RgbaImage v = FlipVertical(six, 3, 2);
    EXPECT_EQ(At(v, 0, 0), D);
    EXPECT_EQ(At(v, 2, 1), C);
    // Clockwise, source (x, y) moves to (height - 1 - y, x): D from (0, 1) to (0, 0), A from (0,
    // 0) to (1, 0) and F from (2, 1) to (0, 2).
    RgbaImage cw6 = Rotate90Cw(six, 3, 2);
    EXPECT_EQ(cw6.Width, 2);
    EXPECT_EQ(At(cw6, 0, 0), D);
    EXPECT_EQ(At(cw6, 1, 0), A);
    EXPECT_EQ(At(cw6, 0, 2), F);
}

TEST(RgbaImageOps, BufferLengthIsCheckedUpFront) {
    std::vector<uint8_t> shortBuffer(4 * 5);
    // These five share one signature, so the list deduces a single function pointer type. Blur and
    // resize take more arguments and are called separately below.
    for (auto op : {Rotate90Cw, Rotate90Ccw, Rotate180, FlipHorizontal, FlipVertical}) {
        try {
            op(shortBuffer, 3, 2);
            // Reached only when nothing was thrown; FAIL then returns from the whole test.
            FAIL();
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "The RGBA buffer holds 20 bytes but the dimensions need 24.");
            EXPECT_EQ(e.ParamName(), "rgba");
        }
    }
    EXPECT_THROW(GaussianBlur(shortBuffer, 3, 2, 1.0), ArgumentError);
    EXPECT_THROW(Resize(shortBuffer, 3, 2, 6, 4), ArgumentError);
}

TEST(RgbaImageOps, CropBounds) {
    auto six = Image({A, B, C, D, E, F});
    RgbaImage c = Crop(six, 3, 2, 1, 0, 2, 2);  // x + width = image width is inside
    EXPECT_EQ(c.Width, 2);
    EXPECT_EQ(At(c, 0, 0), B);
    EXPECT_EQ(At(c, 1, 1), F);
    // The bad rectangles are, in order: right edge 4 of 3, negative x, zero width, bottom edge 3
    // of 2, negative height. The error names cropWidth even when the height is at fault.
    struct Case {
        int x, y, w, h;
    } bad[] = {{2, 0, 2, 2}, {-1, 0, 1, 1}, {0, 0, 0, 1}, {0, 1, 1, 2}, {0, 0, 1, -1}};
    for (const auto& b : bad) {
        try {
            Crop(six, 3, 2, b.x, b.y, b.w, b.h);
            FAIL();
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_STREQ(e.what(), "The crop rectangle must lie inside the source image.");
            EXPECT_EQ(e.ParamName(), "cropWidth");
        }
    }
}

TEST(RgbaImageOps, ResizeChoosesAreaOrBilinear) {
    auto six = Image({A, B, C, D, E, F});
    RgbaImage same = Resize(six, 3, 2, 3, 2);
    EXPECT_EQ(same.Rgba, six);
    // An unchanged size still gives a new buffer, so editing the result leaves the source alone.
    EXPECT_NE(same.Rgba.data(), six.data());

    // 1 x 1 to 3 x 3: nine copies.
    auto one = Image({{200, 100, 50, 255}});
    RgbaImage up = Resize(one, 1, 1, 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(up, x, y), (Px{200, 100, 50, 255}));

    // Half-transparent red and opaque blue average toward blue, alpha by count.
    auto mix = Image({{255, 0, 0, 128}, {0, 0, 255, 255}});
    RgbaImage down = Resize(mix, 2, 1, 1, 1);
    // Colours are weighted by alpha, 255 * 128 = 32640 for red and 255 * 255 = 65025 for blue,
    // over the alpha sum 383. Alpha is the plain mean, 191.5 rounded up.
    EXPECT_EQ(At(down, 0, 0), (Px{85, 0, 170, 192}));  // (32640 + 191) / 383 and (65025 + 191) / 383
    // Fully transparent pixels give colour 0 and alpha 0.
    auto clear = Image({{255, 255, 255, 0}, {9, 9, 9, 0}});
    // The alpha sum that divides the colours is 0 here, so this case needs an answer of its own.
    EXPECT_EQ(At(Resize(clear, 2, 1, 1, 1), 0, 0), (Px{0, 0, 0, 0}));

    // 4 x 4 to 8 x 2 takes the area path: each widened column covers one source column.
    std::vector<uint8_t> grid;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) grid.insert(grid.end(), {uint8_t(x * 40), uint8_t(y * 40), 0, 255});
    RgbaImage area = Resize(grid, 4, 4, 8, 2);
    // Output row 0 averages source rows 0 and 1, (0 + 40) / 2 = 20, and row 1 averages rows 2 and
    // 3, (80 + 120) / 2 = 100.
    EXPECT_EQ(At(area, 0, 0), (Px{0, 20, 0, 255}));
    EXPECT_EQ(At(area, 1, 0), (Px{0, 20, 0, 255}));
    EXPECT_EQ(At(area, 2, 1), (Px{40, 100, 0, 255}));

    // 2 x 1 to 4 x 1 bilinear: 0, 25, 75, 100 for red 0 -> 100.
    auto ramp = Image({{0, 0, 0, 255}, {100, 0, 0, 255}});
    // Sampling at pixel centres puts the four columns at -0.25, 0.25, 0.75 and 1.25 in the source;
    // the outer two are held at its edges.
    RgbaImage wide = Resize(ramp, 2, 1, 4, 1);
    EXPECT_EQ(At(wide, 0, 0)[0], 0);
    EXPECT_EQ(At(wide, 1, 0)[0], 25);
    EXPECT_EQ(At(wide, 2, 0)[0], 75);
    EXPECT_EQ(At(wide, 3, 0)[0], 100);

    try {
        Resize(six, 3, 2, 0, 2);
        FAIL();
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "Target dimensions must be positive.");
        EXPECT_EQ(e.ParamName(), "targetWidth");
    }
}

TEST(RgbaImageOps, BlurAndUnsharp) {
    // A single bright pixel spreads symmetrically; sigma 0 copies.
    std::vector<uint8_t> dot(5 * 5 * 4, 0);
    for (size_t i = 3; i < dot.size(); i += 4) dot[i] = 255;
    dot[(2 * 5 + 2) * 4] = 255;
    EXPECT_EQ(GaussianBlur(dot, 5, 5, 0).Rgba, dot);
    RgbaImage blurred = GaussianBlur(dot, 5, 5, 0.1);  // radius 1 even for a tiny sigma
    // At sigma 0.1 a neighbour's weight is about e^-50, far too small to change a byte.
    EXPECT_EQ(At(blurred, 2, 2)[0], 255);
    RgbaImage soft = GaussianBlur(dot, 5, 5, 1.0);
    EXPECT_LT(At(soft, 2, 2)[0], 255);
    EXPECT_EQ(At(soft, 1, 2)[0], At(soft, 3, 2)[0]);
    EXPECT_EQ(At(soft, 2, 1)[0], At(soft, 2, 3)[0]);
    // Part of the kernel falls outside the image at a corner, so 255 here shows that edges lose no
    // weight.
    EXPECT_EQ(At(soft, 0, 0)[3], 255);  // a uniform channel stays uniform

    EXPECT_EQ(UnsharpMask(dot, 5, 5, 0).Rgba, dot);
    RgbaImage sharp = UnsharpMask(dot, 5, 5, 1.0);
    EXPECT_EQ(At(sharp, 2, 2)[0], 255);
    // The blur is above the original 0 here, so the difference is negative; without the clamp it
    // could wrap to a bright value.
    EXPECT_EQ(At(sharp, 1, 2)[0], 0);  // pushed below zero and clamped
}

}  // namespace
}  // namespace zamo
