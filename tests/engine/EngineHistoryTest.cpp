#include <gtest/gtest.h>

#include <functional>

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

// Saved at one step and again at a later one: the file holds the later step,
// so only that one reads unmodified, however the history gets there.
TEST(EngineHistoryTest, OnlyTheStepLastSavedReadsUnmodified) {
    ScratchFolder folder;
    Fixture f;
    f.E.LayerList().AddLayer("A");
    f.E.Files().SaveNative(folder / "saved.zamo");
    f.E.LayerList().AddLayer("B");
    f.E.Files().SaveNative(folder / "saved.zamo");
    f.E.History().Undo();
    EXPECT_TRUE(f.Doc().Modified) << "the step saved first";
    f.E.History().Redo();
    EXPECT_FALSE(f.Doc().Modified);
    f.E.History().JumpToHistory(0);
    EXPECT_TRUE(f.Doc().Modified);
    f.E.History().JumpToHistory(1);
    EXPECT_FALSE(f.Doc().Modified);
}

// A change no entry records keeps the document modified through every kind
// of move, back at the step saved too, until the next save.
TEST(EngineHistoryTest, AChangeNoEntryRecordsStaysModifiedUntilTheNextSave) {
    struct Case {
        const char* Name;
        std::function<void(Fixture&, uint64_t)> Change;
    };
    const Case cases[] = {
        {"opacity", [](Fixture& f, uint64_t a) { f.E.LayerProperties().SetLayerOpacity(a, 0.4f); }},
        {"layer effects switched off", [](Fixture& f, uint64_t a) { f.E.Effects().ToggleLayerEffects(a); }},
        // Whatever sets the flag at the step saved and records nothing.
        {"flag alone", [](Fixture& f, uint64_t) { f.Doc().Modified = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        Fixture f;
        const uint64_t a = f.E.LayerList().AddLayer("A");
        f.E.LayerList().AddLayer("B");
        f.E.Files().SaveNative(folder / "saved.zamo");
        const HistorySnapshot saved = f.Doc().History.CreateSnapshot("saved");
        c.Change(f, a);
        EXPECT_TRUE(f.Doc().Modified);
        f.E.History().Undo();
        f.E.History().Redo();
        EXPECT_TRUE(f.Doc().Modified) << "redone to the step saved";
        f.E.History().JumpToHistory(0);
        f.E.History().JumpToHistory(1);
        EXPECT_TRUE(f.Doc().Modified) << "jumped to the step saved";
        f.E.LayerList().AddLayer("C");
        ASSERT_TRUE(f.E.History().RestoreHistorySnapshot(saved.Id));
        EXPECT_TRUE(f.Doc().Modified) << "snapshot of the step saved";

        f.E.Files().SaveNative(folder / "saved.zamo");
        f.E.History().Undo();
        f.E.History().Redo();
        EXPECT_FALSE(f.Doc().Modified) << "saved again";
    }
}

// After an undo and another edit the step saved is left on a branch: no step
// of the new line is what the file holds, and the step saved reads
// unmodified only once it is checked out again.
TEST(EngineHistoryTest, AStepSavedOnABranchReadsUnmodifiedOnlyWhenCheckedOutAgain) {
    ScratchFolder folder;
    Fixture f;
    f.E.LayerList().AddLayer("A");
    f.E.LayerList().AddLayer("B");
    f.E.Files().SaveNative(folder / "saved.zamo");
    const HistorySnapshot saved = f.Doc().History.CreateSnapshot("saved");
    f.E.History().Undo();
    f.E.LayerList().AddLayer("C");
    EXPECT_TRUE(f.Doc().Modified);
    f.E.History().Undo();
    EXPECT_TRUE(f.Doc().Modified) << "the step before the branch";
    f.E.History().Redo();
    EXPECT_TRUE(f.Doc().Modified) << "the other branch";
    f.E.History().JumpToHistory(-1);
    EXPECT_TRUE(f.Doc().Modified);

    ASSERT_TRUE(f.E.History().RestoreHistorySnapshot(saved.Id));
    EXPECT_FALSE(f.Doc().Modified) << "back at the step saved";
    EXPECT_EQ(f.Doc().Layers.back()->Name, "B");
    f.E.History().Undo();
    EXPECT_TRUE(f.Doc().Modified);
}

// Where a document begins decides what its first step reads after an edit is
// undone: a new document and an opened file are what they are, a duplicate
// is held by no file, and a flat save that dropped the layers leaves no step
// that its file holds.
TEST(EngineHistoryTest, WhatTheFirstStepReadsDependsOnWhereTheDocumentCameFrom) {
    ScratchFolder folder;
    {
        Engine made("Made", 8, 8, true);
        made.Files().SaveNative(folder / "made.zamo");
    }
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<Engine>()> Begin;
        bool Modified;
    };
    const Case cases[] = {
        {"new", [] { return std::make_unique<Engine>("New", 8, 8, true); }, false},
        {"opened",
         [&] {
             auto e = std::make_unique<Engine>("Opened", 1, 1, true);
             e->Files().LoadNative(folder / "made.zamo");
             return e;
         },
         false},
        {"duplicated", [] { return Engine("Source", 8, 8, true).DuplicateDocument(); }, true},
        {"saved flat without its layers",
         [&] {
             auto e = std::make_unique<Engine>("Flat", 8, 8, true);
             e->LayerList().AddLayer("A");
             e->Files().SaveAs(folder / "flat.png", "png", nullptr);
             e->History().Undo();
             return e;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<Engine> e = c.Begin();
        const Document& doc = e->GetDocument();
        if (doc.History.Current() < 0) {
            EXPECT_EQ(doc.Modified, c.Modified) << "as it began";
        }
        e->LayerList().AddLayer("Edit");
        e->History().Undo();
        EXPECT_EQ(doc.Modified, c.Modified);
    }
}

}  // namespace
}  // namespace zamo
