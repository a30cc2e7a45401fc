/*
 * Tests the clone brush in two ways: through whole strokes on a small engine, and by direct calls
 * to the static functions that do its mapping, coverage and colour arithmetic. The stroke tests
 * paint a known pattern, set a source point, then run BeginStroke, StrokeTo and EndStroke or
 * CancelStroke and compare the layer's bytes with a copy taken before. Stroke calls return an
 * empty optional on success and an error kind on refusal, so std::nullopt is the good result. Each
 * test builds its own fixture, so no source, offset or history passes from one to another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// The copy in Source stays as it was at construction while strokes change the layer, so it gives
// the expected value of a cloned pixel even after that place has been painted over.
struct CloneFixture {
    static constexpr int32_t W = 64, H = 48;
    Engine E{"Untitled", W, H, true};
    Bytes Source;

    CloneFixture() {
        // An opaque pattern where every pixel differs from its neighbours.
        Layer& l = L();
        // Red is x * 4, at most 252, and green is y * 5, at most 235, so neither wraps and
        // together they identify a position. A clone that is off by one pixel in either direction
        // therefore fails the comparison.
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                l.SetPixel(x, y,
                           Rgba{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                                static_cast<uint8_t>((x * 31 + y * 17) & 255), 255});
        // The pattern was written straight into the layer, so the change has to be marked and the
        // tile layers rebuilt from the document before a test starts to paint.
        l.MarkContentChanged();
        Source = l.Pixels;
        E.Rendering().ResetTileLayersFromDocument();
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }
    CloneTool& T() { return E.Painting().GetCloneTool(); }
    // There is no range check: the caller must keep x in 0..63 and y in 0..47. For (5, 5) the
    // first byte is (5 * 64 + 5) * 4 = 1300.
    Rgba SourceAt(int32_t x, int32_t y) const {
        const size_t i = (static_cast<size_t>(y) * W + x) * 4;
        return Rgba{Source[i], Source[i + 1], Source[i + 2], Source[i + 3]};
    }
    // Starts from a default CloneConfig each time, so settings made earlier and not passed here
    // return to their defaults.
    void Configure(float size, float opacity = 1, float smooth = 0) {
        CloneConfig c;
        c.Size = size;
        c.Opacity = opacity;
        c.Smooth = smooth;
        T().SetSettings(c);
    }
};

// The valid range is half open: 0 is accepted, 64 and 48 are not. The value -0.5 is refused
// although truncation would turn it into 0, and NaN is refused too. A refused call leaves no
// source behind, which the empty SourceInfo shows.
TEST(CloneTool, SetSourceAcceptsOnlyPointsOnTheCanvas) {
    CloneFixture f;
    EXPECT_FALSE(f.T().SetSource(CloneFixture::W, 5));
    EXPECT_FALSE(f.T().SetSource(5, CloneFixture::H));
    EXPECT_FALSE(f.T().SetSource(-0.5f, 5));
    EXPECT_FALSE(f.T().SetSource(NAN, 5));
    EXPECT_FALSE(f.T().SourceInfo());
    const auto info = f.T().SetSource(0, 0);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (CloneSourceInfo{0, 0, CloneFixture::W, CloneFixture::H, false}));
}

// The source (10, 12) and the stroke's start (40, 20) fix an offset of (30, 8), so a pixel at (x,
// y) must equal the pattern at (x - 30, y - 8). The places read lie well to the left of those
// painted.
TEST(CloneTool, HardDabsCopyExactlyTheSourceOffsetsPixels) {
    CloneFixture f;
    f.Configure(12);
    ASSERT_TRUE(f.T().SetSource(10, 12));
    ASSERT_EQ(f.T().BeginStroke(40, 20, 1), std::nullopt);
    ASSERT_EQ(f.T().StrokeTo(50, 30, 1), std::nullopt);
    ASSERT_EQ(f.T().EndStroke(), std::nullopt);
    // The dab centres: the start, then every 15 % of the size along the way.
    std::vector<PointF> dabs{{40, 20}};
    // The path from (40, 20) to (50, 30) is about 14.14 long and the step is 1.8, so seven dabs
    // follow the first; the last lies at 12.6, short of the end point.
    const float length = std::sqrt(200.0f), step = 12 * 0.15f;
    for (float t = step; t <= length; t += step) dabs.push_back({40 + 10 * t / length, 20 + 10 * t / length});
    int checked = 0;
    for (int32_t y = 0; y < CloneFixture::H; ++y)
        for (int32_t x = 0; x < CloneFixture::W; ++x) {
            // The hard core of every dab: within radius - 1 of its centre.
            const bool inCore = std::any_of(dabs.begin(), dabs.end(), [&](PointF d) {
                return std::hypot(static_cast<float>(x) - d.X, static_cast<float>(y) - d.Y) <= 5.0f;
            });
            // Pixels in the soft last ring of a dab are blends of old and new, so only pixels in a
            // core can be compared exactly.
            if (!inCore) continue;
            ASSERT_EQ(f.L().GetPixel(x, y), f.SourceAt(x - 30, y - 8)) << x << "," << y;
            ++checked;
        }
    // Guards against a loop that skipped nearly everything and so proved nothing.
    EXPECT_GT(checked, 100);
    // Far from the stroke nothing changed.
    EXPECT_EQ(f.L().GetPixel(2, 40), f.SourceAt(2, 40));
    // EndStroke leaves the history entry pending; it has to be committed before its description
    // can be read.
    ASSERT_TRUE(f.E.History().CommitPendingStrokeHistory());
    EXPECT_EQ(f.Doc().History.EntryDescription(0), "Clone Stamp");
}

TEST(CloneTool, OverlappingDabsNeverExceedTheOpacity) {
    CloneFixture f;
    // A transparent destination layer shows what the dabs add.
    f.E.LayerList().AddLayer("Paint");
    f.Configure(10, 0.5f);
    ASSERT_TRUE(f.T().SetSource(10, 10));
    ASSERT_EQ(f.T().BeginStroke(30, 30, 1), std::nullopt);
    // The alpha after the first dab alone, taken while the stroke is still running.
    const Bytes once = f.Doc().ActiveLayerRef()->Pixels;
    // Each leg is 1.5 long, which is 15 % of the size 10, so the stroke goes back and forth over
    // the same spot.
    for (int pass = 0; pass < 20; ++pass) f.T().StrokeTo(pass % 2 ? 30.0f : 31.5f, 30, 1);
    f.T().EndStroke();
    const Layer& paint = *f.Doc().ActiveLayerRef();
    EXPECT_EQ(paint.GetPixel(30, 30)[3], once[(30 * CloneFixture::W + 30) * 4 + 3]);
    // Half of 255 is 127.5, so 128 is the highest alpha that rounding allows at opacity 0.5. The
    // loop starts at 3 and steps by 4 to visit alpha bytes only.
    for (size_t i = 3; i < paint.Pixels.size(); i += 4) ASSERT_LE(paint.Pixels[i], 128);
}

TEST(CloneTool, StrokeRefusals) {
    // Prepare brings a fixture that could otherwise start a stroke into the one state that must be
    // refused.
    struct Case {
        const char* Name;
        std::function<void(CloneFixture&)> Prepare;
        CloneErrorKind Expected;
    };
    const std::vector<Case> cases = {
        {"no source", [](CloneFixture& f) { f.T().ClearSource(); }, CloneErrorKind::SourceNotSelected},
        {"hidden layer", [](CloneFixture& f) { f.L().Visible = false; }, CloneErrorKind::DestinationNotEditable},
        {"locked layer", [](CloneFixture& f) { f.E.Masks().LockLayer(f.L().Id, true); },
         CloneErrorKind::DestinationNotEditable},
        {"vector layer", [](CloneFixture& f) { f.E.LayerList().AddVectorLayer("V"); },
         CloneErrorKind::DestinationNotEditable},
        {"layer not canvas-sized",
         [](CloneFixture& f) {
             // The buffer is cut to 10 * 48 * 4 bytes to match the new width, so the layer is
             // consistent in itself and disagrees only with the canvas.
             f.L().Width = 10;
             f.L().Pixels.resize(10 * CloneFixture::H * 4);
             f.E.Rendering().ResetTileLayersFromDocument();
         },
         CloneErrorKind::DimensionMismatch},
        {"a stroke already running", [](CloneFixture& f) { ASSERT_EQ(f.T().BeginStroke(20, 20, 1), std::nullopt); },
         CloneErrorKind::StrokeAlreadyActive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CloneFixture f;
        ASSERT_TRUE(f.T().SetSource(5, 5));
        // Must come after SetSource, or the first case would have its cleared source set again.
        // The copy of the pixels comes later still, because Prepare may resize or paint the layer.
        c.Prepare(f);
        const Bytes before = f.L().Pixels;
        EXPECT_EQ(f.T().BeginStroke(30, 30, 1), c.Expected);
        if (c.Expected != CloneErrorKind::StrokeAlreadyActive) {
            EXPECT_EQ(f.L().Pixels, before);
        }
    }
}

TEST(CloneTool, StrokeCallsOutsideAStroke) {
    CloneFixture f;
    EXPECT_EQ(f.T().StrokeTo(1, 1, 1), CloneErrorKind::StrokeNotActive);
    EXPECT_EQ(f.T().EndStroke(), CloneErrorKind::StrokeNotActive);
    ASSERT_TRUE(f.T().SetSource(5, 5));
    ASSERT_EQ(f.T().BeginStroke(30, 30, 1), std::nullopt);
    const Bytes painted = f.L().Pixels;
    // Within a stroke a NaN position is not an error: the call succeeds and paints nothing.
    EXPECT_EQ(f.T().StrokeTo(NAN, 30, 1), std::nullopt);
    EXPECT_EQ(f.L().Pixels, painted);
}

TEST(CloneTool, CancelRestoresThePixelsAndTheModifiedFlag) {
    CloneFixture f;
    // Set by hand so that the check after the cancel does not depend on what the fixture did to
    // the flag.
    f.Doc().Modified = false;
    ASSERT_TRUE(f.T().SetSource(5, 5));
    ASSERT_EQ(f.T().BeginStroke(30, 30, 1), std::nullopt);
    f.T().StrokeTo(45, 35, 1);
    // Without this, a stroke that painted nothing would pass the restore check below.
    ASSERT_NE(f.L().Pixels, f.Source);
    f.T().CancelStroke();
    EXPECT_EQ(f.L().Pixels, f.Source);
    EXPECT_FALSE(f.Doc().Modified);
    EXPECT_FALSE(f.T().StrokeInProgress());
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    // A cancelled stroke must leave no pending entry, or undo would gain a step that changes
    // nothing.
    EXPECT_FALSE(f.E.History().CommitPendingStrokeHistory());
}

TEST(CloneTool, AlignedOffsetLastsUntilTheSourceIsSetAgain) {
    CloneFixture f;
    ASSERT_TRUE(f.T().SetSource(10, 10));
    f.T().BeginStroke(30, 20, 1);
    f.T().EndStroke();
    EXPECT_TRUE(f.T().SourceInfo()->HasAlignedTarget);
    // A later stroke elsewhere keeps the first stroke's offset (20, 10).
    f.T().BeginStroke(40, 40, 1);
    EXPECT_EQ(f.T().SamplePosition(40, 40), (PointF{20, 30}));
    f.T().EndStroke();
    // Setting the same point again still drops the offset, so the next stroke starts reading at
    // the source itself.
    ASSERT_TRUE(f.T().SetSource(10, 10));
    EXPECT_FALSE(f.T().SourceInfo()->HasAlignedTarget);
    f.T().BeginStroke(40, 40, 1);
    EXPECT_EQ(f.T().SamplePosition(40, 40), (PointF{10, 10}));
    f.T().EndStroke();

    CloneConfig unaligned;
    unaligned.Aligned = false;
    f.T().SetSettings(unaligned);
    f.T().BeginStroke(50, 20, 1);
    // With the offset (30, 30) of the stroke before, an aligned stroke would read (20, -10) here.
    EXPECT_EQ(f.T().SamplePosition(50, 20), (PointF{10, 10}));
    f.T().EndStroke();
}

TEST(CloneTool, SamplesSeeEarlierStrokesUnlessTheSnapshotIsKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        CloneFixture f;
        CloneConfig c;
        c.Size = 6;
        c.Aligned = false;
        c.SnapshotOnSourceOnly = keep;
        f.T().SetSettings(c);
        ASSERT_TRUE(f.T().SetSource(5, 5));
        // Stroke one copies (5, 5) to (30, 30); stroke two copies (30, 30)
        // to (50, 10) by a second source.
        f.T().BeginStroke(30, 30, 1);
        f.T().EndStroke();
        ASSERT_TRUE(f.T().SetSource(30, 30));
        // An edit after the source was set: only a fresh snapshot sees it.
        f.L().SetPixel(30, 30, Rgba{1, 2, 3, 255});
        f.L().MarkContentChanged();
        f.T().BeginStroke(50, 10, 1);
        f.T().EndStroke();
        // Stroke one ended before the second SetSource, so a kept snapshot holds the pattern's (5,
        // 5) at (30, 30), not the pattern's own pixel there. Only the dab's centre is compared,
        // where coverage is full.
        EXPECT_EQ(f.L().GetPixel(50, 10), keep ? f.SourceAt(5, 5) : (Rgba{1, 2, 3, 255}));
    }
}

// The offset from the anchor, here (5, 3), is scaled, mirrored or turned and then added to the
// source point. At 90 degrees (5, 0) becomes (0, 5), which is clockwise with y pointing down; the
// tolerance allows for a cosine that is not exactly zero.
TEST(CloneTool, MappingMirrorsScalesAndRotates) {
    CloneConfig c;
    const PointF src{100, 50}, anchor{10, 10};
    EXPECT_EQ(CloneTool::MapSample(c, src, anchor, 15, 13), (PointF{105, 53}));
    c.SourceScale = 2;
    EXPECT_EQ(CloneTool::MapSample(c, src, anchor, 15, 13), (PointF{110, 56}));
    c.SourceScale = 1;
    c.MirrorX = true;
    EXPECT_EQ(CloneTool::MapSample(c, src, anchor, 15, 13), (PointF{95, 53}));
    c.MirrorX = false;
    c.SourceAngle = 90;
    const PointF turned = CloneTool::MapSample(c, src, anchor, 15, 10);
    EXPECT_NEAR(turned.X, 100, 1e-4);
    EXPECT_NEAR(turned.Y, 55, 1e-4);
}

// With Smooth 0 the edge is one pixel wide: at radius 20, distance 19.5 gives 0.5. With Smooth 1
// it reaches the centre, so 15 gives 0.25. A radius of 0.5 has no room for a full pixel, so the
// edge shrinks to the radius and 0.25 gives 0.5.
TEST(CloneTool, RadialCoverageHasAHardCoreAndALinearEdge) {
    struct Case {
        float Distance, Radius, Smooth, Expected;
    };
    for (const Case& c :
         {Case{0, 20, 0, 1}, Case{19, 20, 0, 1}, Case{19.5f, 20, 0, 0.5f}, Case{20, 20, 0, 0}, Case{25, 20, 0, 0},
          Case{0, 20, 1, 1}, Case{10, 20, 1, 0.5f}, Case{15, 20, 1, 0.25f}, Case{0.25f, 0.5f, 0, 0.5f}}) {
        EXPECT_FLOAT_EQ(CloneTool::RadialCoverage(c.Distance, c.Radius, 0.3f, c.Smooth), c.Expected)
            << c.Distance << " " << c.Radius << " " << c.Smooth;
    }
}

// Angles wrap rather than clamp: -90 becomes 270 and 725 becomes 5. A scale of 0 becomes 1, which
// is unscaled, and a NaN opacity becomes full opacity.
TEST(CloneTool, ConfigClamping) {
    CloneConfig c;
    c.Size = 0;
    c.Opacity = NAN;
    c.VariationAmount = -1;
    c.SourceAngle = -90;
    c.SourceScale = 0;
    CloneConfig k = CloneConfig::Clamped(c);
    EXPECT_EQ(k.Size, 1);
    EXPECT_EQ(k.Opacity, 1);
    EXPECT_EQ(k.VariationAmount, 0);
    EXPECT_EQ(k.SourceAngle, 270);
    EXPECT_EQ(k.SourceScale, 1);
    c.Size = 900;
    c.SourceAngle = 725;
    c.SourceScale = 50;
    k = CloneConfig::Clamped(c);
    EXPECT_EQ(k.Size, 500);
    EXPECT_EQ(k.SourceAngle, 5);
    EXPECT_EQ(k.SourceScale, 10);
}

// The published SplitMix64 generator, as its reference code steps it.
uint64_t ReferenceSplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

TEST(CloneTool, SplitMixMatchesTheReferenceAndVariationIsReproducible) {
    EXPECT_EQ(CloneTool::SplitMix64(0), 0xE220A8397B1DCDAFull);
    uint64_t state = 0;
    for (int i = 0; i < 8; ++i) {
        // The reference advances its state in place while SplitMix64 takes the state as an
        // argument, so the value from before the step is kept to feed both the same input.
        const uint64_t before = state;
        EXPECT_EQ(CloneTool::SplitMix64(before), ReferenceSplitMix(state));
    }
    EXPECT_EQ(CloneTool::SignedUnit(0), -1.0f);
    EXPECT_EQ(CloneTool::SignedUnit(~0ull), 1.0f);
    // The same arguments must give the same shift, so a dab can be repeated exactly. The third one
    // scales the limits: at 0.8 saturation moves by at most 0.064, and at 0 nothing moves.
    const HslShift a = CloneTool::VariationForDab(3, 7, 0.8f);
    EXPECT_EQ(a, CloneTool::VariationForDab(3, 7, 0.8f));
    EXPECT_NE(a, CloneTool::VariationForDab(3, 8, 0.8f));
    EXPECT_LE(std::fabs(a.Hue), 0.8f / 30);
    EXPECT_LE(std::fabs(a.Saturation), 0.08f * 0.8f);
    EXPECT_EQ(CloneTool::VariationForDab(3, 7, 0), HslShift{});
}

TEST(CloneTool, HslMatchesColorsysAndRoundTrips) {
    // Reference values from Python's colorsys.rgb_to_hls.
    struct Case {
        // The colorsys function returns lightness before saturation; the values here are reordered
        // to hue, saturation, lightness.
        Rgba Colour;
        float H, S, L;
    };
    for (const Case& c :
         {Case{{0, 128, 255, 255}, 0.5830065f, 1.0f, 0.5f}, Case{{200, 50, 90, 255}, 0.9555556f, 0.6f, 0.4901961f},
          Case{{12, 200, 30, 255}, 0.3492908f, 0.8867924f, 0.4156863f}}) {
        const auto hsl = CloneTool::RgbToHsl(c.Colour);
        EXPECT_NEAR(hsl[0], c.H, 1e-5);
        EXPECT_NEAR(hsl[1], c.S, 1e-5);
        EXPECT_NEAR(hsl[2], c.L, 1e-5);
    }
    uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The first 256 rounds cover every grey, where saturation is zero and hue has no meaning.
        // Later colours use the upper three bytes of the seed, as the low bits of such a generator
        // repeat quickly. The fixed seed makes a failure repeatable.
        const Rgba c = i < 256 ? Rgba{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 9}
                               : Rgba{static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                                      static_cast<uint8_t>(seed >> 8), 9};
        const auto hsl = CloneTool::RgbToHsl(c);
        const Rgba back = CloneTool::HslToRgb(hsl[0], hsl[1], hsl[2], 9);
        // Bytes are promoted to int before the subtraction, so a negative difference does not
        // wrap. One step of rounding is allowed.
        for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(back[k] - c[k]), 1) << i;
    }
}

TEST(CloneTool, ColorMatchIgnoresHueForGreys) {
    const HslShift grey = CloneTool::ColorMatchOffset(Rgba{128, 128, 128, 255}, Rgba{200, 40, 40, 255});
    EXPECT_EQ(grey.Hue, 0);
    EXPECT_GT(grey.Saturation, 0.5f);
    const HslShift hue = CloneTool::ColorMatchOffset(Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 255});
    // The shift is the second colour's hue minus the first's: 2/3 - 0 wraps to -1/3, the shorter
    // way round.
    EXPECT_NEAR(hue.Hue, -1.0f / 3, 1e-6);  // wrapped into [-0.5, 0.5)
    // A fully transparent first colour has nothing to match, so there is no shift.
    EXPECT_EQ(CloneTool::ColorMatchOffset(Rgba{255, 0, 0, 0}, Rgba{0, 0, 255, 255}), HslShift{});
    EXPECT_EQ(CloneTool::VaryColor(Rgba{1, 2, 3, 4}, {}), (Rgba{1, 2, 3, 4}));
}

TEST(CloneTool, AverageColorWeighsByAlpha) {
    // Two pixels: opaque red and transparent blue.
    const Bytes px = {255, 0, 0, 255, 0, 0, 255, 0};
    // The transparent blue has weight zero and leaves the red pure, while alpha is the plain mean,
    // 127.5 rounded to 128.
    EXPECT_EQ(CloneTool::AverageColor(px, 2, 1, 1, 0, 0), (Rgba{255, 0, 0, 128}));
    // With a total weight of zero the result is transparent black rather than a division by zero.
    EXPECT_EQ(CloneTool::AverageColor(Bytes(8, 0), 2, 1, 1, 0, 0), (Rgba{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zamo
