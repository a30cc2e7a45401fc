/*
 * Checks the wet paint engine on small canvases whose pixels can be worked out by hand. A
 * WetPaintState carries the brush's paint load, colour lanes and reservoir from dab to dab, while
 * the wetness map and heightmap, one byte per pixel, belong to the canvas and are passed in beside
 * it. ApplyWetPaintDab reads and changes all of these, so tests that apply several dabs depend on
 * their order. The later tests call the helpers for snapshots, lane colours and drying directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BrushTestSupport.h"
#include "brush/WetPaint.h"

namespace zamo {
namespace {

using testing::Canvas;
using WetPaint::WetDab;

constexpr Rgba Blue{0, 0, 255, 255};
constexpr Rgba Red{255, 0, 0, 255};

// Holds time still, so the drying tests get an exact elapsed time.
class FakeClock final : public IWallClock {
public:
    explicit FakeClock(int64_t now) : Now(now) {}
    int64_t UnixMilliseconds() const override { return Now; }
    int64_t Now;
};

// A dab that only deposits: full colour deposit, no pickup, a hard edge.
WetDab DepositDab(float x, float y, float diameter, float pressure = 1.0f) {
    WetDab dab;
    // The previous position equals the current one, so the dab has no motion. Tests that need a
    // drag direction set PreviousX afterwards.
    dab.X = dab.PreviousX = x;
    dab.Y = dab.PreviousY = y;
    dab.Diameter = diameter;
    dab.Pressure = pressure;
    dab.Hardness = 1.0f;
    return dab;
}

uint8_t MaxAlpha(const Canvas& canvas) {
    uint8_t most = 0;
    // Pixels are four bytes with alpha last, so the scan starts at byte 3.
    for (size_t i = 3; i < canvas.pixels.size(); i += 4) most = std::max(most, canvas.pixels[i]);
    return most;
}

TEST(WetPaintState, LanesAreWarmerAndCoolerCopiesAcrossTheBrush) {
    const WetPaintState state({100, 100, 100, 255}, 8, 0.5f);
    ASSERT_EQ(state.Lanes.size(), 8u);
    // Offsets k = -2, -1, -1, 0, 0, 1, 1, 2: red moves by k, green and blue by -k / 2.
    const int red[] = {98, 99, 99, 100, 100, 101, 101, 102};
    // Half steps disappear: at k = 1 or -1 green and blue stay at 100, and they move by one just
    // at the outer lanes.
    const int green[] = {101, 100, 100, 100, 100, 100, 100, 99};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(state.Lanes[i].Color[0], red[i]) << i;
        EXPECT_EQ(state.Lanes[i].Color[1], green[i]) << i;
        EXPECT_EQ(state.Lanes[i].Color[2], green[i]) << i;
    }
    EXPECT_EQ(state.Reservoir, (DabOps::Rgb{100, 100, 100}));
    EXPECT_EQ(state.Load, 1.0f);
    EXPECT_EQ(state.Wetness, 0.5f);
    // The lane count is held between 1 and 8, so a request for none still leaves a lane to paint
    // with.
    EXPECT_EQ(WetPaintState(Blue, 0, 0).Lanes.size(), 1u);
    EXPECT_EQ(WetPaintState(Blue, 20, 0).Lanes.size(), 8u);
    // Shifts stop at the byte range.
    EXPECT_EQ(WetPaintState::VaryColor({255, 0, 3}, 0.1f), (DabOps::Rgb{255, 0, 1}));
}

TEST(WetPaintState, LoadRunsOutWithDistanceAndNeverGoesNegative) {
    WetPaintState state(Blue, 4, 0);
    state.Deplete(1000.0f, 0.3f);
    // The rate is the share lost per 1000 px: 1 - 0.3 x 1000 / 1000 = 0.7. The next call would
    // take off 3 and stops at 0.
    EXPECT_FLOAT_EQ(state.Load, 0.7f);
    state.Deplete(10000.0f, 0.3f);
    EXPECT_EQ(state.Load, 0.0f);

    // An empty brush deposits nothing.
    Canvas canvas(20, 20);
    std::vector<uint8_t> wetness;
    WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, {}, state, DepositDab(10, 10, 10));
    EXPECT_EQ(MaxAlpha(canvas), 0);
}

TEST(WetPaint, WetRadiusShrinksWithPressureASecondTime) {
    // Size 40 at pressure 0.5: the pipeline's diameter is 20, the wet radius 5.
    Canvas canvas(40, 40);
    WetPaintState state(Blue, 4, 0);
    std::vector<uint8_t> wetness;
    WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, {}, state, DepositDab(20, 20, 20, 0.5f));
    // Deposit alpha trunc(g x load x pressure x 255) = trunc(127.5).
    EXPECT_EQ(canvas.Alpha(20, 20), 127);
    // 4 px from the centre is inside the radius of 5, while a pixel exactly 5 px away, as in the
    // next two checks, gets nothing. With the pipeline's radius of 10 all of them would be
    // painted.
    EXPECT_EQ(canvas.Alpha(24, 20), 127);
    EXPECT_EQ(canvas.Alpha(25, 20), 0);
    EXPECT_EQ(canvas.Alpha(20, 15), 0);
    EXPECT_EQ(canvas.Pixel(20, 20), (Rgba{0, 0, 255, 127}));
    EXPECT_TRUE(wetness.empty()) << "a brush without wetness creates no map";
}

TEST(WetPaint, OpacityCapsThePaintLaidPerPixelAcrossOverlappingDabs) {
    for (const float opacity : {0.5f, 1.0f}) {
        Canvas canvas(40, 20);
        WetPaintState state(Blue, 4, 0);
        std::vector<uint8_t> wetness;
        // The centres run from x = 14 to 19 with a radius of 6, so the pixels in between lie under
        // all six dabs. Without the cap, half-opaque dabs would build up well past 128 there.
        for (int k = 0; k < 6; ++k) {
            WetDab dab = DepositDab(14.0f + k, 10, 12);
            dab.PreviousX = dab.X - 1.0f;
            dab.Opacity = opacity;
            WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, {}, state, dab);
        }
        EXPECT_EQ(MaxAlpha(canvas), opacity < 1.0f ? 128 : 255) << opacity;
        // The per-pixel record of paint laid is kept in the brush state, and just when the opacity
        // is low enough to need a cap. Near full opacity it stays empty and costs no memory.
        EXPECT_EQ(state.Accumulation.empty(), opacity >= 0.999f);
    }
}

TEST(WetPaint, BrushPicksUpPaintFromADryCanvasOnlyWhenItDoesNotDeposit) {
    // A dry opaque red canvas and a blue brush: without colour deposit the
    // canvas's alpha stands in for its wetness, so the brush picks up red.
    struct Case {
        float deposit;
        float smear;
        bool picksUp;
    } cases[] = {{0.0f, 0.0f, true}, {1.0f, 0.0f, false}, {1.0f, 0.8f, true}};
    // The third case shows that smear brings pickup back even with full colour deposit.
    for (const Case& c : cases) {
        Canvas canvas(20, 20, Red);
        WetPaintState state(Blue, 4, 0);
        std::vector<uint8_t> wetness;
        WetDab dab = DepositDab(10, 10, 10);
        dab.ColorDeposit = c.deposit;
        dab.Pickup = 1.0f;
        dab.Mix = 1.0f;
        dab.Smear = c.smear;
        WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, {}, state, dab);
        // Pickup shows in the reservoir, which starts as pure blue and changes as soon as red is
        // mixed in.
        EXPECT_EQ(state.Reservoir != (DabOps::Rgb{0, 0, 255}), c.picksUp) << c.deposit << " " << c.smear;
    }
}

TEST(WetPaint, WetnessRisesUnderTheBrushAndDragsPaintAlongTheMotion) {
    Canvas canvas(30, 20);
    WetPaintState state(Red, 4, 1.0f);
    std::vector<uint8_t> wetness;
    WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, {}, state, DepositDab(10, 10, 8));
    ASSERT_EQ(wetness.size(), 600u);
    EXPECT_GT(wetness[10 * 30 + 10], 150);
    // This pixel is 10 px from the centre of a dab with radius 4, so it must stay dry.
    EXPECT_EQ(wetness[10 * 30 + 20], 0);

    // A dab moved right with a clean, empty brush smears the wet red along.
    WetPaintState clean(Blue, 4, 0);
    // With no load the brush cannot lay its own blue, so any colour that turns up was dragged
    // there.
    clean.Load = 0;
    WetDab drag = DepositDab(14, 10, 8);
    drag.PreviousX = 10;
    drag.Pickup = 1.0f;
    WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, {}, clean, drag);
    // Picked up: source wetness 0.8 x source alpha 1 x pickup 1.
    EXPECT_EQ(canvas.Pixel(17, 10), (Rgba{255, 0, 0, 204})) << "paint taken from 4 px to the left";
}

TEST(WetPaint, FullPressureEraseClearsAlphaAndWetnessAndHalvesHeight) {
    Canvas canvas(20, 20, Red);
    std::vector<uint8_t> wetness(400, 255);
    std::vector<uint8_t> height(400, 200);
    WetPaintState state(Blue, 4, 1.0f);
    WetDab dab = DepositDab(10, 10, 10);
    dab.Eraser = true;
    WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, height, state, dab);
    // Erasing takes the alpha away and leaves the colour bytes as they were.
    EXPECT_EQ(canvas.Pixel(10, 10), (Rgba{255, 0, 0, 0}));
    EXPECT_EQ(wetness[10 * 20 + 10], 0);
    EXPECT_EQ(height[10 * 20 + 10], 100);
    // 6 px below the centre lies outside the radius of 5, so alpha and wetness keep their values.
    EXPECT_EQ(canvas.Alpha(10, 16), 255);
    EXPECT_EQ(wetness[16 * 20 + 10], 255);
}

TEST(WetPaint, PaintThicknessRaisesTheHeightmap) {
    Canvas canvas(20, 20);
    std::vector<uint8_t> wetness;
    std::vector<uint8_t> height(400, 250);
    WetPaintState state(Blue, 4, 0);
    WetDab dab = DepositDab(10, 10, 10);
    dab.PaintThickness = 0.01f;
    WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, height, state, dab);
    // A thickness of 0.01 adds 2 levels. The heavier dab that follows must stop at 255, because a
    // byte that wrapped would turn the highest ridge into a hollow.
    EXPECT_EQ(height[10 * 20 + 10], 252);
    dab.PaintThickness = 1.0f;
    WetPaint::ApplyWetPaintDab(canvas.Target(), wetness, height, state, dab);
    EXPECT_EQ(height[10 * 20 + 10], 255);
}

TEST(WetPaint, ShortMapsAndMasksAreNeverReadPastTheirEnd) {
    // The mask, heightmap and wetness map cover only the top half.
    Canvas canvas(20, 20, Red);
    // 200 entries cover rows 0 to 9 of the 20 x 20 canvas. The eraser's radius of 8 reaches row
    // 12, so its lower part runs past the end of all three maps.
    const std::vector<uint8_t> mask(200, 255);
    std::vector<uint8_t> height(200, 100);
    std::vector<uint8_t> shortWetness(200, 255);
    WetPaintState dry(Blue, 4, 0);
    WetDab erase = DepositDab(10, 10, 16);
    erase.Eraser = true;
    WetPaint::ApplyWetPaintDab(canvas.Target(mask), shortWetness, height, dry, erase);
    EXPECT_EQ(canvas.Alpha(10, 8), 0);
    EXPECT_EQ(canvas.Alpha(10, 12), 255) << "beyond the mask";
    EXPECT_EQ(height[8 * 20 + 10], 50);
    // The map stays as it was even where the eraser passed over it, as its size does not match the
    // canvas.
    EXPECT_EQ(shortWetness, std::vector<uint8_t>(200, 255)) << "a short map counts as absent";

    // A brush that lays wetness replaces the short map with a whole one.
    WetPaintState wet(Blue, 4, 1.0f);
    WetPaint::ApplyWetPaintDab(canvas.Target(), shortWetness, {}, wet, DepositDab(10, 10, 8));
    // The new map has one entry for each of the 20 x 20 pixels, so row 10, which the old one
    // lacked, can now hold wetness.
    ASSERT_EQ(shortWetness.size(), 400u);
    EXPECT_GT(shortWetness[10 * 20 + 10], 0);
}

TEST(WetPaint, SnapshotSamplesArePremultipliedAndClippedToTheTarget) {
    Canvas canvas(4, 1);
    std::copy_n(Red.begin(), 4, canvas.pixels.begin());
    const uint8_t transparentBlue[] = {0, 0, 255, 0};
    std::copy_n(transparentBlue, 4, canvas.pixels.begin() + 4);
    const std::vector<uint8_t> wetness{255, 0, 0, 0};
    // The region reaches 1 px around x = 0.5 and is clipped at the left edge, which leaves pixels
    // 0 and 1.
    const WetPaint::Snapshot s = WetPaint::SnapshotRegion(canvas.pixels, wetness, 4, 1, 0.5f, 0, 0.5f, 0, 1.0f);
    EXPECT_EQ(s.OriginX, 0);
    EXPECT_EQ(s.Width, 2);
    EXPECT_EQ(s.Height, 1);
    // Halfway between opaque red and transparent blue: red at half alpha,
    // not a darkened purple.
    EXPECT_EQ(WetPaint::SampleSnapshot(s, 0.5f, 0), 0x800000FFu);
    EXPECT_EQ(WetPaint::SampleSnapshot(s, 1.0f, 0), 0u);
    EXPECT_FLOAT_EQ(WetPaint::SampleSnapshotWetness(s, 0.5f, 0), 0.5f);
    // Outside the snapshot counts as transparent and dry.
    EXPECT_EQ(WetPaint::SampleSnapshot(s, -3.0f, 0), 0u);
    EXPECT_EQ(WetPaint::SampleSnapshotWetness(s, 9.0f, 0), 0.0f);
    // A source shorter than its size copies what it has.
    const WetPaint::Snapshot clipped =
        WetPaint::SnapshotRegion(std::span(canvas.pixels).first(6), {}, 4, 1, 1, 0, 1, 0, 2.0f);
    EXPECT_EQ(clipped.Width, 4);
    // Six bytes hold one whole pixel and half of the next. The snapshot keeps its full width of 4,
    // and the first pixel still reads as opaque red.
    EXPECT_EQ(WetPaint::SampleSnapshot(clipped, 0, 0), 0xFF0000FFu);
    EXPECT_TRUE(clipped.Wetness.empty());
}

TEST(WetPaint, LaneColourBlendsWithTheReservoirByTheStreakWeight) {
    WetPaintState state({100, 100, 100, 255}, 8, 0);
    // Weight 1 takes the lane's colour alone, here lane 0 with 98, 101, 101, packed with red in
    // the low byte.
    EXPECT_EQ(WetPaint::SelectLaneColorValues(state, 0, 1.0f), 98u | 101u << 8 | 101u << 16);
    // A lane index past the end uses the last lane, and a weight of 2 counts as 1.
    EXPECT_EQ(WetPaint::SelectLaneColorValues(state, 99, 2.0f), 102u | 99u << 8 | 99u << 16);
    EXPECT_EQ(WetPaint::SelectLaneColorValues(state, 7, 0.0f), 100u | 100u << 8 | 100u << 16);
    state.Lanes.clear();
    // With no lanes at all the reservoir's colour is used, so the index is never applied to an
    // empty list.
    EXPECT_EQ(WetPaint::SelectLaneColorValues(state, 3, 1.0f), 100u | 100u << 8 | 100u << 16);
}

TEST(WetPaint, WetnessHalvesOverOneHalfLifeAndSmallValuesDryOut) {
    std::vector<uint8_t> map{200, 1, 3, 0, 255, 100};
    const FakeClock clock(11'000);
    // 11'000 - 1'000 ms is 10 s, exactly one half-life, hence the factor of 0.5.
    const WetPaint::WetnessDecay decay = WetPaint::DecayWetnessMap(map, 1'000, 10.0f, clock);
    EXPECT_EQ(decay.LastUpdate, 11'000);
    EXPECT_FLOAT_EQ(decay.Factor, 0.5f);
    // 1.5 becomes 2 and 127.5 becomes 128, but 0.5 goes to 0. Rounding it up would keep a pixel of
    // 1 damp for good.
    EXPECT_EQ(map, (std::vector<uint8_t>{100, 0, 2, 0, 128, 50}));
}

TEST(WetPaint, WetnessStaysWithoutHalfLifeOrElapsedTime) {
    const std::vector<uint8_t> original{200, 1, 255};
    const struct {
        int64_t last;
        float halfLife;
    } cases[] = {{1'000, 0.0f}, {1'000, -5.0f}, {5'000, 10.0f}, {9'000, 10.0f}};
    const FakeClock clock(5'000);
    for (const auto& c : cases) {
        std::vector<uint8_t> map = original;
        const WetPaint::WetnessDecay decay = WetPaint::DecayWetnessMap(map, c.last, c.halfLife, clock);
        // The old time stamp comes back unchanged, so the time not yet accounted for is not lost.
        // A factor of 0 here means that no decay was applied, not that the map was multiplied by
        // 0.
        EXPECT_EQ(decay.LastUpdate, c.last);
        EXPECT_EQ(decay.Factor, 0.0f);
        EXPECT_EQ(map, original);
    }
    std::vector<uint8_t> empty;
    EXPECT_EQ(WetPaint::DecayWetnessMap(empty, 1'000, 10.0f, clock).LastUpdate, 1'000);
}

}  // namespace
}  // namespace zamo
