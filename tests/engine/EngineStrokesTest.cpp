#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"
#include "fx/FxTestSupport.h"
#include "fx/LayerEffectRenderer.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

struct FixedClock : IWallClock {
    int64_t Now = 0;
    int64_t UnixMilliseconds() const override { return Now; }
};

// A 200 x 100 transparent canvas painted with a hard round brush of size 10
// (ink radius 5) in opaque red.
struct Fixture {
    Engine E{"Untitled", 200, 100, true};
    std::shared_ptr<RecordingEvents> Events = Listen(E);

    Fixture() {
        E.BrushColor = {255, 0, 0, 255};
        SetTip([](BrushTip& tip) { tip.Hardness = 1; });
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L(size_t index = 0) { return *Doc().Layers[index]; }
    template <typename Edit>
    void SetTip(Edit edit) {
        BrushTip tip;
        edit(tip);
        E.Painting().SetBrushTip(tip);
    }
    // The layer's pixel at canvas (x, y).
    Rgba At(int32_t x, int32_t y, size_t index = 0) { return L(index).GetPixel(x, y); }
    uint8_t MaxAlpha(size_t index = 0) {
        uint8_t most = 0;
        for (size_t i = 3; i < L(index).Pixels.size(); i += 4) most = std::max(most, L(index).Pixels[i]);
        return most;
    }
    // Shrinks the background to columns [left, left + width) of the canvas.
    void Narrow(int32_t left, uint32_t width) {
        Layer& layer = L();
        layer.Width = width;
        layer.OffsetX = static_cast<float>(left);
        layer.Pixels.assign(static_cast<size_t>(width) * layer.Height * 4, 0);
        E.Rendering().ResetTileLayersFromDocument();
    }
    std::string Label(int32_t entry) { return Doc().History.EntryDescription(entry).value_or(""); }
};

TEST(EngineStrokesTest, APressAndReleasePaintsOneDabAndQueuesOneEntry) {
    Fixture f;
    f.Doc().Modified = false;
    f.E.Painting().BeginStroke(50, 50, 1);
    EXPECT_TRUE(f.E.Painting().StrokeActive());
    EXPECT_EQ(f.E.Painting().EndStroke(), false);
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    EXPECT_EQ(f.At(50, 50), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(f.At(57, 50)[3], 0);
    EXPECT_EQ(f.At(43, 50)[3], 0);
    EXPECT_TRUE(f.Doc().Modified);

    ASSERT_EQ(f.E.History().GetStrokeCache().Count(), 1u);
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);
    EXPECT_TRUE(f.E.History().CommitPendingStrokeHistory());
    ASSERT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.Label(0), "Brush Stroke (Round)");
    const uint64_t id = f.L().Id;
    ASSERT_EQ(f.Events->Seen.size(), 2u);
    EXPECT_EQ(f.Events->Seen[0].first, "stroke_started");
    EXPECT_EQ(f.Events->Seen[0].second, R"({"layerId":)" + std::to_string(id) + R"(,"x":50,"y":50})");
    EXPECT_EQ(f.Events->Seen[1].second, R"({"layerId":)" + std::to_string(id) + "}");

    f.E.History().Undo();
    EXPECT_EQ(f.MaxAlpha(), 0);
    f.E.History().Redo();
    EXPECT_EQ(f.At(50, 50)[3], 255);
}

TEST(EngineStrokesTest, SegmentsPaintBetweenSamples) {
    Fixture f;
    f.E.Painting().BeginStroke(20, 50, 1);
    f.E.Painting().StrokeTo(60, 50, 1, 0.01f);
    f.E.Painting().StrokeTo(60, 80, 0.5f, 0.01f);
    EXPECT_EQ(f.At(40, 50)[3], 255);
    EXPECT_GT(f.At(60, 70)[3], 200);
    EXPECT_EQ(f.At(40, 70)[3], 0);
    f.E.Painting().EndStroke();
    f.E.History().CommitPendingStrokeHistory();
    f.E.History().Undo();
    EXPECT_EQ(f.MaxAlpha(), 0);
    // After the release the next sample starts another stroke.
    f.E.Painting().StrokeTo(100, 20, 1);
    EXPECT_TRUE(f.E.Painting().StrokeActive());
    EXPECT_EQ(f.At(100, 20)[3], 255);
    EXPECT_EQ(f.Events->Names(),
              (std::vector<std::string>{"stroke_started", "stroke_finished", "undo", "stroke_started"}));
}

