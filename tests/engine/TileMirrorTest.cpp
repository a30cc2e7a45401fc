/*
 * Drives a TileMirror against a Document and checks that the mirror's tiles equal the layers'
 * dense pixels and that its generation counters move exactly where something changed. In most
 * tests a Mirrored fixture rebuilds the mirror, the test edits layers or their dirty marks, and
 * Sync carries those edits over. The counters exist per tile, layer and document, so a test can
 * tell a partial refresh from a full rebuild. The numbers rest on tiles 256 pixels on a side, with
 * smaller ones at the right and bottom edges. Tests with the bare layer id 7 need no document at
 * all.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/DocumentTransforms.h"
#include "engine/TileMirror.h"

namespace zamo {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};

// Tile column and row, not pixel coordinates: canvas pixel (300, 10) lies in Key(1, 0).
int64_t Key(int32_t column, int32_t row) { return TiledLayer::KeyOf(column, row); }

// A document with its mirror, as an engine holds them.
struct Mirrored {
    Document Doc;
    TileMirror Mirror;

    // Only rebuilds the mirror. Its generations stay at 0 until a test calls Sync, which is why
    // most tests sync once before they edit.
    Mirrored(int32_t width, int32_t height, bool transparent) : Doc("Untitled", width, height, transparent) {
        Mirror.Rebuild(Doc.Layers);
    }

    // Reads the list anew on each call, so once a test has replaced Doc.Layers[index] this gives
    // the new object, while references taken earlier still mean the old one.
    Layer& L(size_t index = 0) { return *Doc.Layers[index]; }
    // Looks the tiles up by the id of the layer now at the index. The result is null for a layer
    // without tiles, such as a text layer or one whose tiles are deferred.
    const TiledLayer* Tiles(size_t index = 0) const { return Mirror.Find(Doc.Layers[index]->Id); }
    // Missing tiles count as a mismatch, so a layer that the mirror skipped cannot pass as equal.
    bool Matches(size_t index = 0) {
        const TiledLayer* tiles = Tiles(index);
        return tiles && TileMirror::MatchesDense(*tiles, L(index));
    }
    // Appends a canvas-sized transparent layer of the kind.
    Layer& Append(LayerType type = LayerType::Raster) {
        // The mirror does not learn of the layer here; the next Sync or Rebuild takes it up.
        std::shared_ptr<Layer> layer =
            Layer::NewTransparent("L", static_cast<uint32_t>(Doc.Width), static_cast<uint32_t>(Doc.Height));
        layer->Type = type;
        // The mirror finds its entries by layer id, so the layer needs one of its own from the
        // document before it is synced.
        layer->Id = Doc.AllocateLayerId();
        Doc.Layers.push_back(layer);
        // The list keeps the object alive after the local pointer is gone, so the reference holds
        // until the layer is removed or replaced.
        return *layer;
    }
    // Writes one pixel and marks it, as a brush would.
    void Paint(size_t index, int32_t x, int32_t y, Rgba rgba) {
        L(index).SetPixel(x, y, rgba);
        // The rectangle's right and bottom edges are exclusive: x to x + 1 covers one pixel.
        Doc.MarkLayerPixelsChanged(L(index), {x, y, x + 1, y + 1});
    }
};

TEST(TileMirrorTest, TheFirstSyncTakesUpARebuiltMirror) {
    Mirrored m(600, 300, false);
    const uint64_t id = m.L().Id;
    ASSERT_NE(m.Tiles(), nullptr);
    // 600 x 300 needs three columns (256, 256 and 88 wide) and two rows (256 and 44 high). The
    // opaque background shows something in each square, so all six tiles exist.
    EXPECT_EQ(m.Tiles()->Tiles.size(), 6u);
    // Rebuild makes tiles without counting them as a change; the first Sync raises the layer and
    // its tiles to 1.
    EXPECT_EQ(m.Mirror.LayerContentGeneration(id), 0u);
    m.Mirror.Sync(m.Doc);
    EXPECT_EQ(m.Mirror.LayerContentGeneration(id), 1u);
    EXPECT_EQ(m.Mirror.TileGeneration(id, Key(2, 1)), 1u);
    EXPECT_FALSE(m.L().Dirty);
    EXPECT_TRUE(m.Matches());
}

TEST(TileMirrorTest, SyncRefreshesTheLayersOwnRectangleAndConsumesIt) {
    Mirrored m(600, 300, true);
    m.Mirror.Sync(m.Doc);
    const uint64_t id = m.L().Id;
    // Kept to show that a refresh by rectangle updates the same TiledLayer in place rather than
    // making a new one.
    const TiledLayer* tiles = m.Tiles();
    const uint64_t documentGeneration = m.Mirror.DocumentGeneration();
    // 300 / 256 gives column 1 and 10 / 256 gives row 0, so just Key(1, 0) may move to generation
    // 2.
    m.Paint(0, 300, 10, kRed);
    m.Mirror.Sync(m.Doc);

    EXPECT_EQ(m.Tiles(), tiles);
    EXPECT_TRUE(m.Matches());
    // Squares that are fully transparent have no tile, yet they do have a generation: Key(2, 1)
    // below counts 1 without a tile behind it.
    EXPECT_EQ(m.Tiles()->Tiles.size(), 1u);
    EXPECT_EQ(m.Mirror.TileGeneration(id, Key(1, 0)), 2u);
    EXPECT_EQ(m.Mirror.TileGeneration(id, Key(0, 0)), 1u);
    EXPECT_EQ(m.Mirror.TileGeneration(id, Key(2, 1)), 1u);
    EXPECT_EQ(m.Mirror.LayerContentGeneration(id), 2u);
    EXPECT_EQ(m.Mirror.DocumentGeneration(), documentGeneration + 1);
    // A rectangle left behind would make the next Sync refresh the same tile again and raise its
    // generation for no change.
    EXPECT_TRUE(m.Doc.LayerDirtyRects.empty());

    // Nothing changed: nothing happens.
    m.Mirror.Sync(m.Doc);
    EXPECT_EQ(m.Mirror.LayerContentGeneration(id), 2u);

    // A writer that only sets Dirty is still taken up.
    m.L().Pixels[(20 * 600 + 20) * 4 + 3] = 255;
    m.L().Dirty = true;
    m.Mirror.Sync(m.Doc);
    EXPECT_TRUE(m.Matches());
    EXPECT_EQ(m.Mirror.LayerContentGeneration(id), 3u);
}

TEST(TileMirrorTest, TheDocumentRectangleIsMovedIntoTheLayer) {
    Mirrored m(512, 256, true);
    Layer& layer = m.Append();
    // Append made the layer 512 x 256. The buffer and Width are cut down together, because the
    // pixel buffer must hold Width x Height x 4 bytes when Sync reads it.
    layer.Pixels.assign(256 * 256 * 4, 0);
    layer.Width = 256;
    // The fraction is dropped when canvas positions are moved into the layer: 260 - 256 = 4.
    layer.OffsetX = 256.7f;
    m.Mirror.Sync(m.Doc);
    ASSERT_TRUE(m.Tiles(1)->Tiles.empty());

    // Canvas pixel (260, 3) is layer pixel (4, 3); only the document-wide
    // rectangle tells where the change is.
    layer.Pixels[(3 * 256 + 4) * 4 + 3] = 255;
    layer.MarkContentChanged();
    // With the rectangles of the single layers gone, Sync has to fall back on Doc.DirtyRect, which
    // is in canvas coordinates.
    m.Doc.LayerDirtyRects.clear();
    m.Doc.DirtyRect = PixelRect{260, 3, 261, 4};
    m.Mirror.Sync(m.Doc);
    EXPECT_TRUE(m.Matches(1));
    EXPECT_EQ(m.Tiles(1)->Tiles.size(), 1u);
    // The document's rectangle belongs to the canvas and stays.
    EXPECT_TRUE(m.Doc.DirtyRect.has_value());
}

TEST(TileMirrorTest, SyncEdgeCases) {
    Mirrored m(300, 300, true);
    // Both references point into objects owned by the list. They must not be used once the two
    // pop_back calls below have removed the layers.
    Layer& text = m.Append(LayerType::Text);
    Layer& empty = m.Append();
    empty.Pixels.clear();
    m.Mirror.Sync(m.Doc);
    // An entry is kept for each layer in the list, also for the text layer and the one without
    // pixels.
    ASSERT_EQ(m.Mirror.EntryCount(), 3u);

    // A text layer has no tiles, even with pixels.
    EXPECT_EQ(m.Tiles(1), nullptr);
    EXPECT_FALSE(text.Dirty);
    // Having no tiles does not stop the count: the content generation still tells that the text
    // layer was taken up.
    EXPECT_EQ(m.Mirror.LayerContentGeneration(text.Id), 1u);
    // A layer without pixels stays dirty and untouched.
    EXPECT_TRUE(empty.Dirty);
    EXPECT_EQ(m.Mirror.LayerContentGeneration(empty.Id), 0u);

    // A resized layer is rebuilt and every tile of its new grid bumped, even
    // with a dirty rectangle.
    Layer& background = m.L();
    background.Width = 600;
    background.Pixels.assign(600 * 300 * 4, 255);
    // This rectangle touches Key(0, 0) alone. Were it followed, the new third column would get no
    // tiles.
    m.Doc.MarkLayerPixelsChanged(background, {0, 0, 1, 1});
    m.Mirror.Sync(m.Doc);
    EXPECT_EQ(m.Tiles()->Width, 600);
    EXPECT_EQ(m.Tiles()->Tiles.size(), 6u);
    // The old 300 x 300 grid had two columns, so Key(2, 1) is counted here for the first time,
    // while Key(0, 0) goes from 1 to 2.
    EXPECT_EQ(m.Mirror.TileGeneration(background.Id, Key(2, 1)), 1u);
    EXPECT_EQ(m.Mirror.TileGeneration(background.Id, Key(0, 0)), 2u);

    // The entries follow the list.
    m.Doc.Layers.pop_back();
    m.Doc.Layers.pop_back();
    m.Mirror.Sync(m.Doc);
    EXPECT_EQ(m.Mirror.EntryCount(), 1u);
    EXPECT_EQ(m.Mirror.PointersFor(m.Doc.Layers), (std::vector<const TiledLayer*>{m.Tiles()}));
}

TEST(TileMirrorTest, ReplacedLayerObjectsAreComparedByContentGeneration) {
    Mirrored m(300, 300, false);
    m.Append();
    m.Mirror.Sync(m.Doc);
    const TiledLayer* background = m.Tiles(0);
    const TiledLayer* top = m.Tiles(1);
    const uint64_t topId = m.L(1).Id;

    // As a history step restoring copies: the background's copy holds the
    // same pixels and keeps the generation; the top's was painted since it
    // was taken, with a dirty rectangle that does not cover the difference.
    m.Doc.Layers[0] = Layer::CloneLayer(m.L(0));
    std::shared_ptr<Layer> painted = Layer::CloneLayer(m.L(1));
    painted->Pixels[3] = 255;
    // Pixel (299, 299) is in tile (1, 1), outside the marked rectangle. A refresh by that
    // rectangle would miss it, so a replaced object with another generation has to be rebuilt
    // whole.
    painted->Pixels[(299 * 300 + 299) * 4 + 3] = 255;
    m.Doc.Layers[1] = painted;
    m.Doc.MarkLayerPixelsChanged(*painted, {0, 0, 1, 1});
    m.Mirror.Sync(m.Doc);
    EXPECT_EQ(m.Tiles(0), background);
    EXPECT_NE(m.Tiles(1), top);
    EXPECT_TRUE(m.Matches(1));
    // Raised although the rectangle touched only Key(0, 0), which shows that the rebuild counted
    // the other tiles too.
    EXPECT_EQ(m.Mirror.TileGeneration(topId, Key(1, 1)), 2u);
    EXPECT_EQ(m.Mirror.LayerContentGeneration(m.L(0).Id), 1u);
}

// Edits made straight on the document, through none of the engine's paths:
// the next sync finds every changed layer by itself.
TEST(TileMirrorTest, TheMirrorCatchesUpWithEditsOutsideTheEngine) {
    struct Case {
        const char* Name;
        // Takes the document alone, so an edit has no way to tell the mirror what it did.
        std::function<void(Document&)> Edit;
    };
    const std::vector<Case> cases{
        {"undo of a stroke", [](Document& doc) { doc.Undo(); }},
        {"undo then redo", [](Document& doc) { doc.Undo(), doc.Redo(); }},
        {"layer added and list reordered",
         [](Document& doc) {
             const uint64_t id = doc.AddLayerInternal("New", 0);
             doc.GetLayerByIdMut(id)->SetPixel(1, 1, kRed);
             std::swap(doc.Layers.front(), doc.Layers.back());
         }},
        {"layer deleted", [](Document& doc) { doc.DeleteLayerById(doc.Layers.back()->Id); }},
        {"structure undone",
         [](Document& doc) {
             doc.AddLayerInternal("New", 0);
             doc.Undo();
         }},
        {"flipped",
         [](Document& doc) { DocumentTransforms::TransformDocument(doc, DocumentTransform::FlipHorizontal); }},
        {"canvas grown",
         [](Document& doc) {
             DocumentTransforms::ResizeCanvasAnchored(doc, 400, 260, {1, 1}, true);
         }},
        {"flip undone",
         [](Document& doc) {
             DocumentTransforms::TransformDocument(doc, DocumentTransform::Rotate90Clockwise);
             doc.Undo();
         }},
    };
    for (const Case& c : cases) {
        // 300 x 260 makes a 2 x 2 grid with narrow edge tiles: the right column is 44 pixels wide
        // and the bottom row 4 high.
        Mirrored m(300, 260, false);
        m.Append();
        // One recorded stroke on the top layer, synced.
        const std::vector<uint8_t> before = m.L(1).Pixels;
        // Draws 42 separate pixels, from x = 0 to 287. The ones from x = 259 on fall into the
        // second tile column, so undoing the stroke concerns two tiles.
        for (int32_t x = 0; x < 290; x += 7) m.L(1).SetPixel(x, x % 250, kRed);
        m.Doc.PushDrawSnapshotFull(1, before, "Stroke");
        m.Doc.MarkLayerPixelsChanged(m.L(1));
        m.Mirror.Sync(m.Doc);
        // Stops here if the stroke itself was not mirrored, so that a bad start is not blamed on
        // the edit.
        ASSERT_TRUE(m.Matches(1)) << c.Name;

        c.Edit(m.Doc);
        m.Mirror.Sync(m.Doc);
        // Entries of layers that the edit removed must be gone, and added layers must have one,
        // before the layers are compared one by one.
        ASSERT_EQ(m.Mirror.EntryCount(), m.Doc.Layers.size()) << c.Name;
        for (size_t i = 0; i < m.Doc.Layers.size(); ++i) EXPECT_TRUE(m.Matches(i)) << c.Name << " layer " << i;
    }
}

// A layer whose every square shows a pixel may wait for its tiles (an opened
// picture): through every kind of edit its generations move exactly as a
// built mirror's do, and the tiles made when they are asked for hold the
// layer's pixels.
TEST(TileMirrorTest, ACoveredLayerWaitingForItsTilesMovesItsGenerationsAsABuiltOne) {
    struct Case {
        const char* Name;
        std::function<void(Mirrored&)> Edit;
    };
    const std::vector<Case> cases{
        {"painted", [](Mirrored& m) { m.Paint(0, 290, 250, kRed); }},
        {"painted on the layer above", [](Mirrored& m) { m.Paint(1, 10, 10, kRed); }},
        {"restored as a copy",
         [](Mirrored& m) {
             std::shared_ptr<Layer> copy = Layer::CloneLayer(m.L(0));
             copy->Pixels[3] = 0;
             m.Doc.Layers[0] = copy;
             m.Doc.MarkLayerPixelsChanged(*copy, {0, 0, 1, 1});
         }},
        {"canvas grown",
         [](Mirrored& m) {
             DocumentTransforms::ResizeCanvasAnchored(m.Doc, 400, 260, {1, 1}, true);
         }},
        {"flipped",
         [](Mirrored& m) { DocumentTransforms::TransformDocument(m.Doc, DocumentTransform::FlipHorizontal); }},
        {"nothing", [](Mirrored&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Two equal documents go through the same steps. Only the way their mirrors were built
        // differs, so a difference in the counters comes from the deferral.
        Mirrored built(300, 260, false), waiting(300, 260, false);
        for (Mirrored* m : {&built, &waiting}) m->Append();
        // The second argument allows covered layers to wait for their tiles. The constructor had
        // already rebuilt the mirror without it, and before the second layer was appended.
        waiting.Mirror.Rebuild(waiting.Doc.Layers, true);
        ASSERT_TRUE(waiting.Mirror.IsDeferred(waiting.L(0).Id));
        ASSERT_FALSE(waiting.Mirror.IsDeferred(waiting.L(1).Id));  // transparent: its squares are empty
        // Find gives null while a layer waits, so the pixels can be compared only after
        // Materialize.
        EXPECT_EQ(waiting.Tiles(0), nullptr);
        for (Mirrored* m : {&built, &waiting}) {
            // The first Sync brings both mirrors to the same starting counts; the second one takes
            // up the edit under test.
            m->Mirror.Sync(m->Doc);
            c.Edit(*m);
            m->Mirror.Sync(m->Doc);
        }
        EXPECT_EQ(waiting.Mirror.DocumentGeneration(), built.Mirror.DocumentGeneration());
        for (size_t i = 0; i < 2; ++i) {
            // Each document hands out its own layer ids, so a layer is looked up in its mirror by
            // the id from its own document.
            const uint64_t id = built.L(i).Id, waitingId = waiting.L(i).Id;
            EXPECT_EQ(waiting.Mirror.LayerContentGeneration(waitingId), built.Mirror.LayerContentGeneration(id)) << i;
            // Two by two covers the whole grid in each case: grown to 400 x 260, the canvas still
            // has two columns and two rows.
            for (int32_t row = 0; row < 2; ++row)
                for (int32_t column = 0; column < 2; ++column)
                    EXPECT_EQ(waiting.Mirror.TileGeneration(waitingId, Key(column, row)),
                              built.Mirror.TileGeneration(id, Key(column, row)))
                        << i << " " << column << "," << row;
        }
        // Sync moves the generations without building the tiles; that is left to Materialize,
        // whatever the edit was.
        EXPECT_TRUE(waiting.Mirror.IsDeferred(waiting.L(0).Id));
        waiting.Mirror.Materialize(waiting.Doc.Layers);
        EXPECT_FALSE(waiting.Mirror.IsDeferred(waiting.L(0).Id));
        EXPECT_TRUE(waiting.Matches(0));
        EXPECT_TRUE(waiting.Matches(1));
        // Made, the tiles follow the next edit as any do.
        waiting.Paint(0, 5, 5, kRed);
        waiting.Mirror.Sync(waiting.Doc);
        EXPECT_TRUE(waiting.Matches(0));
    }
}

// Regions are half open. {0, 0, 300, 1} reaches pixel 299, thus columns 0 and 1; {5, 0, 5, 10} has
// no width and touches nothing; {256, 255, 257, 257} has one pixel column but rows 255 and 256,
// thus tiles (1, 0) and (1, 1).
TEST(TileMirrorTest, TileGenerationRegions) {
    struct Case {
        int32_t X0, Y0, X1, Y1;
        std::vector<int64_t> Bumped;
    };
    for (const Case& c : {Case{0, 0, 300, 1, {Key(0, 0), Key(1, 0)}}, Case{5, 0, 5, 10, {}},
                          Case{256, 255, 257, 257, {Key(1, 0), Key(1, 1)}}}) {
        TileMirror mirror;
        // Generations are kept by id alone, so 7 needs no layer and no entry in the mirror.
        mirror.BumpTilesInRegion(7, c.X0, c.Y0, c.X1, c.Y1);
        // Looks one tile beyond the touched area on both axes, so that a bump reaching too far is
        // noticed.
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                const bool bumped = std::find(c.Bumped.begin(), c.Bumped.end(), Key(column, row)) != c.Bumped.end();
                EXPECT_EQ(mirror.TileGeneration(7, Key(column, row)), bumped ? 1u : 0u) << column << "," << row;
            }
        }
        // Bumping tiles leaves the document generation alone; a caller that needs it to move has
        // to see to that separately.
        EXPECT_EQ(mirror.DocumentGeneration(), 0u);
    }
    TileMirror mirror;
    mirror.BumpAllTiles(7, 0, 600);
    EXPECT_EQ(mirror.TileGeneration(7, Key(0, 0)), 0u);
    // 257 pixels need a second column for the last one, so the tiles are (0, 0) and (1, 0), and
    // column 2 stays at 0.
    mirror.BumpAllTiles(7, 257, 1);
    EXPECT_EQ(mirror.TileGeneration(7, Key(1, 0)), 1u);
    EXPECT_EQ(mirror.TileGeneration(7, Key(2, 0)), 0u);
}

TEST(TileMirrorTest, ResetGenerationsStartsOverAndForgetLayerDropsOne) {
    Mirrored m(300, 300, true);
    m.Mirror.Sync(m.Doc);
    const uint64_t id = m.L().Id;
    m.Mirror.BumpLayerProperty(id);
    m.Mirror.BumpTopology();
    const Guid before = m.Mirror.DocumentId();
    EXPECT_FALSE(before.IsEmpty());
    // The first sync and the two bumps add up to 3.
    EXPECT_EQ(m.Mirror.DocumentGeneration(), 3u);

    m.Mirror.ForgetLayer(id);
    EXPECT_EQ(m.Mirror.LayerContentGeneration(id), 0u);
    EXPECT_EQ(m.Mirror.LayerPropertyGeneration(id), 0u);
    // Dropping a layer's counters does not turn the document's own count back.
    EXPECT_EQ(m.Mirror.DocumentGeneration(), 3u);

    // ForgetLayer has just set this count to 0. Without a new bump the check after the reset would
    // hold even if the reset left layers alone.
    m.Mirror.BumpLayerContent(id);
    m.Mirror.ResetGenerations();
    EXPECT_EQ(m.Mirror.DocumentGeneration(), 0u);
    EXPECT_EQ(m.Mirror.TopologyGeneration(), 0u);
    EXPECT_EQ(m.Mirror.LayerContentGeneration(id), 0u);
    EXPECT_EQ(m.Mirror.TileGeneration(id, Key(0, 0)), 0u);
    // Since the numbers start over, a generation read before the reset could equal a later one;
    // the new document id tells them apart.
    EXPECT_NE(m.Mirror.DocumentId(), before);
    // The tiles stay.
    EXPECT_NE(m.Tiles(), nullptr);
}

TEST(TileMirrorTest, PreviewCopiesAreSharedWhileTheirGenerationHolds) {
    Mirrored m(300, 10, true);
    m.Paint(0, 5, 5, kRed);
    // One pixel on each side of x = 256, so that both tiles exist and give a descriptor. The
    // second is 300 - 256 = 44 pixels wide.
    m.Paint(0, 290, 5, kRed);
    m.Mirror.Sync(m.Doc);
    const uint64_t id = m.L().Id;
    const std::vector<PreviewTileDescriptor> first = m.Mirror.BuildTileDescriptors(id, 300, 10);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].Width, 44u);
    EXPECT_EQ(first[1].Height, 10u);

    // Pixel (6, 5) is in the first tile, so only that tile's generation moves and only its copy is
    // made anew.
    m.Paint(0, 6, 5, kRed);
    m.Mirror.Sync(m.Doc);
    const std::vector<PreviewTileDescriptor> second = m.Mirror.BuildTileDescriptors(id, 300, 10);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[0].Pixels, first[0].Pixels);
    EXPECT_EQ(second[1].Pixels, first[1].Pixels);

    const std::optional<std::vector<uint8_t>> mask = std::vector<uint8_t>{1, 2, 3};
    const auto shared = m.Mirror.SharedMaskCopy(id, mask);
    EXPECT_EQ(m.Mirror.SharedMaskCopy(id, mask), shared);
    // The mask is compared by its bytes: one changed value of the same length gives another copy,
    // and no mask gives null.
    EXPECT_NE(m.Mirror.SharedMaskCopy(id, std::vector<uint8_t>{1, 2, 4}), shared);
    EXPECT_EQ(m.Mirror.SharedMaskCopy(id, std::nullopt), nullptr);

    m.Mirror.StoreFallbackCopy(id, 4, 5, second);
    EXPECT_NE(m.Mirror.FindFallbackCopy(id, 4, 5), nullptr);
    // A stored copy is found only under the same id and the same two numbers, and BumpTopology
    // makes it unfindable even under those.
    EXPECT_EQ(m.Mirror.FindFallbackCopy(id, 4, 6), nullptr);
    m.Mirror.BumpTopology();
    EXPECT_EQ(m.Mirror.FindFallbackCopy(id, 4, 5), nullptr);
}

TEST(TileMirrorTest, TileComparison) {
    std::shared_ptr<Layer> layer = Layer::NewTransparent("L", 300, 2);
    const TiledLayer empty = TiledLayer::FromDense(layer->Pixels, 300, 2);
    EXPECT_TRUE(TileMirror::MatchesDense(empty, *layer));
    // Sets the first colour byte of the last pixel, (299, 1), and leaves its alpha at 0. An absent
    // tile stands for bytes that are all 0, so the comparison fails.
    layer->Pixels[(1 * 300 + 299) * 4] = 1;
    EXPECT_FALSE(TileMirror::MatchesDense(empty, *layer));
    const TiledLayer changed = TiledLayer::FromDense(layer->Pixels, 300, 2);
    // Colour without alpha is not mirrored: the tile is absent, the bytes differ.
    EXPECT_FALSE(TileMirror::MatchesDense(changed, *layer));
    // The lowest alpha above 0 is enough for FromDense to make the tile, and the colour byte is
    // then kept with it.
    layer->Pixels[(1 * 300 + 299) * 4 + 3] = 1;
    EXPECT_TRUE(TileMirror::MatchesDense(TiledLayer::FromDense(layer->Pixels, 300, 2), *layer));

    layer->Pixels.resize(layer->Pixels.size() - 1);
    EXPECT_FALSE(TileMirror::MatchesDense(empty, *layer));
    std::shared_ptr<Layer> none = Layer::NewTransparent("N", 0, 5);
    // A layer of width 0 has no pixels to compare, so it matches tiles without content even though
    // their size is 300 x 2.
    EXPECT_TRUE(TileMirror::MatchesDense(empty, *none));
}

}  // namespace
}  // namespace zamo
