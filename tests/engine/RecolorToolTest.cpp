/*
 * Drives the recolour tool through a whole engine and checks the layer's pixels, the returned
 * errors and the undo history. A stroke goes through BeginStroke, StrokeBatch and EndStroke, and
 * becomes one history entry if it changed anything. Between strokes the tool keeps a locked source
 * colour and a session of what it has already recoloured, so each scenario builds its own fixture.
 * Several tests pin down when that kept state survives and when it is dropped.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
const Rgba kGreen{40, 200, 60, 255};
const Rgba kRed{200, 30, 30, 255};
const Rgba kBlue{30, 30, 200, 255};

// A 60 x 20 canvas: red on the left half, blue on the right.
struct RecolorFixture {
    static constexpr int32_t W = 60, H = 20;
    Engine E{"Untitled", W, H, true};
    Bytes Original;

    RecolorFixture() {
        // The pixels are written straight to the layer, so the history is still empty when a test
        // begins.
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) L().SetPixel(x, y, x < W / 2 ? kRed : kBlue);
        L().MarkContentChanged();
        // Taken after the fill, as the state that undo and cancel must restore byte for byte.
        Original = L().Pixels;
        RecolorConfig c;
        // A brush of size 10 on row 10 stays well clear of row 2, which the tests use as an
        // untouched spot. Hardness 1 leaves no fade at the rim.
        c.Size = 10;
        c.Hardness = 1;
        T().SetConfig(c);
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    // This is the first layer and not necessarily the active one; a layer added later does not
    // change what L() returns.
    Layer& L() { return *Doc().Layers[0]; }
    RecolorTool& T() { return E.Painting().GetRecolorTool(); }
    int32_t Entries() { return Doc().History.EntryCount(); }
    // One stroke along the row y from x0 to x1.
    std::optional<RecolorErrorKind> Stroke(float x0, float x1, float y = 10) {
        // The first error ends the helper at once, so a failure in a later step leaves the stroke
        // as it stands. Success is nullopt.
        if (auto error = T().BeginStroke(kGreen, x0, y)) return error;
        const PointF to{x1, y};
        if (auto error = T().StrokeBatch(std::span(&to, 1))) return error;
        return T().EndStroke();
    }
    // Compares with the colour the constructor painted, not with the state before the last stroke.
    bool Changed(int32_t x, int32_t y) { return L().GetPixel(x, y) != (x < W / 2 ? kRed : kBlue); }
};

TEST(RecolorTool, ConfigClamping) {
    struct Case {
        const char* Name;
        RecolorConfig In;
        RecolorConfig Expected;
    };
    // Edits a default config, so input and expected value differ from the defaults in the named
    // field alone.
    const auto with = [](auto edit) {
        RecolorConfig c;
        edit(c);
        return c;
    };
    // NaN needs a replacement value, since it passes through plain comparisons and would never
    // compare equal to itself. Sample sizes become odd and stay within 1..31, so 4 turns into 5
    // and 90 into 31.
    const std::vector<Case> cases = {
        {"size 0", with([](auto& c) { c.Size = 0; }), with([](auto& c) { c.Size = 1; })},
        {"size 1000", with([](auto& c) { c.Size = 1000; }), with([](auto& c) { c.Size = 500; })},
        {"NaN tolerance", with([](auto& c) { c.Tolerance = NAN; }), with([](auto& c) { c.Tolerance = 0.595f; })},
        {"NaN hardness", with([](auto& c) { c.Hardness = NAN; }), with([](auto& c) { c.Hardness = 0.45f; })},
        {"opacity 3", with([](auto& c) { c.Opacity = 3; }), with([](auto& c) { c.Opacity = 1; })},
        {"sample 0", with([](auto& c) { c.SampleSize = 0; }), with([](auto& c) { c.SampleSize = 1; })},
        {"sample 4", with([](auto& c) { c.SampleSize = 4; }), with([](auto& c) { c.SampleSize = 5; })},
        {"sample 90", with([](auto& c) { c.SampleSize = 90; }), with([](auto& c) { c.SampleSize = 31; })},
    };
    for (const Case& c : cases) EXPECT_EQ(RecolorConfig::Clamped(c.In), c.Expected) << c.Name;
}

TEST(RecolorTool, ABrushStrokeRecoloursTheSourceAndRecordsOneStep) {
    RecolorFixture f;
    ASSERT_EQ(f.Stroke(5, 25), std::nullopt);
    EXPECT_TRUE(f.Changed(15, 10));
    // Red starts at 200 against 30 for green, so green above red shows a real move towards the
    // target.
    EXPECT_GT(f.L().GetPixel(15, 10)[1], f.L().GetPixel(15, 10)[0]);
    EXPECT_FALSE(f.Changed(15, 2));  // outside the dabs
    ASSERT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Doc().History.EntryDescription(0), "Recolor");
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    // One undo has to take back the whole stroke, including each dab between its two points.
    f.E.History().Undo();
    EXPECT_EQ(f.L().Pixels, f.Original);
}

TEST(RecolorTool, SingleSampleLocksTheFirstStrokesColour) {
    RecolorFixture f;
    ASSERT_EQ(f.Stroke(10, 12), std::nullopt);
    ASSERT_TRUE(f.T().SourceOverride());
    EXPECT_EQ(f.T().SourceOverride()->Rgba, kRed);
    // Started on blue, the second stroke still replaces red only.
    ASSERT_EQ(f.Stroke(40, 20), std::nullopt);
    EXPECT_TRUE(f.Changed(25, 10));
    EXPECT_FALSE(f.Changed(35, 10));
}

TEST(RecolorTool, WithoutSingleSampleEachStrokeTakesTheColourUnderItsStart) {
    RecolorFixture f;
    RecolorConfig c = f.T().Config();
    // With the lock off, no source is kept after the stroke, and the second one samples blue at x
    // = 40.
    c.SingleSample = false;
    f.T().SetConfig(c);
    ASSERT_EQ(f.Stroke(10, 12), std::nullopt);
    EXPECT_FALSE(f.T().SourceOverride());
    ASSERT_EQ(f.Stroke(40, 20), std::nullopt);
    EXPECT_TRUE(f.Changed(35, 10));
    EXPECT_FALSE(f.Changed(25, 10));
}

TEST(RecolorTool, StrokeRefusals) {
    {
        RecolorFixture f;
        ASSERT_EQ(f.T().BeginStroke(kGreen, 10, 10), std::nullopt);
        EXPECT_TRUE(f.E.Painting().StrokeActive());
        // The refused second begin leaves the first stroke running, which is why it can still be
        // cancelled.
        EXPECT_EQ(f.T().BeginStroke(kGreen, 12, 10), RecolorErrorKind::StrokeAlreadyActive);
        // Cancelling puts the pixels back and adds no history entry.
        f.T().CancelStroke();
        EXPECT_EQ(f.L().Pixels, f.Original);
        EXPECT_EQ(f.Entries(), 0);
    }
    {
        RecolorFixture f;
        const PointF p{1, 1};
        EXPECT_EQ(f.T().StrokeBatch(std::span(&p, 1)), RecolorErrorKind::StrokeNotActive);
        EXPECT_EQ(f.T().EndStroke(), RecolorErrorKind::StrokeNotActive);
        // A start that is not a number is refused before any stroke exists; the calls after it are
        // refused for the lock instead.
        EXPECT_EQ(f.T().BeginStroke(kGreen, NAN, 10), RecolorErrorKind::DestinationNotEditable);
        f.E.Masks().LockLayer(f.L().Id, true);
        EXPECT_EQ(f.T().BeginStroke(kGreen, 10, 10), RecolorErrorKind::DestinationNotEditable);
        EXPECT_FALSE(f.T().FloodRecolor(kGreen, 10, 10));
    }
    {
        RecolorFixture f;
        f.L().Width = RecolorFixture::W + 4;
        // The buffer is resized to fit the new width, so the layer agrees with itself and differs
        // just from the canvas, 64 columns against 60.
        f.L().Pixels.resize(static_cast<size_t>(f.L().Width) * RecolorFixture::H * 4);
        EXPECT_EQ(f.T().BeginStroke(kGreen, 10, 10), RecolorErrorKind::DimensionMismatch);
    }
    {
        // Nothing under the start and no source: nothing to recolour.
        RecolorFixture f;
        f.E.LayerList().AddLayer("Empty");
        EXPECT_EQ(f.T().BeginStroke(kGreen, 10, 10), RecolorErrorKind::DestinationNotEditable);
        // A failed begin must not leave a stroke marked active, or the next one would be refused.
        EXPECT_FALSE(f.E.Painting().StrokeActive());
    }
}

TEST(RecolorTool, AStrokeThatChangesNothingRecordsNothing) {
    RecolorFixture f;
    RecolorConfig c = f.T().Config();
    // At opacity 0 the stroke still runs and succeeds; it is the missing entry that shows nothing
    // changed.
    c.Opacity = 0;
    f.T().SetConfig(c);
    ASSERT_EQ(f.Stroke(5, 25), std::nullopt);
    EXPECT_EQ(f.Entries(), 0);
    EXPECT_EQ(f.L().Pixels, f.Original);
}

TEST(RecolorTool, OverlappingStrokesOfASessionDoNotCompoundAndUndoOneByOne) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        RecolorFixture f;
        RecolorConfig c = f.T().Config();
        c.CompletePartial = complete;
        // A low hardness leaves a wide band of partly recoloured pixels, the place where a second
        // coat would show.
        c.Hardness = 0.3f;
        f.T().SetConfig(c);
        ASSERT_EQ(f.Stroke(5, 18), std::nullopt);
        const Bytes first = f.L().Pixels;
        // The strokes overlap between x = 12 and x = 18, and both work on the red locked by the
        // first.
        ASSERT_EQ(f.Stroke(12, 25), std::nullopt);
        const Bytes second = f.L().Pixels;

        // The same two strokes' area painted as one stroke of the session.
        RecolorFixture g;
        g.T().SetConfig(c);
        ASSERT_EQ(g.Stroke(5, 18), std::nullopt);
        ASSERT_EQ(g.Stroke(12, 25), std::nullopt);
        // Repeats the second stroke in the same session. Both settings share the strokes up to
        // here, so this repeat alone tells them apart.
        ASSERT_EQ(g.Stroke(12, 25), std::nullopt);
        if (complete) {
            // A repeat brings the partly recoloured pixels to full strength.
            EXPECT_NE(g.L().Pixels, second);
        } else {
            EXPECT_EQ(g.L().Pixels, second);  // a repeated stroke adds nothing
        }

        ASSERT_EQ(f.Entries(), 2);
        // Although the strokes share a session, each entry must restore the exact pixels from
        // before its own stroke.
        f.E.History().Undo();
        EXPECT_EQ(f.L().Pixels, first);
        f.E.History().Undo();
        EXPECT_EQ(f.L().Pixels, f.Original);
    }
}

TEST(RecolorTool, SettingTheSameSourceKeepsTheSessionAndAnotherDropsIt) {
    RecolorFixture f;
    RecolorConfig c = f.T().Config();
    c.Hardness = 0.3f;
    c.CompletePartial = false;
    f.T().SetConfig(c);
    ASSERT_EQ(f.Stroke(5, 18), std::nullopt);
    const RecolorSource red = *f.T().SourceOverride();
    // Setting an equal source is no change, so the session goes on and the repeated stroke finds
    // nothing left to do.
    f.T().SetSourceOverride(red);
    ASSERT_EQ(f.Stroke(5, 18), std::nullopt);
    EXPECT_EQ(f.Entries(), 1);  // the session already reached every pixel
    RecolorSource other = red;
    // One step in one channel, 200 to 201, already makes another source. Going back to red
    // afterwards does not bring the old session back.
    other.Rgba[0] = 201;
    f.T().SetSourceOverride(other);
    f.T().SetSourceOverride(red);
    ASSERT_EQ(f.Stroke(5, 18), std::nullopt);
    // A fresh session recolours the recoloured pixels again.
    EXPECT_EQ(f.Entries(), 2);
}

TEST(RecolorTool, AnEditBetweenStrokesStartsAFreshSession) {
    RecolorFixture f;
    ASSERT_EQ(f.Stroke(5, 18), std::nullopt);
    // Another tool puts red back where the session already recoloured.
    f.L().SetPixel(10, 10, kRed);
    f.L().MarkContentChanged();
    ASSERT_EQ(f.Stroke(8, 12), std::nullopt);
    // Had the old session gone on, this pixel would count as already recoloured and would stay
    // red.
    EXPECT_NE(f.L().GetPixel(10, 10), kRed);
}

TEST(RecolorTool, FloodRecoloursEveryMatchingPixelAsOneStep) {
    RecolorFixture f;
    RecolorConfig c = f.T().Config();
    c.Mode = 1;
    c.Contiguous = false;
    f.T().SetConfig(c);
    // No source is locked yet, so the flood takes blue from under (40, 5). The far corner of the
    // blue half changes and the red half does not.
    ASSERT_TRUE(f.T().FloodRecolor(kGreen, 40, 5));
    EXPECT_TRUE(f.Changed(59, 19));
    EXPECT_FALSE(f.Changed(0, 0));
    ASSERT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Doc().History.EntryDescription(0), "Flood Recolor");
}

TEST(RecolorTool, SampleAndLockTakesTheWindowAverage) {
    RecolorFixture f;
    // Valid columns are 0..59, so 60 is the first one outside.
    EXPECT_FALSE(f.T().SampleAndLockSource(RecolorFixture::W, 3));
    EXPECT_FALSE(f.T().SampleAndLockSource(-1, 3));
    const auto sample = f.T().SampleAndLockSource(45.5f, 3);
    ASSERT_TRUE(sample);
    // The window lies wholly in the blue half, so its average is exactly blue. A fractional
    // position is accepted.
    EXPECT_EQ(sample->Rgba, kBlue);
    EXPECT_EQ(f.T().SourceOverride(), sample);
}

}  // namespace
}  // namespace zamo
