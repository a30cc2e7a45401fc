#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// A 300 x 300 transparent engine whose strokes paint one pixel and queue
// their history as the stroke pipeline does.
struct Fixture {
    Engine E{"Untitled", 300, 300, true};
    std::shared_ptr<RecordingEvents> Events = Listen(E);

    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }

    void Stroke(std::string label, uint32_t x, uint8_t value) {
        PendingHistoryItem item;
        item.LayerId = L().Id;
        const size_t at = static_cast<size_t>(x) * 4;
        item.Before.assign(L().Pixels.begin() + static_cast<std::ptrdiff_t>(at),
                           L().Pixels.begin() + static_cast<std::ptrdiff_t>(at + 4));
        EngineTestAccess::PaintPixel(E, 0, x, 0, {value, value, value, 255});
        item.After.assign(L().Pixels.begin() + static_cast<std::ptrdiff_t>(at),
                          L().Pixels.begin() + static_cast<std::ptrdiff_t>(at + 4));
        item.Label = std::move(label);
        item.Rect = PixelRect{static_cast<int32_t>(x), 0, static_cast<int32_t>(x) + 1, 1};
        E.History().EnqueueStrokeHistory(std::move(item));
    }
    uint8_t Alpha(uint32_t x) { return L().Pixels[static_cast<size_t>(x) * 4 + 3]; }
    bool MirrorMatches() {
        E.Rendering().SyncTileLayers();
        return EngineRendering::TileMatchesDense(*E.Rendering().TileMirrorAt(0), L());
    }
};

TEST(EngineHistoryTest, UndoCommitsTheQueuedStrokeFirst) {
    Fixture f;
    f.E.Rendering().SyncTileLayers();
    f.Stroke("Brush Stroke (Round)", 10, 50);
    ASSERT_EQ(f.Doc().History.EntryCount(), 0);
    const uint64_t topology = f.E.Rendering().TopologyGeneration();

    f.E.History().Undo();
    EXPECT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.Alpha(10), 0);
    EXPECT_EQ(f.E.Rendering().TopologyGeneration(), topology + 1);
    EXPECT_TRUE(f.MirrorMatches());
    ASSERT_EQ(f.Events->Seen.size(), 1u);
    EXPECT_EQ(f.Events->Seen[0], (std::pair<std::string, std::string>{"undo", R"({"canUndo":false})"}));

    f.E.History().Redo();
    EXPECT_EQ(f.Alpha(10), 255);
    EXPECT_TRUE(f.MirrorMatches());
    EXPECT_EQ(f.Events->Seen[1], (std::pair<std::string, std::string>{"redo", R"({"canRedo":false})"}));
}

TEST(EngineHistoryTest, UndoAfterReplacedLayersRetilesWhatChanged) {
    Fixture f;
    f.E.Rendering().SyncTileLayers();
    Document& doc = f.Doc();
    const LayerList before = LayerOps::CloneLayers(doc.Layers);
    f.L().Pixels[3] = 255;
    f.L().MarkContentChanged();
    f.L().Dirty = false;
    doc.CommitStructureSnapshot(before, true, f.L().Id, "Restructure");
    f.E.Rendering().SyncTileLayers();
    f.E.History().Undo();
    // The restored copy holds other pixels and is not marked dirty: its
    // content generation tells the next sync.
    EXPECT_FALSE(f.L().Dirty);
    EXPECT_TRUE(f.MirrorMatches());
    f.E.History().Redo();
    EXPECT_TRUE(f.MirrorMatches());
    EXPECT_EQ(f.E.Rendering().TileMirrorAt(0)->Tiles.size(), 1u);
}

TEST(EngineHistoryTest, TruncatingKeepsTheQueue) {
    Fixture f;
    f.Stroke("a", 1, 1);
    f.Stroke("b", 2, 2);
    f.E.History().CommitPendingStrokeHistory();
    f.Stroke("c", 3, 3);
    f.E.History().TruncateHistoryTo(5);
    EXPECT_EQ(f.Doc().History.EntryCount(), 2);
    f.E.History().TruncateHistoryTo(0);
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);
    EXPECT_EQ(f.E.History().GetStrokeCache().Count(), 1u);
    EXPECT_FALSE(f.Doc().TopDeclaredMetadata);
    EXPECT_TRUE(f.Events->Seen.empty());
}

TEST(EngineHistoryTest, SnapshotsAndJumps) {
    Fixture f;
    f.Stroke("a", 1, 1);
    f.E.History().CommitPendingStrokeHistory();
    const HistorySnapshot snapshot = f.Doc().History.CreateSnapshot("after a");
    f.Stroke("b", 2, 2);

    EXPECT_FALSE(f.E.History().RestoreHistorySnapshot(snapshot.Id + 10));
    EXPECT_TRUE(f.Events->Seen.empty());

    // The queued stroke becomes an entry before the history moves.
    const uint64_t topology = f.E.Rendering().TopologyGeneration();
    EXPECT_TRUE(f.E.History().RestoreHistorySnapshot(snapshot.Id));
    EXPECT_EQ(f.Doc().History.EntryCount(), 2);
    EXPECT_EQ(f.Doc().History.Current(), 0);
    EXPECT_EQ(f.Alpha(2), 0);
    EXPECT_EQ(f.Alpha(1), 255);
    EXPECT_TRUE(f.MirrorMatches());
    EXPECT_EQ(f.E.Rendering().TopologyGeneration(), topology + 1);
    ASSERT_EQ(f.Events->Seen.size(), 1u);
    EXPECT_EQ(f.Events->Seen[0].first, "history_snapshot_restored");
    EXPECT_EQ(f.Events->Seen[0].second, "{\"snapshotId\":" + std::to_string(snapshot.Id) + "}");

    f.E.History().JumpToHistory(1);
    EXPECT_EQ(f.Alpha(2), 255);
    EXPECT_TRUE(f.MirrorMatches());
    f.E.History().JumpToHistory(-1);
    EXPECT_EQ(f.Alpha(1), 0);
    EXPECT_EQ(f.Events->Seen.size(), 1u);
}

// The layer setters record no entry: a saved document whose layer's opacity
// then changes stays modified when an undo goes back to the step saved, and
// closing it asks; saved again, that step reads saved.
TEST(EngineHistoryTest, AnOpacityChangeKeepsTheDocumentModifiedBackAtTheStepSaved) {
    ScratchFolder folder;
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    f.E.Files().SaveNative(folder / "saved.zamo");
    ASSERT_FALSE(f.Doc().Modified);
    f.E.LayerList().DeleteLayer(b);
    f.E.History().Undo();
    ASSERT_FALSE(f.Doc().Modified) << "back at the step saved";

    f.E.LayerProperties().SetLayerOpacity(a, 0.4f);
    f.E.History().Redo();
    f.E.History().Undo();
    EXPECT_TRUE(f.Doc().Modified) << "A's opacity is not in the file";

    f.E.Files().SaveNative(folder / "saved.zamo");
    f.E.History().Redo();
    f.E.History().Undo();
    EXPECT_FALSE(f.Doc().Modified);
}

}  // namespace
}  // namespace zamo