TEST(EngineStrokesTest, PaintingPastTheRightEdgeGrowsTheLayerJustEnough) {
    Fixture f;
    f.Narrow(0, 100);
    f.E.Painting().BeginStroke(120, 50, 1);
    // The dab reaches x = 125.
    EXPECT_EQ(f.L().Width, 125u);
    EXPECT_EQ(f.L().Height, 100u);
    EXPECT_EQ(f.L().OffsetX, 0);
    EXPECT_EQ(f.At(120, 50)[3], 255);
    f.E.Painting().StrokeTo(197, 50, 1, 0.01f);
    // Never past the canvas.
    EXPECT_EQ(f.L().Width, 200u);
    f.E.Painting().EndStroke();
    // The geometry entry is recorded at once, nothing is queued.
    EXPECT_EQ(f.E.History().GetStrokeCache().Count(), 0u);
    ASSERT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.Label(0), "Brush Stroke (Round)");
    f.E.History().Undo();
    EXPECT_EQ(f.L().Width, 100u);
    EXPECT_EQ(f.MaxAlpha(), 0);
    f.E.History().Redo();
    EXPECT_EQ(f.L().Width, 200u);
    EXPECT_EQ(f.At(150, 50)[3], 255);
}

// The layer grows to whole pixels: the dab's left and top edges round down,
// its right and bottom edges up, halves included.
TEST(EngineStrokesTest, ADabGrowsTheLayerToTheWholePixelsItsEdgeReaches) {
    const struct {
        float x;
        int32_t layerLeft;
        float offsetX;
        uint32_t width;
    } cases[] = {
        {120, 0, 0, 125},       // right edge on 125
        {120.5f, 0, 0, 126},    // right edge on 125.5
        {85, 100, 80, 120},     // left edge on 80
        {84.5f, 100, 79, 121},  // left edge on 79.5
    };
    for (const auto& c : cases) {
        Fixture f;
        f.Narrow(c.layerLeft, 100);
        f.E.Painting().BeginStroke(c.x, 50, 1);
        f.E.Painting().EndStroke();
        EXPECT_EQ(f.L().OffsetX, c.offsetX) << c.x;
        EXPECT_EQ(f.L().Width, c.width) << c.x;
    }
}

TEST(EngineStrokesTest, GrowthStopsAtTheCanvasAndKeepsWhatLiesBeyondIt) {
    Fixture f;
    // Painting left of the canvas on a canvas-sized layer grows nothing.
    f.E.Painting().BeginStroke(-50, 50, 1);
    f.E.Painting().EndStroke();
    EXPECT_EQ(f.L().Width, 200u);
    EXPECT_EQ(f.L().OffsetX, 0);
    EXPECT_EQ(f.E.History().GetStrokeCache().Count(), 0u);
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);

    // A layer reaching past the left edge keeps that reach when it grows to
    // the right.
    f.Narrow(-20, 100);
    f.E.Painting().BeginStroke(150, 50, 1);
    f.E.Painting().EndStroke();
    EXPECT_EQ(f.L().OffsetX, -20);
    EXPECT_EQ(f.L().Width, 175u);
}

TEST(EngineStrokesTest, TheScratchCapsAStrokeAtItsOpacity) {
    Fixture f;
    f.SetTip([](BrushTip& tip) {
        tip.Hardness = 1;
        tip.Opacity = 0.5f;
        tip.Size = 20;
    });
    f.E.Painting().BeginStroke(50, 50, 1);
    EXPECT_TRUE(f.E.Painting().GetLiveStrokeSession().ScratchActive);
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{150, 50}, {150, 80}, {100, 20}, {60, 60}, {50, 50}})
        f.E.Painting().StrokeTo(x, y, 1, 0.01f);
    EXPECT_EQ(f.MaxAlpha(), 128);
    EXPECT_EQ(f.At(150, 50), (Rgba{255, 0, 0, 128}));
    f.E.Painting().EndStroke();
    EXPECT_FALSE(f.E.Painting().GetLiveStrokeSession().ScratchActive);

    // The same over a stroke that grows the layer on the way.
    Fixture g;
    g.SetTip([](BrushTip& tip) {
        tip.Hardness = 1;
        tip.Opacity = 0.5f;
    });
    g.Narrow(50, 100);
    g.E.Painting().BeginStroke(100, 50, 1);
    g.E.Painting().StrokeTo(20, 50, 1, 0.01f);
    g.E.Painting().StrokeTo(100, 50, 1, 0.01f);
    EXPECT_LT(g.L().OffsetX, 50);
    EXPECT_EQ(g.MaxAlpha(), 128);
    EXPECT_EQ(g.At(100, 50)[3], 128);
    EXPECT_EQ(g.At(30, 50)[3], 128);
}

