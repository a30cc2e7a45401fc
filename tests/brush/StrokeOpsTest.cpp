/*
 * Paints strokes and single dabs onto small canvases and checks pixels, alpha values, reported
 * bounds or the number of random draws against figures that can be worked out by hand. A tip and
 * its points become StrokeSettings through Context, and DrawSpecializedStroke paints them into the
 * canvas behind those settings. Tests that split a stroke over several calls keep one BuildUpState
 * and point each call's StrokeState at it, because that is where unspent distance and time wait
 * for the next call. Random numbers come from whichever generator Brng::Scoped has installed, so a
 * test seeds or counts them by wrapping the stroke. The later tests call path selection, the style
 * dispatcher, masks, arc lookup and time dynamics directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BrushTestSupport.h"
#include "brush/Brng.h"
#include "brush/StrokeOps.h"
#include "brush/Xoshiro256StarStar.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using StrokeOps::StrokeSettings;
using testing::Canvas;
using testing::CountingRng;

constexpr Rgba Paint{200, 40, 10, 255};
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A soft, half-transparent round tip whose overlapping dabs show how many
// there were and where.
BrushTip SoftTip(float size = 20.0f, float spacing = 0.25f) {
    BrushTip tip;
    tip.Size = size;
    tip.Spacing = spacing;
    tip.Opacity = 0.3f;
    tip.Hardness = 0.5f;
    return tip;
}

// Paint is fixed here, so a test that needs another colour has to change the returned settings
// before it draws.
StrokeSettings Context(Canvas& canvas, const BrushTip& tip, const std::vector<Point3>& points) {
    return testing::StrokeOver(canvas, tip, points, Paint);
}

// Uses the overload without a StrokeState, so nothing is carried from one call to the next. Tests
// of split strokes, or of what a stroke reports back, must pass a state themselves.
void Draw(Canvas& canvas, const BrushTip& tip, const std::vector<Point3>& points) {
    StrokeOps::DrawSpecializedStroke(Context(canvas, tip, points));
}

// What a round tip at full pressure paints with one dab at each x, in order.
Canvas ExpectedDabs(const Canvas& like, const BrushTip& tip, const std::vector<float>& xs, float y) {
    // Takes only the dimensions of the other canvas, not its pixels. The comparison therefore
    // holds just for strokes that began on a blank canvas.
    Canvas expected(like.width, like.height);
    for (float x : xs) DabOps::DrawDab(expected.Target(), Paint, false, x, y, tip.Size, tip.Hardness, tip.Opacity);
    return expected;
}

template <typename Action>
void Seeded(uint64_t seed, Action action) {
    // The generator is built anew on every call, so two calls with the same seed hand the action
    // the same sequence of numbers.
    Xoshiro256StarStar generator(seed);
    Brng::Scoped(generator, [&](IRng&) { action(); });
}

// Runs action with a counting generator installed; returns the draws.
template <typename Action>
int CountDraws(Action action) {
    CountingRng generator;
    Brng::Scoped(generator, [&](IRng&) { action(); });
    return generator.Draws;
}

// Two equal points and a lone point are the two forms a press can take. At opacity 0.3 a second
// dab on the same spot would darken it, so equal pixels prove that exactly one was laid.
TEST(StrokeOps, APressWithoutMovementDrawsOneDab) {
    const BrushTip tip = SoftTip();
    for (const std::vector<Point3>& press :
         {std::vector<Point3>{{30, 20, 1}, {30, 20, 1}}, std::vector<Point3>{{30, 20, 1}}}) {
        Canvas canvas(60, 40);
        Draw(canvas, tip, press);
        EXPECT_EQ(canvas.pixels, ExpectedDabs(canvas, tip, {30}, 20).pixels) << press.size() << " points";
    }
}

TEST(StrokeOps, SpacedDabsFallEveryStepFromTheFirstPoint) {
    // Size 20 at spacing 0.25: a step of 5, so t = 0.5 and t = 1.
    const BrushTip tip = SoftTip();
    // The path is 10 px long, so the step of 5 gives dabs at x = 25 and x = 30, besides the one at
    // the first point, x = 20.
    Canvas canvas(60, 40);
    Draw(canvas, tip, {{20, 20, 1}, {30, 20, 1}});
    EXPECT_EQ(canvas.pixels, ExpectedDabs(canvas, tip, {20, 25, 30}, 20).pixels);
}

// Spacing is held between 0.01 and 5 times the size. For size 20 that means steps from 0.2 px to
// 100 px: 0.001 has to act like 0.01, and 7 like 5.
TEST(StrokeOps, SpacingIsClampedToItsRange) {
    const auto stroke = [](float size, float spacing, float length) {
        // The path starts 20 px from the left edge and ends 20 px from the right one. A tip of
        // radius 10 therefore fits completely, and no difference is lost to clipping.
        Canvas canvas(static_cast<int32_t>(length) + 40, 40);
        Draw(canvas, SoftTip(size, spacing), {{20, 20, 1}, {20 + length, 20, 1}});
        return canvas.pixels;
    };
    EXPECT_EQ(stroke(20, 0.001f, 3), stroke(20, 0.01f, 3));
    // Shows that 3 px is long enough to tell steps apart: 0.2 px gives about 15 dabs, 0.4 px only
    // 7. Without this the equality above could hold for any spacing.
    EXPECT_NE(stroke(20, 0.01f, 3), stroke(20, 0.02f, 3));
    EXPECT_EQ(stroke(20, 7.0f, 250), stroke(20, 5.0f, 250));
    // Over 250 px a step of 100 lands at 100 and 200, while a step of 80 lands at 80, 160 and 240.
    // An unclamped 7 would land only once, at 140.
    EXPECT_NE(stroke(20, 5.0f, 250), stroke(20, 4.0f, 250));
}

TEST(StrokeOps, ALiveStrokeOfShortSegmentsIsSpacedLikeOneLongSegment) {
    const BrushTip tip = SoftTip();
    // Pressure rises along the stroke; every value is exact in binary.
    const auto sample = [](float x) { return Point3{x, 20, 0.5f + (x - 10) / 40}; };

    // The reference stroke is 20 px long with a step of 5, so its dabs lie at x = 10, 15, 20, 25
    // and 30, with pressure going from 0.5 to 1.
    Canvas whole(60, 40);
    Draw(whole, tip, {sample(10), sample(30)});

    Canvas live(60, 40);
    // This one state outlives all the calls below. It remembers how far the stroke has come since
    // its last dab, which a segment shorter than the step can't know by itself.
    BuildUpState state;
    state.ResetForNewStroke();
    // The press arrives as a segment of no length and lays the dab at x = 10. The segments that
    // follow must not lay it again.
    std::vector<Point3> press{sample(10), sample(10)};
    StrokeSettings c = Context(live, tip, press);
    StrokeOps::StrokeState cState;
    cState.Remainders = &state;
    StrokeOps::DrawSpecializedStroke(c, cState);
    float distance = 0;
    // Each segment is 1.25 px, a quarter of the step, so a dab is due on every fourth of the 16
    // calls. Restarting the spacing in each call would change where dabs fall, or lose them.
    for (float x = 10; x < 30; x += 1.25f) {
        const std::vector<Point3> segment{sample(x), sample(x + 1.25f)};
        StrokeSettings next = Context(live, tip, segment);
        StrokeOps::StrokeState nextState;
        nextState.Remainders = &state;
        // Each segment begins where the previous one ended. Drawing its first point would add a
        // dab at every joint.
        next.DrawFirstPoint = false;
        next.DistanceSoFar = distance;
        // Time passes between the samples, yet the final comparison requires that it add no dab to
        // a stroke spaced by distance.
        next.ElapsedSeconds = 0.016f;
        StrokeOps::DrawSpecializedStroke(next, nextState);
        distance += 1.25f;
    }
    EXPECT_EQ(live.pixels, whole.pixels);
}

// Every pixel a round-family stroke changes lies inside the bounds it
// reports, whatever moves its dabs off the path (jitter, scatter, time
// dynamics, a dab half off the target, an elliptical tip); other styles, which
// may reach further, report none.
TEST(StrokeOps, RoundDabsReportBoundsHoldingEveryPaintedPixel) {
    struct Case {
        const char* Name;
        BrushStyle Style;
        float Jitter, Scatter, Roundness, TimeSizeEnd;
        std::vector<Point3> Points;
        bool Bounded;
    };
    // Most rows switch on one cause for a dab to leave the path. In the edge row the path runs at
    // x = 2 with a radius of 8, so dabs reach from -6 to 10 and are cut at 0.
    const std::vector<Case> cases{
        {"round", BrushStyle::Round, 0, 0, 1, 1, {{30, 30, 1}, {70, 40, 0.6f}}, true},
        {"hard, jittered", BrushStyle::HardRound, 1.5f, 0, 1, 1, {{30, 30, 1}, {70, 40, 1}}, true},
        {"soft, scattered", BrushStyle::SoftRound, 0, 2, 1, 1, {{30, 30, 1}, {70, 40, 1}}, true},
        {"elliptical, growing", BrushStyle::Default, 0, 0, 0.4f, 1.8f, {{30, 30, 1}, {70, 40, 1}}, true},
        {"off the left edge", BrushStyle::Round, 0, 0, 1, 1, {{2, 30, 1}, {2, 50, 1}}, true},
        {"tree", BrushStyle::Tree, 0, 0, 1, 1, {{30, 30, 1}, {70, 40, 1}}, false},
    };
    for (const Case& c : cases) {
        BrushTip tip = SoftTip(16.0f);
        tip.Style = c.Style;
        tip.Jitter = c.Jitter;
        tip.Scatter = c.Scatter;
        tip.Roundness = c.Roundness;
        tip.Angle = 0.7f;
        // A size end of 1 would change nothing, so time dynamics are switched on only for the row
        // that grows.
        if (c.TimeSizeEnd != 1) {
            tip.TimeEnabled = true;
            tip.TimeSizeEnd = c.TimeSizeEnd;
        }
        Canvas canvas(100, 80);
        const Canvas before = canvas;
        StrokeOps::StrokeState state;
        Seeded(11, [&] { StrokeOps::DrawSpecializedStroke(Context(canvas, tip, c.Points), state); });
        // An assertion, not an expectation, because the bounds are dereferenced further down and
        // must hold a value by then.
        ASSERT_EQ(state.PaintedBounds.has_value(), c.Bounded) << c.Name;
        // A stroke that painted nothing would pass the pixel loop without testing anything.
        ASSERT_NE(canvas.pixels, before.pixels) << c.Name;
        if (!c.Bounded) continue;
        const PixelRect bounds = *state.PaintedBounds;
        // Reporting the whole canvas would contain every pixel too. The area has to be smaller
        // than the canvas for the bounds to say something.
        EXPECT_LT(bounds.Width() * bounds.Height(), int64_t{100} * 80) << c.Name;
        for (int32_t y = 0; y < canvas.height; ++y)
            for (int32_t x = 0; x < canvas.width; ++x)
                if (canvas.Pixel(x, y) != before.Pixel(x, y)) {
                    // The rectangle is half open: X0 and Y0 belong to it, X1 and Y1 don't. The
                    // assertion also stops at the first stray pixel instead of printing one
                    // message for each.
                    ASSERT_TRUE(x >= bounds.X0 && x < bounds.X1 && y >= bounds.Y0 && y < bounds.Y1)
                        << c.Name << ": " << x << "," << y;
                }
    }
}

TEST(StrokeOps, TimedDabsComeEveryEightMilliseconds) {
    BrushTip tip = SoftTip(4);
    // With distance spacing off, only elapsed time produces dabs after the first point. At size 4
    // the marks stay small enough to leave gaps between them.
    tip.SpacingEnabled = false;
    // One draw per dab, for counting.
    tip.RotationRandom = 0.01f;
    const auto timed = [&](std::vector<Point3> points, BuildUpState& state, Canvas& canvas, bool first) {
        return CountDraws([&] {
            StrokeSettings c = Context(canvas, tip, points);
            StrokeOps::StrokeState cState;
            cState.Remainders = &state;
            c.ElapsedSeconds = 0.020f;
            c.DrawFirstPoint = first;
            StrokeOps::DrawSpecializedStroke(c, cState);
        });
    };

    Canvas canvas(120, 20);
    BuildUpState state;
    // 20 ms hold two whole intervals of 8 ms, and the 4 ms left over stay in the state. On this
    // 100 px path the dabs land near x = 50 and x = 90, and the first point is switched off.
    EXPECT_EQ(timed({{10, 10, 1}, {110, 10, 1}}, state, canvas, false), 2);
    EXPECT_NEAR(state.TimedRemainder, 0.004f, 1e-6f);
    // At 8 and 16 ms of 20: about 0.4 and 0.8 of the way.
    EXPECT_GT(canvas.Alpha(50, 10), 0);
    EXPECT_GT(canvas.Alpha(90, 10), 0);
    EXPECT_EQ(canvas.Alpha(70, 10), 0);
    EXPECT_EQ(canvas.Alpha(12, 10), 0);

    // A segment of no length allows one timed dab; the rest is carried.
    BuildUpState still;
    // One draw belongs to the first point and one to the single timed dab. The second interval is
    // dropped, not saved: what is carried is 20 - 16 = 4 ms, not 12.
    EXPECT_EQ(timed({{5, 5, 1}, {5, 5, 1}}, still, canvas, true), 2);
    EXPECT_NEAR(still.TimedRemainder, 0.004f, 1e-6f);
}

TEST(StrokeOps, BuildUpDepositsItsRateWhileThePointerDwells) {
    BrushTip tip = SoftTip(4);
    tip.BuildUp = true;
    // 20 dabs per second make an interval of 0.05 s.
    tip.BuildUpRate = 20;
    tip.RotationRandom = 0.01f;
    Canvas canvas(20, 20);
    BuildUpState state;
    const std::vector<Point3> still{{10, 10, 1}, {10, 10, 1}};
    const auto sample = [&](float elapsed, bool first) {
        return CountDraws([&] {
            StrokeSettings c = Context(canvas, tip, still);
            StrokeOps::StrokeState cState;
            cState.Remainders = &state;
            c.ElapsedSeconds = elapsed;
            c.DrawFirstPoint = first;
            StrokeOps::DrawSpecializedStroke(c, cState);
        });
    };
    // No time has passed yet, so the only dab is the one for the first point.
    EXPECT_EQ(sample(0, true), 1);
    int dabs = 0;
    // One sample of 16 ms is shorter than the interval, so no call could deposit anything unless
    // the remainder were carried. The first dab comes on the fourth call, at 64 ms, and leaves 14
    // ms over. In total 0.48 / 0.05 = 9.6, hence nine dabs.
    for (int i = 0; i < 30; ++i) dabs += sample(0.016f, false);
    // 0.48 s at one dab per 0.05 s.
    EXPECT_EQ(dabs, 9);

    // More than 512 intervals in one call collapse into one dab.
    state.BuildUpRemainder = 0.03f;
    // 26 s are 520 intervals, over the limit. The remainder was set to 0.03 beforehand, so the
    // exact zero below shows that it is cleared along with the backlog.
    EXPECT_EQ(sample(26, false), 1);
    EXPECT_EQ(state.BuildUpRemainder, 0.0f);
}

// Bad times must be refused before anything is painted, which is why the canvas is checked after
// the exception.
TEST(StrokeOps, ElapsedTimeMustBeFiniteAndNotNegative) {
    const BrushTip tip = SoftTip();
    for (float elapsed : {-0.001f, NaN, std::numeric_limits<float>::infinity()}) {
        Canvas canvas(40, 40);
        const std::vector<Point3> points{{20, 20, 1}};
        StrokeSettings c = Context(canvas, tip, points);
        c.ElapsedSeconds = elapsed;
        try {
            StrokeOps::DrawSpecializedStroke(c);
            ADD_FAILURE() << elapsed;
        } catch (const ArgumentOutOfRangeError& e) {
            // The error names the parameter buildUpSeconds, although the settings field is
            // ElapsedSeconds.
            EXPECT_EQ(e.ParamName(), "buildUpSeconds");
            EXPECT_STREQ(e.what(),
                         "elapsed stroke time must be a finite number of seconds and never negative; convert the "
                         "host's monotonic timestamps into per-sample durations first");
            ASSERT_TRUE(e.ActualValue());
            // NaN is not equal to itself, so the value needs NanEquals. The float is widened first
            // because -0.001f and the double -0.001 differ.
            EXPECT_TRUE(NanEquals(*e.ActualValue(), static_cast<double>(elapsed)));
        }
        EXPECT_TRUE(canvas.Blank());
    }
}

TEST(StrokeOps, BuildUpRateIsCheckedOnlyWhenBuildUpIsOn) {
    const auto draw = [](bool buildUp, float rate) {
        BrushTip tip = SoftTip();
        tip.BuildUp = buildUp;
        tip.BuildUpRate = rate;
        Canvas canvas(40, 40);
        const std::vector<Point3> points{{20, 20, 1}};
        StrokeSettings c = Context(canvas, tip, points);
        c.ElapsedSeconds = 0.01f;
        StrokeOps::DrawSpecializedStroke(c);
        return !canvas.Blank();
    };
    // The upper limit of 1000 is itself allowed, while zero is not. With build-up off, even NaN is
    // ignored, so a tip may hold an unusable rate as long as it doesn't use it.
    EXPECT_TRUE(draw(true, 1000));
    EXPECT_TRUE(draw(false, 1000.5f));
    EXPECT_TRUE(draw(false, NaN));
    for (float rate : {1000.5f, 0.0f, -5.0f, NaN}) {
        try {
            draw(true, rate);
            ADD_FAILURE() << rate;
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "buildUpRate");
            EXPECT_STREQ(e.what(), "build-up rate must be finite and within (0, 1000] dabs per second");
            EXPECT_TRUE(NanEquals(*e.ActualValue(), static_cast<double>(rate)));
        }
    }
}

TEST(StrokeOps, ASeededStrokeRepeatsExactly) {
    // Replaces a shared settings section by an edited copy. Copied tips point at the same section,
    // so editing it in place would change the plain round tip as well. The section must not be
    // null, since it is dereferenced to make the copy.
    const auto section = [](auto& member, auto edit) {
        auto copy = std::make_shared<std::remove_cvref_t<decltype(*member)>>(*member);
        edit(*copy);
        member = copy;
    };
    BrushTip round = SoftTip(12, 0.2f);
    BrushTip jittered = round;
    jittered.Jitter = 0.8f;
    BrushTip scattered = round;
    scattered.Scatter = 1.5f;
    section(scattered.Scattering, [](BrushScattering& s) {
        s.Enabled = true;
        s.Count = 3;
        s.ScatterDynamic.Jitter = 1;
    });
    BrushTip varied = round;
    varied.ColorVariant = true;
    varied.VariantAmount = 0.6f;
    BrushTip textured = round;
    section(textured.Texture, [](BrushTexture& t) {
        t.Enabled = true;
        t.TextureEachTip = true;
        t.DepthDynamic.Jitter = 0.7f;
        // The pattern's own seed is fixed, so textured strokes that differ do so through the depth
        // drawn for the dabs and not through another pattern.
        t.Pattern.Seed = 5;
    });

    const std::vector<Point3> points{{10, 30, 0.4f}, {50, 12, 1}, {90, 44, 0.7f}};
    const auto render = [&](const BrushTip& tip, uint64_t seed) {
        Canvas canvas(100, 60);
        Seeded(seed, [&] { Draw(canvas, tip, points); });
        return canvas.pixels;
    };
    // A tip without random settings has to ignore the seed. That makes the differences below
    // attributable to the one setting each of the other tips adds.
    EXPECT_EQ(render(round, 1), render(round, 2));
    for (const BrushTip* tip : {&jittered, &scattered, &varied, &textured}) {
        EXPECT_EQ(render(*tip, 42), render(*tip, 42));
        EXPECT_NE(render(*tip, 42), render(*tip, 43));
    }
}

TEST(StrokeOps, ScatterCopiesEverySpacedDab) {
    // The step is 10 x 0.5 = 5 px, so the 10 px path has spaced dabs at x = 15 and x = 20.
    BrushTip tip = SoftTip(10, 0.5f);
    auto scattering = std::make_shared<BrushScattering>();
    scattering->Enabled = true;
    scattering->Count = 3;
    tip.Scattering = scattering;
    Canvas canvas(60, 20);
    // Across-stroke scatter draws once per dab, even with no amount: the
    // first dab, then three copies at each of the two spaced positions.
    EXPECT_EQ(CountDraws([&] { Draw(canvas, tip, {{10, 10, 1}, {20, 10, 1}}); }), 1 + 2 * 3);
}

TEST(StrokeOps, PerStrokeColourDynamicsVaryOnceAndPerTipEveryDab) {
    const auto colours = [](bool perTip) {
        // Dabs 4 px wide stand 4 x 5 = 20 px apart and never overlap. Being hard and opaque, each
        // shows its own colour unmixed at its centre.
        BrushTip tip = SoftTip(4, 5.0f);
        tip.Opacity = 1;
        tip.Hardness = 1;
        auto dynamics = std::make_shared<BrushColorDynamics>();
        dynamics->Enabled = true;
        dynamics->HueJitter = 1;
        dynamics->ApplyPerTip = perTip;
        tip.ColorDynamics = dynamics;
        Canvas canvas(100, 20);
        Seeded(9, [&] { Draw(canvas, tip, {{10, 10, 1}, {90, 10, 1}}); });
        // Dabs every 20 px.
        return std::vector<Rgba>{canvas.Pixel(10, 10), canvas.Pixel(30, 10), canvas.Pixel(50, 10),
                                 canvas.Pixel(70, 10)};
    };
    const std::vector<Rgba> once = colours(false);
    // Rules out that the colour was merely left alone, which would also make all four samples
    // equal.
    EXPECT_NE(once[0], Paint);
    for (const Rgba& c : once) EXPECT_EQ(c, once[0]);
    const std::vector<Rgba> each = colours(true);
    EXPECT_NE(each[0], each[1]);
    EXPECT_NE(each[1], each[2]);
}

// The two forms of a press part ways here. A lone point keeps the tip's full size, while two equal
// points go through time dynamics and start at size 0, which paints nothing.
TEST(StrokeOps, AOnePointPolylineIgnoresTimeDynamics) {
    BrushTip tip = SoftTip();
    tip.TimeEnabled = true;
    // The run starts at size 0.
    tip.TimeSizeStart = 0;
    Canvas single(40, 40);
    Draw(single, tip, {{20, 20, 1}});
    EXPECT_FALSE(single.Blank());
    Canvas pair(40, 40);
    Draw(pair, tip, {{20, 20, 1}, {20, 20, 1}});
    EXPECT_TRUE(pair.Blank());
}

TEST(StrokeOps, PathFollowsStyleAndWetSettings) {
    using StrokeOps::StrokePath;
    // The same setting counts for some styles and not for others. Wetness turns Round and RoundFan
    // wet, and thickness does so for Oil but not for Round. Pickup sends Bristle back to dabs,
    // smudge leaves FlatBrush hairy, and Mixer is wet with all four at zero.
    const struct {
        BrushStyle style;
        float wetness;
        float pickup;
        float smudge;
        float thickness;
        StrokePath path;
    } cases[] = {
        {BrushStyle::Bristle, 0, 0, 0, 0, StrokePath::Bristle},
        {BrushStyle::Bristle, 0, 0.5f, 0, 0, StrokePath::Dabs},
        {BrushStyle::FlatBrush, 0, 0, 0.5f, 0, StrokePath::Hairy},
        {BrushStyle::RoundFan, 0.2f, 0, 0, 0, StrokePath::Wet},
        {BrushStyle::Round, 0.2f, 0, 0, 0, StrokePath::Wet},
        {BrushStyle::Mixer, 0, 0, 0, 0, StrokePath::Wet},
        {BrushStyle::Oil, 0, 0, 0, 0, StrokePath::Dabs},
        {BrushStyle::Oil, 0, 0, 0, 0.1f, StrokePath::Wet},
        {BrushStyle::Smudge, 0, 0, 0.3f, 0, StrokePath::Wet},
        {BrushStyle::Round, 0, 0.9f, 0.9f, 0.9f, StrokePath::Dabs},
    };
    for (const auto& c : cases) {
        StrokeSettings context;
        context.Style = c.style;
        context.WetnessDeposit = c.wetness;
        context.PickupRate = c.pickup;
        context.SmudgeRate = c.smudge;
        context.PaintThickness = c.thickness;
        EXPECT_EQ(StrokeOps::ChooseStrokePath(context), c.path) << static_cast<int>(c.style);
    }
}

// Puts a dab 8 px wide at the middle of a 20 x 20 canvas. Fields not set here keep their defaults,
// so a sketch dab gets no trail unless the test adds one.
StrokeOps::StyleDab DabOn(Canvas& canvas, BrushStyle style, float pressure) {
    StrokeOps::StyleDab dab;
    dab.Target = canvas.Target();
    dab.Colour = Paint;
    dab.Style = style;
    dab.X = 10;
    dab.Y = 10;
    dab.Size = 8;
    dab.Pressure = pressure;
    dab.Opacity = 0.8f;
    return dab;
}

TEST(StrokeOps, DispatcherClampsPressureAndSkipsEmptyDabs) {
    Canvas full(20, 20);
    StrokeOps::DrawBrushStyleDab(DabOn(full, BrushStyle::Round, 1));
    Canvas over(20, 20);
    StrokeOps::DrawBrushStyleDab(DabOn(over, BrushStyle::Round, 3));
    // A pressure of 3 must count as 1. Neither the diameter nor the opacity may grow beyond the
    // full-pressure dab.
    EXPECT_EQ(over.pixels, full.pixels);
    EXPECT_FALSE(full.Blank());

    // The diameter floor of 0.1 x size does not make a pressure of 0 paint.
    Canvas none(20, 20);
    StrokeOps::DrawBrushStyleDab(DabOn(none, BrushStyle::Round, 0));
    StrokeOps::DrawBrushStyleDab(DabOn(none, BrushStyle::Airbrush, NaN));
    EXPECT_TRUE(none.Blank());
}

TEST(StrokeOps, SketchNeedsATrail) {
    Canvas canvas(20, 20);
    StrokeOps::DrawBrushStyleDab(DabOn(canvas, BrushStyle::Sketch, 1));
    EXPECT_TRUE(canvas.Blank());
    // An empty trail is enough for the first sketch dab to paint; it need not hold earlier points.
    std::vector<PointF> trail;
    StrokeOps::StyleDab dab = DabOn(canvas, BrushStyle::Sketch, 1);
    dab.SketchTrail = &trail;
    StrokeOps::DrawBrushStyleDab(dab);
    EXPECT_FALSE(canvas.Blank());
}

// One number per dab, whichever of the three styles is drawn, keeps the later draws of a seeded
// stroke in the same place.
TEST(StrokeOps, HairyFamilyDabsDrawOneNumber) {
    for (BrushStyle style : {BrushStyle::Hairy, BrushStyle::RoundFan, BrushStyle::FlatBrush}) {
        Canvas canvas(20, 20);
        EXPECT_EQ(CountDraws([&] { StrokeOps::DrawBrushStyleDab(DabOn(canvas, style, 1)); }), 1);
        EXPECT_FALSE(canvas.Blank());
    }
}

TEST(StrokeOps, PenDabsStopAtTheStrokeCap) {
    Canvas canvas(30, 30);
    std::vector<uint8_t> coverage(30 * 30, 0);
    // A copy, because the cap needs the pixels as they were before the stroke while the dabs
    // change the canvas.
    const std::vector<uint8_t> base = canvas.pixels;
    const DabOps::StrokeCap cap{0.5f, coverage, std::span<const uint8_t>(base)};
    for (float x : {14.0f, 15.0f, 16.0f}) {
        StrokeOps::DrawPenBrush(canvas.Target(), Paint, false, x, 15, 12, 1, 1, 1, 0, cap, nullptr, {});
    }
    // All three dabs cover this pixel and share one coverage buffer, so together they stop at
    // half: 0.5 x 255 = 127.5, rounded to 128.
    EXPECT_EQ(canvas.Alpha(15, 15), 128);
}

TEST(StrokeOps, RotatedStrokeMaskKeepsTheLargestCoverage) {
    std::vector<uint8_t> coverage(20 * 20, 0);
    // Indices are row x 20 + column. This pixel at (12, 10) already holds more than the new dab's
    // 0.6 x 255 = 153 and must keep it; the one at (8, 10) is masked out below.
    coverage[10 * 20 + 12] = 250;
    std::vector<uint8_t> mask(20 * 20, 255);
    mask[10 * 20 + 8] = 0;
    // A hard ellipse twice as long as wide, along the x axis.
    StrokeOps::AccumulateRotatedStrokeMask(coverage, 20, 20, std::span<const uint8_t>(mask), 10, 10, 10, 1, 0, 0.5f,
                                           0.6f);
    EXPECT_EQ(coverage[10 * 20 + 10], 153);
    EXPECT_EQ(coverage[10 * 20 + 12], 250);
    EXPECT_EQ(coverage[10 * 20 + 8], 0);
    // The ellipse reaches 5 px along x and 2.5 px along y. Four pixels to the right is therefore
    // inside, and four pixels down is outside.
    EXPECT_EQ(coverage[10 * 20 + 14], 153);
    EXPECT_EQ(coverage[14 * 20 + 10], 0);
}

TEST(StrokeOps, PointAtArcFractionWalksThePolyline) {
    // The first segment has no length and the other two have 10 each, so the whole is 20. A
    // fraction of 0.25 lies 5 px along, and 0.75 lies 15 px along, halfway down the last segment,
    // where pressure is 0.5.
    const std::vector<Point3> points{{0, 0, 0}, {0, 0, 1}, {10, 0, 1}, {10, 10, 0}};
    EXPECT_EQ(StrokeOps::PointAtArcFraction(points, 0.25f), (Point3{5, 0, 1}));
    EXPECT_EQ(StrokeOps::PointAtArcFraction(points, 0.75f), (Point3{10, 5, 0.5f}));
    // Fractions are clamped to 0 and 1. At 0 the segment without length is passed over, so the
    // pressure is 1 and not the first point's 0.
    EXPECT_EQ(StrokeOps::PointAtArcFraction(points, -1), (Point3{0, 0, 1}));
    EXPECT_EQ(StrokeOps::PointAtArcFraction(points, 2), points.back());
    const std::vector<Point3> still{{3, 4, 0.5f}, {3, 4, 0.7f}};
    EXPECT_EQ(StrokeOps::PointAtArcFraction(still, 0.5f), still.back());
}

TEST(StrokeOps, TimeDynamicsRunOverTheirLength) {
    const auto at = [](bool enabled, float s, float length) {
        // Size 10 is scaled by a factor running from 1 to 0.5, and angle 1 gains an offset running
        // from 0 to 2. Halfway that makes 10 x 0.75 = 7.5 and 1 + 1 = 2.
        return StrokeOps::ApplyTimeDynamics(enabled, 10, 1, s, length, 1, 0.5f, 0, 2);
    };
    EXPECT_EQ(at(false, 50, 100).Size, 10);
    EXPECT_EQ(at(true, 50, 100).Size, 7.5f);
    EXPECT_EQ(at(true, 50, 100).Angle, 2);
    // Past the end of the run the final factor stays in force: 10 x 0.5 = 5. A run of length 0
    // leaves the size alone, as the last check shows.
    EXPECT_EQ(at(true, 500, 100).Size, 5);
    EXPECT_EQ(at(true, 50, 0).Size, 10);
}

}  // namespace
}  // namespace zamo
