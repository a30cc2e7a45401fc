/*
 * Checks the drawing operations by painting small canvases and comparing exact pixels. Stroke
 * tests draw straight into a canvas and compare it with dabs placed by hand, while shape, fill and
 * composite tests go through Paint, which carries the pixels into a layer and back and reports
 * whether the layer was marked changed. Flood fill is also compared with a slow pixel-by-pixel
 * fill kept here for the purpose. Expected values are exact bytes, so a change in rounding or in
 * edge coverage shows up as a failure.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BrushTestSupport.h"
#include "brush/DrawOps.h"
#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "document/Layer.h"

namespace zamo {
namespace {

using testing::Canvas;

constexpr Rgba Blue{20, 60, 220, 255};

// Runs drawing operations on a layer holding the canvas's pixels, then takes
// the pixels back. Returns whether the layer was marked changed: Dirty, and
// its effect cache invalidated.
template <typename Draw>
bool Paint(Canvas& canvas, Draw draw) {
    // The layer is built from the canvas's present pixels, so successive Paint calls on one canvas
    // build on each other.
    const std::shared_ptr<Layer> layer =
        Layer::WithPixels("paint", static_cast<uint32_t>(canvas.width), static_cast<uint32_t>(canvas.height),
                          canvas.pixels, LayerType::Raster);
    // Dirty is cleared and the generation noted before drawing, so that a later difference can
    // come only from the draw.
    layer->Dirty = false;
    const uint64_t generation = layer->EffectCache.Generation();
    draw(*layer);
    canvas.pixels = layer->Pixels;
    // The two signals must agree. An operation that sets Dirty but leaves the effect cache alone,
    // or the reverse, fails here in whichever test called it.
    EXPECT_EQ(layer->Dirty, layer->EffectCache.Generation() != generation);
    return layer->Dirty;
}

// An opacity of 0.4 gives a dab alpha of 0.4 x 255 = 102, the value that the stroke tests look
// for.
BrushTip StrokeTip() {
    BrushTip tip;
    tip.Size = 20;
    tip.Opacity = 0.4f;
    tip.Hardness = 0.5f;
    return tip;
}

TEST(DrawOps, BrushStrokeSpreadsDabsEvenlyOverEachSegment) {
    const BrushTip tip = StrokeTip();
    const Rgba dabColour{Blue[0], Blue[1], Blue[2], 102};
    // Draws the dabs one by one at the given x positions, all at y = 20, as the picture a stroke
    // has to reproduce byte for byte.
    const auto expected = [&](std::vector<float> xs) {
        Canvas canvas(60, 40);
        for (float x : xs) DabOps::DrawDab(canvas.Target(), dabColour, false, x, 20, 20, tip.Hardness, 1);
        return canvas.pixels;
    };
    const auto stroke = [&](std::vector<Point3> points) {
        Canvas canvas(60, 40);
        DrawOps::DrawBrushStroke(canvas.Target(), points, Blue, tip, false, {}, std::nullopt);
        return canvas.pixels;
    };
    EXPECT_EQ(stroke({{20, 20, 1}}), expected({20}));
    // A repeated point makes a segment of no length, which must not stamp a second dab over the
    // first; with alpha 102 a double dab would be visibly darker.
    EXPECT_EQ(stroke({{20, 20, 1}, {20, 20, 1}}), expected({20}));
    // A step of 5: two dabs over ten pixels, three evenly over twelve.
    EXPECT_EQ(stroke({{20, 20, 1}, {30, 20, 1}}), expected({20, 25, 30}));
    // 12 / 5 = 2.4 is rounded up to three dabs, 4 pixels apart. The dab at 20 belongs to the first
    // point and is not repeated by the segment.
    EXPECT_EQ(stroke({{20, 20, 1}, {32, 20, 1}}), expected({20, 24, 28, 32}));
}

TEST(DrawOps, BrushStrokeIsCappedAtTheTipOpacity) {
    const BrushTip tip = StrokeTip();
    Canvas canvas(60, 40);
    // One coverage byte per pixel, zero at the start of the stroke. Together with the untouched
    // copy of the pixels in base it lets overlapping dabs be capped.
    std::vector<uint8_t> coverage(60 * 40, 0);
    const std::vector<uint8_t> base = canvas.pixels;
    // The stroke runs out to 40 and back again, so (30, 20) lies under many overlapping dabs.
    // Blended one over another they would climb past 102.
    DrawOps::DrawBrushStroke(canvas.Target(), {{{20, 20, 1}, {40, 20, 1}, {20, 20, 1}}}, Blue, tip, false, coverage,
                             std::span<const uint8_t>(base));
    EXPECT_EQ(canvas.Alpha(30, 20), 102);
}

TEST(DrawOps, BitmapTipsStampTheirMask) {
    BrushTip tip = StrokeTip();
    tip.Style = BrushStyle::Bitmap;
    tip.TipMask = std::vector<uint8_t>(4, 0);
    tip.TipMaskWidth = 2;
    tip.TipMaskHeight = 2;
    Canvas empty(40, 40);
    DrawOps::DrawBrushStroke(empty.Target(), {{{20, 20, 1}}}, Blue, tip, false, {}, std::nullopt);
    EXPECT_TRUE(empty.Blank());
    // The 2 by 2 mask is stretched over the whole tip: at its own size it could not reach (14,
    // 14), which lies 6 pixels from the centre on both axes.
    tip.TipMask.assign(4, 255);
    Canvas full(40, 40);
    DrawOps::DrawBrushStroke(full.Target(), {{{20, 20, 1}}}, Blue, tip, false, {}, std::nullopt);
    EXPECT_EQ(full.Alpha(14, 14), 102);
}

// How many Normal blends of the colour over a transparent pixel give alpha.
int Hits(const Rgba& colour, uint8_t alpha) {
    // Replays the blend from a transparent pixel until the alpha matches, so alpha 0 gives 0 and
    // the colour's own alpha gives 1. It needs a colour faint enough for each further blend to
    // change the alpha; -1 means that no count up to 99 fits.
    uint8_t pixel[4] = {0, 0, 0, 0};
    for (int hits = 0; hits < 100; ++hits) {
        if (pixel[3] == alpha) return hits;
        BlendOps::BlendPixelsInto(pixel, colour, BlendMode::Normal, nullptr, 1, pixel);
    }
    return -1;
}

TEST(DrawOps, LineIsTwoDiscsPerPixelOfLength) {
    // Width 2: each disc covers exactly the pixel it is centred on.
    const Rgba faint{255, 0, 0, 26};
    Canvas canvas(16, 3);
    // The line runs from x = 2 to x = 12. A low alpha of 26 keeps overlapping discs countable,
    // because the alpha is still far from full after several hits.
    Paint(canvas, [&](Layer& layer) { DrawOps::DrawLine(layer, faint, std::nullopt, 2, 1, 12, 1, 2); });
    int discs = 0;
    for (int x = 0; x < 16; ++x) discs += Hits(faint, canvas.Alpha(x, 1));
    // Length 10 at two discs per pixel makes 20 steps, and 21 discs with both ends counted.
    EXPECT_EQ(discs, 21);
    EXPECT_EQ(canvas.Alpha(2, 0), 0);

    Canvas none(16, 3);
    // A line of no length has no discs and leaves the layer unmarked, unlike a brush stroke, which
    // stamps a dab for a single point.
    EXPECT_FALSE(Paint(none, [&](Layer& layer) { DrawOps::DrawLine(layer, faint, std::nullopt, 5, 1, 5, 1, 4); }));
    EXPECT_TRUE(none.Blank());
}

TEST(DrawOps, CircleEdgeIsAOnePixelRamp) {
    Canvas canvas(5, 5);
    Paint(canvas, [&](Layer& layer) { DrawOps::DrawFilledCircle(layer, Blue, std::nullopt, 2, 2, 1); });
    EXPECT_EQ(canvas.Pixel(2, 2), Blue);
    // With radius 1 the ramp runs from distance 0 to distance 1, so the centre is full and the
    // direct neighbours already have no coverage.
    for (auto [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}, {1, 1}, {3, 3}}) EXPECT_EQ(canvas.Alpha(x, y), 0);

    Canvas wide(12, 12);
    Paint(wide, [&](Layer& layer) { DrawOps::DrawFilledCircle(layer, Blue, std::nullopt, 6, 6, 4); });
    // Offset (3, 0) is exactly radius - 1 from the centre, the last distance with full coverage.
    EXPECT_EQ(wide.Alpha(9, 6), 255);
    // Offset (3, 2) lies sqrt(13) - 3 = 0.606 beyond radius - 1: coverage 0.394.
    EXPECT_EQ(wide.Alpha(9, 8), 101);
    // Offset (4, 0) is at the radius itself, where the ramp reaches zero.
    EXPECT_EQ(wide.Alpha(10, 6), 0);

    // A huge disc visits only the rows and columns of the layer.
    Canvas covered(8, 8);
    Paint(covered, [&](Layer& layer) { DrawOps::DrawFilledCircle(layer, Blue, std::nullopt, 4, 4, 1e7f); });
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(covered.Pixel(x, y), Blue);
    }
}

TEST(DrawOps, RectanglesAndEllipsesFillWholePixels) {
    const auto rect = [](float x0, float y0, float x1, float y1) {
        Canvas canvas(6, 6);
        Paint(canvas, [&](Layer& layer) { DrawOps::DrawFilledRect(layer, Blue, std::nullopt, x0, y0, x1, y1); });
        return canvas;
    };
    const Canvas a = rect(0.5f, 0.5f, 2.5f, 2.5f);
    // The corners may come in either order. From 0.5 to 2.5 the pixels 0 to 2 are filled on each
    // axis, and those touched only in part still get the full colour.
    EXPECT_EQ(a.pixels, rect(2.5f, 2.5f, 0.5f, 0.5f).pixels);
    EXPECT_EQ(a.Pixel(0, 0), Blue);
    EXPECT_EQ(a.Pixel(2, 2), Blue);
    EXPECT_EQ(a.Alpha(3, 2), 0);
    EXPECT_EQ(rect(-5, -5, 50, 50).Pixel(5, 5), Blue);

    Canvas canvas(9, 9);
    Paint(canvas, [&](Layer& layer) { DrawOps::DrawFilledEllipse(layer, Blue, std::nullopt, 4, 4, 4, 2); });
    // The result is lopsided because pixels are judged at their centres: column 0 has its centre
    // at 0.5, 3.5 from the middle and inside the radius of 4, while column 8 has its centre at
    // 8.5, 4.5 away and outside.
    EXPECT_EQ(canvas.Pixel(0, 4), Blue);
    EXPECT_EQ(canvas.Pixel(4, 2), Blue);
    EXPECT_EQ(canvas.Alpha(4, 1), 0);
    EXPECT_EQ(canvas.Alpha(8, 4), 0);
    Canvas flat(9, 9);
    // A radius of zero draws nothing, even though the other radius is 3.
    Paint(flat, [&](Layer& layer) { DrawOps::DrawFilledEllipse(layer, Blue, std::nullopt, 4, 4, 0, 3); });
    EXPECT_TRUE(flat.Blank());
}

TEST(DrawOps, ShapesDrawOnlySelectedPixelsAndBlendOver) {
    Canvas canvas(4, 1, {255, 255, 255, 255});
    // The last pixel lies beyond the mask.
    const std::vector<uint8_t> mask{255, 0, 1};
    Paint(canvas, [&](Layer& layer) {
        DrawOps::DrawFilledRect(layer, {0, 0, 0, 128}, std::span<const uint8_t>(mask), 0, 0, 4, 1);
    });
    // Black at alpha 128 leaves 255 x 127 / 255 = 127 of the white. The mask byte 1 gives the same
    // result as 255, so selection is yes or no and not a weight.
    EXPECT_EQ(canvas.Pixel(0, 0), (Rgba{127, 127, 127, 255}));
    EXPECT_EQ(canvas.Pixel(1, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(canvas.Pixel(2, 0), (Rgba{127, 127, 127, 255}));
    EXPECT_EQ(canvas.Pixel(3, 0), (Rgba{255, 255, 255, 255}));
}

TEST(DrawOps, FloodFillOfAUniformLayerFillsItAll) {
    Canvas canvas(300, 200, {10, 10, 10, 255});
    EXPECT_TRUE(Paint(canvas, [&](Layer& layer) { DrawOps::FloodFill(layer, 150, 100, Blue, 0, std::nullopt); }));
    for (int y = 0; y < 200; ++y) {
        // ASSERT stops at the first wrong pixel, where EXPECT could report 60000 of them.
        for (int x = 0; x < 300; ++x) ASSERT_EQ(canvas.Pixel(x, y), Blue) << x << "," << y;
    }
}

TEST(DrawOps, FloodFillDoesNothingWhenThereIsNothingToFill) {
    Canvas canvas(5, 5, {20, 60, 215, 255});
    const std::vector<uint8_t> before = canvas.pixels;
    const std::vector<uint8_t> mask(25, 0);
    // All three calls share one Paint, so a single one that marks the layer is enough to fail the
    // test.
    EXPECT_FALSE(Paint(canvas, [&](Layer& layer) {
        // Already the fill colour within the tolerance.
        DrawOps::FloodFill(layer, 2, 2, Blue, 5, std::nullopt);
        // The start point lies outside the layer. The next call starts inside it, but on a pixel
        // the mask leaves out.
        DrawOps::FloodFill(layer, -1, 2, {0, 0, 0, 0}, 0, std::nullopt);
        DrawOps::FloodFill(layer, 2, 2, {0, 0, 0, 0}, 0, std::span<const uint8_t>(mask));
    }));
    EXPECT_EQ(canvas.pixels, before);
}

TEST(DrawOps, FloodFillComparesWithTheStartColourAcrossEdgesOnly) {
    // Row of 0, 10, 20, 30: tolerance 15 from 0 stops at 20, however close
    // neighbours are.
    Canvas row(4, 1);
    for (int x = 0; x < 4; ++x) row.pixels[x * 4] = static_cast<uint8_t>(x * 10);
    Paint(row, [&](Layer& layer) { DrawOps::FloodFill(layer, 0, 0, Blue, 15, std::nullopt); });
    EXPECT_EQ(row.Pixel(1, 0), Blue);
    EXPECT_EQ(row.Pixel(2, 0)[0], 20);

    // A diagonal join does not connect.
    Canvas diagonal(2, 2, {255, 255, 255, 255});
    // Clears bytes 4 to 11, which are pixels (1, 0) and (0, 1), so that white remains only on the
    // diagonal.
    std::fill_n(diagonal.pixels.begin() + 4, 8, 0);
    Paint(diagonal, [&](Layer& layer) { DrawOps::FloodFill(layer, 0, 0, Blue, 0, std::nullopt); });
    EXPECT_EQ(diagonal.Pixel(0, 0), Blue);
    EXPECT_EQ(diagonal.Pixel(1, 1), (Rgba{255, 255, 255, 255}));
}

// The fill as a stack of single pixels with a visited map, for comparison.
void ReferenceFill(Canvas& canvas, int x, int y, const Rgba& fill, uint8_t tolerance,
                   const std::vector<uint8_t>& mask) {
    // The start colour is copied first because the start pixel is itself overwritten. The start
    // point must be inside the canvas and the mask must cover every pixel, since both are indexed
    // without a check.
    const Rgba target = canvas.Pixel(x, y);
    if (mask[y * canvas.width + x] == 0 || DrawOps::ColorMatch(target, fill, tolerance)) return;
    std::vector<uint8_t> visited(canvas.pixels.size() / 4, 0);
    std::vector<std::pair<int, int>> stack{{x, y}};
    visited[y * canvas.width + x] = 1;
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (!DrawOps::ColorMatch(canvas.Pixel(px, py), target, tolerance) || mask[py * canvas.width + px] == 0) {
            continue;
        }
        std::copy(fill.begin(), fill.end(), canvas.pixels.begin() + (py * canvas.width + px) * 4);
        for (auto [nx, ny] : {std::pair{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
            // The bounds are tested before visited is read, as the index is valid only for a pixel
            // on the canvas.
            if (nx < 0 || ny < 0 || nx >= canvas.width || ny >= canvas.height || visited[ny * canvas.width + nx]) {
                continue;
            }
            // Marking on push rather than on pop keeps a pixel from entering the stack twice.
            visited[ny * canvas.width + nx] = 1;
            stack.push_back({nx, ny});
        }
    }
}

TEST(DrawOps, FloodFillMatchesThePixelByPixelFill) {
    // A fixed seed and plain remainders give the same rounds on every platform; the standard
    // distributions may differ between libraries.
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        Canvas canvas(37, 29);
        for (size_t i = 0; i < canvas.pixels.size(); i += 4) {
            // Levels are 0, 40 or 80 in all four channels. Tolerance 0 joins equal levels only,
            // while 45 joins levels that are 40 apart but not 0 with 80.
            const auto level = static_cast<uint8_t>(random() % 3 * 40);
            std::fill_n(canvas.pixels.begin() + static_cast<std::ptrdiff_t>(i), 4, level);
        }
        std::vector<uint8_t> mask(37 * 29);
        for (uint8_t& m : mask) m = random() % 7 == 0 ? 0 : 255;
        const int x = static_cast<int>(random() % 37);
        const int y = static_cast<int>(random() % 29);
        const auto tolerance = static_cast<uint8_t>(round % 2 == 0 ? 0 : 45);
        // The copy must be taken before either fill runs, so that both start from the same pixels.
        Canvas expected = canvas;
        ReferenceFill(expected, x, y, Blue, tolerance, mask);
        Paint(canvas,
              [&](Layer& layer) { DrawOps::FloodFill(layer, x, y, Blue, tolerance, std::span<const uint8_t>(mask)); });
        ASSERT_EQ(canvas.pixels, expected.pixels) << "round " << round;
    }
}

// A three-pixel stroke in progress: the pixels before the stroke, the layer being updated and the
// stroke's own paint. The layer is initialised from base, so base has to be declared first.
struct Scratch {
    Canvas base{3, 1, {200, 100, 50, 200}};
    Canvas layer = base;
    Canvas scratch{3, 1, {0, 0, 255, 255}};

    // Makes the middle pixel of the stroke half transparent, while its neighbours stay opaque.
    Scratch() { scratch.pixels[4 + 3] = 128; }

    bool Composite(float opacity, bool erase, BlendMode mode) {
        return Paint(layer, [&](Layer& target) {
            // The bounds reach past the 3 by 1 layer and have to be clipped to it.
            DrawOps::CompositeStrokeScratch(target, base.pixels, scratch.pixels, 0, 0, 9, 9, opacity, erase, mode);
        });
    }
};

TEST(DrawOps, CompositingAScratchTwiceGivesTheSamePixelsAsOnce) {
    for (BlendMode mode : {BlendMode::Normal, BlendMode::Multiply}) {
        for (bool erase : {false, true}) {
            Scratch once;
            once.Composite(0.7f, erase, mode);
            Scratch twice;
            twice.Composite(0.7f, erase, mode);
            // The layer is marked changed even though the second pass produces the same pixels.
            // Those stay the same because each pass starts from base and not from the layer's last
            // result.
            EXPECT_TRUE(twice.Composite(0.7f, erase, mode));
            EXPECT_EQ(twice.layer.pixels, once.layer.pixels);
        }
    }
}

TEST(DrawOps, ScratchOpacityModeAndErase) {
    Scratch none;
    none.Composite(0, false, BlendMode::Normal);
    EXPECT_EQ(none.layer.pixels, none.base.pixels);

    Scratch erase;
    // The layer is filled with values unlike base, so the colours expected below can only have
    // come from base.
    erase.layer = Canvas(3, 1, {9, 9, 9, 9});
    erase.Composite(1, true, BlendMode::Normal);
    EXPECT_EQ(erase.layer.Pixel(0, 0), (Rgba{200, 100, 50, 0}));
    // 200 x (1 - 128 / 255) = 99.6, rounded to 100.
    EXPECT_EQ(erase.layer.Pixel(1, 0), (Rgba{200, 100, 50, 100}));

    Scratch normal;
    normal.Composite(1, false, BlendMode::Normal);
    EXPECT_EQ(normal.layer.Pixel(0, 0), (Rgba{0, 0, 255, 255}));

    Scratch multiply;
    multiply.Composite(1, false, BlendMode::Multiply);
    uint8_t expected[4] = {200, 100, 50, 200};
    const uint8_t source[4] = {0, 0, 255, 255};
    // The expected pixel comes from the general blend on the same inputs, so this checks that both
    // paths agree and does not pin the multiply formula.
    BlendOps::BlendPixelsInto(expected, source, BlendMode::Multiply, nullptr, 1, expected);
    EXPECT_EQ(multiply.layer.Pixel(0, 0), (Rgba{expected[0], expected[1], expected[2], expected[3]}));

    Scratch pass;
    // The exception leaves Paint before the pixels are copied back, so the canvas keeps its old
    // contents.
    EXPECT_THROW(pass.Composite(1, false, BlendMode::PassThrough), InvalidOperationError);
}

}  // namespace
}  // namespace zamo
