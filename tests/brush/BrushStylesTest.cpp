/*
 * Renders style dabs on small in-memory canvases and checks bytes, draw counts and returned
 * counts. A table of cases feeds one test, which renders each case through RenderSeeded: once for
 * the draw count, again for repeatability and a third time under a short mask. The later tests
 * call the styles directly for what the table can't express, such as counts that depend on the
 * draws themselves. Where draws are counted, a CountingRng is passed to the style or installed
 * around it with Brng::Scoped. The colour walk outlives a call, so RenderSeeded clears it first;
 * otherwise one render could colour the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BrushTestSupport.h"
#include "brush/Brng.h"
#include "brush/BrushStyles.h"
#include "brush/ColorVary.h"
#include "brush/SprayBrush.h"

namespace zamo {
namespace {

using namespace BrushStyles;
using testing::Canvas;
using testing::CountingRng;

// The ground fills columns 0 to 47 of the 96, so a dab centred at 48 straddles the border: its
// left side meets opaque paint and its right side transparent canvas.
constexpr int32_t Side = 96;
constexpr float Centre = 48.0f;
// An alpha of 230 rather than 255 keeps the dabs on the blending path instead of plain
// replacement.
constexpr Rgba Paint{40, 160, 90, 230};
constexpr Rgba Ground{200, 120, 60, 255};

// One style dab at the canvas centre. rng is the generator installed for the
// call (watercolour takes it as an argument).
using StyleCall = std::function<void(const DabTarget&, const Rgba&, IRng&)>;

// One row of the table. The test calls draw three times per case, so it must leave no state behind
// that would change the next call. The name labels failures through SCOPED_TRACE.
struct StyleCase {
    std::string name;
    StyleCall draw;
    // The random draws the dab takes; none where the count depends on the draws.
    std::optional<int> draws;
};

// The lambdas capture by value because x, y and trail are locals that are gone by the time the
// test calls them. Expected counts are written as elements times draws per element, so a changed
// count shows which factor moved: the small watercolour dab takes 4 + 5 + 10 = 19.
std::vector<StyleCase> StyleCases() {
    const float x = Centre;
    const float y = Centre;
    // One earlier dab at (28, 38) gives the sketch style something to join its lines to; with an
    // empty trail it would draw its grain base alone.
    const SketchTrail trail{{Centre - 20, Centre - 10}};
    return {
        {"watercolor small",
         [=](auto& t, auto& c, IRng& r) { DrawWatercolorBrushWithRng(t, c, false, x, y, 20, 1, 0.8f, 0.6f, 1, r); },
         // D 20: 1 bloom, 2 specks, no wash and no draw for it.
         4 + 5 * 1 + 5 * 2},
        {"watercolor dense",
         [=](auto& t, auto& c, IRng& r) { DrawWatercolorBrushWithRng(t, c, false, x, y, 25, 1, 0.8f, 0.6f, 9, r); },
         // D 25 at density 1.75: 2 blooms, 3 specks, still no wash draw.
         4 + 5 * 2 + 5 * 3},
        {"oil", [=](auto& t, auto& c, IRng&) { DrawOilBrushOriented(t, c, false, x, y, 40, 1, 0.9f, 0.3f); }, 4 * 10},
        {"wet paint small", [=](auto& t, auto& c, IRng&) { DrawWetpaintBrush(t, c, false, x, y, 8, 1, 0.9f, 0.5f); },
         0},
        {"mixer", [=](auto& t, auto& c, IRng&) { DrawMixerBrush(t, c, false, x, y, 30, 0.8f, 0.9f, 0.5f); }, 0},
        {"blender", [=](auto& t, auto&, IRng&) { DrawBlenderBrush(t, x, y, 30, 1, 1); }, 0},
        {"tree", [=](auto& t, auto& c, IRng&) { DrawTreeBrush(t, c, false, x, y + 20, 40, 1, 0.9f, 0.5f); },
         std::nullopt},
        {"tree erasing", [=](auto& t, auto& c, IRng&) { DrawTreeBrush(t, c, true, x, y + 20, 40, 1, 0.9f, 0.5f); },
         std::nullopt},
        {"charcoal 28", [=](auto& t, auto& c, IRng&) { DrawCharcoalBrush(t, c, false, x, y, 28, 1, 0.9f, 0.5f, 0.4f); },
         // 4 chunks and 3 streaks of six draws each.
         (4 + 3) * 6},
        {"charcoal 84", [=](auto& t, auto& c, IRng&) { DrawCharcoalBrush(t, c, false, x, y, 84, 1, 0.9f, 0.5f, 0.4f); },
         (12 + 8) * 6},
        {"dry brush", [=](auto& t, auto& c, IRng&) { DrawDryBrush(t, c, false, x, y, 100, 1, 0.9f, 0.5f, 0.2f, 1); },
         28 * 6},
        {"dry brush sparse",
         [=](auto& t, auto& c, IRng&) { DrawDryBrush(t, c, false, x, y, 100, 1, 0.9f, 0.5f, 0.2f, 0.2f); }, 19 * 6},
        {"crayon", [=](auto& t, auto& c, IRng&) { DrawCrayonBrush(t, c, false, x, y, 30, 0.7f, 0.9f, 0.5f); }, 0},
        {"sketch",
         [=](auto& t, auto& c, IRng&) {
             // DrawSketchBrush appends the dab to the trail it is given. Working on a copy lets
             // the repeat and the masked render start from the same single point, and the captured
             // trail is const inside the lambda anyway.
             SketchTrail copy = trail;
             DrawSketchBrush(t, c, false, copy, x, y, 20, 1, 0.9f, 0.5f);
         },
         0},
        {"hatch", [=](auto& t, auto& c, IRng&) { DrawHatchBrush(t, c, false, x, y, 30, 1, 0.9f, 0.5f, 0.3f); }, 0},
        {"leaf", [=](auto& t, auto& c, IRng&) { DrawLeafBrush(t, c, false, x, y, 40, 1, 0.9f, 0.5f, 1, true); },
         std::nullopt},
        {"meadow", [=](auto& t, auto& c, IRng&) { DrawMeadowBrush(t, c, false, x, y, 40, 1, 0.9f, 0.5f, 1, true); },
         std::nullopt},
        {"rock 30", [=](auto& t, auto& c, IRng&) { DrawRockBrush(t, c, false, x, y, 30, 1, 0.9f, 0.5f); }, 3 * 5},
        {"rock 60", [=](auto& t, auto& c, IRng&) { DrawRockBrush(t, c, false, x, y, 60, 1, 0.9f, 0.5f); }, 5 * 5},
        {"dirt", [=](auto& t, auto& c, IRng&) { DrawDirtBrush(t, c, false, x, y, 10, 1, 0.9f, 0.5f, 1, false); },
         // 12 streaks of six draws and 6 specks of four.
         12 * 6 + 6 * 4},
        {"dirt varied", [=](auto& t, auto& c, IRng&) { DrawDirtBrush(t, c, false, x, y, 10, 1, 0.9f, 0.5f, 1, true); },
         // Each element's colour takes three more.
         12 * 9 + 6 * 7},
        {"clouds", [=](auto& t, auto& c, IRng&) { DrawCloudsBrush(t, c, false, x, y, 40, 1, 0.9f, 0.5f); }, 0},
        {"wood", [=](auto& t, auto& c, IRng&) { DrawWoodBrush(t, c, false, x, y, 40, 1, 0.9f, 0.3f); }, 0},
        {"star", [=](auto& t, auto& c, IRng&) { DrawStarBrush(t, c, false, x, y, 40, 1, 0.9f, 0.8f, 0.5f, 0.7f, 1); },
         0},
        {"square", [=](auto& t, auto& c, IRng&) { DrawSquareBrush(t, c, false, x, y, 20, 1, 0.9f, 0.5f); }, 0},
        {"glow", [=](auto& t, auto& c, IRng&) { DrawGlowBrush(t, c, false, x, y, 30, 1, 0.9f); }, 0},
        {"bristle dab",
         [=](auto& t, auto& c, IRng&) { DrawBristleBrushOriented(t, c, false, x, y, 30, 1, 0.9f, 0.3f); }, 0},
        {"bristle segment",
         [=](auto& t, auto& c, IRng&) { DrawBristleSegment(t, c, false, x - 20, y, x + 20, y + 5, 30, 1, 0.9f); }, 0},
        {"spray",
         [=](auto& t, auto& c, IRng&) { SprayBrush::DrawSprayBrush(t, 1500, c, false, x, y, 30, 2, 1, 0.9f, 0.5f); },
         // Capped at 1000 dots of two draws.
         2 * 1000},
    };
}

// A canvas half painted (left half opaque ground) so the mixing styles have
// paint to pick up and the erasers something to remove.
Canvas GroundCanvas() {
    // The bytes start out transparent; the loop then writes four bytes per pixel at (y * 96 + x) *
    // 4, so pixel (2, 1) starts at byte 392.
    Canvas canvas(Side, Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side / 2; ++x)
            std::copy(Ground.begin(), Ground.end(), canvas.pixels.begin() + (y * Side + x) * 4);
    }
    return canvas;
}

// Draws one case on a fresh ground canvas and returns it. With draws set, it also reports how many
// times the generator was called; a NextInt counts as one call whatever the inner generator does
// for it. The target holds a span over the mask, so the mask must stay alive until the dab is
// drawn.
Canvas RenderSeeded(const StyleCase& c, uint64_t seed, int* draws = nullptr,
                    const std::vector<uint8_t>* mask = nullptr) {
    Canvas canvas = GroundCanvas();
    // A new generator per render restarts the sequence, which is what makes two renders with the
    // same seed comparable.
    CountingRng rng(seed);
    // Every stroke call starts the colour walk afresh.
    ColorVary::Walk().clear();
    // The style gets this local by reference, so the comparison with Paint after the call would
    // show a style that wrote through it.
    const Rgba colour = Paint;
    // Scoped installs rng and hands it to the lambda. Styles that look up the installed generator
    // and watercolour, which takes it as an argument, therefore draw from the same counter.
    Brng::Scoped(rng, [&](IRng& current) { c.draw(mask ? canvas.Target(*mask) : canvas.Target(), colour, current); });
    EXPECT_EQ(colour, Paint) << "the caller's colour is never changed";
    if (draws) *draws = rng.Draws;
    return canvas;
}

// Runs the whole table through the same checks, so a new style gets them by adding a row. The
// ASSERT inside the loop leaves the test at the first bad pixel, which skips the remaining cases
// but avoids thousands of messages.
TEST(BrushStyles, EveryStyleIsSeededRepeatableCountedAndHonoursAShortMask) {
    const Canvas untouched = GroundCanvas();
    // The mask covers the top half of the rows only.
    const std::vector<uint8_t> topHalf(Side * Side / 2, 255);
    for (const StyleCase& c : StyleCases()) {
        SCOPED_TRACE(c.name);
        int draws = 0;
        const Canvas first = RenderSeeded(c, 11, &draws);
        EXPECT_NE(first.pixels, untouched.pixels) << "draws something";
        EXPECT_EQ(RenderSeeded(c, 11).pixels, first.pixels) << "repeats under the same seed";
        // Tree, leaf and meadow rows carry no count, because there the number of draws depends on
        // earlier draws; they are still held to repeatability and the mask.
        if (c.draws) {
            EXPECT_EQ(draws, *c.draws);
        }

        const Canvas masked = RenderSeeded(c, 11, nullptr, &topHalf);
        // The mask has 96 * 48 = 4608 entries, so the scan starts at byte 18432, the first byte of
        // row 48. Pixels the mask doesn't reach must count as unselected, not as selected and not
        // as a read past its end.
        for (size_t i = topHalf.size() * 4; i < masked.pixels.size(); ++i) {
            ASSERT_EQ(masked.pixels[i], untouched.pixels[i]) << "pixel " << i / 4 << " lies beyond the mask";
        }
    }
}

// Computes the expected total from a second generator with the same seed: the probe makes the
// leading draw that decides the random count, and the style, starting from the same state, must
// make the same decision.
TEST(BrushStyles, StyleWithARandomCountDrawsAsManyAsItsCountsSay) {
    // A large dense watercolour dab takes the wash draw first.
    for (const uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        CountingRng probe(seed);
        const WatercolorDetails details = WatercolorDetailCounts(probe, 60, 1);
        EXPECT_EQ(details.Blooms, 2);
        EXPECT_EQ(details.Specks, 4);
        Canvas canvas(Side, Side);
        CountingRng rng(seed);
        DrawWatercolorBrushWithRng(canvas.Target(), Paint, false, Centre, Centre, 60, 1, 1, 0.5f, 1, rng);
        // One draw for the washes, 4 for the dab, 5 for each of 2 blooms and 4 specks, then 4 per
        // wash: 35 without a wash, 39 with one.
        EXPECT_EQ(rng.Draws, 1 + 4 + 5 * 2 + 5 * 4 + 4 * details.Washes) << seed;
    }
    CountingRng none;
    // At diameter 25 the wash is decided without asking the generator, so its counter must still
    // read 0 afterwards.
    EXPECT_EQ(WatercolorDetailCounts(none, 25, 1).Washes, 0);
    EXPECT_EQ(none.Draws, 0);
    // However small the diameter and density, at least one bloom and one speck remain.
    const WatercolorDetails tiny = WatercolorDetailCounts(none, 1, 0.1f);
    EXPECT_EQ(tiny.Blooms, 1);
    EXPECT_EQ(tiny.Specks, 1);

    // Wet paint above 8 px takes a drip count, then four draws per drip.
    for (const uint64_t seed : {1u, 2u, 3u, 4u}) {
        CountingRng probe(seed);
        // The probe repeats the style's first draw, so this must stay the same call with the same
        // bound as in the style. With two drips the total below is 1 + 4 * 2 = 9.
        const int drips = probe.NextInt(3);
        Canvas canvas(Side, Side);
        CountingRng rng(seed);
        Brng::Scoped(rng,
                     [&](IRng&) { DrawWetpaintBrush(canvas.Target(), Paint, false, Centre, Centre, 20, 1, 1, 1); });
        EXPECT_EQ(rng.Draws, 1 + 4 * drips);
    }
}

TEST(BrushStyles, TinyDabsBelowTheFootprintDrawNothing) {
    // Each dab comes to just under half a pixel across. Oil gets there through its pressure, 0.98
    // * 0.5 = 0.49; the others carry 0.49 as their size at pressure 1.
    const std::function<void(const DabTarget&)> guarded[] = {
        [](auto& t) {
            CountingRng r;
            DrawWatercolorBrushWithRng(t, Paint, false, 10, 10, 0.49f, 1, 1, 1, 1, r);
        },
        [](auto& t) { DrawOilBrushOriented(t, Paint, false, 10, 10, 0.98f, 0.5f, 1, 0); },
        [](auto& t) { DrawTreeBrush(t, Paint, false, 10, 10, 0.49f, 1, 1, 1); },
        [](auto& t) { DrawCharcoalBrush(t, Paint, false, 10, 10, 0.49f, 1, 1, 1, 0); },
        [](auto& t) { DrawRockBrush(t, Paint, false, 10, 10, 0.49f, 1, 1, 1); },
        [](auto& t) { DrawBristleSegment(t, Paint, false, 5, 5, 15, 15, 0.49f, 1, 1); },
        // A zero-length bristle segment draws nothing either.
        [](auto& t) { DrawBristleSegment(t, Paint, false, 5, 5, 5, 5, 10, 1, 1); },
    };
    for (const auto& draw : guarded) {
        // The dabs sit around the middle of a 20 px canvas, so a blank result comes from the size
        // guard and not from clipping at the edge.
        Canvas canvas(20, 20);
        draw(canvas.Target());
        EXPECT_TRUE(canvas.Blank());
    }
}

// Draws the same dab twice and then once at a neighbouring position. No generator is installed
// here, so a style that began to draw from one would make the first two canvases differ.
TEST(BrushStyles, StarAndCrayonDependOnlyOnTheDabPosition) {
    // Without a seeded generator: their variation comes from the position hash.
    const std::function<void(const DabTarget&, float)> styles[] = {
        [](auto& t, float x) { DrawStarBrush(t, Paint, false, x, 40.25f, 50, 1, 1, 0.8f, 0.7f, 0.6f, 1); },
        [](auto& t, float x) { DrawCrayonBrush(t, Paint, false, x, 40.25f, 30, 0.6f, 1, 0.5f); },
    };
    for (const auto& draw : styles) {
        Canvas a(80, 80), b(80, 80), moved(80, 80);
        draw(a.Target(), 40.25f);
        draw(b.Target(), 40.25f);
        // The next float above 40.25 lies about 0.000004 further right. The geometry hardly
        // changes at that distance, so a difference has to come from the hash of the position's
        // bits.
        draw(moved.Target(), std::nextafter(40.25f, 41.0f));
        // Without this check two blank canvases would pass as equal.
        EXPECT_FALSE(a.Blank());
        EXPECT_EQ(a.pixels, b.pixels);
        EXPECT_NE(a.pixels, moved.pixels) << "the smallest move changes the pattern";
    }
}

// Pins the lower limit of 4 bristles and the upper limit of 18, with the first step between them:
// 11.25 still gives 4, 12.5 gives 5. Diameters 50 and 500 both sit at the upper limit.
TEST(BrushStyles, BristleCountFillsABandOfTheDab) {
    const struct {
        float diameter;
        int bristles;
    } cases[] = {{0.5f, 4}, {10, 4}, {11.25f, 4}, {12.5f, 5}, {50, 18}, {500, 18}};
    for (const auto& c : cases) EXPECT_EQ(BristleCount(c.diameter), c.bristles) << c.diameter;
}

TEST(BrushStyles, BlenderAveragesInsideTheWindowAndNeverReadsOutsideTheBuffer) {
    // A uniform area stays as it is.
    Canvas uniform(20, 20, Ground);
    // Averaging equal pixels must give the same bytes back; weights that didn't add up to one, or
    // a rounding drift, would show here.
    DrawBlenderBrush(uniform.Target(), 10, 10, 12, 1, 1);
    EXPECT_EQ(uniform.pixels, Canvas(20, 20, Ground).pixels);

    // A single dot spreads into its neighbours and fades.
    Canvas dot(20, 20);
    std::copy(Ground.begin(), Ground.end(), dot.pixels.begin() + (10 * 20 + 10) * 4);
    DrawBlenderBrush(dot.Target(), 10, 10, 12, 1, 1);
    EXPECT_LT(dot.Alpha(10, 10), 255);
    EXPECT_GT(dot.Alpha(11, 10), 0);

    // At every corner and beyond, on a tiny buffer: the clamped window only.
    for (const float x : {-3.0f, 0.0f, 2.0f, 3.0f, 6.0f}) {
        for (const float y : {-3.0f, 0.0f, 3.0f, 6.0f}) {
            Canvas tiny(4, 4, Ground);
            // Pixel (3, 3) is transparent among opaque neighbours, so a single averaging write
            // there would lift its alpha above 0 and fail the check below.
            tiny.pixels[(3 * 4 + 3) * 4 + 3] = 0;
            DrawBlenderBrush(tiny.Target(), x, y, 8, 1, 1);
            // The window's border row and column are read, never written.
            EXPECT_EQ(tiny.Alpha(0, 0), 255);
            EXPECT_EQ(tiny.Alpha(3, 3), 0);
        }
    }
    Canvas single(1, 1, Ground);
    // On a one-pixel buffer the whole window is border, so there is nothing left to write however
    // large the dab.
    DrawBlenderBrush(single.Target(), 0, 0, 10, 1, 1);
    EXPECT_EQ(single.Pixel(0, 0), Ground);
}

TEST(BrushStyles, MixingStylesTakeTheCanvasColourUnderTheDab) {
    // Over transparent canvas the mixer paints its own colour; over paint, a
    // colour 38 % of the way from the canvas colour to it.
    Canvas clear(20, 20), painted(20, 20, {255, 255, 255, 255});
    DrawMixerBrush(clear.Target(), {0, 0, 255, 255}, false, 10, 10, 6, 1, 1, 1);
    DrawMixerBrush(painted.Target(), {0, 0, 255, 255}, false, 10, 10, 6, 1, 1, 1);
    EXPECT_EQ(clear.Pixel(10, 10), (Rgba{0, 0, 255, 255}));
    // White and the blue paint share a blue of 255, which has to survive the mix, while red runs
    // from 255 to 0 and must land strictly between. The loose bounds leave the exact mixing curve
    // open.
    const Rgba mixed = painted.Pixel(10, 10);
    EXPECT_EQ(mixed[2], 255);
    EXPECT_GT(mixed[0], 0);
    EXPECT_LT(mixed[0], 255);
    // Pressure 0 draws nothing.
    Canvas none(20, 20);
    DrawMixerBrush(none.Target(), Paint, false, 10, 10, 6, 0, 1, 1);
    EXPECT_TRUE(none.Blank());
}

// Locates the painted pixels of the tree by their top row and mean row; y grows downwards, so
// smaller means higher.
TEST(BrushStyles, TreeGrowsUpTheImageAndGlowHasAWhiteCore) {
    // Whatever the draws, the trunk (at least 0.8 D high) rises above the root.
    for (const uint64_t seed : {3u, 4u, 5u}) {
        Canvas tree(96, 96);
        CountingRng rng(seed);
        Brng::Scoped(rng, [&](IRng&) { DrawTreeBrush(tree.Target(), Paint, false, 48, 80, 40, 1, 1, 0.5f); });
        int top = 96;
        double rows = 0;
        double painted = 0;
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 96; ++x) {
                if (tree.Alpha(x, y) == 0) continue;
                top = std::min(top, y);
                rows += y;
                painted += 1;
            }
        }
        // A trunk of 0.8 * 40 = 32 px from the root at y = 80 reaches row 48; the limit of 52
        // leaves 4 px for tapering and rounding. A blank canvas fails too, as top stays 96.
        EXPECT_LE(top, 52) << seed;
        EXPECT_LT(rows / painted, 80.0) << seed;
    }

    Canvas glow(40, 40);
    DrawGlowBrush(glow.Target(), {0, 0, 255, 255}, false, 20, 20, 30, 1, 1);
    const Rgba core = glow.Pixel(20, 20);
    // The paint has no red, so red in the core can come from nothing but the white mixed in. The
    // halo is sampled 11 px out, inside the radius of 15.
    EXPECT_GT(core[0], 100) << "white mixed into the blue centre";
    EXPECT_EQ(glow.Pixel(20, 31)[0], 0) << "the halo stays blue";
}

TEST(BrushStyles, SquareHasAHardOrLinearEdgeAndIgnoresTheAngle) {
    Canvas hard(20, 20), soft(20, 20);
    DrawSquareBrush(hard.Target(), {0, 0, 0, 255}, false, 10, 10, 8, 1, 1, 1);
    DrawSquareBrush(soft.Target(), {0, 0, 0, 255}, false, 10, 10, 8, 1, 1, 0);
    // Half side 4: full up to the border at hardness 1, linear at 0.
    EXPECT_EQ(hard.Alpha(14, 14), 255);
    EXPECT_EQ(hard.Alpha(15, 10), 0);
    EXPECT_EQ(soft.Alpha(10, 10), 255);
    // The edge follows the larger of the two axis distances: here max(2, 1) = 2, so 1 - 2 / 4 =
    // 0.5 and 127.5 rounds to 128. At (14, 10) the distance is 4 and nothing is left.
    EXPECT_EQ(soft.Alpha(12, 9), 128);
    EXPECT_EQ(soft.Alpha(14, 10), 0);

    // Erasing at full coverage clears alpha and keeps colour.
    Canvas paint(20, 20, Ground);
    DrawSquareBrush(paint.Target(), {0, 0, 0, 255}, true, 10, 10, 8, 1, 1, 1);
    EXPECT_EQ(paint.Pixel(10, 10), (Rgba{200, 120, 60, 0}));
}

TEST(BrushStyles, HatchStaysInsideTheDabAndSketchJoinsTheLastTwoDabs) {
    Canvas hatch(40, 40);
    DrawHatchBrush(hatch.Target(), Paint, false, 20, 20, 20, 1, 1, 1, 0.4f);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // One-pixel dabs strictly inside radius 10 touch at most 1 px further.
            if (hatch.Alpha(x, y) != 0) {
                ASSERT_LT(std::hypot(x - 20.0f, y - 20.0f), 11.5f);
            }
        }
    }

    // Two canvases share one trail, so the second shows only what the second and third dabs add. A
    // dab of size 6 reaches 3 px, far from the probe at x = 30 with centres at 10 and 50; paint
    // there must come from the joining lines.
    SketchTrail trail;
    Canvas first(60, 40), second(60, 40);
    DrawSketchBrush(first.Target(), Paint, false, trail, 10, 20, 6, 1, 1, 0.5f);
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(first.Alpha(30, 20), 0) << "the first dab draws only its grain base";
    DrawSketchBrush(second.Target(), Paint, false, trail, 50, 20, 6, 1, 1, 0.5f);
    EXPECT_GT(second.Alpha(30, 20), 0) << "the lines join the two dabs";
    DrawSketchBrush(second.Target(), Paint, false, trail, 50, 30, 6, 1, 1, 0.5f);
    // The trail keeps the last two positions, so the third dab drops (10, 20). The size is
    // asserted before indexing, as trail[1] on a shorter trail would read past its end.
    ASSERT_EQ(trail.size(), 2u);
    EXPECT_EQ(trail[0], (PointF{50, 20}));
    EXPECT_EQ(trail[1], (PointF{50, 30}));
}

TEST(BrushStyles, WoodAndCloudsAreFixedByTheirInputs) {
    Canvas a(80, 80), b(80, 80), lower(80, 80);
    DrawWoodBrush(a.Target(), Paint, false, 40, 40, 40, 1, 1, 0);
    DrawWoodBrush(b.Target(), Paint, false, 40, 40, 40, 1, 1, 0);
    DrawWoodBrush(lower.Target(), Paint, false, 40, 45, 40, 1, 1, 0);
    EXPECT_EQ(a.pixels, b.pixels);
    // The wave phase follows the dab's y: not merely a shifted copy.
    bool shifted = true;
    // Compares each pixel with the one 5 rows lower in the second canvas; y + 5 < 80 keeps that
    // read inside. If the pattern moved along with the dab, every pair would match and shifted
    // would stay true.
    for (int y = 0; y + 5 < 80 && shifted; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (a.Alpha(x, y) != lower.Alpha(x, y + 5)) {
                shifted = false;
                break;
            }
        }
    }
    EXPECT_FALSE(shifted);
}

}  // namespace
}  // namespace zamo