TEST(EngineStrokesTest, TheTransparencyLockKeepsTransparentPixelsAsTheyWere) {
    Fixture f;
    Layer& layer = f.L();
    // Opaque blue on the left half, transparent (with a colour) on the right.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x) layer.SetPixel(x, y, x < 100 ? Rgba{0, 0, 255, 200} : Rgba{1, 2, 3, 0});
    const Bytes before = layer.Pixels;
    ASSERT_TRUE(f.E.Masks().SetLayerLockFlags(layer.Id, LayerLockFlags::Transparency));
    f.E.Painting().BeginStroke(60, 50, 1);
    f.E.Painting().StrokeTo(160, 50, 1, 0.01f);
    f.E.Painting().EndStroke();
    for (int32_t x = 100; x < 200; ++x)
        for (int32_t y = 0; y < 100; ++y) ASSERT_EQ(f.At(x, y), (Rgba{1, 2, 3, 0})) << x << "," << y;
    EXPECT_EQ(f.At(80, 50), (Rgba{255, 0, 0, 200}));
    EXPECT_EQ(f.At(80, 20), (Rgba{0, 0, 255, 200}));
    f.E.History().CommitPendingStrokeHistory();
    f.E.History().Undo();
    EXPECT_EQ(layer.Pixels, before);
}

TEST(EngineStrokesTest, SymmetryPaintsEveryBranch) {
    Fixture f;
    f.E.Painting().SetMirrorEnabled(true);
    f.E.Painting().SetMirrorAxis(MirrorAxis::Vertical);
    f.E.Painting().SetMirrorCenter(100, 50);
    f.E.Painting().BeginStroke(40, 50, 1);
    f.E.Painting().StrokeTo(60, 50, 1, 0.01f);
    f.E.Painting().EndStroke();
    EXPECT_EQ(f.At(50, 50)[3], 255);
    EXPECT_EQ(f.At(150, 50)[3], 255);
    EXPECT_EQ(f.At(100, 50)[3], 0);
    f.E.History().CommitPendingStrokeHistory();
    EXPECT_EQ(f.Label(0), "Mirror Stroke (Round)");

    // The setters keep the count within 1..12 and the canvas size current.
    f.E.Painting().SetMirrorCount(0);
    EXPECT_EQ(f.E.Painting().GetMirrorTool().Config.Count, 1);
    f.E.Painting().SetMirrorCount(40);
    EXPECT_EQ(f.E.Painting().GetMirrorTool().Config.Count, 12);
    EXPECT_EQ(f.E.Painting().GetMirrorTool().Config.CanvasWidth, 200);
    f.E.NewDocument(300, 80);
    EXPECT_EQ(f.E.Painting().GetMirrorTool().Config.CenterX, 150);
    EXPECT_EQ(f.E.Painting().GetMirrorTool().Config.CenterY, 40);
    EXPECT_TRUE(f.E.Painting().GetMirrorTool().Config.Enabled);
}

TEST(EngineStrokesTest, TheLayersBelowAreCompositedOnceForSmallCanvases) {
    Fixture f;
    f.E.Painting().BeginStroke(10, 10, 1);
    EXPECT_EQ(f.E.Painting().GetLiveStrokeSession().Below.LayerIndex, 0);
    f.E.Painting().EndStroke();
    EngineTestAccess::PaintPixel(f.E, 0, 30, 30, {0, 255, 0, 255});
    f.E.LayerList().AddLayer("Top");
    f.E.Painting().BeginStroke(30, 30, 1);
    EXPECT_EQ(f.E.Painting().GetLiveStrokeSession().Below.LayerIndex, 1);
    f.E.Painting().StrokeTo(80, 30, 1, 0.01f);
    Bytes fast(200 * 100 * 4, 9), full(200 * 100 * 4, 9);
    f.E.Rendering().CompositeRegionInto(fast, 0, 0, 200, 100);
    f.E.Rendering().CompositeInto(full, 0, 0, 200, 100);
    EXPECT_EQ(fast, full);
    f.E.Painting().EndStroke();
    EXPECT_EQ(f.E.Painting().GetLiveStrokeSession().Below.LayerIndex, 0);

    Engine large{"Untitled", 2000, 1000, true};
    large.LayerList().AddLayer("Top");
    large.Painting().BeginStroke(10, 10, 1);
    EXPECT_EQ(large.Painting().GetLiveStrokeSession().Below.LayerIndex, 0);

    // A clipped layer reads what lies beneath its base: nothing is kept, and
    // the region composite over a half-transparent base still matches.
    EngineTestAccess::PaintPixel(f.E, 1, 50, 30, {0, 255, 0, 128});
    f.E.LayerList().AddLayer("Clipped");
    f.E.LayerProperties().SetLayerClippingMask(f.E.LayerList().ActiveLayerId(), true);
    f.E.Painting().BeginStroke(30, 30, 1);
    EXPECT_EQ(f.E.Painting().GetLiveStrokeSession().Below.LayerIndex, 0);
    f.E.Painting().StrokeTo(80, 30, 1, 0.01f);
    f.E.Rendering().CompositeRegionInto(fast, 0, 0, 200, 100);
    f.E.Rendering().CompositeInto(full, 0, 0, 200, 100);
    EXPECT_EQ(fast, full);
    f.E.Painting().EndStroke();
}

