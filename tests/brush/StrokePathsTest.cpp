// The stroke pipeline's hand-over to the brush styles: the per-style
// dispatcher, and the bristle, hairy and wet-paint paths.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "BrushTestSupport.h"
#include "brush/Brng.h"
#include "brush/BrushStyles.h"
#include "brush/ColorVary.h"
#include "brush/HairyBrush.h"
#include "brush/SprayBrush.h"
#include "brush/StrokeOps.h"
#include "brush/WetPaint.h"
#include "core/Numerics.h"

namespace zamo {
namespace {

using namespace BrushStyles;
using StrokeOps::StrokeSettings;
using testing::Canvas;
using testing::CountingRng;

constexpr Rgba Paint{40, 160, 90, 230};
constexpr Rgba Ground{200, 120, 60, 255};

// A canvas with its left half painted, so mixing styles have paint to take.
Canvas HalfPainted(int32_t side = 80) {
    // At the default side the painted part ends at x = 40. Dabs placed near the middle therefore
    // touch both paint and blank canvas.
    Canvas canvas(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side / 2; ++x) {
            std::copy(Ground.begin(), Ground.end(), canvas.pixels.begin() + (y * side + x) * 4);
        }
    }
    return canvas;
}

template <typename Draw>
Canvas Seeded(Draw draw) {
    Canvas canvas = HalfPainted();
    CountingRng rng(21);
    // The colour walk lives outside the generator and survives from one run to the next. Without
    // clearing it, the second of two compared runs would start from the colours the first one
    // left, even with the same seed.
    ColorVary::Walk().clear();
    Brng::Scoped(rng, [&](IRng& current) { draw(canvas.Target(), current); });
    return canvas;
}

// Each direct call has to take its random numbers in the same order as the dispatcher, or the
// pixels differ even when all values were passed on correctly.
struct DispatchCase {
    BrushStyle style;
    // The renderer called directly with the dab's values below.
    std::function<void(const DabTarget&, IRng&, SketchTrail&)> direct;
};

TEST(StrokePaths, EveryProceduralStyleGetsTheDabsOwnValues) {
    // The dab: size 30 at pressure 0.8 and opacity 0.9, hardness 0.6, angle
    // 0.4, roundness 0.7, density 1.3, spray 120 dots of 3 px, per-dab
    // colour variation 0.5.
    const float x = 40.5f, y = 39.25f, size = 30, p = 0.8f, o = 0.9f, h = 0.6f, a = 0.4f, r = 0.7f, k = 1.3f;
    const float amount = 0.5f;
    // Called once per dab, before the renderer makes any draws of its own. The dispatcher's
    // per-dab variation has to happen at that same point.
    const auto varied = [&](IRng& rng) { return ColorVary::VaryColorHsl(Paint, rng, amount); };
    const DispatchCase cases[] = {
        {BrushStyle::Square,
         [&](auto& t, IRng& g, auto&) { DrawSquareBrush(t, varied(g), false, x, y, size, p, o, h); }},
        {BrushStyle::Star,
         [&](auto& t, IRng& g, auto&) { DrawStarBrush(t, varied(g), false, x, y, size, p, o, h, a, r, k); }},
        {BrushStyle::Spray,
         [&](auto& t, IRng& g, auto&) {
             // The density of 120 is not the number of dots. DotCount turns it into one for the
             // dab's size, and the dispatcher must do the same conversion.
             SprayBrush::DrawSprayBrush(t, SprayBrush::DotCount(120, size), varied(g), false, x, y, size, 3, p, o, h);
         }},
        {BrushStyle::Oil,
         [&](auto& t, IRng& g, auto&) { DrawOilBrushOriented(t, varied(g), false, x, y, size, p, o, a); }},
        {BrushStyle::Charcoal,
         [&](auto& t, IRng& g, auto&) { DrawCharcoalBrush(t, varied(g), false, x, y, size, p, o, h, a); }},
        {BrushStyle::Leaf,
         [&](auto& t, IRng& g, auto&) { DrawLeafBrush(t, varied(g), false, x, y, size, p, o, amount, k, true); }},
        {BrushStyle::Rock, [&](auto& t, IRng& g, auto&) { DrawRockBrush(t, varied(g), false, x, y, size, p, o, h); }},
        {BrushStyle::Meadow,
         [&](auto& t, IRng& g, auto&) { DrawMeadowBrush(t, varied(g), false, x, y, size, p, o, amount, k, true); }},
        {BrushStyle::Wood, [&](auto& t, IRng& g, auto&) { DrawWoodBrush(t, varied(g), false, x, y, size, p, o, a); }},
        {BrushStyle::Watercolor,
         [&](auto& t, IRng& g, auto&) {
             // The colour is varied in a statement of its own because the renderer goes on drawing
             // from the same generator. The order decides which numbers each of them gets.
             const Rgba c = varied(g);
             DrawWatercolorBrushWithRng(t, c, false, x, y, size, p, o, h, k, g);
         }},
        {BrushStyle::Sketch,
         [&](auto& t, IRng& g, SketchTrail& trail) {
             DrawSketchBrush(t, varied(g), false, trail, x, y, size, p, o, h);
         }},
        {BrushStyle::Hatch,
         [&](auto& t, IRng& g, auto&) { DrawHatchBrush(t, varied(g), false, x, y, size, p, o, h, a); }},
        {BrushStyle::Glow, [&](auto& t, IRng& g, auto&) { DrawGlowBrush(t, varied(g), false, x, y, size, p, o); }},
        {BrushStyle::Crayon,
         [&](auto& t, IRng& g, auto&) { DrawCrayonBrush(t, varied(g), false, x, y, size, p, o, h); }},
        {BrushStyle::WetPaint,
         [&](auto& t, IRng& g, auto&) { DrawWetpaintBrush(t, varied(g), false, x, y, size, p, o, h); }},
        {BrushStyle::Clouds,
         [&](auto& t, IRng& g, auto&) { DrawCloudsBrush(t, varied(g), false, x, y, size, p, o, h); }},
        {BrushStyle::Dirt,
         [&](auto& t, IRng& g, auto&) { DrawDirtBrush(t, varied(g), false, x, y, size, p, o, amount, k, true); }},
        {BrushStyle::Tree, [&](auto& t, IRng& g, auto&) { DrawTreeBrush(t, varied(g), false, x, y, size, p, o, h); }},
        {BrushStyle::Bristle,
         [&](auto& t, IRng& g, auto&) { DrawBristleBrushOriented(t, varied(g), false, x, y, size, p, o, a); }},
        {BrushStyle::Mixer, [&](auto& t, IRng& g, auto&) { DrawMixerBrush(t, varied(g), false, x, y, size, p, o, h); }},
        {BrushStyle::Blender,
         [&](auto& t, IRng& g, auto&) {
             // The blender takes no colour, but the variation is drawn anyway, so the generator
             // stands where it does for the other styles when their renderer starts.
             varied(g);
             DrawBlenderBrush(t, x, y, size, p, o);
         }},
        {BrushStyle::DryBrush,
         [&](auto& t, IRng& g, auto&) { DrawDryBrush(t, varied(g), false, x, y, size, p, o, h, a, k); }},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        // Both trails start with the same earlier point, so a sketch dab has something to connect
        // to. They are separate copies because each run may add to its own.
        SketchTrail viaDispatcher{{20, 30}};
        SketchTrail direct = viaDispatcher;
        // The generator parameter is left unnamed because the dispatcher isn't handed one; it uses
        // the generator that Brng::Scoped has installed.
        const Canvas dispatched = Seeded([&](const DabTarget& t, IRng&) {
            StrokeOps::StyleDab dab;
            dab.Target = t;
            dab.Colour = Paint;
            dab.Style = c.style;
            dab.X = x;
            dab.Y = y;
            dab.Size = size;
            dab.Pressure = p;
            dab.Opacity = o;
            dab.Hardness = h;
            dab.Angle = a;
            dab.Roundness = r;
            dab.Density = k;
            dab.SprayDensity = 120;
            dab.SprayParticleSize = 3;
            dab.SketchTrail = &viaDispatcher;
            dab.PerDabVariation = true;
            dab.ColorAmount = amount;
            StrokeOps::DrawBrushStyleDab(dab);
        });
        const Canvas expected = Seeded([&](const DabTarget& t, IRng& g) { c.direct(t, g, direct); });
        // If a renderer painted nothing here, two untouched canvases would compare equal and the
        // case would prove nothing.
        EXPECT_NE(expected.pixels, HalfPainted().pixels);
        EXPECT_EQ(dispatched.pixels, expected.pixels);
        // The sketch style must extend the trail just as the direct call does. For the other
        // styles the direct call never touches it, so the dispatcher may not either.
        EXPECT_EQ(viaDispatcher, direct);
    }
}

StrokeSettings Context(Canvas& canvas, const BrushTip& tip, const std::vector<Point3>& points) {
    return testing::StrokeOver(canvas, tip, points, Paint);
}

TEST(StrokePaths, BristleStrokesAreSegmentsAfterAnImprintAlongTheFirstOne) {
    BrushTip tip;
    tip.Style = BrushStyle::Bristle;
    tip.Size = 24;
    tip.Opacity = 0.8f;
    // Deliberately far from the path's direction, so the test can tell which of the two angles the
    // first imprint uses.
    tip.Angle = 1.0f;
    const std::vector<Point3> points{{10, 40, 1.0f}, {40, 30, 0.6f}, {70, 50, 0.8f}};
    Canvas stroke(80, 80), expected(80, 80);
    StrokeOps::DrawSpecializedStroke(Context(stroke, tip, points));
    // The imprint takes the first point's pressure and the direction of the first segment, from
    // (10, 40) to (40, 30), which is about -0.32 radians instead of the tip's 1.0. It has to come
    // before the segments, since they are painted over it.
    DrawBristleBrushOriented(expected.Target(), Paint, false, 10, 40, 24, 1.0f, 0.8f, std::atan2(-10.0f, 30.0f));
    // With the mean pressure of each segment's ends.
    DrawBristleSegment(expected.Target(), Paint, false, 10, 40, 40, 30, 24, (1.0f + 0.6f) * 0.5f, 0.8f);
    DrawBristleSegment(expected.Target(), Paint, false, 40, 30, 70, 50, 24, (0.6f + 0.8f) * 0.5f, 0.8f);
    EXPECT_EQ(stroke.pixels, expected.pixels);

    // A single point is one imprint at the tip's angle.
    Canvas point(80, 80), imprint(80, 80);
    const std::vector<Point3> single{{40, 40, 0.9f}};
    StrokeOps::DrawSpecializedStroke(Context(point, tip, single));
    // A lone point has no direction to follow, so the tip's own angle applies.
    DrawBristleBrushOriented(imprint.Target(), Paint, false, 40, 40, 24, 0.9f, 0.8f, 1.0f);
    EXPECT_EQ(point.pixels, imprint.pixels);
}

TEST(StrokePaths, HairyStrokesShareOneSeedAndRunDry) {
    BrushTip tip;
    tip.Style = BrushStyle::FlatBrush;
    tip.Size = 16;
    tip.Hardness = 1;
    tip.DepletionRate = 1;
    tip.DrawingAngle = true;
    const std::vector<Point3> points{{10, 40, 1}, {40, 30, 0.8f}, {70, 50, 0.9f}};
    // Shifts bind tighter than the exclusive or, so this packs red, green and blue into the low 24
    // bits and mixes in the bits of the size above them. The size is widened to 64 bits first, or
    // the shift would push most of it out. Paint's alpha takes no part. The seed depends only on
    // colour and size, so all segments of a stroke share it.
    const uint64_t seed = 40u ^ 160u << 8 ^ 90u << 16 ^ static_cast<uint64_t>(FloatBits(16.0f)) << 24;
    for (const bool first : {true, false}) {
        Canvas stroke(80, 80), expected(80, 80);
        StrokeSettings c = Context(stroke, tip, points);
        c.DrawFirstPoint = first;
        StrokeOps::DrawSpecializedStroke(c);
        // The load runs through the whole stroke. Each segment starts with what the one before
        // left, and it never falls below zero.
        float load = 1;
        const auto segment = [&](const Point3& a, const Point3& b) {
            // The pressure is that of the segment's end point, unlike bristle segments, which take
            // the mean of both ends.
            const auto used = HairyBrush::DrawHairySegment(expected.Target(), Paint, seed, false, a.X, a.Y, b.X, b.Y,
                                                           16, b.Pressure, 1, 1, 0, load, 1, true);
            load = std::max(0.0f, load - used.PaintUsed);
        };
        // The first point is drawn as a segment of no length, and it uses paint like any other. It
        // must therefore run before the real segments, or their load would be off.
        if (first) segment(points[0], points[0]);
        segment(points[0], points[1]);
        segment(points[1], points[2]);
        // Confirms that paint was really used up, so the pixel comparison depends on passing the
        // load along.
        EXPECT_LT(load, 1.0f);
        EXPECT_EQ(stroke.pixels, expected.pixels) << first;
    }
}

// A pose that overrides the pen's pressure holds on the paths that draw
// whole segments as on the dab path: a stroke at the pen's full pressure
// paints as the pen pressing at the pose's would. The bristle, hairy and wet
// paths took the pen's pressure whatever the pose said.
TEST(StrokePaths, APosesPressureStandsInForThePensOnEveryPath) {
    // One tip for each way a stroke can be painted. These are functions rather than finished tips,
    // so the pen and the posed brush are each built from scratch.
    const std::pair<const char*, BrushTip (*)()> cases[] = {
        {"bristle",
         [] {
             BrushTip t;
             t.Style = BrushStyle::Bristle;
             t.Size = 24;
             return t;
         }},
        {"hairy",
         [] {
             BrushTip t;
             t.Style = BrushStyle::FlatBrush;
             t.Size = 16;
             return t;
         }},
        {"wet",
         [] {
             BrushTip t;
             t.Style = BrushStyle::WetPaint;
             t.Size = 20;
             t.WetnessDeposit = 0.5f;
             return t;
         }},
        {"dabs",
         [] {
             BrushTip t;
             t.Size = 20;
             return t;
         }},
    };
    // The stroke over a half-painted canvas, its random draws seeded.
    const auto stroke = [](const BrushTip& tip, float pressure) {
        // The pressure is the same at all three points, so bristle means and hairy end pressures
        // come out at that same value.
        const std::vector<Point3> points{{10, 40, pressure}, {40, 30, pressure}, {70, 50, pressure}};
        Canvas canvas = HalfPainted();
        CountingRng rng(21);
        // Clearing the colour walk and reseeding make the strokes comparable; after that only
        // pressure and pose can make them differ.
        ColorVary::Walk().clear();
        // The wetness map and the wet brush are new for each stroke. Keeping them would let a
        // later stroke begin with a partly used brush.
        std::vector<uint8_t> wetness;
        std::optional<WetPaintState> wet;
        StrokeOps::StrokeState state;
        state.WetnessMap = &wetness;
        state.WetState = &wet;
        Brng::Scoped(rng, [&](IRng&) { StrokeOps::DrawSpecializedStroke(Context(canvas, tip, points), state); });
        return canvas.pixels;
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const BrushTip pen = make();
        BrushTip posed = make();
        BrushPose pose;
        // Both switches are set: one turns the pose on, the other lets it replace the pressure.
        pose.Enabled = pose.OverridePressure = true;
        pose.Pressure = 0.3f;
        posed.Pose = std::make_shared<const BrushPose>(pose);
        const std::vector<uint8_t> light = stroke(pen, 0.3f);
        EXPECT_NE(light, stroke(pen, 1.0f)) << "the pressure shows";
        EXPECT_EQ(stroke(posed, 1.0f), light);
        // Repeating the check at 0.6 shows that the pose replaces the pen's pressure instead of
        // scaling it. Scaling would pass at 1.0 but give 0.6 x 0.3 = 0.18 here.
        EXPECT_EQ(stroke(posed, 0.6f), light);
    }
}

BrushTip WetTip() {
    BrushTip tip;
    tip.Style = BrushStyle::WetPaint;
    tip.Size = 40;
    // Full hardness gives the dab a sharp edge, so single pixels can show where its radius ends.
    tip.Hardness = 1;
    tip.WetnessDeposit = 0.5f;
    return tip;
}

TEST(StrokePaths, WetDabRadiusShrinksWithPressureOnTopOfTheDiameter) {
    // Size 40 at pressure 0.5: diameter 20, wet radius 5.
    Canvas canvas(40, 40);
    // Both start empty. The stroke sizes the map to the canvas, 40 x 40 = 1600 bytes, and creates
    // the wet brush.
    std::vector<uint8_t> wetness;
    std::optional<WetPaintState> state;
    const BrushTip tip = WetTip();
    const std::vector<Point3> press{{20, 20, 0.5f}};
    StrokeSettings c = Context(canvas, tip, press);
    StrokeOps::StrokeState cState;
    cState.WetnessMap = &wetness;
    cState.WetState = &state;
    StrokeOps::DrawSpecializedStroke(c, cState);
    // Pressure counts twice: it halves the diameter from 40 to 20, and then halves the radius of
    // 10 again to 5. Four pixels from the centre is painted, and five pixels away is not.
    EXPECT_GT(canvas.Alpha(24, 20), 0);
    EXPECT_EQ(canvas.Alpha(25, 20), 0);
    EXPECT_EQ(canvas.Alpha(20, 25), 0);
    ASSERT_TRUE(state);
    // round(0.5 x 40 x 0.15) = 3 lanes, raised to 4.
    EXPECT_EQ(state->Lanes.size(), 4u);
    // The new brush takes its wetness from the tip's WetnessDeposit.
    EXPECT_EQ(state->Wetness, 0.5f);
    EXPECT_EQ(wetness.size(), 1600u);
    EXPECT_GT(wetness[20 * 40 + 20], 0);
}

TEST(StrokePaths, WetSegmentsSpaceTheirDabsAndDepleteTheBrush) {
    BrushTip tip = WetTip();
    tip.Size = 10;
    Canvas canvas(60, 30);
    std::vector<uint8_t> wetness;
    std::optional<WetPaintState> state;
    const std::vector<Point3> points{{10, 15, 1}, {30, 15, 1}};
    StrokeSettings c = Context(canvas, tip, points);
    StrokeOps::StrokeState cState;
    cState.WetnessMap = &wetness;
    cState.WetState = &state;
    StrokeOps::DrawSpecializedStroke(c, cState);
    ASSERT_TRUE(state);
    // Eight dabs of 2.5 px, together 20 px of paint at the rate 0.3.
    EXPECT_FLOAT_EQ(state->Load, 1.0f - 20 * 0.3f * 0.001f);
    // At size 10 and full pressure the formula gives only 1.5 lanes, so the minimum of 4 applies
    // again.
    EXPECT_EQ(state->Lanes.size(), 4u);
    // A dab of radius 5 at the first point would cover x = 6. The first one really falls a step
    // later, at 12.5, and reaches back only to 7.5.
    EXPECT_EQ(canvas.Alpha(6, 15), 0) << "no dab at the first point";
    EXPECT_GT(canvas.Alpha(32, 15), 0);
    // The next call of the stroke keeps the brush.
    const std::vector<Point3> next{{30, 15, 1}, {50, 15, 1}};
    // Only the points change. The same state is passed again, so the load goes on falling to 0.988
    // instead of starting at 1.
    c.Points = next;
    StrokeOps::DrawSpecializedStroke(c, cState);
    EXPECT_FLOAT_EQ(state->Load, 1.0f - 40 * 0.3f * 0.001f);
}

// A wet stroke delivered as short pointer segments (the press, then one
// call per segment) lays the dabs of the same line drawn whole: one every
// step, not one per segment.
TEST(StrokePaths, ALiveWetStrokeOfShortSegmentsEqualsTheStrokeDrawnWhole) {
    BrushTip tip = WetTip();
    tip.Size = 10;  // a step of 2.5 px
    const auto paint = [&](const std::vector<std::vector<Point3>>& calls) {
        Canvas canvas = HalfPainted(60);
        // These three outlive the loop, while the settings and StrokeState are rebuilt for each
        // call. Everything the stroke must remember passes through the three pointers.
        std::vector<uint8_t> wetness;
        std::optional<WetPaintState> state;
        BuildUpState spacing;
        for (size_t i = 0; i < calls.size(); ++i) {
            StrokeSettings c = Context(canvas, tip, calls[i]);
            StrokeOps::StrokeState cState;
            cState.WetnessMap = &wetness;
            cState.WetState = &state;
            cState.Remainders = &spacing;
            // Only the first call may treat its first point as the start of the stroke.
            c.DrawFirstPoint = i == 0;
            StrokeOps::DrawSpecializedStroke(c, cState);
        }
        // Reads the brush without a check, so there must be at least one call that has created it.
        return std::tuple(canvas.pixels, wetness, state->Load);
    };
    const auto whole = paint({{{10, 30, 1}, {20, 30, 1}, {30, 30, 1}}});
    std::vector<std::vector<Point3>> live{{{10, 30, 1}, {10, 30, 1}}};
    // The 16 segments of 1.25 px are half a step each, so every second one completes a dab. Laying
    // one per segment would give 16 dabs instead of eight.
    for (float x = 10; x < 30; x += 1.25f) live.push_back({{x, 30, 1}, {x + 1.25f, 30, 1}});
    const auto drawnLive = paint(live);
    // Compared inside EXPECT_TRUE so that a failure prints one word and not two whole pixel
    // buffers.
    EXPECT_TRUE(std::get<0>(drawnLive) == std::get<0>(whole)) << "pixels";
    EXPECT_TRUE(std::get<1>(drawnLive) == std::get<1>(whole)) << "wetness";
    // Eight dabs, 2.5 px of paint each.
    EXPECT_FLOAT_EQ(std::get<2>(whole), 1.0f - 20 * 0.3f * 0.001f);
    EXPECT_FLOAT_EQ(std::get<2>(drawnLive), std::get<2>(whole));
}

TEST(StrokePaths, MixerSettingsOverrideTheWetBrush) {
    BrushTip tip = WetTip();
    BrushMixerSettings mixer;
    // Both values differ from what the brush would have otherwise: a full load of 1 and the 0.5
    // that WetTip sets as its deposit.
    mixer.Load = 0.25f;
    mixer.Wet = 0.9f;
    tip.Mixer = std::make_shared<const BrushMixerSettings>(mixer);
    Canvas canvas(40, 40);
    std::optional<WetPaintState> state;
    const std::vector<Point3> press{{20, 20, 1}};
    StrokeSettings c = Context(canvas, tip, press);
    StrokeOps::StrokeState cState;
    // Only the brush is supplied. The stroke also works without a wetness map.
    cState.WetState = &state;
    StrokeOps::DrawSpecializedStroke(c, cState);
    ASSERT_TRUE(state);
    // Still exactly the starting load, because a press covers no distance and so uses no paint.
    EXPECT_EQ(state->Load, 0.25f);
    EXPECT_EQ(state->Wetness, 0.9f);
}

TEST(StrokePaths, WetStrokeOpacityCapsPaintAcrossTheStroke) {
    BrushTip tip = WetTip();
    tip.Size = 12;
    tip.Opacity = 0.5f;
    Canvas canvas(60, 30);
    std::optional<WetPaintState> state;
    // The path turns round and comes back almost over itself, one pixel lower at the end. Later
    // dabs thus land on paint the same stroke has already laid.
    const std::vector<Point3> there{{10, 15, 1}, {40, 15, 1}, {12, 16, 1}};
    StrokeSettings c = Context(canvas, tip, there);
    // An opaque colour, so the limit comes from opacity alone. With Paint's alpha of 230 the
    // highest value would be about 115.
    c.Colour = {0, 0, 255, 255};
    StrokeOps::StrokeState cState;
    cState.WetState = &state;
    StrokeOps::DrawSpecializedStroke(c, cState);
    uint8_t most = 0;
    // Starts at byte 3 and steps by 4, which visits the alpha of every pixel.
    for (size_t i = 3; i < canvas.pixels.size(); i += 4) most = std::max(most, canvas.pixels[i]);
    // Equality checks both sides: overlaps never exceed half of 255, rounded to 128, and the
    // stroke does reach it.
    EXPECT_EQ(most, 128);
}

}  // namespace
}  // namespace zamo
