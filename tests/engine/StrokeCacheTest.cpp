/*
 * Checks the queue that holds finished strokes until they enter the document's undo history. The
 * tests hand the cache items with before and after bytes for a tiny layer, then read both sides:
 * the cache's count and byte total, and the document's history entries. Items leave the queue by
 * an explicit commit, by overflow of the byte budget, or by a clear that records nothing. Undo and
 * redo then show that a committed item carries its own pixels.
 */
#include <gtest/gtest.h>

#include "document/Document.h"
#include "engine/StrokeCache.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// A 2 x 1 layer: a queued item for pixel (x, 0) changes its four bytes.
struct Fixture {
    Document Doc{"d", 2, 1, true};
    Layer& L() { return *Doc.Layers[0]; }

    // Both buffers cover just the one-pixel rectangle, four bytes each, so an item weighs 8 bytes
    // against the budget. Before is all zero, which makes value 0 an item that changes nothing.
    PendingHistoryItem Item(std::string label, uint8_t value, int32_t x = 0) {
        PendingHistoryItem item;
        item.LayerId = L().Id;
        item.Before = Bytes(4, 0);
        item.After = Bytes(4, value);
        item.Label = std::move(label);
        item.Rect = PixelRect{x, 0, x + 1, 1};
        return item;
    }
    std::optional<std::string> Entry(int32_t i) const { return Doc.History.EntryDescription(i); }
};

TEST(StrokeCacheTest, CommitsOldestFirstAndOnlyOnce) {
    Fixture f;
    StrokeCache cache;
    EXPECT_EQ(cache.Budget(), 268435456);
    EXPECT_FALSE(cache.CommitPendingHistory(f.Doc));
    EXPECT_EQ(f.Doc.History.EntryCount(), 0);

    cache.Enqueue(f.Item("Brush Stroke (Round)", 9), f.Doc);
    cache.Enqueue(f.Item("Red-eye Removal", 7, 1), f.Doc);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.QueuedBytes(), 16);
    EXPECT_EQ(f.Doc.History.EntryCount(), 0);

    EXPECT_TRUE(cache.CommitPendingHistory(f.Doc));
    ASSERT_EQ(f.Doc.History.EntryCount(), 2);
    EXPECT_EQ(f.Entry(0), "Brush Stroke (Round)");
    EXPECT_EQ(f.Entry(1), "Red-eye Removal");
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.QueuedBytes(), 0);
    EXPECT_FALSE(cache.CommitPendingHistory(f.Doc));

    // Unchanged pixels record nothing, as every pixel step.
    PendingHistoryItem same = f.Item("Same", 0);
    cache.Enqueue(std::move(same), f.Doc);
    // True means that the queue held something, not that an entry was made: the history stays at
    // 2.
    EXPECT_TRUE(cache.CommitPendingHistory(f.Doc));
    EXPECT_EQ(f.Doc.History.EntryCount(), 2);
}

TEST(StrokeCacheTest, ClearDropsWithoutHistory) {
    Fixture f;
    StrokeCache cache;
    cache.Enqueue(f.Item("a", 1), f.Doc);
    cache.Clear();
    EXPECT_EQ(cache.QueuedBytes(), 0);
    EXPECT_FALSE(cache.CommitPendingHistory(f.Doc));
    EXPECT_EQ(f.Doc.History.EntryCount(), 0);
}

TEST(StrokeCacheTest, RasterSizeCountsPixelsAndMapChanges) {
    PendingHistoryItem item;
    item.Before = Bytes(8);
    item.After = Bytes(8);
    item.WetnessChange = AuxMapSnapshot{Bytes(2), std::nullopt};
    item.HeightmapChange = AuxMapSnapshot{Bytes(2), Bytes(2)};
    // A missing side of a map change counts as zero: wetness gives 2 + 0 and heightmap 2 + 2, so
    // the sum is 22.
    EXPECT_EQ(item.RasterSize(), 8 + 8 + 2 + 4);
}