TEST(EngineStrokesTest, RegionCompositesDuringAStrokeMatchAFullCompositeAfterEveryBatch) {
    // A stroke on the bottom layer under two others, refreshed as the canvas
    // does it: after each batch of samples only the document's dirty
    // rectangle is composited into the kept output. That output must equal a
    // full composite every time, also after a layer above changes.
    Engine e{"Untitled", 700, 400, true};
    const uint64_t bottom = e.LayerList().GetAllLayerIds()[0];
    e.Painting().DrawRect(0, 0, 700, 400, {30, 120, 200, 255}, true, 1);
    const uint64_t middle = e.LayerList().AddLayer("Middle");
    e.Painting().DrawRect(100, 50, 500, 350, {220, 200, 40, 160}, true, 1);
    e.LayerProperties().SetLayerBlendMode(middle, BlendMode::Multiply);
    const uint64_t top = e.LayerList().AddLayer("Top");
    e.Painting().DrawRect(300, 0, 650, 250, {10, 250, 90, 120}, true, 1);
    e.LayerProperties().SetLayerOpacity(top, 0.6f);
    e.LayerList().SetActiveLayer(bottom);
    BrushTip tip;
    tip.Size = 60;
    tip.Opacity = 0.5f;
    e.Painting().SetBrushTip(tip);
    e.BrushColor = {250, 20, 60, 255};
    e.History().CommitPendingStrokeHistory();

    const size_t bytes = size_t{700} * 400 * 4;
    Bytes output(bytes), full(bytes);
    e.Rendering().CompositeInto(output, 0, 0, 700, 400);
    EngineTestAccess::Doc(e).ClearDirty();
    e.Painting().BeginStroke(80, 80, 1);
    float x = 80;
    for (int batch = 0; batch < 8; ++batch) {
        for (int sample = 0; sample < 5; ++sample)
            e.Painting().StrokeTo(x += 14, 80 + 30 * static_cast<float>(batch % 3), 1, 0.01f);
        // A layer above changes: the canvas refreshes all of it.
        if (batch == 3) e.LayerProperties().SetLayerOpacity(top, 0.3f);
        // Hidden by a writer that bumps no generation: the composite still
        // sees it.
        if (batch == 5) EngineTestAccess::Doc(e).Layers[1]->Visible = false;
        if (batch == 3 || batch == 5) EngineTestAccess::Doc(e).ExpandDirtyRect(0, 0, 700, 400, 0);
        const std::optional<PixelRect> dirty = e.GetDocument().DirtyRect;
        ASSERT_TRUE(dirty) << batch;
        e.Rendering().CompositeRegionInto(output, dirty->X0, dirty->Y0, dirty->X1, dirty->Y1);
        EngineTestAccess::Doc(e).ClearDirty();
        EXPECT_TRUE(EngineTestAccess::KeepsStrokeComposite(e)) << batch;
        e.Rendering().CompositeInto(full, 0, 0, 700, 400);
        ASSERT_EQ(output, full) << batch;
    }

    // Nothing outside the region asked for is written.
    Bytes marked(bytes, 9);
    e.Rendering().CompositeRegionInto(marked, 600, 300, 650, 320);
    for (int32_t y = 0; y < 400; ++y) {
        for (int32_t x = 0; x < 700; ++x) {
            const bool inside = x >= 600 && x < 650 && y >= 300 && y < 320;
            const size_t at = (static_cast<size_t>(y) * 700 + static_cast<size_t>(x)) * 4;
            if (inside) {
                ASSERT_TRUE(std::equal(full.begin() + at, full.begin() + at + 4, marked.begin() + at)) << x << "," << y;
            } else {
                ASSERT_EQ(marked[at], 9) << x << "," << y;
            }
        }
    }
    e.Painting().EndStroke();
    EXPECT_FALSE(EngineTestAccess::KeepsStrokeComposite(e));
}

