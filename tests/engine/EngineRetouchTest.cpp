/*
 * Runs spot removal and red-eye strokes with the engine's own retouching code on a layer of known
 * colours. Each stroke is begun, given its dabs in a batch and ended, and must then stand in the
 * history as one entry.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

// The engine's own retouching dabs, without any fake installed.
struct Fixture {
    Engine E{"Untitled", 40, 30, true};
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }
    void Fill(Rgba colour) {
        for (int32_t y = 0; y < int32_t(L().Height); ++y)
            for (int32_t x = 0; x < int32_t(L().Width); ++x) L().SetPixel(x, y, colour);
    }
};

TEST(EngineRetouchTest, ASpotRemovalStrokeTakesOutTheSpeckAsOneEntry) {
    Fixture f;
    f.Fill({180, 150, 120, 255});
    f.L().SetPixel(12, 10, {10, 10, 10, 255});
    // A second speck, 13 pixels across and 10 down from the dab, shows that the stroke stays
    // local.
    f.L().SetPixel(25, 20, {240, 240, 0, 255});
    const std::vector<uint8_t> before = f.L().Pixels.Bytes();
    ASSERT_TRUE(f.E.Painting().BeginSpotRemovalStroke());
    f.E.Painting().SpotRemovalDabBatch(std::vector<PointF>{{12, 10}}, 6, 1);
    f.E.Painting().EndSpotRemovalStroke();
    // The dab's centre takes the ring colour; the other speck, far away, stays.
    EXPECT_EQ(f.L().GetPixel(12, 10), (Rgba{180, 150, 120, 255}));
    EXPECT_EQ(f.L().GetPixel(25, 20), (Rgba{240, 240, 0, 255}));
    // The pixels set by hand are not recorded, so the stroke is entry 0.
    ASSERT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.Doc().History.EntryDescription(0), "Spot Removal");
    f.E.History().Undo();
    EXPECT_EQ(f.L().Pixels.Bytes(), before);
}

TEST(EngineRetouchTest, RedEyeOnAnOffsetLayerIsGatedByTheCanvasSelection) {
    Fixture f;
    f.L().Width = 30;
    f.L().Pixels.assign(30 * 30 * 4, 0);
    f.Fill({200, 40, 40, 255});
    // Set only after Fill, which counts from 0 and so matches canvas coordinates only while the
    // offset is 0.
    f.L().OffsetX = 10;
    // Canvas pixel (15, 5), layer pixel (5, 5), is the one selected.
    std::vector<uint8_t> selection(40 * 30, 0);
    // The mask has the canvas's row length of 40, not the layer's 30: 5 * 40 + 15 = 215.
    selection[5 * 40 + 15] = 255;
    EngineTestAccess::SetSelection(f.E, selection);
    ASSERT_TRUE(f.E.Painting().BeginRedEyeStroke());
    f.E.Painting().RedEyeDabBatch(std::vector<PointF>{{15, 5}, {16, 5}}, 6, 1, 0.3f);
    f.E.Painting().EndRedEyeStroke();
    EXPECT_EQ(f.L().GetPixel(15, 5), (Rgba{36, 40, 40, 255}));
    // A dab was centred here too, but the pixel is not selected.
    EXPECT_EQ(f.L().GetPixel(16, 5), (Rgba{200, 40, 40, 255}));
    ASSERT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.Doc().History.EntryDescription(0), "Red-eye Removal");
}

}  // namespace
}  // namespace zamo
