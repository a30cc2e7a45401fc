/*
 * Runs layer operations through the engine's public calls and then checks three things: the layers
 * they leave, the history entry they record and what undo or redo restores. Most setup that must
 * not be recorded is written straight into the document through EngineTestAccess, so that entry
 * counts measure the operation alone. Refused calls are checked as well, some returning false and
 * others throwing InvalidOperationError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/LayerPixelOps.h"

// The layer operations the panels and dialogs make as one call: each one is
// recorded the way undo takes it back.
namespace zamo {
namespace {

// Label of the entry the history currently stands on. With no such entry it gives an empty string,
// so a comparison fails with a readable message instead of throwing.
std::string Top(const Engine& engine) {
    const auto& history = engine.GetDocument().History;
    return history.EntryDescription(history.Current()).value_or("");
}

TEST(EngineLayerOperationsTest, APastedVectorLayerIsDrawnActiveAndOneEntryWithoutTheSelection) {
    Engine engine("Doc", 40, 30, true);
    // Selects everything first; otherwise the check that no selection mask is left after the paste
    // would pass without the paste doing anything.
    engine.Selection().SelectionAll();
    const size_t layers = engine.GetDocument().Layers.size();
    RectShape rect;
    rect.X1 = 5, rect.Y1 = 5, rect.X2 = 20, rect.Y2 = 15;
    rect.Fill = true;
    rect.FillColor = {255, 0, 0, 255};
    // The two shapes are identical on purpose: both must arrive, so the count of 2 also shows that
    // duplicates are kept.
    const uint64_t id = engine.Vectors().PasteVectorLayer("Vector Layer 2", {VectorShape(rect), VectorShape(rect)});
    const Document& document = engine.GetDocument();
    const Layer* layer = document.GetLayerById(id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Name, "Vector Layer 2");
    EXPECT_EQ(std::get<VectorData>(layer->Data).Shapes.size(), 2u);
    EXPECT_EQ(engine.LayerList().ActiveLayerId(), id);
    EXPECT_FALSE(engine.Selection().GetSelectionMask().has_value());
    Rgba pixel{};
    // The point (10, 10) lies inside the filled rectangle 5..20 by 5..15, so it is red only if the
    // paste also drew the shapes into the layer's pixels.
    ASSERT_TRUE(layer->TryGetPixel(10, 10, pixel));
    EXPECT_EQ(pixel[0], 255) << "the shapes are drawn";
    EXPECT_TRUE(document.Modified);
    EXPECT_EQ(Top(engine), "Paste Vector Layer");
    engine.History().Undo();
    EXPECT_EQ(document.Layers.size(), layers);
}

TEST(EngineLayerOperationsTest, ACurvesLayerTakesItsPointsAndTableAsOneEntryOthersAreRefused) {
    Engine engine("Doc", 8, 8, true);
    const uint64_t id = engine.LayerList().AddLayer("Curves");
    Layer& layer = *EngineTestAccess::Doc(engine).GetLayerByIdMut(id);
    // Written directly, so no entry is recorded. This straight curve without tables is the state
    // the undo further down has to give back.
    layer.Adjustment = Adjustment{};
    layer.CurvePoints = {{0, 0}, {255, 255}};
    std::vector<uint8_t> inverted(256);
    // Maps 0 to 255 and 255 to 0, the same inversion the two points describe.
    for (size_t v = 0; v < inverted.size(); ++v) inverted[v] = static_cast<uint8_t>(255 - v);
    const std::vector<std::pair<uint16_t, uint16_t>> points{{0, 255}, {255, 0}};

    EXPECT_FALSE(engine.Filters().SetCurvesAdjustment(id, points, std::vector<uint8_t>(10))) << "a table of 10 entries";
    EXPECT_FALSE(engine.Filters().SetCurvesAdjustment(engine.GetDocument().Layers.front()->Id, points, inverted))
        << "not an adjustment layer";
    // Counted after the two refused calls, so the difference of one belongs to the accepted call.
    const int32_t entries = engine.GetDocument().History.EntryCount();
    ASSERT_TRUE(engine.Filters().SetCurvesAdjustment(id, points, inverted));
    const Layer& set = *engine.GetDocument().GetLayerById(id);
    EXPECT_EQ(set.CurvePoints, points);
    EXPECT_EQ(*set.Adjustment->LutG, inverted);
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), entries + 1);
    EXPECT_EQ(Top(engine), "Curves");

    // Moves the layer before the undo, so its list position no longer matches the one at recording
    // time. The undo has to find the layer by id, and it reaches the Curves entry only because the
    // move records none of its own.
    ASSERT_TRUE(engine.LayerList().MoveLayer(id, 0));
    engine.History().Undo();
    const Layer& undone = *engine.GetDocument().GetLayerById(id);
    EXPECT_EQ(undone.CurvePoints, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 0}, {255, 255}}));
    // The adjustment began without tables, so undo must remove them again and not leave a straight
    // table behind.
    EXPECT_FALSE(undone.Adjustment->LutR.has_value());

    EngineTestAccess::Doc(engine).GetLayerByIdMut(id)->Locked = true;
    EXPECT_FALSE(engine.Filters().SetCurvesAdjustment(id, points, inverted)) << "a locked layer";
}

TEST(EngineLayerOperationsTest, FrequencySeparationMakesTheBlurredAndTheHighLayersAboveTheSource) {
    Engine engine("Doc", 6, 4, false);
    const uint64_t source = engine.LayerList().ActiveLayerId();
    // Red runs from 0 to 5 * 40 = 200, which fits a byte. Only row 1 is painted, which gives the
    // blur differences to spread both along and across the row.
    for (int32_t x = 0; x < 6; ++x) EngineTestAccess::PaintPixel(engine, 0, x, 1, {uint8_t(40 * x), 10, 200, 255});
    const std::vector<uint8_t> original = engine.GetDocument().GetLayerById(source)->Pixels.Bytes();
    const int32_t entries = engine.GetDocument().History.EntryCount();
    const JsonValue radius = ParseJson(R"({"radius":2})");

    engine.Filters().SeparateFrequencies(source, &radius);
    const Document& document = engine.GetDocument();
    ASSERT_EQ(document.Layers.size(), 3u);
    const Layer& low = *document.Layers[1];
    const Layer& high = *document.Layers[2];
    EXPECT_EQ(low.Name, "Background — Low Frequency");
    EXPECT_EQ(high.Name, "Background — High Frequency");
    EXPECT_EQ(high.BlendMode, BlendMode::LinearLight);
    EXPECT_NE(low.Pixels.Bytes(), original) << "blurred";
    // The high layer must be computed from the untouched source and the finished low layer; taken
    // from the low layer before its blur, it would not match.
    EXPECT_EQ(high.Pixels.Bytes(), LayerPixelOps::HighFrequency(original, low.Pixels.Bytes()));
    // One step: undo takes both layers away, and redo brings them back as
    // they were made, not as the copies they started as.
    ASSERT_EQ(document.History.EntryCount(), entries + 1);
    EXPECT_EQ(document.History.EntryDescription(entries), "Frequency Separation");
    // The bytes are copied because low and high refer to layers that the undo takes out of the
    // document.
    const std::vector<uint8_t> lowPixels = low.Pixels.Bytes(), highPixels = high.Pixels.Bytes();
    engine.History().Undo();
    ASSERT_EQ(document.Layers.size(), 1u);
    EXPECT_EQ(document.Layers[0]->Pixels.Bytes(), original);
    engine.History().Redo();
    ASSERT_EQ(document.Layers.size(), 3u);
    EXPECT_EQ(document.Layers[1]->Name, "Background — Low Frequency");
    EXPECT_EQ(document.Layers[1]->Pixels.Bytes(), lowPixels);
    EXPECT_EQ(document.Layers[2]->Name, "Background — High Frequency");
    EXPECT_EQ(document.Layers[2]->Pixels.Bytes(), highPixels);
    EXPECT_EQ(document.Layers[2]->BlendMode, BlendMode::LinearLight);

    EXPECT_THROW(engine.Filters().SeparateFrequencies(999, &radius), InvalidOperationError);

    // A layer the blur may not change is refused before anything is made.
    const int32_t made = document.History.EntryCount();
    engine.Masks().SetLayerLockFlags(source, LayerLockFlags::Paint);
    EXPECT_THROW(engine.Filters().SeparateFrequencies(source, &radius), InvalidOperationError);
    engine.Masks().SetLayerLockFlags(source, LayerLockFlags::None);
    EngineTestAccess::Doc(engine).GetLayerByIdMut(source)->Adjustment = Adjustment{};
    EXPECT_THROW(engine.Filters().SeparateFrequencies(source, &radius), InvalidOperationError);
    EXPECT_EQ(document.Layers.size(), 3u);
    // Setting and clearing the paint lock adds one entry each, while the adjustment written
    // directly adds none. Any further entry would come from a refused separation.
    EXPECT_EQ(document.History.EntryCount(), made + 2) << "the two lock changes alone";
}

// The light and blend-if change how layers render beyond their pixels: the
// whole canvas is composited again and the document is modified.
TEST(EngineLayerOperationsTest, TheGlobalLightAndABlendIfRangeRecompositeTheWholeCanvas) {
    Engine engine("Doc", 10, 10, true);
    const uint64_t top = engine.LayerList().AddLayer("Top");
    Document& document = EngineTestAccess::Doc(engine);
    document.ClearDirty();
    document.Modified = false;
    // Taken before the light changes. The light is a document setting, yet the generation of this
    // single layer has to rise with it.
    const uint64_t before = engine.Rendering().LayerPropertyGeneration(top);

    engine.LayerProperties().SetGlobalLightAngle(-30);
    // Angles are wrapped into a full turn: -30 + 360 = 330.
    EXPECT_FLOAT_EQ(document.GlobalLightAngle(), 330);
    EXPECT_TRUE(document.Dirty);
    // Dirty without a rectangle stands for the whole canvas, so both flags have to be read
    // together.
    EXPECT_FALSE(document.DirtyRect.has_value()) << "the whole canvas";
    EXPECT_TRUE(document.Modified);
    EXPECT_GT(engine.Rendering().LayerPropertyGeneration(top), before);

    // Cleared again, so that the dirty flag checked next can only come from the blend-if call.
    document.ClearDirty();
    BlendIfRanges ranges;
    ranges.ThisLayer.BlackEnd = 40;
    ASSERT_TRUE(engine.LayerProperties().SetLayerBlendIf(top, ranges));
    EXPECT_EQ(document.GetLayerById(top)->BlendIf, ranges);
    EXPECT_TRUE(document.Dirty);
    // Passing no value removes the ranges, which counts as a successful change; an unknown id is
    // what returns false.
    ASSERT_TRUE(engine.LayerProperties().SetLayerBlendIf(top, std::nullopt));
    EXPECT_FALSE(document.GetLayerById(top)->BlendIf.has_value());
    EXPECT_FALSE(engine.LayerProperties().SetLayerBlendIf(999, ranges));
}

}  // namespace
}  // namespace zamo
