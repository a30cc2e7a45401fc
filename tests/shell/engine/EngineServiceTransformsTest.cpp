/*
 * Drives layer transforms and the clone and recolor strokes through the service, then checks the
 * history entries and that the published frame matches a composite made afresh from the document.
 * Every test starts from PaintSquare, which writes to the document directly and adds no history
 * entry, so an entry counted later belongs to the edit under test.
 */
#include <gtest/gtest.h>

#include "shell/engine/EngineServiceTestSupport.h"

namespace zamo::test {
namespace {

// A red square in the middle of a transparent layer.
void PaintSquare(ServiceFixture& f) {
    Layer& layer = *f.Doc().Layers[0];
    for (int32_t y = 16; y < 32; ++y)
        for (int32_t x = 24; x < 40; ++x) layer.SetPixel(x, y, kOpaqueRed);
    layer.MarkContentChanged();
    // The pixels were written without the service, so the whole 64 x 48 canvas, the fixture's
    // default size, is marked dirty by hand before the refresh.
    f.Doc().DirtyRect = PixelRect{0, 0, 64, 48};
    f.Doc().Dirty = true;
    f.Service->RefreshComposite();
}

TEST(EngineServiceTransformsTest, AFreeTransformIsShownRecordedAndRemembered) {
    ServiceFixture f;
    PaintSquare(f);
    // Subscribed after PaintSquare, so its refresh cannot satisfy the count check below.
    ChangedCounter changed(*f.Service);
    FreeTransformParams params;
    params.AngleRad = 0.4f;
    params.PivotX = 32;
    params.PivotY = 24;
    ASSERT_EQ(f.Service->TransformActiveLayer(params, LayerResample::Interpolation::Bicubic),
              TransformOutcome::Applied);
    EXPECT_EQ(f.Service->LastFreeTransform, params);
    EXPECT_EQ(f.Service->HistoryLen(), 1);
    EXPECT_EQ(f.Service->HistoryDescription(0), "Transform Layer");
    EXPECT_EQ(f.Shown(), f.FreshComposite());
    EXPECT_GT(changed.Count, 0);
    f.Service->Undo();
    EXPECT_EQ(f.Shown(), f.FreshComposite());
}

TEST(EngineServiceTransformsTest, ACancelledPreviewShowsTheDocumentAsItWas) {
    ServiceFixture f;
    PaintSquare(f);
    const std::vector<uint8_t> before = f.Shown();
    ASSERT_TRUE(f.Service->BeginTransformPreview());
    f.Service->TranslateActiveLayer(7, 3);
    EXPECT_NE(f.Shown(), before);
    EXPECT_EQ(f.Service->HistoryLen(), 0);
    f.Service->CancelTransformPreview();
    EXPECT_EQ(f.Shown(), before);
    EXPECT_EQ(f.Service->HistoryLen(), 0);
}

TEST(EngineServiceTransformsTest, CloneAndRecolorStrokesAreUndoableWhenTheyEnd) {
    ServiceFixture f;
    PaintSquare(f);
    // The source lies inside the red square while the stroke runs over clear pixels near (8, 8),
    // so copied colour shows.
    ASSERT_TRUE(f.Service->SetCloneSource(30, 20));
    ASSERT_EQ(f.Service->BeginCloneStroke(8, 8, 1), std::nullopt);
    const EngineService::StrokeSample to{12, 10, 1};
    ASSERT_EQ(f.Service->CloneStrokeBatch(std::span(&to, 1)), std::nullopt);
    ASSERT_EQ(f.Service->EndCloneStroke(), std::nullopt);
    EXPECT_EQ(f.Service->HistoryLen(), 1);
    EXPECT_EQ(f.Service->HistoryDescription(0), "Clone Stamp");
    EXPECT_EQ(f.Shown(), f.FreshComposite());
    // A second end reports an error and records nothing: the recolor entry below still brings the
    // length to 2.
    EXPECT_EQ(f.Service->EndCloneStroke(), CloneErrorKind::StrokeNotActive);

    f.Service->SetBrush(f.E().Painting().GetBrushTip(), Rgba{0, 200, 0, 255}, false);
    ASSERT_EQ(f.Service->BeginRecolorStroke(30, 20), std::nullopt);
    EXPECT_TRUE(f.Service->RecolorStrokeInProgress());
    ASSERT_EQ(f.Service->EndRecolorStroke(), std::nullopt);
    EXPECT_EQ(f.Service->HistoryLen(), 2);
    EXPECT_EQ(f.Service->HistoryDescription(1), "Recolor");
    const Rgba recoloured = f.Doc().Layers[0]->GetPixel(30, 20);
    // The pixel was red (255, 0, 0), so more green than red means the brush colour reached it.
    EXPECT_GT(recoloured[1], recoloured[0]);
    EXPECT_EQ(f.Shown(), f.FreshComposite());
}

}  // namespace
}  // namespace zamo::test