// Over the budget the oldest strokes go into the document history instead of
// being lost; the newest stays queued whatever its size.
TEST(StrokeCacheTest, OverflowCommitsTheOldest) {
    Fixture f;
    StrokeCache cache(20);
    cache.Enqueue(f.Item("first", 1), f.Doc);
    cache.Enqueue(f.Item("second", 2, 1), f.Doc);
    EXPECT_EQ(f.Doc.History.EntryCount(), 0);
    // The third item brings the queue to 24 bytes, over the budget of 20. Committing the oldest
    // leaves 16, so the second can stay.
    cache.Enqueue(f.Item("third", 3), f.Doc);
    ASSERT_EQ(f.Doc.History.EntryCount(), 1);
    EXPECT_EQ(f.Entry(0), "first");
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.QueuedBytes(), 16);

    // Exactly at the budget nothing moves yet.
    StrokeCache full(16);
    full.Enqueue(f.Item("a", 1), f.Doc);
    full.Enqueue(f.Item("b", 2, 1), f.Doc);
    EXPECT_EQ(full.QueuedBytes(), 16);
    EXPECT_EQ(full.Count(), 2u);
    EXPECT_EQ(f.Doc.History.EntryCount(), 1);

    PendingHistoryItem huge = f.Item("huge", 4);
    huge.HeightmapChange = AuxMapSnapshot{Bytes(40), Bytes(40)};
    // This item weighs 4 + 4 + 40 + 40 = 88. With 16 bytes already queued the total is 104, and
    // one commit leaves 96, still over 20, so both older items go.
    cache.Enqueue(std::move(huge), f.Doc);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.QueuedBytes(), 88);
    ASSERT_EQ(f.Doc.History.EntryCount(), 3);
    EXPECT_EQ(f.Entry(2), "third");
}

// Two whole-layer strokes on one layer: each entry restores its own states.
TEST(StrokeCacheTest, WholeLayerItemsKeepTheirOwnAfterState) {
    Fixture f;
    StrokeCache cache;
    PendingHistoryItem first;
    first.LayerId = f.L().Id;
    first.Before = Bytes(8, 0);
    first.After = Bytes(8, 1);
    first.Label = "Clone Stamp";
    PendingHistoryItem second = first;
    second.Before = Bytes(8, 1);
    second.After = Bytes(8, 2);
    second.Label = "Red-eye Removal";
    // The layer already shows the second stroke when the commit runs. An after state read from the
    // layer would make the first entry redo to 2, where the last check wants 1.
    f.L().Pixels = Bytes(8, 2);
    cache.Enqueue(std::move(first), f.Doc);
    cache.Enqueue(std::move(second), f.Doc);
    cache.CommitPendingHistory(f.Doc);
    ASSERT_EQ(f.Doc.History.EntryCount(), 2);
    f.Doc.Undo();
    EXPECT_EQ(f.L().Pixels, Bytes(8, 1));
    f.Doc.Undo();
    EXPECT_EQ(f.L().Pixels, Bytes(8, 0));
    f.Doc.Redo();
    EXPECT_EQ(f.L().Pixels, Bytes(8, 1));
}

TEST(StrokeCacheTest, ItemsFindTheirLayerByIdOrPosition) {
    Fixture f;
    f.Doc.Layers.push_back(Layer::NewTransparent("Top", 2, 1));
    f.Doc.Layers[1]->Id = f.Doc.AllocateLayerId();
    StrokeCache cache;

    PendingHistoryItem byId = f.Item("by id", 5);
    // Id and position disagree here, and the id must win: the value 5 is expected in layer 0 at
    // the end.
    byId.LayerPosition = 1;
    PendingHistoryItem byPosition = f.Item("by position", 6);
    byPosition.LayerId = 0;
    byPosition.LayerPosition = 1;
    // An id that no layer has and a position past the last layer are both dropped at commit, so
    // four items give two entries.
    PendingHistoryItem gone = f.Item("gone", 7);
    gone.LayerId = 123456789;
    PendingHistoryItem outside = f.Item("outside", 8);
    outside.LayerId = 0;
    outside.LayerPosition = 2;
    for (auto* item : {&byId, &byPosition, &gone, &outside}) cache.Enqueue(std::move(*item), f.Doc);
    cache.CommitPendingHistory(f.Doc);

    ASSERT_EQ(f.Doc.History.EntryCount(), 2);
    EXPECT_EQ(f.Doc.LastFadeOperation->LayerIndex, 1);
    f.Doc.Undo();
    EXPECT_EQ(f.Doc.Layers[1]->Pixels, Bytes(8, 0));
    f.Doc.Undo();
    EXPECT_EQ(f.L().Pixels, Bytes(8, 0));
    f.Doc.Redo();
    f.Doc.Redo();
    EXPECT_EQ(f.L().Pixels[0], 5);
    EXPECT_EQ(f.Doc.Layers[1]->Pixels[0], 6);
}

}  // namespace
}  // namespace zamo