TEST(EngineStrokesTest, LosingTheLayerMidStrokeKeepsThePaintWithItsHistory) {
    // Another layer activated: the next sample ends the stroke, and what it
    // painted is undoable.
    Fixture f;
    const uint64_t other = f.E.LayerList().AddLayer("Other");
    f.E.LayerList().SetActiveLayer(f.L().Id);
    f.E.Painting().BeginStroke(50, 50, 1);
    f.E.Painting().StrokeTo(80, 50, 1, 0.01f);
    f.E.LayerList().SetActiveLayer(other);
    f.E.Painting().StrokeTo(120, 50, 1, 0.01f);
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    EXPECT_EQ(f.At(100, 50, 1)[3], 0);
    f.E.History().CommitPendingStrokeHistory();
    ASSERT_EQ(f.Doc().History.EntryCount(), 2);
    EXPECT_EQ(f.Label(1), "Brush Stroke (Round)");
    f.E.History().Undo();
    EXPECT_EQ(f.MaxAlpha(0), 0);

    // Locked mid-stroke after the layer grew: the geometry entry restores the
    // size too.
    Fixture g;
    g.Narrow(0, 100);
    g.E.Painting().BeginStroke(50, 50, 1);
    g.E.Painting().StrokeTo(150, 50, 1, 0.01f);
    ASSERT_EQ(g.L().Width, 155u);
    g.E.Masks().LockLayer(g.L().Id, true);
    g.E.Painting().StrokeTo(160, 50, 1, 0.01f);
    EXPECT_FALSE(g.E.Painting().StrokeActive());
    ASSERT_EQ(g.Doc().History.EntryCount(), 2);
    EXPECT_EQ(g.Label(1), "Brush Stroke (Round)");
    g.E.History().Undo();
    g.E.History().Undo();
    EXPECT_EQ(g.L().Width, 100u);
    EXPECT_EQ(g.MaxAlpha(), 0);
    EXPECT_FALSE(g.L().Locked);

    // Deleted: the deletion took the painted layer; undoing it brings the
    // paint back and nothing else is left to record.
    Fixture h;
    const uint64_t painted = h.E.LayerList().AddLayer("Painted");
    h.E.Painting().BeginStroke(50, 50, 1);
    h.E.LayerList().DeleteLayer(painted);
    h.E.Painting().StrokeTo(80, 50, 1, 0.01f);
    EXPECT_FALSE(h.E.Painting().StrokeActive());
    h.E.Painting().EndStroke();
    EXPECT_EQ(h.E.History().GetStrokeCache().Count(), 0u);
    h.E.History().Undo();
    EXPECT_EQ(h.Doc().GetLayerById(painted)->GetPixel(50, 50)[3], 255);
}

TEST(EngineStrokesTest, ABeginWhileAStrokeRunsKeepsTheFirstStroke) {
    Fixture f;
    f.E.Painting().BeginStroke(50, 50, 1);
    f.E.Painting().BeginStroke(150, 50, 1);
    f.E.Painting().EndStroke();
    f.E.History().CommitPendingStrokeHistory();
    ASSERT_EQ(f.Doc().History.EntryCount(), 2);
    f.E.History().Undo();
    EXPECT_EQ(f.At(50, 50)[3], 255);
    EXPECT_EQ(f.At(150, 50)[3], 0);
    f.E.History().Undo();
    EXPECT_EQ(f.MaxAlpha(), 0);
}

TEST(EngineStrokesTest, SmoothingDrawsOnlyWhenThePointMovesAndCatchesUpOnRelease) {
    Fixture f;
    f.SetTip([](BrushTip& tip) {
        tip.Hardness = 1;
        BrushSmoothing smoothing;
        smoothing.Amount = 0.2f;
        smoothing.PulledString = true;
        smoothing.AdjustForZoom = false;
        tip.Smoothing = std::make_shared<const BrushSmoothing>(smoothing);
    });
    f.E.Painting().BeginStroke(50, 50, 1);
    // Within the string's 20 pixels the painted point stays.
    f.E.Painting().StrokeTo(65, 50, 1, 0.01f);
    EXPECT_EQ(f.At(60, 50)[3], 0);
    f.E.Painting().EndStroke();
    EXPECT_EQ(f.At(60, 50)[3], 255);
}

