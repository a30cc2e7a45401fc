/*
 * Pins the byte-level results of the helpers behind layer edits: moving and cutting pixel buffers
 * and maps, locking transparency, comparing physical parameters, turning canvas boxes into layer
 * rectangles, choosing how a stroke is painted and drawing gradients. Most cases use buffers small
 * enough to work out by hand, with expected bytes written in full. The last test instead compares
 * two ways through the gradient code with each other, on each SIMD level the processor offers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "core/Errors.h"
#include "core/Simd.h"
#include "engine/GradientTool.h"
#include "engine/LayerPixelOps.h"
#include "engine/StrokeTraits.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// Consecutive values make a misplaced byte visible: byte i holds start + i, wrapping past 255.
Bytes Ramp(size_t n, uint8_t start = 1) {
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

TEST(LayerPixelOpsTest, RepackPlacesTheOldGridAtItsOffset) {
    // A 2 x 2 map moved to (1, 1) of a 3 x 3 one.
    EXPECT_EQ(LayerPixelOps::RepackMapToNewGeometry(Bytes{1, 2, 3, 4}, 2, 2, 3, 3, 1, 1),
              (Bytes{0, 0, 0, 0, 1, 2, 0, 3, 4}));
    // A missing map stays missing; it does not turn into a map of zeros.
    EXPECT_FALSE(LayerPixelOps::RepackMapToNewGeometry(std::nullopt, 2, 2, 3, 3, 1, 1).has_value());
    // Pixels of four bytes; a destination narrower than the shift cuts the
    // columns, shorter than the source drops its rows.
    EXPECT_EQ(LayerPixelOps::RepackRgbaToNewGeometry(Ramp(16), 2, 2, 3, 1, 1, 0),
              (Bytes{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(LayerPixelOps::RepackRgbaToNewGeometry(Ramp(16), 2, 2, 2, 1, 1, 0), (Bytes{0, 0, 0, 0, 1, 2, 3, 4}));
    // A source shorter than its grid gives what it holds.
    EXPECT_EQ(LayerPixelOps::RepackMapToNewGeometry(Bytes{1, 2, 3}, 2, 2, 2, 2, 0, 0), (Bytes{1, 2, 3, 0}));
    // An empty map, unlike a missing one, gives a zeroed grid of the new size.
    EXPECT_EQ(LayerPixelOps::RepackMapToNewGeometry(Bytes{}, 2, 2, 1, 1, 0, 0), (Bytes{0}));
    // 65536 x 8192 pixels of 4 bytes are 2^31 bytes, one more than a signed 32-bit size can hold.
    // The size is refused even though there is nothing to copy.
    EXPECT_THROW(LayerPixelOps::RepackRgbaToNewGeometry({}, 0, 0, 65536, 8192, 0, 0), OverflowError);
}

TEST(LayerPixelOpsTest, ExtractionClipsToTheBuffer) {
    // A 3 x 2 map.
    const Bytes map{1, 2, 3, 4, 5, 6};
    // Rectangles are left, top, right, bottom with the far edges excluded: columns 1 and 2 of both
    // rows.
    EXPECT_EQ(LayerPixelOps::ExtractMapSubRect(map, 3, {1, 0, 3, 2}), (Bytes{2, 3, 5, 6}));
    EXPECT_EQ(LayerPixelOps::ExtractMapSubRect(map, 3, {2, 1, 9, 9}), (Bytes{6}));
    // A rectangle wholly past the last column gives an empty map, which is distinct from the
    // missing one below.
    EXPECT_EQ(LayerPixelOps::ExtractMapSubRect(map, 3, {3, 0, 4, 1}), Bytes{});
    EXPECT_FALSE(LayerPixelOps::ExtractMapSubRect(std::nullopt, 3, {0, 0, 1, 1}).has_value());
    // Pixel (1, 1) of a grid 3 wide starts at byte (1 * 3 + 1) * 4 = 16, and the ramp holds 17
    // there.
    EXPECT_EQ(LayerPixelOps::ExtractSubRect(Ramp(24), 3, {1, 1, 2, 2}), (Bytes{17, 18, 19, 20}));
    // With a width of 0 there are no rows to cut from, so the result is empty.
    EXPECT_EQ(LayerPixelOps::ExtractSubRect(Ramp(24), 0, {0, 0, 1, 1}), Bytes{});
}

TEST(LayerPixelOpsTest, TransparencyLockKeepsCoverage) {
    const Bytes before{10, 20, 30, 0, 10, 20, 30, 128};
    Bytes target{200, 200, 200, 255, 200, 200, 200, 255};
    // A pixel that was fully transparent gets all four old bytes back, colour included. One that
    // had some coverage keeps its new colour and only its alpha returns, here from 255 to 128.
    LayerPixelOps::ApplyTransparencyLock(target, before);
    EXPECT_EQ(target, (Bytes{10, 20, 30, 0, 200, 200, 200, 128}));

    // A 2 x 2 region lock touches only its rectangle, and a rectangle wider
    // than the buffer does not wrap into the next row.
    Bytes wide(16, 255);
    LayerPixelOps::ApplyTransparencyLockRegion(wide, Bytes(16, 0), 2, {1, 0, 5, 1});
    EXPECT_EQ(wide, (Bytes{255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}));
    Bytes shorter(16, 255);
    // The earlier pixels cover only the first row, so the second row has nothing to be restored
    // from and stays as painted.
    LayerPixelOps::ApplyTransparencyLockRegion(shorter, Bytes(8, 0), 2, {0, 0, 2, 2});
    EXPECT_EQ(shorter, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}));
}

TEST(LayerPixelOpsTest, PhysicalParametersCompareExactly) {
    auto layer = Layer::NewTransparent("l", 1, 1);
    layer->ImpastoDepth = 2;
    layer->WetnessUpdatedUnixMs = 77;
    const PhysicalParamsSnapshot a = LayerPixelOps::CapturePhysicalParams(*layer);
    EXPECT_EQ(a.ImpastoDepth, 2);
    // The angle was not set above: 45 is what a new layer starts with.
    EXPECT_EQ(a.ImpastoAngle, 45);
    EXPECT_EQ(a.WetnessUpdatedUnixMs, 77);
    EXPECT_TRUE(LayerPixelOps::PhysicalParamsEqual(a, a));
    PhysicalParamsSnapshot b = a;
    b.WetnessUpdatedUnixMs = 78;
    EXPECT_FALSE(LayerPixelOps::PhysicalParamsEqual(a, b));
    b = a;
    b.DryingHalfLifeSecs = NAN;
    // The comparison is plain floating-point equality, so a snapshot holding NaN differs even from
    // itself.
    EXPECT_FALSE(LayerPixelOps::PhysicalParamsEqual(b, b));
}

TEST(LayerPixelOpsTest, CanvasBoxesBecomeLayerRectangles) {
    auto layer = Layer::NewTransparent("l", 10, 10);
    layer->OffsetX = 5;
    // -3.7 counts as -3, so the box below spans 0.2 + 3 = 3.2 to 2.5 + 3 = 5.5 down, widened to 3
    // and 6. With the full offset the bottom would be 6.2, widened to 7. Across, 1.5 to 3.1
    // becomes 1 to 4.
    layer->OffsetY = -3.7f;
    // Whole pixels outward; the offset counts truncated toward zero.
    EXPECT_EQ(LayerPixelOps::LayerRectOfCanvasBox(*layer, 6.5f, 0.2f, 8.1f, 2.5f), (PixelRect{1, 3, 4, 6}));
    EXPECT_EQ(LayerPixelOps::LayerRectOfCanvasBox(*layer, -100, -100, 100, 100), (PixelRect{0, 0, 10, 10}));
    EXPECT_TRUE(LayerPixelOps::LayerRectOfCanvasBox(*layer, 20, 0, 30, 5).IsEmpty());
    // NaN edges must end as an empty rectangle, since they cannot be turned into pixel indices.
    EXPECT_TRUE(LayerPixelOps::LayerRectOfCanvasBox(*layer, NAN, NAN, NAN, NAN).IsEmpty());
    EXPECT_EQ(LayerPixelOps::WholeLayerRect(*layer), (PixelRect{0, 0, 10, 10}));
}

TEST(StrokeTraitsTest, WhichStrokesUseTheScratch) {
    struct Case {
        const char* Name;
        BrushStyle Style;
        float Opacity, Flow;
        BlendMode Mode;
        float Wetness;
        bool Expected;
    };
    // Reduced opacity, reduced flow or a blend mode other than Normal calls for the scratch.
    // Styles that move paint and tips that deposit wetness stay off it, even when one of those
    // conditions holds.
    const std::vector<Case> cases{
        {"opaque round", BrushStyle::Round, 1, 1, BlendMode::Normal, 0, false},
        {"half opacity", BrushStyle::Round, 0.5f, 1, BlendMode::Normal, 0, true},
        {"low flow", BrushStyle::Round, 1, 0.5f, BlendMode::Normal, 0, true},
        {"opacity above 1 counts as 1", BrushStyle::Round, 3, 1, BlendMode::Normal, 0, false},
        {"blend mode", BrushStyle::Round, 1, 1, BlendMode::Multiply, 0, true},
        {"smudge moves paint", BrushStyle::Smudge, 0.5f, 1, BlendMode::Normal, 0, false},
        {"watercolor moves paint", BrushStyle::Watercolor, 0.5f, 1, BlendMode::Multiply, 0, false},
        {"wet deposit mixes", BrushStyle::Round, 0.5f, 1, BlendMode::Normal, 0.3f, false},
    };
    for (const Case& c : cases) {
        BrushTip tip;
        tip.Style = c.Style;
        tip.Opacity = c.Opacity;
        tip.Flow = c.Flow;
        tip.BlendMode = c.Mode;
        tip.WetnessDeposit = c.Wetness;
        EXPECT_EQ(StrokeTraits::ShouldUseStrokeScratch(tip), c.Expected) << c.Name;
    }
    // Paint thickness alone also keeps a half-opaque stroke off the scratch.
    BrushTip thick;
    thick.Opacity = 0.5f;
    thick.PaintThickness = 0.2f;
    EXPECT_FALSE(StrokeTraits::ShouldUseStrokeScratch(thick));
}

TEST(StrokeTraitsTest, RadiiAndStyles) {
    BrushTip tip;
    tip.Size = 20;
    EXPECT_EQ(StrokeTraits::BrushDirtyRadius(tip), 38);
    EXPECT_EQ(StrokeTraits::BrushInkRadius(tip), 10);
    tip.Jitter = 1;
    tip.Scatter = 2;
    // Jitter and scatter widen the reach beyond the half size of 10, to 32 in all.
    EXPECT_FLOAT_EQ(StrokeTraits::BrushInkRadius(tip), 10 + 10 + 12);
    tip.Jitter = -1;
    tip.Scatter = 0;
    tip.Style = BrushStyle::Spray;
    // Spray reaches 20 at size 20, twice what the round tip reached, and the negative jitter does
    // not shrink it.
    EXPECT_EQ(StrokeTraits::BrushInkRadius(tip), 20);
    tip.Size = 0.2f;
    // Tiny tips are held at a radius of 1; half of 0.2 would be only 0.1.
    EXPECT_EQ(StrokeTraits::BrushInkRadius(tip), 1);

    // The totals over style values 0 to 39 notice a style entering or leaving one of these groups,
    // even one not named below.
    int specialised = 0, wet = 0, transport = 0;
    for (int s = 0; s <= 39; ++s) {
        specialised += StrokeTraits::IsSpecializedStyle(static_cast<BrushStyle>(s));
        wet += IsWetStyle(static_cast<BrushStyle>(s));
        transport += StrokeTraits::IsTransportStyle(static_cast<BrushStyle>(s));
    }
    EXPECT_EQ(specialised, 12);
    EXPECT_EQ(wet, 6);
    EXPECT_EQ(transport, 7);
    EXPECT_TRUE(StrokeTraits::IsSpecializedStyle(BrushStyle::Charcoal));
    // Watercolor moves paint without counting as wet, so the two groups cannot stand in for each
    // other.
    EXPECT_FALSE(IsWetStyle(BrushStyle::Watercolor));
    EXPECT_TRUE(StrokeTraits::IsTransportStyle(BrushStyle::Watercolor));

    // Only x and y count: 5 for the first leg and 1 for the second, although the third coordinate
    // drops from 1 to 0 there.
    EXPECT_FLOAT_EQ(StrokeTraits::StrokePolylineLength(std::vector<Point3>{{0, 0, 1}, {3, 4, 1}, {3, 5, 0}}), 6);
    EXPECT_EQ(StrokeTraits::StrokePolylineLength(std::vector<Point3>{{1, 1, 1}}), 0);

    BrushTip bitmap;
    bitmap.Style = BrushStyle::Bitmap;
    // A stamp needs both the Bitmap style and a mask: this tip lacks the mask, and the round one
    // further down has the mask but not the style.
    EXPECT_FALSE(StrokeTraits::BrushBitmapStamp(bitmap).has_value());
    bitmap.TipMask = Bytes(4, 255);
    bitmap.TipMaskWidth = 2;
    bitmap.TipMaskHeight = 2;
    EXPECT_FALSE(StrokeTraits::BrushBitmapStamp(bitmap).value_or(Bytes{}).empty());
    bitmap.Style = BrushStyle::Round;
    EXPECT_FALSE(StrokeTraits::BrushBitmapStamp(bitmap).has_value());
}

TEST(GradientToolTest, LinearAndRadialRamps) {
    // 10 x 1 black to white, linear over the whole width: pixel centres give
    // t = 0.05, 0.15, ...
    Bytes pixels(40, 0);
    GradientTool::ApplyGradient(pixels, 10, 1, false, {0, 0, 0, 255}, {255, 255, 255, 255}, 0, 0, 10, 0, 1,
                                std::nullopt);
    // 0.05 * 255 = 12.75 rounds to 13, 0.15 * 255 = 38.25 to 38, and the last pixel's 0.95 * 255 =
    // 242.25 to 242.
    EXPECT_EQ(pixels[0], 13);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[4], 38);
    EXPECT_EQ(pixels[36], 242);

    // Opacity mixes with what was there, alpha included; the mask only gates.
    Bytes half(8, 100);
    GradientTool::ApplyGradient(half, 2, 1, false, {200, 200, 200, 200}, {200, 200, 200, 200}, 0, 0, 1, 0, 0.5f,
                                Bytes{0, 1});
    // The first pixel is gated by 0. The second goes halfway from 100 to 200, and its mask value
    // of 1 lets the gradient through as fully as 255 would.
    EXPECT_EQ(half, (Bytes{100, 100, 100, 100, 150, 150, 150, 150}));

    // Radial: the distance from the start over the length.
    Bytes radial(12, 0);
    GradientTool::ApplyGradient(radial, 3, 1, true, {0, 0, 0, 0}, {100, 100, 100, 100}, 0.5f, 0.5f, 2.5f, 0.5f, 1,
                                std::nullopt);
    // Centres at 0.5, 1.5 and 2.5 lie 0, 1 and 2 from the start over a length of 2, so t is 0, 0.5
    // and 1.
    EXPECT_EQ(radial[0], 0);
    EXPECT_EQ(radial[4], 50);
    EXPECT_EQ(radial[8], 100);

    // Degenerate gradients and buffers of another size change nothing.
    Bytes untouched(8, 7);
    // A length of 0.005 is too short to give a direction. The call after it claims 3 pixels, 12
    // bytes, for a buffer of 8.
    GradientTool::ApplyGradient(untouched, 2, 1, false, {0, 0, 0, 0}, {9, 9, 9, 9}, 0, 0, 0.005f, 0, 1, std::nullopt);
    GradientTool::ApplyGradient(untouched, 3, 1, false, {0, 0, 0, 0}, {9, 9, 9, 9}, 0, 0, 5, 0, 1, std::nullopt);
    EXPECT_EQ(untouched, Bytes(8, 7));
}

// Whole rows go eight pixels at a time, a pixel the mask gates and its
// neighbours one at a time: split by a mask of every other column, the same
// gradient drawn in two passes takes the one-pixel path everywhere and must
// give the bytes the eight-pixel path gives.
TEST(GradientToolTest, EightPixelsAtOnceGiveTheBytesOfOneAtATime) {
    // 37 columns are four groups of eight and five left over, so each full row also exercises the
    // remainder.
    constexpr uint32_t w = 37, h = 9;
    Bytes canvas(size_t{w} * h * 4);
    for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = static_cast<uint8_t>(i * 67 + i / 13);
    // Some pixels gated, and a mask that ends before the last row.
    Bytes gate(size_t{w} * h, 255);
    for (size_t i = 0; i < gate.size(); i += 11) gate[i] = 0;
    // Covers eight rows and five pixels of the ninth; the other 32 pixels lie beyond the mask's
    // end.
    const Bytes shortGate(size_t{w} * (h - 1) + 5, 255);
    struct Ends {
        float X0, Y0, X1, Y1;
    };
    // A slanted gradient inside the canvas, one whose ends lie outside it, and one only 0.75 long,
    // which leaves many pixels beyond its ends.
    const Ends ends[] = {{3.25f, 1.5f, 30.75f, 7.125f}, {-12, 20, 50, -3}, {18.5f, 4.5f, 19.25f, 4.5f}};
    const std::optional<Bytes> masks[] = {std::nullopt, gate, shortGate};
    for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2}) {
        // The AVX2 round is skipped on a processor without it; the level pinned below lasts for
        // one round of the loop.
        if (level == SimdLevel::Avx2 && DetectedSimdLevel() != SimdLevel::Avx2) continue;
        const ScopedSimdLevel pinned(level);
        for (const bool radial : {false, true})
            for (const float opacity : {1.0f, 0.37f, 0.0f})
                for (const Ends& e : ends)
                    for (const auto& mask : masks) {
                        SCOPED_TRACE(testing::Message()
                                     << "avx2 " << (level == SimdLevel::Avx2) << " radial " << radial << " opacity "
                                     << opacity << " from " << e.X0 << " masked " << mask.has_value());
                        const auto draw = [&](Bytes& pixels, std::optional<std::span<const uint8_t>> m) {
                            GradientTool::ApplyGradient(pixels, w, h, radial, {250, 10, 128, 255}, {3, 240, 77, 20},
                                                        e.X0, e.Y0, e.X1, e.Y1, opacity, m);
                        };
                        Bytes octets = canvas;
                        draw(octets, mask ? std::optional<std::span<const uint8_t>>(*mask) : std::nullopt);
                        Bytes single = canvas;
                        // The passes take even and then odd columns, so no pixel is blended twice,
                        // which at partial opacity would change its bytes. The loop runs over the
                        // mask's own length, so a short mask stays short in both passes.
                        for (const uint32_t parity : {0u, 1u}) {
                            Bytes columns = mask.value_or(Bytes(size_t{w} * h, 255));
                            for (size_t i = 0; i < columns.size(); ++i)
                                if (i % w % 2 != parity) columns[i] = 0;
                            draw(single, columns);
                        }
                        EXPECT_EQ(octets, single);
                        // Two equally wrong results would pass the comparison, so at zero opacity
                        // the canvas itself is the reference.
                        if (opacity == 0.0f) {
                            EXPECT_EQ(octets, canvas);
                        }
                    }
    }
}

}  // namespace
}  // namespace zamo
