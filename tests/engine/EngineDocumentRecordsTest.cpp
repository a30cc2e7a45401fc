/*
 * Checks how edits to a document's records, such as artboards, layer comps and snapshots, and
 * border previews show up in the undo history. Most tests compare entry counts before and after an
 * edit, then undo it and look at the document again. Strokes queued beforehand show that pending
 * painting is committed ahead of the record edit. Border previews follow another path: their steps
 * are held aside from the history until they are either reverted or kept as one entry.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"

namespace zamo {
namespace {

// Description of the entry the history currently stands on, or an empty string when there is none,
// so a test can compare it directly.
std::string Top(const Engine& engine) {
    const auto& history = engine.GetDocument().History;
    return history.EntryDescription(history.Current()).value_or("");
}

// Each record edit commits a queued stroke first, so the stroke stays before
// it in the history, and undo takes the record edit back alone.
TEST(EngineDocumentRecordsTest, ArtboardsAreAddedOverTheCanvasAndRemovedAfterAQueuedStroke) {
    Engine engine("Doc", 40, 30, true);
    const uint64_t layer = engine.LayerList().ActiveLayerId();
    QueueOnePixelStroke(engine, layer);
    const Guid added = engine.DocumentRecords().AddCanvasArtboard();
    ASSERT_EQ(engine.GetDocument().Artboards.size(), 2u);
    // This reference points into the artboard vector, so it is read only before the removal below
    // changes that vector.
    const Artboard& board = engine.GetDocument().Artboards.back();
    EXPECT_EQ(board.Id, added);
    EXPECT_EQ(board.Name, "Artboard 2");
    EXPECT_EQ(std::tie(board.X, board.Y, board.Width, board.Height), std::make_tuple(0, 0, 40, 30));
    EXPECT_EQ(Top(engine), "Add Artboard: Artboard 2");
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), 2) << "the stroke first, then the artboard";

    // This second stroke accounts for one of the four entries expected below: stroke, add, stroke,
    // remove. The attempt with an unknown id adds none of its own.
    QueueOnePixelStroke(engine, layer);
    EXPECT_FALSE(engine.DocumentRecords().RemoveArtboard(Guid::NewGuid(), std::nullopt)) << "an unknown artboard";
    EXPECT_TRUE(engine.DocumentRecords().RemoveArtboard(added, std::nullopt));
    EXPECT_EQ(engine.GetDocument().Artboards.size(), 1u);
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), 4);
    EXPECT_FALSE(engine.DocumentRecords().RemoveArtboard(engine.GetDocument().Artboards.front().Id, std::nullopt))
        << "the only artboard stays";
    // The refused removal just before left no entry, so this single undo reaches the real removal
    // and brings the second artboard back.
    engine.History().Undo();
    EXPECT_EQ(engine.GetDocument().Artboards.size(), 2u);
}

TEST(EngineDocumentRecordsTest, ALayerCompIsOneEntryThatUndoTakesBackByLayerId) {
    Engine engine("Doc", 8, 8, true);
    const uint64_t bottom = engine.LayerList().ActiveLayerId();
    const uint64_t top = engine.LayerList().AddLayer("Top");
    // Taken after the layer was added, so that the comp's own entry can be counted whatever the
    // setup recorded.
    const int32_t entries = engine.GetDocument().History.EntryCount();
    const auto visibility = std::make_shared<const LayerCompVisibility>(LayerCompVisibility{{top, false}});
    const auto opacity = std::make_shared<const LayerCompOpacity>(LayerCompOpacity{{bottom, 0.25f}});
    // Id 999 belongs to no layer. The comp is still applied to the layers that exist, and the
    // unknown id is only counted in the report.
    const auto positions =
        std::make_shared<const LayerCompPositions>(LayerCompPositions{{top, {3, -2}}, {999, {1, 1}}});
    const LayerComp comp("Night", visibility, opacity, positions);

    const LayerCompApplyReport report = engine.DocumentRecords().ApplyLayerComp(comp);
    // One visibility, one opacity and one position were applied, and one id was not found.
    EXPECT_EQ(report, (LayerCompApplyReport{1, 1, 1, 1}));
    const Document& document = engine.GetDocument();
    EXPECT_FALSE(document.GetLayerById(top)->Visible);
    EXPECT_FLOAT_EQ(document.GetLayerById(bottom)->Opacity, 0.25f);
    EXPECT_EQ(document.GetLayerById(top)->OffsetX, 3);
    EXPECT_TRUE(document.Modified);
    EXPECT_EQ(document.History.EntryCount(), entries + 1);
    EXPECT_EQ(Top(engine), "Apply Layer Comp: Night");

    // The stack moves unrecorded before the undo: the entry still finds its layers.
    ASSERT_TRUE(engine.LayerList().MoveLayer(top, 0));
    engine.History().Undo();
    EXPECT_TRUE(document.GetLayerById(top)->Visible);
    EXPECT_FLOAT_EQ(document.GetLayerById(bottom)->Opacity, 1.0f);
    EXPECT_EQ(document.GetLayerById(top)->OffsetX, 0);
    // Redo also looks its layers up by id: the top layer gets its offset of -2 back although it
    // now sits at index 0.
    engine.History().Redo();
    EXPECT_EQ(document.GetLayerById(top)->OffsetY, -2);

    const LayerComp strangers("Gone", std::make_shared<const LayerCompVisibility>(LayerCompVisibility{{999, true}}),
                              nullptr, nullptr);
    // Read again because the undo and redo above have moved through the history. A comp that
    // matches no layer must leave this count as it is.
    const int32_t before = document.History.EntryCount();
    EXPECT_EQ(engine.DocumentRecords().ApplyLayerComp(strangers).Applied(), 0);
    EXPECT_EQ(document.History.EntryCount(), before) << "nothing applied, nothing recorded";
}

TEST(EngineDocumentRecordsTest, ASnapshotTakesTheQueuedStrokeWithIt) {
    Engine engine("Doc", 4, 4, true);
    QueueOnePixelStroke(engine, engine.LayerList().ActiveLayerId());
    // The stroke is still only queued when the snapshot is asked for. Taking the snapshot has to
    // commit it first, or the saved state would lack the painted pixel.
    engine.DocumentRecords().CreateHistorySnapshot("Before");
    const auto& history = engine.GetDocument().History;
    ASSERT_EQ(history.Snapshots().size(), 1u);
    EXPECT_EQ(history.Snapshots().front().Name, "Before");
    EXPECT_EQ(history.EntryCount(), 1) << "the stroke was committed into the snapshot's state";
}

// A border preview grows the canvas and adds its layer with the document's
// history out of the way: taking it back leaves the document and its history
// as they were; keeping it is one entry that undo takes back whole.
TEST(EngineDocumentRecordsTest, ABorderRecordedAsideIsTakenBackExactlyOrKeptAsOneEntry) {
    Engine engine("Doc", 10, 6, false);
    engine.LayerList().AddLayer("Paint");
    const int32_t entries = engine.GetDocument().History.EntryCount();
    const size_t layers = engine.GetDocument().Layers.size();
    EngineAsidePreview::BorderRun run;
    // Growth is added on every side, while Width and Height give the size before growing: 10 + 2 *
    // 2 = 14 wide and 6 + 2 * 2 = 10 high.
    run.Growth = 2;
    run.Width = 10;
    run.Height = 6;
    run.NewLayerName = "Solid Border Layer";
    run.FilterId = "border";
    run.Parameters = ParseJson(R"({"size":2,"color":[255,0,0,255]})");

    // Both passes share one engine. The first ends with a revert and so hands the second the same
    // starting document; the order matters, because the kept pass ends in an undo instead.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "taken back");
        // With nothing aside, a revert reports false and does nothing. On the second pass this
        // also shows that the first revert left no steps behind.
        EXPECT_FALSE(engine.AsidePreview().RevertAside()) << "nothing aside yet";
        engine.AsidePreview().RunBorderAside(run);
        const Document& document = engine.GetDocument();
        EXPECT_EQ(std::make_pair(document.Width, document.Height), std::make_pair(14, 10));
        EXPECT_EQ(document.Layers.size(), layers + 1);
        EXPECT_EQ(document.Layers.back()->Name, "Solid Border Layer");
        EXPECT_EQ(document.History.EntryCount(), entries) << "the steps went aside";
        EXPECT_TRUE(engine.AsidePreview().HasAsideSteps());
        if (!keep) {
            EXPECT_TRUE(engine.AsidePreview().RevertAside());
            EXPECT_EQ(std::make_pair(document.Width, document.Height), std::make_pair(10, 6));
            EXPECT_EQ(document.Layers.size(), layers);
            EXPECT_EQ(document.History.EntryCount(), entries);
            EXPECT_FALSE(engine.AsidePreview().HasAsideSteps());
            continue;
        }
        // Folds the canvas growth and the new layer into one history entry under the given name.
        // That is why the single undo below restores both the size and the layer count.
        engine.AsidePreview().KeepAside("Filter: border");
        EXPECT_FALSE(engine.AsidePreview().HasAsideSteps());
        EXPECT_EQ(document.History.EntryCount(), entries + 1);
        EXPECT_EQ(Top(engine), "Filter: border");
        engine.History().Undo();
        EXPECT_EQ(std::make_pair(document.Width, document.Height), std::make_pair(10, 6));
        EXPECT_EQ(document.Layers.size(), layers);
    }
}

TEST(EngineDocumentRecordsTest, ABorderStepThatFailsLeavesItsEarlierStepsAsideToTakeBack) {
    Engine engine("Doc", 10, 6, false);
    const int32_t entries = engine.GetDocument().History.EntryCount();
    EngineAsidePreview::BorderRun run;
    run.Growth = 3;
    run.Width = 10;
    run.Height = 6;
    // The canvas grows before the filter is looked up, so an unknown filter fails with part of the
    // run already done.
    run.FilterId = "no_such_filter";
    EXPECT_ANY_THROW(engine.AsidePreview().RunBorderAside(run));
    // 10 + 2 * 3 = 16: the failed run does not shrink the canvas again by itself. A caller that
    // catches the error has to call RevertAside to get the old size back, and until then the
    // history shows no trace of the change.
    EXPECT_EQ(engine.GetDocument().Width, 16);
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), entries);
    EXPECT_TRUE(engine.AsidePreview().RevertAside());
    EXPECT_EQ(engine.GetDocument().Width, 10);
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), entries);
}

}  // namespace
}  // namespace zamo