TEST(EngineStrokesTest, WetStrokesKeepTheirWetnessWithTheHistory) {
    Fixture f;
    auto clock = std::make_shared<FixedClock>();
    clock->Now = 5000;
    f.E.SetWallClock(clock);
    f.SetTip([](BrushTip& tip) {
        tip.Hardness = 1;
        tip.WetnessDeposit = 0.8f;
        tip.DryingHalfLife = 2;
    });
    f.E.Painting().BeginStroke(50, 50, 1);
    f.E.Painting().StrokeTo(90, 50, 1, 0.01f);
    f.E.Painting().EndStroke();
    ASSERT_TRUE(f.L().WetnessMap.has_value());
    EXPECT_GT((*f.L().WetnessMap)[50 * 200 + 70], 0);
    EXPECT_EQ(f.L().WetnessUpdatedUnixMs, 5000);
    EXPECT_EQ(f.L().DryingHalfLifeSecs, 2);
    f.E.History().CommitPendingStrokeHistory();
    f.E.History().Undo();
    EXPECT_FALSE(f.L().WetnessMap.has_value());
    EXPECT_EQ(f.L().WetnessUpdatedUnixMs, 0);
    EXPECT_EQ(f.L().DryingHalfLifeSecs, 0);
    f.E.History().Redo();

    // Two half-lives later the next wet stroke finds the paint a quarter as
    // wet away from where it paints.
    const uint8_t wet = (*f.L().WetnessMap)[50 * 200 + 70];
    clock->Now = 9000;
    f.E.Painting().BeginStroke(180, 90, 1);
    f.E.Painting().EndStroke();
    EXPECT_NEAR((*f.L().WetnessMap)[50 * 200 + 70], wet / 4.0, 1);
}

// A large soft hairy brush lays paint on the short segments a pointer
// delivers, about what the same stroke drawn whole lays, and runs dry
// across the samples as the whole stroke does.
TEST(EngineStrokesTest, ALargeSoftHairyBrushPaintsLiveAsItDoesWhole) {
    struct Paint {
        int Covered = 0;
        double MeanAlpha = 0;
    };
    const auto measure = [](const Engine& engine) {
        Paint paint;
        double sum = 0;
        for (size_t i = 3; i < engine.GetDocument().Layers[0]->Pixels.size(); i += 4) {
            const uint8_t alpha = engine.GetDocument().Layers[0]->Pixels[i];
            paint.Covered += alpha != 0;
            sum += alpha;
        }
        paint.MeanAlpha = paint.Covered ? sum / paint.Covered : 0;
        return paint;
    };
    for (const float size : {40.0f, 60.0f, 100.0f}) {
        BrushTip tip;
        tip.Style = BrushStyle::Hairy;
        tip.Size = size;
        tip.Hardness = 0.5f;
        tip.DrawingAngle = true;
        std::vector<Point3> samples;
        for (int i = 0; i <= 50; ++i) samples.push_back({100 + 1.2f * i, 90 + 1.6f * i, 1});

        Engine live("Live", 300, 300, true);
        live.Painting().SetBrushTip(tip);
        live.Painting().BeginStroke(samples[0].X, samples[0].Y, 1);
        for (size_t i = 1; i < samples.size(); ++i) live.Painting().StrokeTo(samples[i].X, samples[i].Y, 1, 0.008f);
        live.Painting().EndStroke();
        Engine whole("Whole", 300, 300, true);
        whole.Painting().SetBrushTip(tip);
        whole.Painting().DrawStroke(samples);

        const Paint a = measure(live), b = measure(whole);
        EXPECT_GT(b.Covered, 300) << size;
        EXPECT_NEAR(a.Covered, b.Covered, 0.1 * b.Covered) << size;
        EXPECT_NEAR(a.MeanAlpha, b.MeanAlpha, 0.1 * b.MeanAlpha) << size;
    }
}

// Points 0 to count along y = 50 from x = 20, step apart, at full pressure.
std::vector<Point3> SamplesAcross(float step, int count) {
    std::vector<Point3> points;
    for (int i = 0; i <= count; ++i) points.push_back({20 + step * static_cast<float>(i), 50, 1});
    return points;
}

