/*
 * Runs red-eye and spot-removal strokes through the engine with a fake retoucher in place of the
 * real one, so the tests see which points and which mask the engine hands over. A stroke goes
 * begin, dab batches, then end or cancel: the end records history and sets Modified, the cancel
 * puts pixels and geometry back. The lower-level stroke calls are checked too, with a layer that
 * grows mid-stroke and with one that does not.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"

namespace zamo {
namespace {

// Paints each point white (red-eye) or grey (spot removal), where the mask
// lets it.
struct MarkingRetouch : IRetouchOps {
    // Takes the points in order of arrival, before the mask is asked, so a masked-out point is
    // listed too. It is mutable because the interface's draw methods are const.
    mutable std::vector<PointF> Seen;
    void Mark(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points, uint8_t value) const {
        for (const PointF& p : points) {
            Seen.push_back(p);
            const auto x = static_cast<int32_t>(p.X), y = static_cast<int32_t>(p.Y);
            // The mask is read with the layer's width, not the canvas's: (5, 5) on a layer 30
            // pixels wide is index 5 * 30 + 5 = 155, so the engine has to hand over a mask laid
            // out like the layer.
            const size_t index = static_cast<size_t>(y) * layer.Width + static_cast<size_t>(x);
            // No mask lets each point through, while an index past the mask's end counts as
            // unselected.
            if (mask && (index >= mask->size() || (*mask)[index] == 0)) continue;
            layer.SetPixel(x, y, {value, value, value, 255});
        }
    }
    void DrawRedeyeRemoval(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points, float, float,
                           float) const override {
        Mark(layer, mask, points, 255);
    }
    void DrawSpotRemoval(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points, float,
                         float) const override {
        Mark(layer, mask, points, 128);
    }
};

struct Fixture {
    Engine E{"Untitled", 40, 30, true};
    std::shared_ptr<MarkingRetouch> Retouch = std::make_shared<MarkingRetouch>();

    Fixture() { E.SetRetouchOps(Retouch); }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }
};

TEST(EnginePixelToolsTest, RedEyeAndSpotRemovalEndInOneEntryEach) {
    Fixture f;
    ASSERT_TRUE(f.E.Painting().BeginRedEyeStroke());
    EXPECT_TRUE(f.E.Painting().StrokeActive());
    const std::vector<PointF> points{{5, 5}, {6, 5}};
    // Cleared after the begin, so the check after the batch sees what the batch alone did to the
    // flag.
    f.Doc().Modified = false;
    f.E.Painting().RedEyeDabBatch(points, 4, 1, 10);
    EXPECT_EQ(f.L().GetPixel(5, 5), (Rgba{255, 255, 255, 255}));
    // A batch leaves Modified alone.
    EXPECT_FALSE(f.Doc().Modified);
    f.E.Painting().EndRedEyeStroke();
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    ASSERT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.Doc().History.EntryDescription(0), "Red-eye Removal");
    EXPECT_TRUE(f.Doc().Modified);

    ASSERT_TRUE(f.E.Painting().BeginSpotRemovalStroke());
    f.E.Painting().SpotRemovalDabBatch(std::vector<PointF>{{10, 10}}, 4, 1);
    f.E.Painting().EndSpotRemovalStroke();
    ASSERT_EQ(f.Doc().History.EntryCount(), 2);
    EXPECT_EQ(f.Doc().History.EntryDescription(1), "Spot Removal");
    f.E.History().Undo();
    EXPECT_EQ(f.L().GetPixel(10, 10)[3], 0);
    f.E.History().Undo();
    EXPECT_EQ(f.L().GetPixel(5, 5)[3], 0);
}

TEST(EnginePixelToolsTest, BatchesAreInLayerPixelsAndHonourTheSelection) {
    Fixture f;
    // The layer now covers canvas columns 10 to 39. Width and Pixels change together, as the
    // buffer must hold Width * Height * 4 bytes.
    f.L().OffsetX = 10;
    f.L().Width = 30;
    f.L().Pixels.assign(30 * 30 * 4, 0);
    std::vector<uint8_t> selection(40 * 30, 0);
    selection[5 * 40 + 15] = 255;
    EngineTestAccess::SetSelection(f.E, selection);
    ASSERT_TRUE(f.E.Painting().BeginRedEyeStroke());
    f.E.Painting().RedEyeDabBatch(std::vector<PointF>{{15, 5}, {16, 5}}, 2, 1, 0);
    // Both points arrive moved left by 10; the engine leaves the unselected one in the batch and
    // it is the mask that stops it.
    EXPECT_EQ(f.Retouch->Seen, (std::vector<PointF>{{5, 5}, {6, 5}}));
    EXPECT_EQ(f.L().GetPixel(15, 5)[3], 255);
    EXPECT_EQ(f.L().GetPixel(16, 5)[3], 0);
}

// A stroke queued beforehand and a red-eye stroke without dabs leave one history entry between
// them and an empty stroke cache. The end still sets Modified, which was cleared after the begin.
TEST(EnginePixelToolsTest, AnEndThatChangedNothingStillCommitsAndMarks) {
    Fixture f;
    QueueOnePixelStroke(f.E, f.L().Id);
    ASSERT_TRUE(f.E.Painting().BeginRedEyeStroke());
    f.Doc().Modified = false;
    f.E.Painting().EndRedEyeStroke();
    EXPECT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.E.History().GetStrokeCache().Count(), 0u);
    EXPECT_TRUE(f.Doc().Modified);
}

TEST(EnginePixelToolsTest, ACancelPutsTheLayerBack) {
    Fixture f;
    f.Doc().Modified = false;
    ASSERT_TRUE(f.E.Painting().BeginSpotRemovalStroke());
    f.E.Painting().SpotRemovalDabBatch(std::vector<PointF>{{3, 3}}, 4, 1);
    f.E.Painting().CancelSpotRemovalStroke();
    EXPECT_EQ(f.L().GetPixel(3, 3)[3], 0);
    EXPECT_FALSE(f.Doc().Modified);
    EXPECT_FALSE(f.E.Painting().StrokeActive());
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);
    EXPECT_EQ(f.E.History().GetStrokeCache().Count(), 0u);

    // After the layer grew, the cancel gives it back its old geometry.
    Fixture g;
    g.L().Width = 20;
    g.L().Pixels.assign(20 * 30 * 4, 0);
    g.L().SetPixel(2, 2, {9, 9, 9, 255});
    g.Doc().Modified = false;
    ASSERT_TRUE(g.E.Painting().BeginRedEyeStroke());
    // Widens the layer from 20 to 35 columns, so the dab at x = 30 has a place to land and the
    // cancel has both a width and pixels to take back.
    ASSERT_TRUE(g.E.Painting().GrowLayerToIncludeCanvasRect(g.L(), 0, 0, 35, 10).has_value());
    g.E.Painting().RedEyeDabBatch(std::vector<PointF>{{30, 3}}, 2, 1, 0);
    ASSERT_EQ(g.L().Width, 35u);
    g.E.Painting().CancelRedEyeStroke();
    EXPECT_EQ(g.L().Width, 20u);
    EXPECT_EQ(g.L().Pixels.size(), 20u * 30 * 4);
    EXPECT_EQ(g.L().GetPixel(2, 2), (Rgba{9, 9, 9, 255}));
    EXPECT_FALSE(g.Doc().Modified);
    g.E.Rendering().SyncTileLayers();
    EXPECT_TRUE(EngineRendering::TileMatchesDense(*g.E.Rendering().TileMirrorAt(0), g.L()));
}

TEST(EnginePixelToolsTest, AnEndAfterGrowthRecordsTheGeometry) {
    Fixture f;
    f.L().Width = 20;
    f.L().Pixels.assign(20 * 30 * 4, 0);
    f.E.Painting().BeginStrokeInternal();
    f.E.Painting().GrowLayerToIncludeCanvasRect(f.L(), 0, 0, 30, 10);
    f.L().SetPixel(25, 5, {1, 2, 3, 255});
    f.E.Painting().EndStrokeInternal(f.L().Id, "Clone Stamp");
    ASSERT_EQ(f.Doc().History.EntryCount(), 1);
    f.E.History().Undo();
    EXPECT_EQ(f.L().Width, 20u);
    // The redo has to bring the wider geometry back with the pixels, since column 25 lies outside
    // the 20 columns the undo left.
    f.E.History().Redo();
    EXPECT_EQ(f.L().GetPixel(25, 5), (Rgba{1, 2, 3, 255}));

    // Without growth: one whole-layer queued entry when the pixels changed.
    f.E.Painting().BeginStrokeInternal();
    f.L().SetPixel(1, 1, {4, 5, 6, 255});
    f.E.Painting().EndStrokeInternal(f.L().Id, "Clone Stamp");
    EXPECT_EQ(f.E.History().GetStrokeCache().Count(), 1u);
    f.E.Painting().BeginStrokeInternal();
    f.E.Painting().EndStrokeInternal(f.L().Id, "Clone Stamp");
    EXPECT_EQ(f.E.History().GetStrokeCache().Count(), 1u);
}

TEST(EnginePixelToolsTest, RetouchingNeedsAnEditableLayer) {
    Fixture f;
    f.E.Masks().LockLayer(f.L().Id, true);
    EXPECT_FALSE(f.E.Painting().BeginRedEyeStroke());
    EXPECT_FALSE(f.E.Painting().BeginSpotRemovalStroke());
    f.E.Painting().RedEyeDabBatch(std::vector<PointF>{{1, 1}}, 2, 1, 0);
    f.E.Painting().EndRedEyeStroke();
    f.E.Painting().CancelSpotRemovalStroke();
    EXPECT_TRUE(f.Retouch->Seen.empty());
    // The one entry is the lock's own: with no stroke begun, the dab, the end and the cancel add
    // nothing.
    EXPECT_EQ(f.Doc().History.EntryCount(), 1);
}

}  // namespace
}  // namespace zamo
