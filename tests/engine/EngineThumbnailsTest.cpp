/*
 * Checks the layer and mask thumbnails, then two document-wide calls, clearing variables and
 * purging. Thumbnails are requested by layer id and a largest edge, and come back as an optional
 * holding size, RGBA bytes and a revision, or as nothing when the request can't be met. The tests
 * write the layer fields directly through EngineTestAccess, so sizes, masks and pixel arrays can
 * be put into states that disagree with the canvas. Each test builds its own engine, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

// An engine whose one layer is width x height opaque white pixels.
std::unique_ptr<Engine> WithLayer(uint32_t width, uint32_t height) {
    auto engine = std::make_unique<Engine>("Untitled", 10, 10, false);
    // The layer's size is set apart from the 10 x 10 canvas, so a thumbnail measured from the
    // canvas would give the wrong shape.
    Layer& layer = *EngineTestAccess::Doc(*engine).Layers[0];
    layer.Width = width;
    layer.Height = height;
    // The cast comes first so that the whole product is computed in size_t rather than in 32 bits.
    layer.Pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    return engine;
}

TEST(EngineThumbnailsTest, LayerThumbnailSizes) {
    struct Case {
        uint32_t Width, Height, Largest, ThumbWidth, ThumbHeight;
    };
    // The longer edge becomes Largest and the other follows in proportion: 100 x 50 gives 64 x 32.
    // Small layers are enlarged, as 10 x 10 to 64 x 64. An edge that would shrink to nothing is
    // held at one pixel: 3 * 64 / 1000 is below one, yet the height is 1.
    for (const Case& c : {Case{100, 50, 64, 64, 32}, Case{10, 10, 64, 64, 64}, Case{1, 1000, 64, 1, 64},
                          Case{1000, 3, 64, 64, 1}, Case{7, 7, 1, 1, 1}}) {
        auto engine = WithLayer(c.Width, c.Height);
        const uint64_t id = engine->LayerList().ActiveLayerId();
        const std::optional<LayerThumbnailInfo> thumb = engine->Thumbnails().GetLayerThumbnail(id, c.Largest);
        ASSERT_TRUE(thumb.has_value()) << c.Width << "x" << c.Height;
        EXPECT_EQ(thumb->Width, c.ThumbWidth) << c.Width << "x" << c.Height;
        EXPECT_EQ(thumb->Height, c.ThumbHeight) << c.Width << "x" << c.Height;
        EXPECT_EQ(thumb->LayerId, id);
        ASSERT_EQ(thumb->Pixels->size(), size_t{c.ThumbWidth} * c.ThumbHeight * 4);
        EXPECT_EQ((*thumb->Pixels)[0], 255);
    }
}

TEST(EngineThumbnailsTest, LayerThumbnailRefusalsAndRevision) {
    auto engine = WithLayer(20, 20);
    const uint64_t id = engine->LayerList().ActiveLayerId();
    EXPECT_FALSE(engine->Thumbnails().GetLayerThumbnail(id, 0));
    // An id that belongs to no layer of this one-layer document is refused like a zero size.
    EXPECT_FALSE(engine->Thumbnails().GetLayerThumbnail(id + 1000, 64));

    // The thumbnail syncs first, so its revision is the current content
    // generation.
    const std::optional<LayerThumbnailInfo> first = engine->Thumbnails().GetLayerThumbnail(id, 8);
    EXPECT_EQ(first->Revision, 1u);
    // Blackening the corner pixel must reach both the revision and the sampled bytes, so a
    // thumbnail kept from the first call would fail here.
    EngineTestAccess::PaintPixel(*engine, 0, 0, 0, {0, 0, 0, 255});
    const std::optional<LayerThumbnailInfo> second = engine->Thumbnails().GetLayerThumbnail(id, 8);
    EXPECT_EQ(second->Revision, 2u);
    EXPECT_NE((*second->Pixels)[0], 255);

    Layer& layer = *EngineTestAccess::Doc(*engine).Layers[0];
    // Width and Height still say 20 x 20, so this refusal rests on the missing pixels alone.
    layer.Pixels.clear();
    EXPECT_FALSE(engine->Thumbnails().GetLayerThumbnail(id, 8));
    layer.Width = 0;
    EXPECT_FALSE(engine->Thumbnails().GetLayerThumbnail(id, 8));
}

TEST(EngineThumbnailsTest, MaskThumbnailsSampleTheMaskBounds) {
    Engine engine("Untitled", 400, 300, true);
    Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
    const uint64_t id = layer.Id;
    EXPECT_FALSE(engine.Thumbnails().GetLayerMaskThumbnail(id, 64));

    // 200 x 100 mask: value = column / 2 in row 0, 200 below.
    layer.MaskBounds = LayerMaskBounds{10, 20, 110, 220};
    // The bounds run top, left, bottom, right: 110 - 10 = 100 rows of 220 - 20 = 200 columns, one
    // byte for each mask pixel.
    layer.Mask = std::vector<uint8_t>(200 * 100, 200);
    for (uint32_t x = 0; x < 200; ++x) (*layer.Mask)[x] = static_cast<uint8_t>(x / 2);
    layer.MaskDefaultColor = 7;
    // The mask was written behind the engine's back; this one bump matches the revision of 1
    // expected below.
    engine.Rendering().BumpLayerPropertyGeneration(id);

    const std::optional<LayerThumbnailInfo> thumb = engine.Thumbnails().GetLayerMaskThumbnail(id, 64);
    ASSERT_TRUE(thumb.has_value());
    EXPECT_EQ(thumb->Width, 64u);
    EXPECT_EQ(thumb->Height, 32u);
    EXPECT_EQ(thumb->Revision, 1u);
    const std::vector<uint8_t>& px = *thumb->Pixels;
    // Row 0, column 10 samples mask column 200 * 10 / 64 = 31.
    EXPECT_EQ(px[10 * 4], 15);
    EXPECT_EQ(px[10 * 4 + 2], 15);
    EXPECT_EQ(px[10 * 4 + 3], 255);
    // Thumbnail row 5 samples mask row 100 * 5 / 32 = 15, well below the ramp in row 0.
    EXPECT_EQ(px[(5 * 64) * 4], 200);

    // Past the mask array: the default value.
    layer.Mask->resize(200 * 50);
    // Row 31 samples mask row 96, but only 50 rows are left, so index 96 * 200 = 19200 lies past
    // the 10000 bytes held.
    EXPECT_EQ((*engine.Thumbnails().GetLayerMaskThumbnail(id, 64)->Pixels)[(31 * 64) * 4], 7);

    // Without bounds the mask covers the canvas.
    layer.MaskBounds.reset();
    const std::optional<LayerThumbnailInfo> canvas = engine.Thumbnails().GetLayerMaskThumbnail(id, 40);
    EXPECT_EQ(canvas->Width, 40u);
    EXPECT_EQ(canvas->Height, 30u);

    // Empty or inverted bounds give nothing; a zero largest size too.
    layer.MaskBounds = LayerMaskBounds{10, 20, 5, 220};
    EXPECT_FALSE(engine.Thumbnails().GetLayerMaskThumbnail(id, 64));
    layer.MaskBounds = LayerMaskBounds{10, 20, 110, 20};
    EXPECT_FALSE(engine.Thumbnails().GetLayerMaskThumbnail(id, 64));
    layer.MaskBounds.reset();
    EXPECT_FALSE(engine.Thumbnails().GetLayerMaskThumbnail(id, 0));
}

TEST(EngineThumbnailsTest, AMaskThumbnailTooLargeToAddressOverflows) {
    Engine engine("Untitled", 4, 4, true);
    Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
    layer.Mask = std::vector<uint8_t>(16, 255);
    // The 4 x 4 mask would be enlarged to 40000 x 40000 pixels of 4 bytes, 6.4 billion bytes, more
    // than 32 bits can count.
    EXPECT_THROW(engine.Thumbnails().GetLayerMaskThumbnail(layer.Id, 40000), OverflowError);
}

TEST(EngineThumbnailsTest, ClearingVariables) {
    Engine engine("Untitled", 4, 4, true);
    Document& doc = EngineTestAccess::Doc(engine);
    // With no variables to remove, the call must not mark the document as modified.
    engine.ClearDocumentVariables();
    EXPECT_FALSE(doc.Modified);
    doc.Variables.emplace_back("title", "Sky");
    engine.ClearDocumentVariables();
    EXPECT_TRUE(doc.Variables.empty());
    EXPECT_TRUE(doc.Modified);
}

TEST(EngineThumbnailsTest, PurgingReleasesTheDocument) {
    Engine engine("Untitled", 64, 64, false);
    Document& doc = EngineTestAccess::Doc(engine);
    // This second owner keeps the layer alive after the list is emptied, so its released pixels
    // can still be looked at.
    std::shared_ptr<Layer> background = doc.Layers[0];
    doc.PushDrawSnapshotFull(0, std::vector<uint8_t>(64 * 64 * 4), "Fill");
    PendingHistoryItem item;
    item.LayerId = background->Id;
    item.Before = {0, 0, 0, 0};
    item.After = {1, 1, 1, 1};
    item.Rect = PixelRect{0, 0, 1, 1};
    // The stroke is queued and not committed, so the purge has to drop it too; otherwise the last
    // check would still find something to commit.
    engine.History().EnqueueStrokeHistory(std::move(item));
    doc.Guides = DocumentGuides{};
    // Fills the tile mirror first, so that a count of zero after the purge means something.
    engine.Rendering().SyncTileLayers();

    engine.PurgeResources();
    EXPECT_TRUE(background->Pixels.empty());
    EXPECT_TRUE(doc.Layers.empty());
    EXPECT_EQ(engine.Rendering().GetTileMirror().EntryCount(), 0u);
    EXPECT_EQ(doc.History.EntryCount(), 0);
    EXPECT_FALSE(doc.LastFadeOperation.has_value());
    EXPECT_FALSE(doc.Guides.has_value());
    EXPECT_EQ(engine.GetCanvasSize(), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(engine.History().GetStrokeCache().Count(), 0u);
    EXPECT_FALSE(engine.History().CommitPendingStrokeHistory());
}

}  // namespace
}  // namespace zamo
