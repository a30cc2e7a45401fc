/*
 * Checks selections by colour range and the selection calls that the service passes on to the
 * engine. ColorRangeMask turns one layer's pixels into a mask of canvas size, 255 where the colour
 * matches and 0 elsewhere. ColorRangeSampleLayer chooses the layer that
 * CreateSelectionByColorRange reads. The last test runs one selection through saving, growing,
 * reselecting, loading and the quick mask, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "shell/engine/EngineServiceTestSupport.h"

namespace zamo::test {
namespace {

TEST(EngineServiceSelectionTest, ColorRangeSelectsTheRangeWhateverTheAlpha) {
    ServiceFixture f(4, 1);
    Layer& layer = *f.Doc().Layers[0];
    // Red 180 and 220 at the range's ends, one just past it, one green too high.
    const uint8_t pixels[] = {180, 0, 30, 0, 220, 30, 0, 255, 221, 10, 10, 255, 200, 31, 10, 128};
    layer.Pixels.assign(std::begin(pixels), std::end(pixels));
    // Red may be 180 to 220, green and blue 0 to 30, ends included. The first pixel is selected
    // although its alpha is 0. With 250 and 60 below, red starts at 190, which drops that pixel
    // and admits the rest.
    EXPECT_EQ(EngineService::ColorRangeMask(layer, 200, 10, 10, 20, 4, 1), (std::vector<uint8_t>{255, 255, 0, 0}));
    // A fuzziness past the channel value stops at 0 and 255.
    EXPECT_EQ(EngineService::ColorRangeMask(layer, 250, 5, 5, 60, 4, 1), (std::vector<uint8_t>{0, 255, 255, 255}));
}

TEST(EngineServiceSelectionTest, ColorRangeMasksPlaceTheLayerAndSkipWhatLiesOffTheCanvas) {
    ServiceFixture f(4, 3);
    Layer& layer = *f.Doc().Layers[0];
    layer.Width = 3;
    layer.Height = 2;
    layer.Pixels.assign(3 * 2 * 4, 0);  // all black: every pixel matches
    layer.OffsetX = -1.7f;              // truncated to -1
    layer.OffsetY = 2;
    // The layer covers columns -1 to 1 and rows 2 to 3, so columns 0 and 1 of row 2 remain:
    // entries 8 and 9. Rounding down to -2 would have left entry 8 alone.
    EXPECT_EQ(EngineService::ColorRangeMask(layer, 0, 0, 0, 0, 4, 3),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0}));
    // C++ leaves converting NaN or a value as large as 1e30 to an integer undefined, so such
    // offsets must be handled before any conversion.
    layer.OffsetX = std::nanf("");  // placed at 0
    layer.OffsetY = 1e30f;          // far below the canvas
    EXPECT_EQ(EngineService::ColorRangeMask(layer, 0, 0, 0, 0, 4, 3), std::vector<uint8_t>(12, 0));
}

TEST(EngineServiceSelectionTest, TheSampleLayerIsTheActiveOneOrTheTopmostWithPixels) {
    ServiceFixture f(8, 8);
    const uint64_t bottom = f.E().LayerList().ActiveLayerId();
    const uint64_t middle = f.E().LayerList().AddLayer("Middle");
    const uint64_t empty = f.E().LayerList().AddLayer("Empty");
    Layer& emptied = *f.Doc().GetLayerByIdMut(empty);
    emptied.Pixels.clear();
    f.E().LayerList().SetActiveLayer(empty);
    ASSERT_TRUE(f.Service->ColorRangeSampleLayer());
    // The active layer has no pixels, so the search falls to the highest layer that has some, not
    // to the bottom one.
    EXPECT_EQ(f.Service->ColorRangeSampleLayer()->Id, middle);
    f.E().LayerList().SetActiveLayer(bottom);
    EXPECT_EQ(f.Service->ColorRangeSampleLayer()->Id, bottom);
    for (auto& layer : f.Doc().Layers) layer->Pixels.clear();
    EXPECT_FALSE(f.Service->ColorRangeSampleLayer());
    EXPECT_FALSE(f.Service->CreateSelectionByColorRange(1, 2, 3, 4));
}

TEST(EngineServiceSelectionTest, SavedSelectionsAndReselectGoThroughTheEngine) {
    ServiceFixture f(8, 4);
    ChangedCounter changed(*f.Service);
    // Nothing kept, nothing saved, a blank name: plain refusals.
    EXPECT_FALSE(f.Service->GetSelectionMask());
    EXPECT_FALSE(f.Service->Reselect());
    EXPECT_FALSE(f.Service->LoadSelection("Kept"));
    EXPECT_FALSE(f.Service->SaveSelectionAs("Kept"));
    EXPECT_EQ(changed.Count, 0);

    f.E().Selection().CreateSelectionRect(1, 1, 2, 2, SelectionMode::Replace);
    // A copy of the mask, so the changes below cannot alter what later results are compared with.
    const std::vector<uint8_t> rect = *f.Service->GetSelectionMask();
    // The spaces are trimmed: the selection is listed and loaded as "Kept".
    EXPECT_TRUE(f.Service->SaveSelectionAs(" Kept "));
    f.Service->SaveSelectionMask();
    f.Service->SelectionGrow(1);
    // The 2 x 2 square gains two pixels on each of its four sides, 4 + 8 = 12; the corners stay
    // out.
    EXPECT_EQ(std::count(f.Service->GetSelectionMask()->begin(), f.Service->GetSelectionMask()->end(), 255), 12);
    f.E().Selection().ClearSelection();
    EXPECT_TRUE(f.Service->Reselect());
    // Reselect brings back the mask kept before the growth, not the grown one that was cleared.
    EXPECT_EQ(*f.Service->GetSelectionMask(), rect);
    f.Service->SelectionFeather(2);
    EXPECT_TRUE(f.Service->LoadSelection("Kept"));
    EXPECT_EQ(*f.Service->GetSelectionMask(), rect);
    EXPECT_EQ(f.Service->NamedSelectionNames(), std::vector<std::string>{"Kept"});
    EXPECT_GE(changed.Count, 4);

    // A mask of the wrong size is the engine's refusal.
    EXPECT_THROW(f.Service->SetSelectionMask(std::vector<uint8_t>(5, 255)), ArgumentError);

    // Colour range, then the quick mask painted empty leaves no selection.
    EXPECT_TRUE(f.Service->CreateSelectionByColorRange(255, 255, 255, 0));
    ASSERT_TRUE(f.Service->GetSelectionMask());
    f.Service->EnterQuickMask();
    EXPECT_TRUE(f.E().Selection().QuickMaskActive());
    f.Service->QuickMaskResetStroke();
    // A size of 100 around (4, 2) reaches over the whole 8 x 4 canvas, so no selected pixel is
    // left when the quick mask ends.
    f.Service->QuickMaskPaint(4, 2, false, 100, 1);
    f.Service->ExitQuickMask();
    EXPECT_FALSE(f.Service->GetSelectionMask());
}

}  // namespace
}  // namespace zamo::test