// Pointer samples closer than the spacing: the live wet stroke lays the
// dabs of the same line drawn whole through a few points, one every step.
TEST(EngineStrokesTest, AWetStrokeDrawnLiveEqualsTheStrokeDrawnWhole) {
    BrushTip tip;
    tip.Style = BrushStyle::WetPaint;
    tip.Size = 10;
    tip.Hardness = 1;
    tip.WetnessDeposit = 0.5f;
    const std::vector<Point3> samples = SamplesAcross(1.25f, 32);

    Fixture live, whole;
    for (Fixture* f : {&live, &whole}) f->E.Painting().SetBrushTip(tip);
    live.E.Painting().BeginStroke(samples[0].X, samples[0].Y, 1);
    for (size_t i = 1; i < samples.size(); ++i) live.E.Painting().StrokeTo(samples[i].X, samples[i].Y, 1, 0.008f);
    live.E.Painting().EndStroke();
    const std::vector<Point3> line{{20, 50, 1}, {30, 50, 1}, {40, 50, 1}, {50, 50, 1}, {60, 50, 1}};
    whole.E.Painting().DrawStroke(line);
    EXPECT_GT(whole.MaxAlpha(), 0);
    EXPECT_TRUE(live.L().Pixels == whole.L().Pixels);
    EXPECT_TRUE(live.L().WetnessMap == whole.L().WetnessMap);
}

// Samples closer than the spacing through the scratch, over paint already
// there: a sample that falls between two dabs changes nothing and dirties
// nothing, and the stroke still ends as the same line drawn whole.
TEST(EngineStrokesTest, SamplesBetweenDabsDirtyNothingAndTheStrokeEndsAsDrawnWhole) {
    BrushTip tip;
    tip.Size = 10;
    tip.Hardness = 0.5f;
    tip.Opacity = 0.5f;
    const std::vector<Point3> samples = SamplesAcross(1.25f, 32);

    Fixture live, whole;
    for (Fixture* f : {&live, &whole}) {
        f->E.Painting().SetBrushTip(tip);
        f->E.Painting().DrawRect(30, 40, 45, 60, {0, 90, 200, 160}, true, 1);
        f->E.History().CommitPendingStrokeHistory();
    }
    live.E.Painting().BeginStroke(samples[0].X, samples[0].Y, 1);
    int clean = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        live.Doc().ClearDirty();
        const uint64_t generation = live.L().ContentGeneration();
        live.E.Painting().StrokeTo(samples[i].X, samples[i].Y, 1, 0.008f);
        // Dabs every 2.5 pixels: every other sample lands between two.
        if (live.L().ContentGeneration() == generation) {
            EXPECT_FALSE(live.Doc().DirtyRect) << i;
            ++clean;
        } else {
            ASSERT_TRUE(live.Doc().DirtyRect) << i;
        }
    }
    EXPECT_EQ(clean, 16);
    live.E.Painting().EndStroke();
    whole.E.Painting().DrawStroke(SamplesAcross(2.5f, 16));
    EXPECT_GT(whole.MaxAlpha(), 160);
    EXPECT_TRUE(live.L().Pixels == whole.L().Pixels);
}

TEST(EngineStrokesTest, TheSketchTrailIsEmptiedAtThePressAndMovesWithTheLayer) {
    Fixture f;
    f.SetTip([](BrushTip& tip) { tip.Style = BrushStyle::Sketch; });
    f.Narrow(50, 100);
    f.E.Painting().BeginStroke(100, 50, 1);
    f.E.Painting().StrokeTo(120, 50, 1, 0.01f);
    f.E.Painting().EndStroke();
    std::vector<PointF> trail = f.E.Painting().GetLiveStrokeSession().SketchTrail;
    ASSERT_FALSE(trail.empty());
    f.E.Painting().GrowLayerToIncludeCanvasRect(f.L(), 10, 40, 20, 60);
    ASSERT_EQ(f.L().OffsetX, 10);
    for (PointF& p : trail) p.X += 40;
    EXPECT_EQ(f.E.Painting().GetLiveStrokeSession().SketchTrail, trail);

    f.E.Painting().BeginStroke(30, 30, 1);
    EXPECT_LE(f.E.Painting().GetLiveStrokeSession().SketchTrail.size(), 2u);
}

