/*
 * Checks how layer effects reach the shown composite, the history and the unsaved flag. A fixture
 * paints an opaque square on the active layer, and each test compares the shown pixels with an
 * earlier snapshot or a fresh composite. Effects go through preview, then cancel or commit, and
 * are afterwards toggled or flattened.
 */
#include <gtest/gtest.h>

#include "fx/FxTestSupport.h"
#include "shell/engine/EngineServiceTestSupport.h"

namespace zamo::test {
namespace {

std::shared_ptr<LayerEffect> OutsideStroke() {
    return fxtest::Effect("Stroke", [](LayerEffect& e) {
        e.SetColor({0, 0, 255, 255});
        e.SetSize(3);
        e.SetPosition(StrokePosition::Outside);
    });
}

struct EffectsFixture : ServiceFixture {
    uint64_t Id = 0;
    EffectsFixture() {
        Id = E().LayerList().ActiveLayerId();
        Layer& layer = *Doc().GetLayerByIdMut(Id);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x) layer.SetPixel(x, y, kOpaqueRed);
        // The pixels were written straight into the layer, so the change must be marked and the
        // composite refreshed before a test reads it.
        Doc().MarkStructuralChange();
        Service->RefreshComposite();
    }
};

TEST(EngineServiceEffectsTest, PreviewsShowAtOnceAndCountAsUnsavedChanges) {
    EffectsFixture f;
    // Starting unmodified lets the later checks tie the flag to the preview alone: true while it
    // is pending, false once cancelled.
    f.Doc().Modified = false;
    const auto plain = f.Shown();
    ASSERT_EQ(plain, f.FreshComposite());
    ChangedCounter changed(*f.Service);
    f.Service->PreviewLayerEffects(f.Id, {OutsideStroke()});
    EXPECT_GE(changed.Count, 1);
    EXPECT_EQ(f.Shown(), f.FreshComposite());
    EXPECT_NE(f.Shown(), plain);
    EXPECT_TRUE(f.Service->HasUnsavedChanges());
    f.Service->CancelLayerEffectsPreview(f.Id);
    EXPECT_EQ(f.Shown(), plain);
    EXPECT_FALSE(f.Service->HasUnsavedChanges());

    f.Service->PreviewLayerEffects(f.Id, {OutsideStroke()});
    f.Service->CommitAllPendingLayerEffectsPreviews();
    EXPECT_FALSE(f.Service->HasPendingLayerEffectsPreview());
    EXPECT_EQ(f.Service->HistoryDescription(f.Service->HistoryCurrent()), "Layer Effects");
    const auto styled = f.Shown();
    // The toggle returns the new state, so false here means the effects are now hidden.
    EXPECT_FALSE(f.Service->ToggleLayerEffects(f.Id));
    EXPECT_EQ(f.Shown(), plain);
    EXPECT_TRUE(f.Service->ToggleLayerEffects(f.Id));
    EXPECT_EQ(f.Shown(), styled);
}

TEST(EngineServiceEffectsTest, FlattenKeepsWhatWasShown) {
    EffectsFixture f;
    f.Service->CommitLayerEffects(f.Id, {OutsideStroke()});
    // A second layer gives the flatten something to merge, and undo must bring both back.
    f.Service->AddLayer("Empty");
    const auto shown = f.Shown();
    f.Service->FlattenLayers();
    ASSERT_EQ(f.Doc().Layers.size(), 1u);
    EXPECT_EQ(f.Doc().Layers[0]->Pixels, shown);
    EXPECT_EQ(f.Shown(), shown);
    f.Service->Undo();
    EXPECT_EQ(f.Doc().Layers.size(), 2u);
    EXPECT_EQ(f.Shown(), shown);
}

}  // namespace
}  // namespace zamo::test
