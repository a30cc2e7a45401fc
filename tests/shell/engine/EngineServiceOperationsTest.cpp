/*
 * Pins down what service operations do besides their main effect: how often they raise Changed,
 * which history entry they leave, and what they return for missing layers, locked layers or points
 * off the canvas. Each test builds its own fixture, sometimes edits the document directly to set
 * up a state, and then acts through the service. Where the document was edited directly, the
 * composite is refreshed by hand before it is read. Expected colours and positions are worked out
 * from small canvases.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "shell/engine/EngineServiceTestSupport.h"

namespace zamo::test {
namespace {

// How often an operation raises Changed on a document that was clean
// before it: the entry "refresh" raises once when the edit left the document
// dirty, "Changed" raises once more in every case.
TEST(EngineServiceOperationsTest, EachOperationRefreshesOrNotifiesAsItsContractSays) {
    struct Case {
        const char* name;
        std::function<void(EngineService&, uint64_t layer)> op;
        // The exact number of raises, not a minimum, so a doubled notification fails as well as a
        // missing one.
        int raises;
    };
    const Case cases[] = {
        {"AddLayer refreshes", [](EngineService& s, uint64_t) { s.AddLayer("New"); }, 1},
        {"DuplicateLayer refreshes and notifies", [](EngineService& s, uint64_t id) { s.DuplicateLayer(id); }, 2},
        {"DuplicateLayer of no layer still notifies", [](EngineService& s, uint64_t) { s.DuplicateLayer(12345678); },
         1},
        {"MoveLayer is silent", [](EngineService& s, uint64_t id) { s.MoveLayer(id, 1); }, 0},
        {"SetActiveLayer notifies", [](EngineService& s, uint64_t id) { s.SetActiveLayer(id); }, 1},
        {"SetLayerLocked notifies", [](EngineService& s, uint64_t id) { s.SetLayerLocked(id, true); }, 1},
        {"SetLayerOpacity refreshes", [](EngineService& s, uint64_t id) { s.SetLayerOpacity(id, 0.5f); }, 1},
        {"SetLayerOpacity of no layer is silent", [](EngineService& s, uint64_t) { s.SetLayerOpacity(12345678, 0.5f); },
         0},
        {"SetLayerVisible refreshes", [](EngineService& s, uint64_t id) { s.SetLayerVisible(id, false); }, 1},
        {"an unchanged visibility is silent", [](EngineService& s, uint64_t id) { s.SetLayerVisible(id, true); }, 0},
        {"RenameLayer is silent", [](EngineService& s, uint64_t id) { s.RenameLayer(id, "Renamed"); }, 0},
        {"an empty EndStroke notifies only", [](EngineService& s, uint64_t) { s.EndStroke(); }, 1},
        {"a stroke batch refreshes once",
         [](EngineService& s, uint64_t) {
             const EngineService::StrokeSample samples[] = {{5, 5, 1}, {20, 20, 1}, {30, 10, 1}};
             s.StrokeBatch(samples);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f;
        // Setup goes through the engine and ends with a refresh before the counter is attached, so
        // that only the operation under test is counted.
        const uint64_t layer = f.E().LayerList().ActiveLayerId();
        f.E().LayerList().AddLayer("Top");  // something to move below
        f.E().LayerList().SetActiveLayer(layer);
        f.Service->RefreshComposite();
        ChangedCounter changed(*f.Service);
        c.op(*f.Service, layer);
        EXPECT_EQ(changed.Count, c.raises);
    }
}

TEST(EngineServiceOperationsTest, VisibilityOfSeveralLayersIsOneHistoryEntryEachAndOneRefresh) {
    ServiceFixture f;
    const uint64_t bottom = f.E().LayerList().ActiveLayerId();
    const uint64_t top = f.Service->AddLayer("Top");
    ChangedCounter changed(*f.Service);
    // The unknown id in the middle must not stop the call: the top layer after it is still hidden
    // and names the newest entry.
    const uint64_t ids[] = {bottom, 99999999, top};
    f.Service->SetLayersVisible(ids, false);
    EXPECT_EQ(changed.Count, 1);
    EXPECT_EQ(f.Service->HistoryDescription(f.Service->HistoryCurrent()), "Toggle Visibility: Top");
    EXPECT_FALSE(f.Service->Layers()[0].Visible);
    EXPECT_FALSE(f.Service->Layers()[1].Visible);
}

TEST(EngineServiceOperationsTest, RenamingMarksTheDocumentModifiedWithoutHistory) {
    ServiceFixture f;
    const int32_t entries = f.Service->HistoryLen();
    f.Service->RenameLayer(f.E().LayerList().ActiveLayerId(), "Sky");
    EXPECT_EQ(f.Service->ActiveLayerName(), "Sky");
    EXPECT_TRUE(f.Service->HasUnsavedChanges());
    EXPECT_EQ(f.Service->HistoryLen(), entries);
    // A modified document's title carries a space and a black circle.
    EXPECT_NE(f.Service->DocumentTitle().find(" \u25CF"), std::string::npos);
}

TEST(EngineServiceOperationsTest, ADocumentWithoutLayersHasNoActiveLayerTypeOrName) {
    ServiceFixture f;
    // The list is emptied directly, so each query below has to answer with an empty result instead
    // of reaching for a layer.
    f.Doc().Layers.clear();
    EXPECT_FALSE(f.Service->ActiveLayerType());
    EXPECT_EQ(f.Service->ActiveLayerName(), "");
    EXPECT_FALSE(f.Service->PickActiveLayerPixel(1, 1));
    EXPECT_FALSE(f.Service->CanEditActiveRaster());
}

TEST(EngineServiceOperationsTest, CompositePicksAverageOnlyTheCanvasPartOfTheSquare) {
    ServiceFixture f(6, 5);
    // Column x has red 10 x + 1 and row y green 20 y, all opaque.
    Layer& layer = *f.Doc().Layers[0];
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            // Four bytes a pixel, rows of six pixels: (5, 4) starts at byte (4 * 6 + 5) * 4 = 116
            // and holds red 51, green 80.
            uint8_t* p = layer.Pixels.data() + (y * 6 + x) * 4;
            p[0] = static_cast<uint8_t>(10 * x + 1);
            p[1] = static_cast<uint8_t>(20 * y);
            p[2] = 7;
            p[3] = 255;
        }
    // Writing the bytes directly leaves no trace of the change, so layer, document and the full 6
    // by 5 rectangle are marked dirty before the refresh.
    layer.Dirty = true;
    f.Doc().Dirty = true;
    f.Doc().DirtyRect = PixelRect{0, 0, 6, 5};
    f.Service->RefreshComposite();

    // Size 5 at the corner: columns 0..2 (red 1, 11, 21), rows 0..2 (green 0,
    // 20, 40): means 11 and 20.
    EXPECT_EQ(f.Service->PickCompositePixel(0, 0, 5), (Rgba{11, 20, 7, 255}));
    // Columns 4..5 (41, 51) and rows 3..4 (60, 80): halves round up.
    EXPECT_EQ(f.Service->PickCompositePixel(5, 4, 3), (Rgba{46, 70, 7, 255}));
    EXPECT_EQ(f.Service->PickCompositePixel(2, 3, 1), (Rgba{21, 60, 7, 255}));
    // Size 0 picks a single pixel like size 1, and fractions are dropped: 2.9 and 3.9 give column
    // 2, row 3.
    EXPECT_EQ(f.Service->PickCompositePixel(2.9f, 3.9f, 0), (Rgba{21, 60, 7, 255}));
    EXPECT_FALSE(f.Service->PickCompositePixel(6, 0, 1));
    // A square of 3 around row 5 would still touch row 4, but a centre off the canvas picks
    // nothing.
    EXPECT_FALSE(f.Service->PickCompositePixel(0, 5, 3));
    // This value does not fit an int, so it has to be ruled out before any conversion.
    EXPECT_FALSE(f.Service->PickCompositePixel(1e30f, 0, 1));
    // NaN and negative points count as the first column or row.
    EXPECT_EQ(f.Service->PickCompositePixel(std::nanf(""), -3, 1), (Rgba{1, 0, 7, 255}));
    EXPECT_EQ(f.Service->PickActiveLayerPixel(5, 4), (Rgba{51, 80, 7, 255}));
    // Unlike the composite pick, a negative point gives nothing here, and -0.5 must not be
    // truncated to column 0.
    EXPECT_FALSE(f.Service->PickActiveLayerPixel(-0.5f, 0));
}

TEST(EngineServiceOperationsTest, StrokesPaintOnlyEditableRasterLayersAndAreUndoableAtOnce) {
    ServiceFixture f;
    const std::vector<uint8_t> before = f.Shown();
    f.Service->StrokeBatch({});
    EXPECT_EQ(f.Shown(), before);

    f.Service->AddTextLayer("Words");
    // Attached after the text layer is added, so the count covers just the two refused strokes.
    ChangedCounter changed(*f.Service);
    const EngineService::StrokeSample samples[] = {{5, 5, 1}, {40, 30, 1}};
    f.Service->StrokeBatch(samples);
    f.Service->BeginStroke(5, 5, 1);
    EXPECT_EQ(changed.Count, 0);
    EXPECT_FALSE(f.Service->StrokeActive());
    f.Service->Undo();  // the text layer goes

    f.Service->StrokeTo(5, 5, 1);  // begins a stroke of its own
    f.Service->StrokeBatch(samples);
    EXPECT_NE(f.Shown(), before);
    f.Service->EndStroke();
    EXPECT_FALSE(f.Service->StrokeActive());
    // Undoing the text layer left the history before its first entry, so StrokeTo and the batch
    // together become entry 0 in its place.
    EXPECT_EQ(f.Service->HistoryCurrent(), 0);
    EXPECT_EQ(f.Service->HistoryDescription(0), "Brush Stroke (Round)");
    EXPECT_TRUE(f.Service->CanUndo());
    f.Service->Undo();
    EXPECT_EQ(f.Shown(), before);
    EXPECT_TRUE(f.Service->CanRedo());

    // On a locked layer the shape and the fill are ignored silently, while the retouch strokes
    // report the refusal by returning false.
    f.Service->SetLayerLocked(f.E().LayerList().ActiveLayerId(), true);
    f.Service->DrawRect(1, 1, 30, 30, kOpaqueRed, true, 1);
    f.Service->FloodFill(3, 3, kOpaqueRed, 0);
    EXPECT_FALSE(f.Service->BeginRedEyeStroke());
    EXPECT_FALSE(f.Service->BeginSpotRemovalStroke());
    EXPECT_EQ(f.Shown(), before);
}

TEST(EngineServiceOperationsTest, ShapesAndFillsRefreshThePresentation) {
    ServiceFixture f;
    f.Service->DrawRect(2, 2, 9, 9, kOpaqueRed, true, 1);
    EXPECT_EQ(f.Service->PickCompositePixel(5, 5, 1), kOpaqueRed);
    // The seed lies outside the rectangle drawn above, so the fill covers the background around
    // it.
    f.Service->FloodFill(40, 40, {0, 0, 255, 255}, 0);
    EXPECT_EQ(f.Service->PickCompositePixel(40, 40, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(f.Shown(), f.FreshComposite());
}

TEST(EngineServiceOperationsTest, RetouchDabCentresAreClampedToTheCanvasAndSaturate) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        EngineService::StrokeSample sample;
        PointF centre;
    };
    // On a canvas of 200 by 100 the centres stay within 0..199 and 0..99. Fractions are dropped,
    // so 12.9 becomes 12; NaN becomes 0, and huge or infinite values stop at the nearer edge.
    const Case cases[] = {
        {{-5, 10000, 1}, {0, 99}},      {{12.9f, 40.5f, 0}, {12, 40}}, {{std::nanf(""), std::nanf(""), 1}, {0, 0}},
        {{1e30f, -1e30f, 1}, {199, 0}}, {{inf, -inf, 1}, {199, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<PointF> centres = EngineService::RetouchDabCentres({&c.sample, 1}, 200, 100);
        ASSERT_EQ(centres.size(), 1u);
        EXPECT_EQ(centres[0].X, c.centre.X);
        EXPECT_EQ(centres[0].Y, c.centre.Y);
    }
    const EngineService::StrokeSample corner{5, 5, 1};
    // With no columns or rows the last valid index would be -1, below the lower bound of 0; the
    // result must still be 0, 0.
    const std::vector<PointF> empty = EngineService::RetouchDabCentres({&corner, 1}, 0, 0);
    EXPECT_EQ(empty[0].X, 0);
    EXPECT_EQ(empty[0].Y, 0);
}

TEST(EngineServiceOperationsTest, SymmetryForwardsAndTheCentreResetsToTheMiddle) {
    ServiceFixture f(64, 48);
    f.Service->SetMirrorEnabled(true);
    f.Service->SetMirrorAxis(MirrorAxis::Radial);
    // More than the limit: the count read back below is 12.
    f.Service->SetMirrorCount(40);
    f.Service->SetMirrorCenter(3, 4);
    // Replaces the centre 3, 4 with half the canvas size: 64 / 2 = 32 and 48 / 2 = 24.
    f.Service->ResetMirrorCenter();
    const MirrorConfig config = f.Service->GetMirrorConfig();
    EXPECT_TRUE(config.Enabled);
    EXPECT_EQ(config.Axis, MirrorAxis::Radial);
    EXPECT_EQ(config.Count, 12);
    EXPECT_EQ(config.CenterX, 32);
    EXPECT_EQ(config.CenterY, 24);
}

}  // namespace
}  // namespace zamo::test
