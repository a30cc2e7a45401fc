/*
 * Checks the bristle brush one segment at a time, and the reading of mixer settings from a brush
 * tip. Draw feeds a Segment with convenient defaults to the brush, and the tests vary a field or
 * two and look at the painted pixels, the lane count and the paint used. The result depends on the
 * seed, so tests that compare two drawings give both the same one. Paint load is not kept by the
 * brush between calls: the caller passes it in and subtracts what was used.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "BrushTestSupport.h"
#include "brush/HairyBrush.h"
#include "brush/MixerSection.h"

namespace zamo {
namespace {

using testing::Canvas;

constexpr Rgba Ink{30, 60, 200, 255};

// By default a level stroke of 24 pixels with a full load. The field order matters, because one
// test fills the first six fields by position.
struct Segment {
    float x0 = 20, y0 = 30, x1 = 44, y1 = 30;
    float size = 20, pressure = 1, opacity = 1, hardness = 0.5f, angle = 0;
    float load = 1, depletion = 0.3f;
    bool follow = true;
};

// A null mask means no selection, so the whole canvas can be painted.
HairyBrush::SegmentResult Draw(Canvas& canvas, uint64_t seed, const Segment& s, bool erase = false,
                               const std::vector<uint8_t>* mask = nullptr) {
    return HairyBrush::DrawHairySegment(mask ? canvas.Target(*mask) : canvas.Target(), Ink, seed, erase, s.x0, s.y0,
                                        s.x1, s.y1, s.size, s.pressure, s.opacity, s.hardness, s.angle, s.load,
                                        s.depletion, s.follow);
}

int PaintedPixels(const Canvas& canvas) {
    int n = 0;
    for (size_t i = 3; i < canvas.pixels.size(); i += 4) n += canvas.pixels[i] != 0;
    return n;
}

TEST(HairyBrush, SameSeedAndSegmentGiveTheSamePixels) {
    Canvas a(64, 64), b(64, 64), c(64, 64);
    Draw(a, 42, {});
    Draw(b, 42, {});
    Draw(c, 43, {});
    EXPECT_GT(PaintedPixels(a), 20);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, c.pixels) << "another seed gives other bristles";
}

TEST(HairyBrush, LaneCountFollowsTheBundleRadius) {
    // The count stays between 4 and 24. Sizes 19.8 and 20, and 102 and 103.5, lie on either side
    // of a step, and 400 shows that the upper limit holds.
    const struct {
        float size;
        int lanes;
    } cases[] = {{1, 4}, {19.8f, 4}, {20, 5}, {30, 7}, {102, 23}, {103.5f, 24}, {400, 24}};
    for (const auto& c : cases) {
        Canvas canvas(8, 8);
        Segment s;
        s.size = c.size;
        EXPECT_EQ(Draw(canvas, 1, s).Lanes, c.lanes) << c.size;
    }
}

TEST(HairyBrush, PaintUsedGrowsWithLengthAndAFirstPointUsesNone) {
    Canvas canvas(64, 64);
    Segment s;
    const HairyBrush::SegmentResult moved = Draw(canvas, 5, s);
    // Every lane painted: 5 lanes x depletion x length / 255.
    EXPECT_FLOAT_EQ(moved.PaintUsed, 5 * 0.3f * 24 / 255);

    // The first point of a stroke: all particles of a lane on one spot, ahead
    // of the sample along the brush angle.
    Canvas point(64, 64);
    // Both ends now coincide, which is how the first point of a stroke is passed. The angle is 0,
    // so ahead means towards larger x and columns up to 23 must stay empty.
    s.x1 = s.x0;
    const HairyBrush::SegmentResult first = Draw(point, 5, s);
    EXPECT_EQ(first.PaintUsed, 0.0f);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (point.Alpha(x, y) != 0) {
                EXPECT_GT(x, 20 + 3) << x << "," << y;
            }
        }
    }
    EXPECT_GT(PaintedPixels(point), 0);
}

TEST(HairyBrush, AnEmptyBrushFadesByItsDepletion) {
    Canvas full(64, 64), faded(64, 64), dry(64, 64);
    Segment s;
    Draw(full, 9, s);
    // The seed is unchanged, so the bristles fall on the same places and the two drawings can be
    // compared pixel by pixel.
    s.load = 0;
    Draw(faded, 9, s);
    // With no load left and full depletion the fade is complete: nothing is painted and no paint
    // is counted as used.
    s.depletion = 1;
    const HairyBrush::SegmentResult none = Draw(dry, 9, s);
    EXPECT_EQ(PaintedPixels(dry), 0);
    EXPECT_EQ(none.PaintUsed, 0.0f);
    int fuller = 0;
    for (size_t i = 3; i < full.pixels.size(); i += 4) {
        EXPECT_LE(faded.pixels[i], full.pixels[i]);
        fuller += full.pixels[i] > faded.pixels[i];
    }
    EXPECT_GT(fuller, 0);
}

TEST(HairyBrush, MaskIsBinaryAndShortMasksLeaveTheRestUntouched) {
    Canvas plain(64, 64), weak(64, 64), half(64, 64);
    Draw(plain, 3, {});
    const std::vector<uint8_t> allOnes(64 * 64, 1);
    Draw(weak, 3, {}, false, &allOnes);
    EXPECT_EQ(plain.pixels, weak.pixels) << "any non-zero byte selects fully";
    // The mask ends after row 29 while the stroke runs along y = 30, so the bristles fall on both
    // sides of its end.
    const std::vector<uint8_t> topHalf(64 * 30, 255);
    Draw(half, 3, {}, false, &topHalf);
    for (int y = 30; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(half.Alpha(x, y), 0) << x << "," << y;
    }
    EXPECT_GT(PaintedPixels(half), 0);
}

TEST(HairyBrush, ErasingRemovesAlphaAndKeepsColour) {
    Canvas canvas(64, 64, {10, 20, 30, 255});
    Draw(canvas, 4, {}, true);
    int erased = 0;
    for (size_t i = 0; i < canvas.pixels.size(); i += 4) {
        // The ink's red is 30, so any colour mixed in while erasing would move this channel away
        // from 10.
        ASSERT_EQ(canvas.pixels[i], 10);
        erased += canvas.pixels[i + 3] < 255;
    }
    EXPECT_GT(erased, 0);
}

// The 64-bit FNV-1a hash: each byte is mixed in before the multiplication, which wraps around by
// design. One changed byte anywhere in the canvas is enough to show.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

// Soft brushes up to size 20 paint exactly the pixels they always did, on
// short and long segments alike.
TEST(HairyBrush, SoftBrushesUpToSize20KeepTheirPixels) {
    // The hashes pin the exact output, so a change in random draws, rounding or blending order
    // fails here even when the picture looks the same.
    const struct {
        float size;
        float pressure;
        uint64_t hash;
    } cases[] = {
        {8, 1, 0x945b6e8528738975ull},
        {14, 0.7f, 0x0eb40df453c0a8dbull},
        {20, 1, 0x94abc2e433335584ull},
    };
    for (const auto& c : cases) {
        Canvas canvas(96, 96);
        float load = 1;
        // Each segment starts where the one before it ended, as in a real stroke.
        for (const auto& [x0, y0, x1, y1] : std::vector<std::array<float, 4>>{
                 {20, 30, 22, 31}, {22, 31, 24, 33}, {24, 33, 50, 60}, {50, 60, 51.5f, 62}}) {
            Segment s{x0, y0, x1, y1, c.size, c.pressure};
            s.load = load;
            // The load left over goes into the next segment, so an error in PaintUsed also changes
            // later pixels.
            load -= Draw(canvas, 77, s).PaintUsed;
        }
        EXPECT_EQ(Fnv1a(canvas.pixels), c.hash) << c.size;
    }
}

TEST(HairyBrush, SplatSharesAParticleBilinearlyAndTruncatesColour) {
    Canvas canvas(4, 4, {0, 0, 0, 255});
    // At a pixel centre with hardness 1 the whole particle lands on one pixel:
    // v = strength x width factor / 2 = 0.5.
    HairyBrush::SplatParticle(canvas.Target(), {255, 255, 255, 255}, false, 1, 1, 1, 1, 1, 1, 1);
    // 0.5 x 255 = 127.5 is cut to 127, not rounded to 128.
    EXPECT_EQ(canvas.Pixel(1, 1), (Rgba{127, 127, 127, 255}));
    EXPECT_EQ(canvas.Pixel(2, 1), (Rgba{0, 0, 0, 255}));
    // Halfway between two pixels each gets half.
    HairyBrush::SplatParticle(canvas.Target(), {0, 0, 0, 255}, true, 2.5f, 3, 2.5f, 3, 1, 1, 1);
    // Each pixel gets half of the 0.5, so erasing leaves 255 x 0.75 = 191.25, cut to 191.
    EXPECT_EQ(canvas.Alpha(2, 3), 191);
    EXPECT_EQ(canvas.Alpha(3, 3), 191);
    // Off the buffer nothing happens.
    HairyBrush::SplatParticle(canvas.Target(), Ink, false, -5, 9, -5, 9, 1, 1, 1);
}

TEST(MixerSection, ExistsOnlyWhenTheMixerDiffersFromItsDefaults) {
    // No tip, a tip with default settings and a tip without a mixer all give no section.
    EXPECT_FALSE(MixerSection::From(nullptr));
    BrushTip tip;
    EXPECT_FALSE(MixerSection::From(&tip));
    tip.Mixer = nullptr;
    EXPECT_FALSE(MixerSection::From(&tip));

    BrushMixerSettings flow;
    flow.Flow = 1.5f;
    tip.Mixer = std::make_shared<const BrushMixerSettings>(flow);
    const auto section = MixerSection::From(&tip);
    ASSERT_TRUE(section);
    // The flow of 1.5 is limited to 1, and the untouched Wet comes through as 0.5.
    EXPECT_EQ(section->Flow, 1.0f);
    EXPECT_EQ(section->Wet, 0.5f);

    BrushMixerSettings other;
    other.Wet = -2.0f;
    other.Mix = 0.25f;
    other.SampleAllLayers = true;
    tip.Mixer = std::make_shared<const BrushMixerSettings>(other);
    const auto clamped = MixerSection::From(&tip);
    ASSERT_TRUE(clamped);
    // Values below the range are raised to 0, while those inside it, such as Mix, pass unchanged.
    EXPECT_EQ(clamped->Wet, 0.0f);
    EXPECT_EQ(clamped->Mix, 0.25f);
    EXPECT_TRUE(clamped->SampleAllLayers);
}

}  // namespace
}  // namespace zamo
