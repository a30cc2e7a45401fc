#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "fx/FxTestSupport.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

struct Fixture {
    Engine E{"Untitled", 24, 24, true};
    Fixture() {
        Layer& layer = L();
        for (int y = 8; y < 16; ++y)
            for (int x = 8; x < 16; ++x) layer.SetPixel(x, y, {200, 40, 40, 255});
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }
    uint64_t Id() { return L().Id; }
    std::string Label(int32_t entry) { return Doc().History.EntryDescription(entry).value_or(""); }
};

std::shared_ptr<LayerEffect> Shadow(float distance) {
    return fxtest::Effect("DropShadow", [=](LayerEffect& e) {
        e.SetAngle(90);
        e.SetDistance(distance);
    });
}

TEST(EngineEffectsTest, PreviewsReplaceTheShownListAndCancelRestoresTheFirst) {
    Fixture f;
    f.L().Effects = {Shadow(1)};
    const Bytes original = f.E.GetCompositePixels();
    f.E.PreviewLayerEffects(f.Id(), {Shadow(3)});
    EXPECT_TRUE(f.E.HasPendingLayerEffectsPreview());
    const Bytes previewA = f.E.GetCompositePixels();
    EXPECT_NE(previewA, original);
    f.E.PreviewLayerEffects(f.Id(), {Shadow(5)});
    EXPECT_EQ(f.Doc().History.EntryCount(), 0) << "previews record no history";
    f.E.CancelLayerEffectsPreview(f.Id());
    EXPECT_FALSE(f.E.HasPendingLayerEffectsPreview());
    ASSERT_EQ(f.L().Effects.size(), 1u);
    EXPECT_EQ(f.L().Effects[0]->Distance(), 1);
    EXPECT_EQ(f.E.GetCompositePixels(), original);
}

TEST(EngineEffectsTest, CommitIsOneStepFromThePrePreviewList) {
    Fixture f;
    const Bytes plain = f.E.GetCompositePixels();
    f.E.PreviewLayerEffects(f.Id(), {Shadow(3)});
    f.E.PreviewLayerEffects(f.Id(), {Shadow(5)});
    auto glow = fxtest::Effect("OuterGlow", [](LayerEffect& e) {
        e.SetSize(4);
        e.SetRange(30);
    });
    f.E.CommitLayerEffects(f.Id(), {glow});
    EXPECT_FALSE(f.E.HasPendingLayerEffectsPreview());
    ASSERT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.Label(0), "Layer Effects");
    EXPECT_TRUE(f.Doc().Modified);
    const Bytes committed = f.E.GetCompositePixels();
    EXPECT_NE(committed, plain);
    EXPECT_NE(f.L().Effects[0].get(), glow.get()) << "the layer holds its own copy";

    f.E.Undo();
    EXPECT_TRUE(f.L().Effects.empty());
    EXPECT_EQ(f.E.GetCompositePixels(), plain) << "undo restores the exact composite";
    f.E.Redo();
    ASSERT_EQ(f.L().Effects.size(), 1u);
    EXPECT_EQ(f.L().Effects[0]->Range(), 30);
    EXPECT_EQ(f.E.GetCompositePixels(), committed);

    // Switching the restored effect in place never reaches the history.
    f.E.ToggleLayerEffects(f.Id());
    f.E.Undo();
    f.E.Redo();
    EXPECT_TRUE(f.L().Effects[0]->Enabled());

    // A commit without a preview, of the same list, is still a step.
    f.E.CommitLayerEffects(f.Id(), f.E.GetLayerEffects(f.Id()));
    EXPECT_EQ(f.Doc().History.EntryCount(), 2);
}

TEST(EngineEffectsTest, LockedAndUnknownLayers) {
    Fixture f;
    EXPECT_TRUE(f.E.GetLayerEffects(987654).empty());
    f.E.PreviewLayerEffects(f.Id(), {Shadow(3)});
    f.L().Locked = true;
    f.E.CommitLayerEffects(f.Id(), {Shadow(4)});
    f.E.CommitAllPendingLayerEffectsPreviews();
    EXPECT_TRUE(f.E.HasPendingLayerEffectsPreview()) << "a locked layer keeps its preview pending";
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);
    f.L().Locked = false;
    f.E.CommitAllPendingLayerEffectsPreviews();
    EXPECT_FALSE(f.E.HasPendingLayerEffectsPreview());
    EXPECT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.L().Effects[0]->Distance(), 3);

    // A pending entry of a layer that is gone is dropped quietly.
    const uint64_t second = f.E.AddLayer("Second");
    f.E.PreviewLayerEffects(second, {Shadow(2)});
    f.E.DeleteLayer(second);
    f.E.CommitAllPendingLayerEffectsPreviews();
    EXPECT_FALSE(f.E.HasPendingLayerEffectsPreview());
}

TEST(EngineEffectsTest, CopiesAreIndependent) {
    Fixture f;
    auto satin = Shadow(2);
    satin->SetContour(std::make_shared<const ContourCurve>(ContourCurve{"Ring", {{0, 0}, {0.5f, 1}, {1, 0}}}));
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {1, 2, 3, 255}}, {4096, {4, 5, 6, 255}}};
    gradient->ColorStopMidpoints = {30};
    satin->SetGradient(gradient);
    satin->SetOffsetHorizontal(12);
    satin->SetKnockOut(true);
    f.L().Effects = {satin};
    Engine::EffectStack copy = f.E.GetLayerEffects(f.Id());
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_NE(copy[0]->Contour().get(), satin->Contour().get());
    EXPECT_EQ(copy[0]->Contour()->Name, "Ring");
    EXPECT_EQ(copy[0]->Gradient()->ColorStopMidpoints, (std::vector<int32_t>{30}));
    EXPECT_EQ(copy[0]->OffsetHorizontal(), 12);
    EXPECT_TRUE(copy[0]->KnockOut());
    copy[0]->SetColor({9, 9, 9, 9});
    EXPECT_EQ(satin->Color(), (Rgba{0, 0, 0, 255}));
}

TEST(EngineEffectsTest, ToggleSwitchesEffectsAndStylesTogether) {
    Fixture f;
    EXPECT_FALSE(f.E.ToggleLayerEffects(987654));
    EXPECT_TRUE(f.E.ToggleLayerEffects(f.Id())) << "nothing on: everything goes on";
    EXPECT_TRUE(f.Doc().Modified);
    auto off = Shadow(2);
    off->SetEnabled(false);
    f.L().Effects = {off};
    DropShadowStyle style;
    style.Enabled = true;
    f.L().Styles = {style};
    EXPECT_FALSE(f.E.ToggleLayerEffects(f.Id()));
    EXPECT_FALSE(std::get<DropShadowStyle>(f.L().Styles[0]).Enabled);
    EXPECT_TRUE(f.E.ToggleLayerEffects(f.Id()));
    EXPECT_TRUE(off->Enabled());
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);
}

}  // namespace
}  // namespace zamo
