/*
 * Checks the tile mirror, a sparse copy of each raster layer in 256-pixel tiles, and the
 * generation counters that tell what changed. Tests edit the dense pixels and mark them dirty,
 * then SyncTileLayers carries the change into the mirror and raises the counters of the tiles, the
 * layer and the document. RealignTileLayers instead follows changes to the layer list, matching
 * mirror entries to layers by id. Mirror entries stand at the same index as their layers, so one
 * of these calls must follow an edit before the mirror is read.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};

int64_t Key(int32_t column, int32_t row) { return TiledLayer::KeyOf(column, row); }

// Appends a canvas-sized transparent raster layer behind the engine's back, as
// a later tool's edit would.
Layer& AppendLayer(Engine& engine, LayerType type = LayerType::Raster) {
    // The returned reference stays valid while later layers are appended, because the list holds
    // pointers; it ends when the layer leaves the list. The mirror doesn't know of the new layer
    // until the next sync.
    Document& doc = EngineTestAccess::Doc(engine);
    std::shared_ptr<Layer> layer = Layer::NewTransparent("L", static_cast<uint32_t>(doc.Width),
                                                         static_cast<uint32_t>(doc.Height));
    // Changing the type after creation leaves the pixels in place, which gives a text layer that
    // does have pixels.
    layer->Type = type;
    layer->Id = doc.AllocateLayerId();
    doc.Layers.push_back(layer);
    return *layer;
}

TEST(EngineTilesTest, ANewEngineMirrorsItsBackground) {
    Engine engine("Untitled", 600, 300, false);
    const uint64_t id = engine.GetDocument().Layers[0]->Id;
    ASSERT_NE(engine.TileMirrorAt(0), nullptr);
    // 600 x 300 needs 3 columns and 2 rows of 256-pixel tiles, and an opaque background fills all
    // 6.
    EXPECT_EQ(engine.TileMirrorAt(0)->Tiles.size(), 6u);
    // Building the mirror with the engine doesn't count as a content change.
    EXPECT_EQ(engine.LayerContentGeneration(id), 0u);
    // The background starts dirty; the first sync takes it up.
    engine.SyncTileLayers();
    EXPECT_EQ(engine.LayerContentGeneration(id), 1u);
    EXPECT_EQ(engine.TileGeneration(id, Key(2, 1)), 1u);
    EXPECT_FALSE(engine.GetDocument().Layers[0]->Dirty);
}

TEST(EngineTilesTest, SyncRefreshesTheLayersOwnRectangleAndConsumesIt) {
    Engine engine("Untitled", 600, 300, true);
    engine.SyncTileLayers();
    const uint64_t id = engine.GetDocument().Layers[0]->Id;
    const uint64_t documentGeneration = engine.DocumentGeneration();
    // Column 300 lies in tile column 300 / 256 = 1, so the change belongs to tile (1, 0) alone.
    EngineTestAccess::PaintPixel(engine, 0, 300, 10, kRed);
    engine.SyncTileLayers();

    EXPECT_TRUE(Engine::TileMatchesDense(*engine.TileMirrorAt(0), *engine.GetDocument().Layers[0]));
    // The canvas was transparent, and a fully transparent tile isn't stored, so the painted tile
    // is the single one present.
    EXPECT_EQ(engine.TileMirrorAt(0)->Tiles.size(), 1u);
    EXPECT_EQ(engine.TileGeneration(id, Key(1, 0)), 2u);
    // Tiles outside the rectangle keep the 1 they got from the first sync, although nothing is
    // stored for them.
    EXPECT_EQ(engine.TileGeneration(id, Key(0, 0)), 1u);
    EXPECT_EQ(engine.TileGeneration(id, Key(2, 1)), 1u);
    EXPECT_EQ(engine.LayerContentGeneration(id), 2u);
    EXPECT_EQ(engine.DocumentGeneration(), documentGeneration + 1);
    EXPECT_TRUE(engine.GetDocument().LayerDirtyRects.empty());

    // Nothing dirty: nothing changes.
    engine.SyncTileLayers();
    EXPECT_EQ(engine.LayerContentGeneration(id), 2u);
}

TEST(EngineTilesTest, TheDocumentRectangleIsMovedIntoTheLayer) {
    Engine engine("Untitled", 512, 256, true);
    Document& doc = EngineTestAccess::Doc(engine);
    Layer& layer = AppendLayer(engine);
    // The array matches the width set next: 256 columns by the 256 rows taken from the canvas.
    layer.Pixels.assign(256 * 256 * 4, 0);
    layer.Width = 256;
    // The offset is truncated to 256, so canvas column 260 becomes layer column 260 - 256 = 4.
    layer.OffsetX = 256.7f;
    // This sync uses up the new layer's initial dirty state, so the next one has just the pixel
    // written below to find.
    engine.SyncTileLayers();
    ASSERT_TRUE(engine.TileMirrorAt(1)->Tiles.empty());

    // Canvas pixel (260, 3) is layer pixel (4, 3); only the document-wide
    // rectangle tells where the change is.
    layer.Pixels[(3 * 256 + 4) * 4 + 3] = 255;
    layer.Dirty = true;
    // With no rectangle recorded for the layer, the sync has to fall back on the document's.
    doc.LayerDirtyRects.clear();
    doc.DirtyRect = PixelRect{260, 3, 261, 4};
    engine.SyncTileLayers();
    EXPECT_TRUE(Engine::TileMatchesDense(*engine.TileMirrorAt(1), layer));
    EXPECT_EQ(engine.TileMirrorAt(1)->Tiles.size(), 1u);
    // The document's rectangle belongs to the canvas and stays.
    EXPECT_TRUE(doc.DirtyRect.has_value());
}

TEST(EngineTilesTest, SyncEdgeCases) {
    Engine engine("Untitled", 300, 300, true);
    Document& doc = EngineTestAccess::Doc(engine);
    Layer& text = AppendLayer(engine, LayerType::Text);
    Layer& empty = AppendLayer(engine);
    empty.Pixels.clear();
    engine.SyncTileLayers();
    // The text layer takes a slot as well, though an empty one, which keeps mirror indices equal
    // to layer indices.
    ASSERT_EQ(EngineTestAccess::MirrorSize(engine), 3u);

    // A text layer has no mirror, even with pixels.
    EXPECT_EQ(engine.TileMirrorAt(1), nullptr);
    EXPECT_FALSE(text.Dirty);
    EXPECT_EQ(engine.LayerContentGeneration(text.Id), 1u);
    // A layer without pixels stays dirty and untouched.
    EXPECT_TRUE(empty.Dirty);
    EXPECT_EQ(engine.LayerContentGeneration(empty.Id), 0u);

    // A resized layer is rebuilt and every tile of its new grid bumped, even
    // with a dirty rectangle.
    Layer& background = *doc.Layers[0];
    background.Width = 600;
    background.Pixels.assign(600 * 300 * 4, 255);
    // The rectangle names one pixel, too little for a layer whose width went from 300 to 600;
    // trusting it would leave the new columns out of the mirror.
    doc.MarkLayerPixelsChanged(background, {0, 0, 1, 1});
    engine.SyncTileLayers();
    EXPECT_EQ(engine.TileMirrorAt(0)->Width, 600);
    EXPECT_EQ(engine.TileMirrorAt(0)->Tiles.size(), 6u);
    // Column 2 didn't exist in the old 2 x 2 grid, so this is its first bump, while tile (0, 0) is
    // at its second.
    EXPECT_EQ(engine.TileGeneration(background.Id, Key(2, 1)), 1u);
    EXPECT_EQ(engine.TileGeneration(background.Id, Key(0, 0)), 2u);

    // The mirror follows the list's length.
    doc.Layers.pop_back();
    doc.Layers.pop_back();
    engine.SyncTileLayers();
    EXPECT_EQ(EngineTestAccess::MirrorSize(engine), 1u);
}

TEST(EngineTilesTest, TileGenerationRegions) {
    struct Case {
        int32_t X0, Y0, X1, Y1;
        std::vector<int64_t> Bumped;
    };
    // Regions exclude their right and bottom edges. Columns 0 to 299 touch tile columns 0 and 1; x
    // from 5 to 5 is empty and touches nothing; the square from (256, 255) to (257, 257) is one
    // column wide but crosses the row border at 256.
    for (const Case& c : {Case{0, 0, 300, 1, {Key(0, 0), Key(1, 0)}}, Case{5, 0, 5, 10, {}},
                          Case{256, 255, 257, 257, {Key(1, 0), Key(1, 1)}}}) {
        Engine engine("Untitled", 8, 8, true);
        // Id 7 needn't belong to a layer, and the 8 x 8 canvas doesn't limit the region.
        engine.BumpTileGenerationsInRegion(7, c.X0, c.Y0, c.X1, c.Y1);
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                const bool bumped = std::find(c.Bumped.begin(), c.Bumped.end(), Key(column, row)) != c.Bumped.end();
                EXPECT_EQ(engine.TileGeneration(7, Key(column, row)), bumped ? 1u : 0u) << column << "," << row;
            }
        }
        EXPECT_EQ(engine.DocumentGeneration(), 0u);
    }
    Engine engine("Untitled", 8, 8, true);
    // A zero width has no tiles whatever the height; 257 x 1 below has two columns and one row.
    engine.BumpAllTileGenerations(7, 0, 600);
    EXPECT_EQ(engine.TileGeneration(7, Key(0, 0)), 0u);
    engine.BumpAllTileGenerations(7, 257, 1);
    EXPECT_EQ(engine.TileGeneration(7, Key(1, 0)), 1u);
    EXPECT_EQ(engine.TileGeneration(7, Key(2, 0)), 0u);
}

TEST(EngineTilesTest, ResetGenerationsStartsOver) {
    Engine engine("Untitled", 300, 300, true);
    engine.SyncTileLayers();
    const uint64_t id = engine.GetDocument().Layers[0]->Id;
    engine.BumpLayerPropertyGeneration(id);
    engine.BumpTopologyGeneration();
    const Guid before = engine.DocumentId();
    EXPECT_FALSE(before.IsEmpty());
    // One each from the sync, the property bump and the topology bump.
    EXPECT_EQ(engine.DocumentGeneration(), 3u);

    engine.ResetGenerations();
    EXPECT_EQ(engine.DocumentGeneration(), 0u);
    EXPECT_EQ(engine.TopologyGeneration(), 0u);
    EXPECT_EQ(engine.LayerContentGeneration(id), 0u);
    EXPECT_EQ(engine.LayerPropertyGeneration(id), 0u);
    EXPECT_EQ(engine.TileGeneration(id, Key(0, 0)), 0u);
    // Counters restart at 0 and will repeat earlier values, so the new id is what tells the two
    // runs apart.
    EXPECT_NE(engine.DocumentId(), before);
}

TEST(EngineTilesTest, RealignmentPairsEntriesById) {
    Engine engine("Untitled", 300, 300, false);
    Document& doc = EngineTestAccess::Doc(engine);
    Layer& top = AppendLayer(engine);
    engine.SyncTileLayers();
    // The ids must be taken before the list changes, since they say which layer each mirror entry
    // belonged to.
    const std::vector<uint64_t> ids = engine.GetAllLayerIds();

    // [A, B] with A deleted: B keeps its entry.
    doc.Layers.erase(doc.Layers.begin());
    engine.RealignTileLayers(ids, false);
    ASSERT_EQ(EngineTestAccess::MirrorSize(engine), 1u);
    // The deleted background was opaque and the kept layer is transparent, so an entry without
    // tiles shows that the right one survived.
    EXPECT_TRUE(engine.TileMirrorAt(0)->Tiles.empty());
    EXPECT_EQ(engine.TileGeneration(top.Id, Key(0, 0)), 1u);

    // An empty list rebuilds everything and bumps every tile.
    const TiledLayer* kept = engine.TileMirrorAt(0);
    engine.RealignTileLayers({}, false);
    EXPECT_NE(engine.TileMirrorAt(0), kept);
    EXPECT_EQ(engine.TileGeneration(top.Id, Key(1, 1)), 2u);
}

TEST(EngineTilesTest, VerifiedRealignmentRebuildsReplacedLayersThatDiffer) {
    Engine engine("Untitled", 300, 300, false);
    Document& doc = EngineTestAccess::Doc(engine);
    AppendLayer(engine);
    engine.SyncTileLayers();
    const std::vector<uint64_t> ids = engine.GetAllLayerIds();
    const TiledLayer* background = engine.TileMirrorAt(0);
    const TiledLayer* top = engine.TileMirrorAt(1);

    // As a history step restoring copies: the background's copy is equal,
    // the top's holds other pixels, neither is marked dirty.
    doc.Layers[0] = Layer::CloneLayer(*doc.Layers[0]);
    doc.Layers[1] = Layer::CloneLayer(*doc.Layers[1]);
    doc.Layers[1]->Pixels[3] = 255;
    engine.RealignTileLayers(ids, true);
    EXPECT_EQ(engine.TileMirrorAt(0), background);
    EXPECT_NE(engine.TileMirrorAt(1), top);
    EXPECT_TRUE(Engine::TileMatchesDense(*engine.TileMirrorAt(1), *doc.Layers[1]));
    // The changed pixel is in tile (0, 0), yet the far tile is bumped too, because the entry is
    // rebuilt as a whole.
    EXPECT_EQ(engine.TileGeneration(doc.Layers[1]->Id, Key(1, 1)), 2u);
}

TEST(EngineTilesTest, TileComparison) {
    std::shared_ptr<Layer> layer = Layer::NewTransparent("L", 300, 2);
    // A transparent layer gives a mirror without tiles, and an absent tile compares as zero bytes.
    const TiledLayer empty = TiledLayer::FromDense(layer->Pixels, 300, 2);
    EXPECT_TRUE(Engine::TileMatchesDense(empty, *layer));
    // The red byte of the last pixel, column 299 of row 1, which lies in the second tile.
    layer->Pixels[(1 * 300 + 299) * 4] = 1;
    EXPECT_FALSE(Engine::TileMatchesDense(empty, *layer));
    const TiledLayer changed = TiledLayer::FromDense(layer->Pixels, 300, 2);
    // Colour without alpha is not mirrored: the tile is absent, the bytes differ.
    EXPECT_FALSE(Engine::TileMatchesDense(changed, *layer));
    layer->Pixels[(1 * 300 + 299) * 4 + 3] = 1;
    EXPECT_TRUE(Engine::TileMatchesDense(TiledLayer::FromDense(layer->Pixels, 300, 2), *layer));

    // One byte short of 300 x 2 x 4 is already a mismatch; the zero-width layer below has no pixel
    // that could differ.
    layer->Pixels.pop_back();
    EXPECT_FALSE(Engine::TileMatchesDense(empty, *layer));
    std::shared_ptr<Layer> none = Layer::NewTransparent("N", 0, 5);
    EXPECT_TRUE(Engine::TileMatchesDense(empty, *none));
}

}  // namespace
}  // namespace zamo
