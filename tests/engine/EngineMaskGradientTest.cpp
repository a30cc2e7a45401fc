#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/SelectionOps.h"

namespace zamo {
namespace {

constexpr int32_t W = 40, H = 20;

GradientParams BlackToWhite(float x0, float x1) {
    GradientParams params;
    params.StartColor = {0, 0, 0, 255};
    params.EndColor = {255, 255, 255, 255};
    params.StartX = x0;
    params.StartY = 10;
    params.EndX = x1;
    params.EndY = 10;
    return params;
}

// A gradient on a layer's mask: the mask's bytes take the gradient tool's own
// values, one step, and a mask held over part of the canvas (as PSD files
// keep them) is laid over the whole canvas first, its default colour around
// what it held; the undo gives it back as it was.
TEST(EngineMaskGradientTest, TheMaskTakesTheGradientOneStep) {
    Engine e{"Masks", W, H, true};
    Document& doc = EngineTestAccess::Doc(e);
    const uint64_t id = e.LayerList().AddLayer("Paint");
    Layer& layer = *doc.GetLayerByIdMut(id);
    layer.Mask = std::vector<uint8_t>(10 * 10, 255);
    layer.MaskBounds = LayerMaskBounds{0, 0, 10, 10};
    layer.MaskDefaultColor = 0;
    const std::vector<uint8_t> pixels = layer.Pixels;
    const int32_t entries = doc.History.EntryCount();

    ASSERT_TRUE(e.Masks().ApplyMaskGradient(id, BlackToWhite(0, 40)));
    EXPECT_EQ(doc.History.EntryCount(), entries + 1);
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Paint Layer Mask");
    const Layer& laid = *doc.GetLayerById(id);
    EXPECT_EQ(laid.MaskBounds, (LayerMaskBounds{0, 0, H, W}));
    ASSERT_EQ(laid.Mask->size(), static_cast<size_t>(W * H));
    // Each byte as the gradient tool lays it over an opaque grey picture.
    std::vector<uint8_t> expected(static_cast<size_t>(W * H) * 4, 255);
    for (int32_t i = 0; i < W * H; ++i) {
        const uint8_t held = (i / W < 10 && i % W < 10) ? 255 : 0;
        std::fill_n(expected.begin() + i * 4, 3, held);
    }
    GradientTool::ApplyGradient(expected, W, H, false, {0, 0, 0, 255}, {255, 255, 255, 255}, 0, 10, 40, 10, 1,
                                std::nullopt);
    for (int32_t i = 0; i < W * H; ++i) EXPECT_EQ((*laid.Mask)[i], expected[i * 4]) << "at " << i;
    EXPECT_EQ(laid.Pixels, pixels) << "the pixels stay";

    e.History().Undo();
    EXPECT_EQ(doc.GetLayerById(id)->MaskBounds, (LayerMaskBounds{0, 0, 10, 10}));
    EXPECT_EQ(*doc.GetLayerById(id)->Mask, std::vector<uint8_t>(100, 255));
}

// Half opacity goes half way; the selection bounds it, and one that selects
// nothing leaves no step; a locked layer, one without a mask and an unknown
// id are refused.
TEST(EngineMaskGradientTest, OpacitySelectionAndRefusals) {
    Engine e{"Masks", W, H, true};
    Document& doc = EngineTestAccess::Doc(e);
    const uint64_t id = e.LayerList().AddLayer("Paint");
    EXPECT_FALSE(e.Masks().ApplyMaskGradient(id, BlackToWhite(0, 40))) << "no mask";
    ASSERT_TRUE(e.Masks().AddLayerMask(id));

    GradientParams half = BlackToWhite(0, 40);
    half.EndColor = {0, 0, 0, 255};
    half.Opacity = 0.5f;
    e.Selection().CreateSelectionRect(0, 0, 19, 19, SelectionMode::Replace);
    ASSERT_TRUE(e.Masks().ApplyMaskGradient(id, half));
    const std::vector<uint8_t> once = *doc.GetLayerById(id)->Mask;
    EXPECT_EQ(once[5 * W + 5], 128) << "white half way to black";
    EXPECT_EQ(once[5 * W + 30], 255) << "outside the selection";

    const int32_t entries = doc.History.EntryCount();
    e.Selection().SetSelectionMask(std::vector<uint8_t>(W * H, 0));
    EXPECT_FALSE(e.Masks().ApplyMaskGradient(id, half)) << "nothing selected";
    e.Selection().ClearSelection();
    e.Masks().LockLayer(id, true);
    EXPECT_FALSE(e.Masks().ApplyMaskGradient(id, half)) << "locked";
    EXPECT_FALSE(e.Masks().ApplyMaskGradient(id + 1000, half)) << "unknown";
    EXPECT_EQ(doc.History.EntryCount(), entries + 1) << "the lock alone";
    EXPECT_EQ(*doc.GetLayerById(id)->Mask, once);
}

}  // namespace
}  // namespace zamo
