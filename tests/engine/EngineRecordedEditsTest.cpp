/*
 * Checks that edits to a document are recorded so that undo gives back the earlier document, redo
 * gives back the edited one, a native save keeps the result, and the modified mark follows the
 * step that was saved. The first three tests make single edits on a bare engine. The others work
 * on a session with a background, shapes, a text and a painted layer, and three of them run a
 * shared table of edits over it. A new session is built for each edit, and the steps it took are
 * measured from the history, because one edit may record several.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestAccess.h"
#include "engine/LayeredDocument.h"
#include "fx/FxTestSupport.h"
#include "text/TextTestFonts.h"

namespace zamo {
namespace {

// A small document for the tests that build their own layers. Doc() gives access to change the
// document directly, which the tests use to paint a pixel or reset a flag without going through a
// recorded edit.
struct Fixture {
    Engine E{"Untitled", 8, 8, false};
    Document& Doc() { return EngineTestAccess::Doc(E); }
    // The name of the step the history stands at. When there is no such entry the result is an
    // empty string, so a comparison with a name fails as an ordinary mismatch instead of throwing.
    std::string Top() { return Doc().History.EntryDescription(Doc().History.Current()).value_or(""); }
    // The ids run from the bottom layer to the top one, the reverse of the order ArrangeLayers
    // takes.
    std::vector<uint64_t> Order() { return E.LayerList().GetAllLayerIds(); }
};

// Duplicating a group copies its layers, nested groups and all, as one
// entry: undo takes every copy away, redo puts them back above the source.
TEST(EngineRecordedEditsTest, DuplicatingAGroupCopiesItsLayersAsOneEntry) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const std::vector<uint64_t> inner{b};
    const uint64_t nested = f.E.LayerList().GroupLayers(inner, "Inner");
    const std::vector<uint64_t> outer{a, nested};
    const uint64_t group = f.E.LayerList().GroupLayers(outer, "Outer");
    ASSERT_NE(group, 0u);
    // Gives B a pixel of its own, so that comparing the copy's pixels and the composite later does
    // not merely compare empty layers.
    EngineTestAccess::PaintPixel(f.E, f.Doc().LayerIndexById(b), 1, 1, {200, 10, 10, 255});
    const std::vector<uint64_t> before = f.Order();
    const std::vector<uint8_t> shown = f.E.Rendering().GetCompositePixels();
    const int32_t entries = f.Doc().History.EntryCount();

    // Four layers are copied: A, B, the group Inner and the group Outer. The source group is on
    // top of the stack, so the copies take the last four places.
    const uint64_t copy = f.E.LayerList().DuplicateLayerUndoable(group);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(f.Top(), "Duplicate Layer: Outer copy");
    EXPECT_EQ(f.Doc().History.EntryCount(), entries + 1);
    ASSERT_EQ(f.Doc().Layers.size(), before.size() + 4);
    EXPECT_NO_THROW(f.Doc().ValidateLayerHierarchy());
    // Lists the layers from the old layer count upwards with the name of the group each lies in.
    // It reads the document afresh at each call, so the same check serves after the duplicate and
    // again after the redo.
    const auto copied = [&] {
        std::vector<std::pair<std::string, std::string>> names;  // (layer, its group)
        for (size_t i = before.size(); i < f.Doc().Layers.size(); ++i) {
            const Layer& layer = *f.Doc().Layers[i];
            const Layer* parent = layer.ParentId ? f.Doc().GetLayerById(*layer.ParentId) : nullptr;
            names.emplace_back(layer.Name, parent ? parent->Name : "");
        }
        return names;
    };
    // Only the outermost copy gets a new name. Children come before their group, so counted from
    // the old size A is at +0, B at +1, Inner at +2 and Outer copy at +3.
    const std::vector<std::pair<std::string, std::string>> wanted{
        {"A", "Outer copy"}, {"B", "Inner"}, {"Inner", "Outer copy"}, {"Outer copy", ""}};
    EXPECT_EQ(copied(), wanted);
    // The copied inner group has the same name as its source, so names alone can't tell whether
    // the copied B hangs under the copy or under the original. The ids settle it.
    EXPECT_NE(f.Doc().Layers[before.size() + 2]->Id, nested) << "the nested group is a copy too";
    EXPECT_EQ(f.Doc().Layers[before.size() + 1]->ParentId, f.Doc().Layers[before.size() + 2]->Id);
    EXPECT_EQ(f.Doc().Layers[before.size() + 1]->Pixels, f.Doc().GetLayerById(b)->Pixels);
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), copy);

    f.E.History().Undo();
    EXPECT_EQ(f.Order(), before);
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), shown);
    f.E.History().Redo();
    EXPECT_EQ(copied(), wanted);
    EXPECT_NO_THROW(f.Doc().ValidateLayerHierarchy());
}

// Each edit is one entry named as the layers panel shows it, and undo and
// redo find their layers by id after an unrecorded move.
TEST(EngineRecordedEditsTest, DuplicateRenameAndArrangeAreOneEntryEachByLayerId) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const int32_t entries = f.Doc().History.EntryCount();

    // The copy lands directly above its source, which makes the stack, from the bottom: first
    // layer, A, A copy, B.
    const uint64_t copy = f.E.LayerList().DuplicateLayerUndoable(a);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(f.Top(), "Duplicate Layer: A copy");
    EXPECT_TRUE(f.E.LayerList().RenameLayer(b, "Sky"));
    EXPECT_EQ(f.Top(), "Rename Layer: Sky");
    // A rename to the name the layer already has, to an empty name or of an unknown id is refused.
    // None of the three may leave an entry, which the count further down confirms.
    EXPECT_FALSE(f.E.LayerList().RenameLayer(b, "Sky"));
    EXPECT_FALSE(f.E.LayerList().RenameLayer(b, ""));
    EXPECT_FALSE(f.E.LayerList().RenameLayer(987654321, "X"));
    const std::vector<uint64_t> before = f.Order();
    // The list given to ArrangeLayers starts with the top layer. A, B, copy, first layer therefore
    // reads back from Order() as first layer, copy, B, A.
    const std::vector<uint64_t> topFirst{a, b, copy, before[0]};
    EXPECT_TRUE(f.E.LayerList().ArrangeLayers(topFirst, "Move Layer: A"));
    EXPECT_EQ(f.Top(), "Move Layer: A");
    EXPECT_EQ(f.Order(), (std::vector<uint64_t>{before[0], copy, b, a}));
    // The layers already stand in this order, so nothing changes and nothing is recorded.
    EXPECT_FALSE(f.E.LayerList().ArrangeLayers(topFirst, "Move Layer: A"));
    // Three entries in all: the duplicate, the one rename that took effect and the one arrangement
    // that did.
    EXPECT_EQ(f.Doc().History.EntryCount(), entries + 3);

    f.E.History().Undo();
    EXPECT_EQ(f.Order(), before);
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().GetLayerById(b)->Name, "B");
    // An unrecorded move of the copy's source: redo still puts the copy
    // back directly above it.
    f.E.History().Undo();
    EXPECT_FALSE(f.Doc().GetLayerById(copy));
    // After the third undo the stack is first layer, A, B, and this move makes it first layer, B,
    // A. A redo that put the copy back at its old index 2 would leave it below A; found by id, A
    // is at 2 and the copy belongs at 3.
    ASSERT_TRUE(f.E.LayerList().MoveLayer(a, 2));
    f.E.History().Redo();
    EXPECT_EQ(f.Doc().LayerIndexById(copy), f.Doc().LayerIndexById(a) + 1);
}

TEST(EngineRecordedEditsTest, VisibilityGuidesAndVectorCutRecordOnlyRealChanges) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const int32_t entries = f.Doc().History.EntryCount();
    // Of these three, only the first is a change: B is visible already and the last id belongs to
    // no layer.
    const std::pair<uint64_t, bool> changes[] = {{a, false}, {b, true}, {987654321, false}};
    // The result is the number of layers whose visibility really changed, 1 here. The same call
    // again finds nothing to change, returns 0 and adds no entry.
    EXPECT_EQ(f.E.LayerList().SetLayersVisibility(changes, "Layer Solo: B"), 1);
    EXPECT_EQ(f.Top(), "Layer Solo: B");
    EXPECT_EQ(f.E.LayerList().SetLayersVisibility(changes, "Layer Solo: B"), 0);
    EXPECT_EQ(f.Doc().History.EntryCount(), entries + 1);
    f.E.History().Undo();
    EXPECT_TRUE(f.Doc().GetLayerById(a)->Visible);

    const std::vector<DocumentGuide> none;
    const std::vector<DocumentGuide> one{{3, GuideDirection::Horizontal}};
    // The guides before and after are equal, so there is nothing to record.
    EXPECT_FALSE(f.E.DocumentRecords().CommitGuideChange(one, one, "Add Guide"));
    // The edits above may have set the flag already. Clearing it makes the check below show that
    // the guide change itself sets it.
    f.Doc().Modified = false;
    EXPECT_TRUE(f.E.DocumentRecords().CommitGuideChange(none, one, "Add Guide"));
    EXPECT_TRUE(f.Doc().Modified);
    ASSERT_TRUE(f.Doc().Guides);
    EXPECT_EQ(f.Doc().Guides->Guides, one);
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().Guides->Guides, none);

    // A is not a vector layer, so the cut is refused. The vector layer added next accepts it.
    EXPECT_FALSE(f.E.Vectors().CutVectorLayerContents(a));
    const uint64_t shapes = f.E.LayerList().AddVectorLayer("V");
    EXPECT_TRUE(f.E.Vectors().CutVectorLayerContents(shapes));
    EXPECT_EQ(f.Top(), "Cut");
}

// A layered document with a text between the shapes and the painted layer.
struct Session {
    Engine E{"Doc", 64, 48, true};
    uint64_t Background = 0, Shapes = 0, Text = 0, Paint = 0;
    Session() {
        // The renderer has to be in place before the text below is created, so that the text is
        // laid out with the test's glyphs.
        E.Text().SetTextRenderer(std::make_shared<const text::TextRenderer>(test::BlocksRenderer()));
        const test::LayeredDocument made = test::LayeredDocument::Make(E);
        Background = made.Background, Shapes = made.Shapes, Paint = made.Paint;
        // The new text goes in above the active layer, so the shapes are made active first. From
        // the top the session then reads Paint, Text, Shapes, Background.
        E.LayerList().SetActiveLayer(Shapes);
        TextData words = test::BlocksText("AB");
        words.ParagraphRuns.emplace_back();
        words.X = 20, words.Y = 20;
        Text = E.Text().CreateTextPreview(words);
        // Accepting the preview makes the text a recorded step. The origin is empty because the
        // text is new; the case that edits an existing text passes the state it had before.
        E.Text().AcceptTextEdit(Text, false, {});
        // Cases such as invert, flood fill and line name no layer and work on the active one, so
        // they act on the background unless they choose another layer themselves.
        E.LayerList().SetActiveLayer(Background);
    }
};

// A free transform as the canvas makes it: previewed steps, then one commit.
void FreeTransform(Session& s, uint64_t id) {
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(s.E.Transforms().BeginTransformPreview(id));
    for (float angle : {0.1f, 0.3f}) {
        // Each step starts again from the untransformed layer. With the angles 0.1 and 0.3 the
        // layer ends at 0.3; without the restore the steps would add up to 0.4.
        ASSERT_TRUE(s.E.Transforms().RestoreTransformPreviewBaseline());
        s.E.Transforms().TransformLayer(id, "Transform Free", std::nullopt, 4, 2, 1.2f, 0.9f, angle, 30, 20);
    }
    s.E.Transforms().CommitTransformPreview("Transform Free");
}

// The everyday recorded edits of such a document.
struct Edit {
    // Shown in the trace of a failure, to tell which case of the loop it came from.
    const char* Name;
    // Applies the edit to a session that has just been built. It must leave its steps in the
    // history when it returns, because the tests count them straight after.
    std::function<void(Session&)> Make;
};

// The table is built at the first call and then shared. Its functions capture nothing and get all
// they need from the session, so they can be run again by another test. A new case must change the
// document and record at least one step, or the undo test reports it.
const std::vector<Edit>& EverydayEdits() {
    static const std::vector<Edit> edits = {
        {"crop", [](Session& s) { s.E.Geometry().Crop(4, 3, 40, 30); }},
        {"canvas size", [](Session& s) { s.E.Geometry().ResizeCanvasAnchored(80, 60, 1, 1, true); }},
        {"image size", [](Session& s) { s.E.Geometry().ResizeImage(32, 24); }},
        {"flip canvas", [](Session& s) { s.E.Geometry().FlipDocumentHorizontal(); }},
        {"rotate canvas", [](Session& s) { s.E.Geometry().RotateDocument90Cw(); }},
        {"flatten", [](Session& s) { s.E.Merging().FlattenLayers(); }},
        {"merge visible", [](Session& s) { s.E.Merging().MergeVisible(); }},
        {"merge paint down",
         [](Session& s) {
             // Listed from the top. The painted layer starts above the text, so it is first
             // brought down to lie right above the background, the layer it is to be merged into.
             // The case thus records the move as well as the merge.
             const uint64_t order[] = {s.Text, s.Shapes, s.Paint, s.Background};
             s.E.LayerList().ArrangeLayers(order, "Move Layer: Paint");
             s.E.Merging().MergeDown(s.Paint);
         }},
        {"delete shapes", [](Session& s) { s.E.LayerList().DeleteLayer(s.Shapes); }},
        {"duplicate shapes", [](Session& s) { s.E.LayerList().DuplicateLayerUndoable(s.Shapes); }},
        {"duplicate text", [](Session& s) { s.E.LayerList().DuplicateLayerUndoable(s.Text); }},
        {"move shapes down",
         [](Session& s) {
             const uint64_t order[] = {s.Paint, s.Text, s.Background, s.Shapes};
             s.E.LayerList().ArrangeLayers(order, "Move Layer: Shape 1");
         }},
        {"flip paint", [](Session& s) { s.E.Transforms().FlipLayerHorizontal(s.Paint, "Flip Layer"); }},
        {"move shapes", [](Session& s) { s.E.Transforms().TranslateLayer(s.Shapes, "Move", 5, 3); }},
        {"move text", [](Session& s) { s.E.Transforms().TranslateLayer(s.Text, "Move", -4, 6); }},
        {"mask", [](Session& s) { s.E.Masks().AddLayerMask(s.Shapes); }},
        {"apply a mask",
         [](Session& s) {
             s.E.Selection().CreateSelectionEllipse(44, 36, 12, 8, SelectionMode::Replace);
             s.E.Selection().SelectionFeather(2);
             // The mask is taken from the selection through a pointer, so the selection may be
             // cleared only after this call. The feathered edge gives the mask partial values, not
             // just fully shown and fully hidden.
             s.E.Masks().AddLayerMask(s.Paint, *s.E.Selection().GetSelectionMask());
             s.E.Selection().ClearSelection();
             s.E.Masks().ApplyLayerMask(s.Paint);
         }},
        {"move linked layers",
         [](Session& s) {
             const uint64_t linked[] = {s.Paint, s.Shapes, s.Text};
             s.E.LayerList().LinkLayers(linked);
             // The layer is put at its new offset by hand before the move is recorded. The commit
             // is then told a start of (0, 0) and an end of (5, 0), so the case relies on the
             // painted layer starting at offset 0.
             EngineTestAccess::Doc(s.E).GetLayerByIdMut(s.Paint)->OffsetX = 5;
             s.E.Transforms().CommitLayerMove(s.Paint, "Move Layer", 0, 0, 5, 0);
         }},
        {"invert", [](Session& s) { s.E.Filters().ApplyFilter("invert", nullptr); }},
        {"shape fill",
         [](Session& s) {
             s.E.Vectors().SetVectorShapeFillColor(s.Shapes, 0, {0, 255, 0, 255});
         }},
        {"shape bounds", [](Session& s) { s.E.Vectors().SetVectorShapeBounds(s.Shapes, 0, 12, 9, 50, 40); }},
        {"delete shape", [](Session& s) { s.E.Vectors().DeleteVectorShape(s.Shapes, 0); }},
        {"rasterize shapes", [](Session& s) { s.E.Vectors().RasterizeLayer(s.Shapes); }},
        {"shadow on paint",
         [](Session& s) {
             s.E.Effects().CommitLayerEffects(s.Paint,
                                              {fxtest::Effect("DropShadow", [](LayerEffect& e) { e.SetDistance(4); })});
         }},
        {"stroke on text", [](Session& s) { s.E.Effects().CommitLayerEffects(s.Text, {fxtest::Effect("Stroke")}); }},
        {"fill a selection",
         [](Session& s) {
             s.E.Selection().CreateSelectionRect(10, 10, 30, 30, SelectionMode::Replace);
             s.E.Painting().FillActiveLayerOrSelection({250, 250, 0, 255});
         }},
        {"clear a selection",
         [](Session& s) {
             s.E.Selection().CreateSelectionEllipse(30, 20, 12, 9, SelectionMode::Replace);
             s.E.Painting().ClearActiveLayerSelectionAware();
         }},
        {"flood fill",
         [](Session& s) {
             s.E.Painting().FloodFill(2, 2, {0, 0, 0, 255}, 40);
         }},
        {"line",
         [](Session& s) {
             s.E.Painting().DrawLine(3, 40, 60, 4, {255, 255, 255, 255}, 3);
         }},
        {"smart object", [](Session& s) { s.E.PlacedGraphics().ConvertLayerToSmartObject(s.Paint); }},
        {"paste pixels",
         [](Session& s) {
             // The buffer has four bytes a pixel, 8 * 6 * 4 = 192 in all. Every byte is 90, alpha
             // included, so the pasted picture is partly transparent.
             s.E.Clipboard().AddLayerFromPixels("Pasted", std::vector<uint8_t>(8 * 6 * 4, 90), 8, 6, 5, 7);
         }},
        {"brush stroke",
         [](Session& s) {
             // The session leaves the background active, and a stroke is painted on the active
             // layer.
             s.E.LayerList().SetActiveLayer(s.Paint);
             s.E.BrushColor = {200, 30, 120, 255};
             BrushTip tip;
             tip.Size = 6;
             s.E.Painting().SetBrushTip(tip);
             s.E.Painting().BeginStroke(5, 40, 1);
             // The stroke runs up and to the right in 18 points, from (8, 36) to (59, 10.5).
             for (float x = 8; x < 60; x += 3) s.E.Painting().StrokeTo(x, 40 - x / 2, 0.8f);
             s.E.Painting().EndStroke();
             // Its entry waits in the stroke queue until the next step.
             s.E.History().CommitPendingStrokeHistory();
         }},
        {"free transform of paint", [](Session& s) { FreeTransform(s, s.Paint); }},
        {"free transform of shapes", [](Session& s) { FreeTransform(s, s.Shapes); }},
        {"free transform of text", [](Session& s) { FreeTransform(s, s.Text); }},
        {"transform of shapes",
         [](Session& s) {
             s.E.Transforms().TransformLayer(s.Shapes, "Transform", std::nullopt, 3, -2, 0.7f, 1.4f, -0.4f, 20, 15);
         }},
        {"group",
         [](Session& s) {
             const uint64_t group = s.E.LayerList().AddGroup("Group");
             s.E.LayerList().ReparentLayer(s.Shapes, true, group);
         }},
        {"group chosen layers",
         [](Session& s) {
             // The shapes lie between these two, so the case groups layers that are not neighbours
             // in the stack.
             const uint64_t chosen[] = {s.Text, s.Background};
             s.E.LayerList().GroupLayers(chosen, "Group 1");
         }},
        {"ungroup",
         [](Session& s) {
             const uint64_t group = s.E.LayerList().AddGroup("Group");
             s.E.LayerList().ReparentLayer(s.Shapes, true, group);
             s.E.LayerList().UngroupLayer(group);
         }},
    };
    return edits;
}

// Every recorded edit of a layered document, undone, gives back what was
// there before it and, redone, what it made.
TEST(EngineRecordedEditsTest, EveryEditUndoesAndRedoesToWhatItLeft) {
    for (const Edit& c : EverydayEdits()) {
        SCOPED_TRACE(c.Name);
        Session s;
        const test::SeenDocument before = test::SeenDocument::Of(s.E);
        const int32_t entries = s.E.GetDocument().History.EntryCount();
        c.Make(s);
        const test::SeenDocument after = test::SeenDocument::Of(s.E);
        const int32_t steps = s.E.GetDocument().History.EntryCount() - entries;
        // An edit that did nothing would pass the undo and redo checks below without proving
        // anything, so it is reported as a failure. Going on to the next case, where an ASSERT
        // would end the test, lets the rest of the table still run.
        if (after == before || steps < 1) {
            ADD_FAILURE() << "the case changes the document in recorded steps";
            continue;
        }
        // Undoes exactly the steps the edit recorded. One undo too many would go on into the steps
        // that built the session.
        for (int32_t k = 0; k < steps; ++k) s.E.History().Undo();
        EXPECT_TRUE(test::SeenDocument::Of(s.E) == before) << "undo";
        for (int32_t k = 0; k < steps; ++k) s.E.History().Redo();
        EXPECT_TRUE(test::SeenDocument::Of(s.E) == after) << "redo";
    }
}

// What each of those edits leaves comes back whole from the native file.
TEST(EngineRecordedEditsTest, WhatEveryEditLeavesReopensFromTheNativeFile) {
    ScratchFolder folder;
    for (const Edit& c : EverydayEdits()) {
        SCOPED_TRACE(c.Name);
        Session s;
        c.Make(s);
        const test::SeenDocument saved = test::SeenDocument::Of(s.E);
        s.E.Files().SaveNative(folder / "edit.zamo");
        // The engine starts at 1 by 1 pixel, so a matching size afterwards can only come from the
        // file.
        Engine reopened("Untitled", 1, 1, true);
        // The renderer belongs to the engine, not to the file, so the second engine needs the same
        // one for its text to look the same.
        reopened.Text().SetTextRenderer(std::make_shared<const text::TextRenderer>(test::BlocksRenderer()));
        reopened.Files().LoadNative(folder / "edit.zamo");
        const test::SeenDocument back = test::SeenDocument::Of(reopened);
        EXPECT_EQ(back.Width, saved.Width);
        EXPECT_EQ(back.Height, saved.Height);
        EXPECT_TRUE(back.Composite == saved.Composite) << "composite";
        // The loop below indexes both lists with the same k, so a differing number of layers has
        // to stop the test here.
        ASSERT_EQ(back.Layers.size(), saved.Layers.size());
        for (size_t k = 0; k < saved.Layers.size(); ++k) {
            test::SeenDocument::Row was = saved.Layers[k], is = back.Layers[k];
            EXPECT_EQ(is.Name, was.Name);
            // Ids are left out of the comparison, as a reopened layer may get another one. The
            // rows are copies, so this does not touch the snapshots.
            is.Id = was.Id;
            EXPECT_TRUE(is == was) << "layer " << was.Name;
        }
    }
}

// Saved, then edited: every recorded edit marks the tab, and wherever the
// history comes back to the step the file holds (undone, redone or jumped
// to) the document reads unmodified; a step before the saved one, or the
// edit's own, reads modified.
TEST(EngineRecordedEditsTest, TheStepSavedReadsUnmodifiedWhereverTheHistoryReturnsToIt) {
    ScratchFolder folder;
    // A copy of the shared table, so the cases added here don't reach the other tests.
    std::vector<Edit> edits = EverydayEdits();
    edits.push_back({"add layer", [](Session& s) { s.E.LayerList().AddLayer("Added"); }});
    edits.push_back({"rename", [](Session& s) { s.E.LayerList().RenameLayer(s.Paint, "Sky"); }});
    edits.push_back({"hide", [](Session& s) {
                         const std::pair<uint64_t, bool> hidden[] = {{s.Paint, false}};
                         s.E.LayerList().SetLayersVisibility(hidden, "Hide Layer");
                     }});
    edits.push_back({"guide", [](Session& s) {
                         s.E.DocumentRecords().CommitGuideChange({}, {{3, GuideDirection::Horizontal}}, "Add Guide");
                     }});
    edits.push_back(
        {"edit text", [](Session& s) {
             const Document& doc = s.E.GetDocument();
             // Taken before WriteTextEdit changes the layer. It holds the old text, the active
             // layer and the modified flag, which AcceptTextEdit needs to record the edit against
             // the state before it. Built any later, it would hold the new words.
             const TextEditOrigin origin{s.E.Text().GetTextLayerSnapshot(s.Text), doc.ActiveLayerIndex, doc.Modified};
             TextData words = *s.E.Text().GetTextLayerData(s.Text);
             words.Text = "ABA";
             s.E.Text().WriteTextEdit(s.Text, words);
             s.E.Text().AcceptTextEdit(s.Text, false, origin);
         }});
    for (const Edit& c : edits) {
        SCOPED_TRACE(c.Name);
        Session s;
        const Document& doc = s.E.GetDocument();
        s.E.Files().SaveNative(folder / "saved.zamo");
        const int32_t saved = doc.History.Current();
        // The check further down undoes one step past the saved one, so there must be a step to
        // undo.
        ASSERT_GE(saved, 0) << "the session's layers are steps";
        c.Make(s);
        // Counted from the position in the history. For example, with the save at step 5 and an
        // edit of two steps, the test goes back to 5, on to 6, back to 5 and 4, jumps to 7 and at
        // last jumps to 5. Only at 5 may the document read unmodified.
        const int32_t steps = doc.History.Current() - saved;
        ASSERT_GE(steps, 1);
        EXPECT_EQ(doc.TabLabel(), "Doc \u25CF");

        for (int32_t k = 0; k < steps; ++k) s.E.History().Undo();
        EXPECT_FALSE(doc.Modified) << "undone";
        EXPECT_EQ(doc.TabLabel(), "Doc");
        // One redo is enough even for an edit of several steps, since the first step past the
        // saved one must already read modified.
        s.E.History().Redo();
        EXPECT_TRUE(doc.Modified) << "redone";
        s.E.History().Undo();
        EXPECT_FALSE(doc.Modified);
        s.E.History().Undo();
        EXPECT_TRUE(doc.Modified) << "before the step saved";
        s.E.History().JumpToHistory(saved + steps);
        EXPECT_TRUE(doc.Modified) << "jumped to the edit";
        s.E.History().JumpToHistory(saved);
        EXPECT_FALSE(doc.Modified) << "jumped to the step saved";
    }
}

// A moved text stays where it was moved when it is laid out again (its
// words edited), moved by a drag or by the arrow keys, and undo and redo
// take its anchor along.
TEST(EngineRecordedEditsTest, AMovedTextKeepsItsPlaceWhenItIsLaidOutAgain) {
    for (const bool dragged : {true, false}) {
        SCOPED_TRACE(dragged ? "dragged" : "nudged");
        Session s;
        // Where the text's pixels start on the canvas: the layer's offset and
        // its layout's (found again each time: a layout may put a new layer
        // in the old one's place).
        const auto place = [&] {
            const Layer& layer = *s.E.GetDocument().GetLayerById(s.Text);
            const TextData& data = std::get<TextData>(layer.Data);
            return std::pair<float, float>(layer.OffsetX + data.OffsetX, layer.OffsetY + data.OffsetY);
        };
        const auto [x, y] = place();
        if (dragged) {
            // As the move tool leaves it: shown at the new place, then recorded.
            Layer& layer = *EngineTestAccess::Doc(s.E).GetLayerByIdMut(s.Text);
            const float fromX = layer.OffsetX, fromY = layer.OffsetY;
            // Both ways of moving shift the text by 7 across and 4 down, so the checks below serve
            // for either.
            layer.OffsetX += 7;
            layer.OffsetY += 4;
            s.E.Transforms().CommitLayerMove(s.Text, "Move Layer", fromX, fromY, fromX + 7, fromY + 4);
        } else {
            s.E.Transforms().TranslateLayer(s.Text, "Move Layer", 7, 4);
        }
        // Lays the text out again from its stored data. The callers pass the words it already has,
        // so any shift in place comes from the anchor and not from other glyphs. This must not add
        // a step to the history, because one call stands between the undo and the redo.
        const auto relaidOut = [&](const char* words) {
            TextData data = *s.E.Text().GetTextLayerData(s.Text);
            data.Text = words;
            ASSERT_TRUE(s.E.Text().UpdateTextLayerData(s.Text, data, false));
        };
        EXPECT_EQ(place(), std::make_pair(x + 7, y + 4));
        relaidOut("AB");
        EXPECT_EQ(place(), std::make_pair(x + 7, y + 4)) << "laid out again";
        const std::vector<uint8_t> moved = s.E.Rendering().GetCompositePixels();
        s.E.History().Undo();
        relaidOut("AB");
        // Had the undo put back only the layer's offset, the place would look right until this new
        // layout, which would start from an anchor still 7 and 4 further on.
        EXPECT_EQ(place(), std::make_pair(x, y)) << "undone, the text is laid out where it was";
        s.E.History().Redo();
        relaidOut("AB");
        EXPECT_EQ(place(), std::make_pair(x + 7, y + 4));
        EXPECT_EQ(s.E.Rendering().GetCompositePixels(), moved);
    }
}

}  // namespace
}  // namespace zamo