TEST(EngineStrokesTest, TheBaselineIsThePressTimePixels) {
    Fixture f;
    const uint64_t id = f.L().Id;
    f.E.Painting().BeginStroke(50, 50, 1);
    const std::optional<std::span<const uint8_t>> baseline = f.E.Painting().TryGetLiveBaseline(id);
    ASSERT_TRUE(baseline.has_value());
    EXPECT_TRUE(std::all_of(baseline->begin(), baseline->end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(baseline->size(), f.L().Pixels.size());
    EXPECT_FALSE(f.E.Painting().TryGetLiveBaseline(id + 1).has_value());
    f.E.Painting().EndStroke();
    EXPECT_FALSE(f.E.Painting().TryGetLiveBaseline(id).has_value());
}

// A round tip's live dabs mark the neighbourhood of their pixels, however
// large the tip's dirty radius (size 30: ink radius 15, dirty radius 53), also
// through the stroke buffer (opacity below 1); a style that may reach further
// (spray) keeps the whole radius.
TEST(EngineStrokesTest, RoundDabsMarkOnlyTheirNeighbourhood) {
    struct Case {
        BrushStyle Style;
        float Opacity;
        bool Near;
    };
    for (const Case& c :
         {Case{BrushStyle::Round, 1, true}, Case{BrushStyle::Round, 0.5f, true}, Case{BrushStyle::Spray, 1, false}}) {
        Fixture f;
        f.SetTip([&](BrushTip& tip) {
            tip.Style = c.Style;
            tip.Size = 30;
            tip.Opacity = c.Opacity;
        });
        f.Doc().ClearDirty();
        f.E.Painting().BeginStroke(100, 50, 1);
        f.E.Painting().StrokeTo(130, 50, 1, 0.001f);
        ASSERT_TRUE(f.Doc().DirtyRect) << static_cast<int>(c.Style);
        const PixelRect dirty = *f.Doc().DirtyRect;
        const PixelRect reach = c.Near ? PixelRect{100 - 18, 50 - 18, 130 + 19, 50 + 19} : PixelRect{47, 0, 183, 100};
        EXPECT_EQ(dirty.Union(reach), reach) << static_cast<int>(c.Style) << " at " << c.Opacity;
        if (c.Near) {
            EXPECT_LE(dirty.X0, 100 - 15);
            EXPECT_GE(dirty.X1, 130 + 15);
        } else {
            EXPECT_EQ(dirty, reach);
        }
        f.E.Painting().EndStroke();
    }
}

TEST(EngineStrokesTest, EffectsOfTheLayerAreRedrawnWhileItIsPainted) {
    Fixture f;
    EXPECT_FALSE(f.E.GetActiveLayerEffectSupport(f.L()).NeedsEffects);
    f.L().FillOpacity = 0.5f;
    EXPECT_TRUE(f.E.GetActiveLayerEffectSupport(f.L()).NeedsEffects);
    f.L().FillOpacity = 1;
    auto shadow = std::make_shared<LayerEffect>();
    shadow->SetEnabled(true);
    f.L().Effects.push_back(shadow);
    const EffectSupportDescriptor support = f.E.GetActiveLayerEffectSupport(f.L());
    EXPECT_TRUE(support.NeedsEffects);
    EXPECT_TRUE(support.HasNonOverlayEffects);

    // A shadow reads the layer near each pixel: the stroke's part of the
    // canvas grown by the shadow's reach is redrawn, not the whole canvas.
    f.Doc().ClearDirty();
    f.E.Painting().BeginStroke(50, 50, 1);
    ASSERT_TRUE(f.Doc().DirtyRect && f.Doc().EffectDirtyRect);
    const PixelRect painted = *f.Doc().DirtyRect, redrawn = *f.Doc().EffectDirtyRect;
    const int32_t reach = *LayerEffectRenderer::Shared()->RegionReach({shadow});
    EXPECT_EQ(
        redrawn,
        (PixelRect{painted.X0 - reach, painted.Y0 - reach, painted.X1 + reach, painted.Y1 + reach}.ClampTo(200, 100)));
    EXPECT_NE(redrawn, (PixelRect{0, 0, 200, 100}));
    f.E.Painting().EndStroke();

    // A pattern overlay depends on where the layer lies: all of it.
    f.L().Effects.push_back(fxtest::Effect("PatternOverlay"));
    f.Doc().ClearDirty();
    f.E.Painting().BeginStroke(50, 50, 1);
    EXPECT_EQ(f.Doc().EffectDirtyRect, (PixelRect{0, 0, 200, 100}));
    f.E.Painting().EndStroke();
}

TEST(EngineStrokesTest, StrokesNeedAnEditableRasterLayer) {
    Fixture f;
    f.E.LayerList().AddVectorLayer("Shapes");
    f.E.Painting().BeginStroke(50, 50, 1);
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    f.E.Painting().StrokeTo(60, 50, 1);
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    EXPECT_FALSE(f.E.Painting().EndStroke());
    EXPECT_TRUE(f.Events->Seen.empty());
    f.E.LayerList().SetActiveLayer(f.L().Id);
    f.E.Masks().LockLayer(f.L().Id, true);
    f.E.Painting().BeginStroke(50, 50, 1);
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    EXPECT_EQ(f.MaxAlpha(), 0);
}

}  // namespace
}  // namespace zamo
