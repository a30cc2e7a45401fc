/*
 * Checks edits to a document's layer tree and artboards together with their undo and redo. Most
 * tests build a 4 x 2 document, run an edit and compare the layer list as names, the active layer,
 * the modified flag or the history entry, then do so again after moving through the history. The
 * lists run from bottom to top, and a group stands after its children, which explains the expected
 * orders. A refused edit must leave the list and the history as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "document/Document.h"
#include "document/DurvLayerHierarchyException.h"

namespace zamo {
namespace {

struct Named {
    std::string Name;
    std::string Parent = {};
    LayerType Type = LayerType::Raster;
};

constexpr LayerType Group = LayerType::Group;

// Layer ids are the letters' codes, so a list reads as names; the canvas is
// 4 x 2 and every layer canvas-sized.
std::unique_ptr<Document> WithLayers(std::initializer_list<Named> layers, const std::string& active) {
    // The document starts out with a layer of its own, which is cleared first. Layers go straight
    // into the list and not through a recorded edit, so the history stays empty and a test's first
    // edit is entry 0. First letters have to differ, as they make the ids, and active must name a
    // listed layer.
    auto doc = std::make_unique<Document>("d", 4, 2, true);
    doc->Layers.clear();
    for (const Named& spec : layers) {
        auto layer = Layer::NewTransparent(spec.Name, 4, 2);
        layer->Id = static_cast<uint64_t>(spec.Name[0]);
        // The parent's id comes from its letter, not from a lookup, so a child can stand before
        // its group: B in G gets parent 71, the code of 'G'.
        if (!spec.Parent.empty()) layer->ParentId = static_cast<uint64_t>(spec.Parent[0]);
        layer->Type = spec.Type;
        layer->IsGroup = spec.Type == Group;
        doc->Layers.push_back(layer);
    }
    doc->SetActiveLayer(doc->LayerIndexById(static_cast<uint64_t>(active[0])));
    return doc;
}

uint64_t Id(char name) { return static_cast<uint64_t>(name); }

// The list as names, with "(parent)" after a layer inside a group.
std::vector<std::string> Names(const Document& doc) {
    std::vector<std::string> names;
    for (const auto& layer : doc.Layers) {
        std::string name = layer->Name;
        if (layer->ParentId) {
            // A parent id that matches no layer prints as "?", so a broken link shows in the
            // comparison instead of crashing the test.
            const Layer* parent = doc.GetLayerById(*layer->ParentId);
            name += "(" + (parent ? parent->Name : std::string("?")) + ")";
        }
        names.push_back(name);
    }
    return names;
}

std::string ActiveName(const Document& doc) {
    const Layer* active = doc.ActiveLayerRef();
    return active ? active->Name : std::string();
}

// A canvas-sized buffer of four bytes per pixel, 4 * 2 * 4 = 32 for these documents. The cast
// comes first so that the product is computed in size_t, and the 9s make the buffer easy to
// recognise in a layer.
std::vector<uint8_t> Canvas(const Document& doc) {
    return std::vector<uint8_t>(static_cast<size_t>(doc.Width) * doc.Height * 4, 9);
}

using Strings = std::vector<std::string>;

TEST(DocumentStructureTest, AddLayerInternalAppendsTheKindAndUndoRestoresTheActiveLayer) {
    Document doc("d", 4, 2, true);
    const uint64_t background = doc.Layers[0]->Id;
    struct Case {
        int32_t Kind;
        LayerType Type;
        size_t Payload;
    };
    // Payload is the index of the alternative held in Data. Kind 7 has no layer type of its own
    // here and falls back to a raster layer.
    for (const Case& c : {Case{0, LayerType::Raster, 0}, Case{1, LayerType::Vector, 1}, Case{2, LayerType::Text, 2},
                          Case{7, LayerType::Raster, 0}}) {
        SCOPED_TRACE(c.Kind);
        const uint64_t id = doc.AddLayerInternal("New", c.Kind);
        ASSERT_EQ(doc.Layers.size(), 2u);
        const Layer& added = *doc.Layers[1];
        EXPECT_EQ(added.Id, id);
        EXPECT_EQ(added.Type, c.Type);
        EXPECT_EQ(added.Data.index(), c.Payload);
        EXPECT_EQ(added.Pixels.size(), 32u);
        EXPECT_EQ(doc.ActiveLayerIndex, 1);
        EXPECT_EQ(doc.SavedActiveLayerId, id);
        EXPECT_TRUE(doc.Modified);
        EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Add Layer: New");

        doc.Undo();
        ASSERT_EQ(doc.Layers.size(), 1u);
        EXPECT_EQ(doc.ActiveLayerIndex, 0);
        EXPECT_EQ(doc.SavedActiveLayerId, background);
        doc.Redo();
        ASSERT_EQ(doc.Layers.size(), 2u);
        EXPECT_EQ(doc.ActiveLayerIndex, 1);
        // Leaves the one starting layer for the next case, whose added layer is again expected at
        // index 1.
        doc.Undo();
    }
}

TEST(DocumentStructureTest, RedoOfAnAddedLayerInsertsAFreshCopy) {
    struct Case {
        const char* Name;
        std::function<uint64_t(Document&)> Add;
    };
    const Case cases[] = {
        {"layer", [](Document& doc) { return doc.AddLayerInternal("L", 0); }},
        {"group", [](Document& doc) { return doc.AddGroup("G"); }},
        {"vector", [](Document& doc) { return doc.AddVectorLayerWithShape("V", LineShape{}, "Add Shape"); }},
        {"template", [](Document& doc) { return doc.AddLayerFromTemplate(*Layer::NewBlank("T", 2, 2), "Place"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Document doc("d", 4, 2, true);
        // The first redo puts a copy of the recorded layer in the list, and the opacity is written
        // to that copy. After the second undo and redo the opacity must read 1 again; were the
        // recorded layer itself inserted, it would read 0.25.
        const uint64_t id = c.Add(doc);
        doc.Undo();
        doc.Redo();
        // An edit that records nothing must not reach the recorded copy.
        doc.GetLayerByIdMut(id)->Opacity = 0.25f;
        doc.Undo();
        doc.Redo();
        ASSERT_NE(doc.GetLayerById(id), nullptr);
        EXPECT_EQ(doc.GetLayerById(id)->Opacity, 1.0f);
    }
}

TEST(DocumentStructureTest, AddedGroupsVectorsAndTemplates) {
    Document doc("d", 4, 2, true);
    const uint64_t background = doc.Layers[0]->Id;

    const uint64_t group = doc.AddGroup("Folder");
    EXPECT_EQ(doc.Layers.back()->Type, Group);
    EXPECT_TRUE(doc.Layers.back()->IsGroup);
    EXPECT_EQ(doc.SavedActiveLayerId, group);
    EXPECT_EQ(doc.DirtyRect, (PixelRect{0, 0, 4, 2}));
    EXPECT_EQ(doc.History.EntryDescription(0), "Add Group: Folder");
    // Undo gives back the layer active before the group, redo the group.
    doc.Undo();
    EXPECT_EQ(doc.Layers.size(), 1u);
    EXPECT_EQ(doc.SavedActiveLayerId, background);
    EXPECT_EQ(doc.ChosenLayerIds, std::vector<uint64_t>{background});
    doc.Redo();
    EXPECT_EQ(doc.SavedActiveLayerId, group);
    EXPECT_EQ(doc.ChosenLayerIds, std::vector<uint64_t>{group});
    // With the group undone, the next edit takes its place as entry 0, which the "Draw Shapes"
    // check below relies on.
    doc.Undo();

    std::vector<VectorShape> shapes{RectShape{}, CircleShape{}};
    const uint64_t vector = doc.AddVectorLayerWithShapes("Shapes", shapes, "Draw Shapes");
    const auto& data = std::get<VectorData>(doc.Layers.back()->Data);
    EXPECT_EQ(data.Shapes, shapes);
    EXPECT_FALSE(data.Connectable);
    EXPECT_EQ(doc.SavedActiveLayerId, vector);
    EXPECT_EQ(doc.History.EntryDescription(0), "Draw Shapes");

    auto source = Layer::NewBlank("Placed", 3, 1);
    // A foreign id and parent: the copy has to take a new id and drop the parent, or it would hang
    // on a group this document lacks.
    source->Id = 999;
    source->ParentId = 12345;
    const int64_t bytesBefore = doc.History.TotalBytes();
    const uint64_t placed = doc.AddLayerFromTemplate(*source, "Place Embedded");
    const Layer& copy = *doc.Layers.back();
    EXPECT_NE(placed, 999u);
    EXPECT_NE(&copy, source.get());
    EXPECT_EQ(copy.Pixels, source->Pixels);
    // At the top of the root level, so the list stays valid.
    EXPECT_FALSE(copy.ParentId);
    EXPECT_NO_THROW(doc.ValidateLayerHierarchy());
    // The entry is charged exactly the estimated snapshot of the placed layer. This and the reads
    // above use the reference before the undo below takes that layer out of the list.
    EXPECT_EQ(doc.History.TotalBytes() - bytesBefore, LayerOps::EstimateLayerSnapshotBytes(copy));
    doc.Undo();
    EXPECT_EQ(doc.SavedActiveLayerId, vector);
    doc.Undo();
    EXPECT_EQ(doc.Layers.size(), 1u);
    EXPECT_EQ(doc.Layers[0]->Id, background);
}

// The file is the reference: an undo or redo away from the step saved
// leaves the document modified, so closing it asks, and back at that step it
// reads unmodified.
TEST(DocumentStructureTest, AMoveThroughTheHistoryAfterASaveLeavesTheDocumentModified) {
    auto doc = WithLayers({{"A"}, {"B"}}, "A");
    ASSERT_TRUE(doc->DeleteLayerById(Id('B')));
    MarkSaved(*doc);  // saved without B
    doc->Undo();
    EXPECT_EQ(Names(*doc), (Strings{"A", "B"}));
    EXPECT_TRUE(doc->Modified) << "B is back, which the file lacks";
    // The saved step moves to the one before the deletion, so redo now leads away from it and undo
    // back to it.
    MarkSaved(*doc);  // saved again, with B
    doc->Redo();
    EXPECT_TRUE(doc->Modified);
    doc->Undo();
    EXPECT_FALSE(doc->Modified) << "back at the step saved";
}

// A change no entry records (a layer's opacity, say) is in no step of the
// history: a move back to the step saved, which the entry would call saved,
// leaves the document modified until it is saved again.
TEST(DocumentStructureTest, AChangeNoEntryRecordsKeepsTheDocumentModifiedThroughTheHistory) {
    struct Case {
        const char* Name;
        bool RedoFirst;  // the change made on the step saved, then redo and undo
    };
    for (const Case c : {Case{"change, then undo", false}, Case{"undo, change, redo, undo", true}}) {
        SCOPED_TRACE(c.Name);
        auto doc = WithLayers({{"A"}, {"B"}}, "A");
        MarkSaved(*doc);
        ASSERT_TRUE(doc->DeleteLayerById(Id('B')));
        // One case changes the opacity a step past the save, the other on the saved step itself;
        // both end with an undo back to that step.
        if (c.RedoFirst) {
            doc->Undo();
            ASSERT_FALSE(doc->Modified) << "back at the step saved";
            doc->Layers[0]->Opacity = 0.5f;
            MarkUnrecordedChange(*doc);
            doc->Redo();
        } else {
            doc->Layers[0]->Opacity = 0.5f;
            MarkUnrecordedChange(*doc);
        }
        doc->Undo();
        EXPECT_EQ(Names(*doc), (Strings{"A", "B"}));
        EXPECT_TRUE(doc->Modified) << "A's opacity is not in the file";
        MarkSaved(*doc);
        // The save took in the opacity, so the same round trip that ended modified now ends
        // unmodified.
        doc->Redo();
        doc->Undo();
        EXPECT_FALSE(doc->Modified) << "saved with the opacity: the step saved reads saved again";
    }
}

TEST(DocumentStructureTest, DeletingTheActiveGroupRemovesItsSubtree) {
    auto doc = WithLayers({{"A"}, {"B", "G"}, {"G", "", Group}, {"D"}}, "G");
    ASSERT_FALSE(doc->Modified);
    EXPECT_TRUE(doc->DeleteLayerById(Id('G')));
    EXPECT_EQ(Names(*doc), (Strings{"A", "D"}));
    EXPECT_EQ(ActiveName(*doc), "D");
    EXPECT_EQ(doc->SavedActiveLayerId, Id('D'));
    EXPECT_TRUE(doc->Modified);
    EXPECT_EQ(doc->History.EntryDescription(0), "Delete Layer: G");

    // The starting state counts as saved though nothing saved it, so undoing the one edit clears
    // Modified. The whole subtree returns at its old places, with G active again.
    doc->Undo();
    EXPECT_EQ(Names(*doc), (Strings{"A", "B(G)", "G", "D"}));
    EXPECT_EQ(ActiveName(*doc), "G");
    EXPECT_FALSE(doc->Modified);
    doc->Redo();
    EXPECT_EQ(Names(*doc), (Strings{"A", "D"}));
    EXPECT_EQ(ActiveName(*doc), "D");
    EXPECT_TRUE(doc->Modified);
}

TEST(DocumentStructureTest, DeletingKeepsAnActiveLayerOutsideTheSubtree) {
    // Deleting B leaves its group in place, empty. A is outside the deleted part, so it stays
    // active.
    auto doc = WithLayers({{"A"}, {"B", "G"}, {"G", "", Group}, {"D"}}, "A");
    EXPECT_TRUE(doc->DeleteLayerById(Id('B')));
    EXPECT_EQ(Names(*doc), (Strings{"A", "G", "D"}));
    EXPECT_EQ(ActiveName(*doc), "A");

    auto single = WithLayers({{"A"}}, "A");
    EXPECT_TRUE(single->DeleteLayerById(Id('A')));
    EXPECT_TRUE(single->Layers.empty());
    EXPECT_FALSE(single->SavedActiveLayerId);
    single->Undo();
    EXPECT_EQ(Names(*single), (Strings{"A"}));

    // An unknown id throws here, while ReparentLayer answers false for one.
    try {
        doc->DeleteLayerById(Id('Z'));
        FAIL();
    } catch (const DurvLayerHierarchyException& e) {
        EXPECT_EQ(e.Kind(), LayerHierarchyErrorKind::LayerNotFound);
    }
}

TEST(DocumentStructureTest, FlattenReplacesEveryLayer) {
    auto doc = WithLayers({{"A"}, {"B", "G"}, {"G", "", Group}}, "B");
    // 31 bytes is one short of the 32 the canvas needs, so the call refuses and records nothing.
    EXPECT_FALSE(doc->FlattenLayers(std::vector<uint8_t>(31), "Flat"));
    EXPECT_EQ(doc->History.EntryCount(), 0);

    EXPECT_TRUE(doc->FlattenLayers(Canvas(*doc), "Flat"));
    ASSERT_EQ(Names(*doc), (Strings{"Flat"}));
    const Layer& flat = *doc->Layers[0];
    EXPECT_EQ(flat.Pixels, Canvas(*doc));
    EXPECT_EQ(flat.Type, LayerType::Raster);
    EXPECT_EQ(ActiveName(*doc), "Flat");
    EXPECT_EQ(doc->History.EntryDescription(0), "Flatten Image");

    doc->Undo();
    EXPECT_EQ(Names(*doc), (Strings{"A", "B(G)", "G"}));
    EXPECT_EQ(ActiveName(*doc), "B");
    doc->Redo();
    EXPECT_EQ(Names(*doc), (Strings{"Flat"}));

    Document empty("e", 4, 2, true);
    empty.Layers.clear();
    EXPECT_FALSE(empty.FlattenLayers(Canvas(empty), "Flat"));
}

TEST(DocumentStructureTest, MergeTable) {
    struct Case {
        const char* Name;
        std::unique_ptr<Document> Doc;
        std::vector<char> Merge;
        Strings After;
        std::string_view Refusal = {};
    };
    // The merged layer takes the place of the lowest one merged: A and C out of A, B, C, D give M,
    // B, D. A repeated id counts once, so A with A is refused, whereas B with the unknown Z is
    // merged and Z is ignored. Siblings keep their parent, and a group may be merged together with
    // its child but not without it.
    Case cases[] = {
        {"two roots", WithLayers({{"A"}, {"B"}, {"C"}, {"D"}}, "D"), {'A', 'C'}, {"M", "B", "D"}},
        {"one id", WithLayers({{"A"}, {"B"}}, "A"), {'A', 'A'}, {}},
        {"unknown ids", WithLayers({{"A"}, {"B"}}, "A"), {'Y', 'Z'}, {}},
        {"unknown and one known", WithLayers({{"A"}, {"B"}}, "A"), {'B', 'Z'}, {"A", "M"}},
        {"siblings in a group",
         WithLayers({{"A"}, {"B", "G"}, {"C", "G"}, {"G", "", Group}, {"D"}}, "A"),
         {'B', 'C'},
         {"A", "M(G)", "G", "D"}},
        {"a whole group", WithLayers({{"A"}, {"B", "G"}, {"G", "", Group}, {"D"}}, "A"), {'B', 'G', 'D'}, {"A", "M"}},
        {"a group without its child",
         WithLayers({{"A"}, {"B", "G"}, {"G", "", Group}, {"D"}}, "A"),
         {'G', 'D'},
         {},
         Document::MergePartOfGroupRefusal},
        {"layers of different parents",
         WithLayers({{"A"}, {"B", "G"}, {"G", "", Group}, {"D"}}, "A"),
         {'B', 'D'},
         {},
         Document::MergeAcrossGroupsRefusal},
    };
    // By reference, since a Case owns its document and cannot be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Document& doc = *c.Doc;
        const Strings before = Names(doc);
        std::vector<uint64_t> ids;
        for (char name : c.Merge) ids.push_back(Id(name));
        const Document::MergeResult result = doc.MergeLayers(ids, Canvas(doc), "M");
        const bool merged = result.Merged;
        EXPECT_EQ(merged, !c.After.empty());
        // Some refusals carry no text: a single id or a set of unknown ids leaves Refusal empty,
        // while the two group rules fill it.
        EXPECT_EQ(result.Refusal, c.Refusal);
        if (!merged) {
            EXPECT_EQ(Names(doc), before);
            EXPECT_EQ(doc.History.EntryCount(), 0);
            continue;
        }
        EXPECT_EQ(Names(doc), c.After);
        EXPECT_EQ(ActiveName(doc), "M");
        EXPECT_NO_THROW(doc.ValidateLayerHierarchy());
        EXPECT_EQ(doc.History.EntryDescription(0), "Merge Visible");
        EXPECT_GT(doc.History.TotalBytes(), 0);
        doc.Undo();
        EXPECT_EQ(Names(doc), before);
        doc.Redo();
        EXPECT_EQ(Names(doc), c.After);
        EXPECT_EQ(ActiveName(doc), "M");
    }

    auto doc = WithLayers({{"A"}, {"B"}}, "A");
    const std::vector<uint64_t> both{Id('A'), Id('B')};
    EXPECT_FALSE(doc->MergeLayers(both, std::vector<uint8_t>(4), "M"));
}

TEST(DocumentStructureTest, ReparentMovesTheSubtreeToTheTopOfItsNewParent) {
    auto doc = WithLayers({{"A"}, {"G", "", Group}, {"D"}}, "D");
    // D stood above G and goes to the top of its children, which is just below G in the list. A
    // second call finds it there already and changes nothing.
    EXPECT_TRUE(doc->ReparentLayer(Id('D'), Id('G'), "Move Into Group: G"));
    EXPECT_EQ(Names(*doc), (Strings{"A", "D(G)", "G"}));
    EXPECT_EQ(ActiveName(*doc), "D");
    EXPECT_EQ(doc->History.EntryDescription(0), "Move Into Group: G");
    EXPECT_FALSE(doc->ReparentLayer(Id('D'), Id('G'), "again"));

    // Refusals: unknown layer or parent, a non-group, itself, its own subtree.
    EXPECT_FALSE(doc->ReparentLayer(Id('Z'), Id('G'), "x"));
    EXPECT_FALSE(doc->ReparentLayer(Id('A'), Id('Z'), "x"));
    EXPECT_FALSE(doc->ReparentLayer(Id('G'), Id('A'), "x"));
    EXPECT_FALSE(doc->ReparentLayer(Id('G'), Id('G'), "x"));
    // Still the one entry of the first move: none of the refused calls added any.
    EXPECT_EQ(doc->History.EntryCount(), 1);

    // The group with D moves under a new group H, D's subtree with it.
    auto nested = WithLayers({{"A"}, {"D", "G"}, {"G", "", Group}, {"H", "", Group}}, "A");
    // D lies inside G, so this would close a loop. The move under H changes G's parent alone, as
    // the subtree already stands just below H, and the loop is still refused afterwards.
    EXPECT_FALSE(nested->ReparentLayer(Id('G'), Id('D'), "x"));
    EXPECT_TRUE(nested->ReparentLayer(Id('G'), Id('H'), "Move Into Group: H"));
    EXPECT_EQ(Names(*nested), (Strings{"A", "D(G)", "G(H)", "H"}));
    EXPECT_FALSE(nested->ReparentLayer(Id('G'), Id('D'), "x"));

    // Out to the top of the root level; the topmost root subtree stays.
    EXPECT_TRUE(doc->ReparentLayer(Id('D'), std::nullopt, "Move to Top Level: D"));
    EXPECT_EQ(Names(*doc), (Strings{"A", "G", "D"}));
    EXPECT_FALSE(doc->ReparentLayer(Id('D'), std::nullopt, "again"));
    doc->Undo();
    EXPECT_EQ(Names(*doc), (Strings{"A", "D(G)", "G"}));
    doc->Undo();
    EXPECT_EQ(Names(*doc), (Strings{"A", "G", "D"}));

    // A layer that is its own parent makes the hierarchy invalid, which throws instead of
    // returning false as the refusals above do.
    auto broken = WithLayers({{"A", "A"}}, "A");
    EXPECT_THROW(broken->ReparentLayer(Id('A'), std::nullopt, "x"), DurvLayerHierarchyException);
}

TEST(DocumentStructureTest, VisibilityToggles) {
    auto doc = WithLayers({{"A"}, {"B"}}, "A");
    // A value already set and an index past the end are both quiet no-ops: no entry, and the
    // document stays unmodified.
    doc->SetLayerVisible(0, true);
    doc->SetLayerVisible(5, false);
    EXPECT_EQ(doc->History.EntryCount(), 0);
    EXPECT_FALSE(doc->Modified);

    doc->SetLayerVisible(1, false);
    EXPECT_FALSE(doc->Layers[1]->Visible);
    EXPECT_TRUE(doc->Modified);
    EXPECT_EQ(doc->History.EntryDescription(0), "Toggle Visibility: B");
    doc->Undo();
    EXPECT_TRUE(doc->Layers[1]->Visible);
    doc->Redo();
    EXPECT_FALSE(doc->Layers[1]->Visible);
}

// Moves the history does not record (the engine's reorder, say) must not
// send older entries to the layer that took the recorded place.
TEST(DocumentStructureTest, EntriesFollowTheirLayersThroughUnrecordedMoves) {
    auto doc = WithLayers({{"A"}, {"B"}, {"C"}}, "A");
    doc->SetLayerVisible(1, false);
    // The entry was recorded while B stood at 1; after the swap C stands there. Finding the layer
    // by place would leave B hidden on undo and hide C on redo.
    std::swap(doc->Layers[1], doc->Layers[2]);
    doc->Undo();
    EXPECT_TRUE(doc->GetLayerById(Id('B'))->Visible);
    EXPECT_TRUE(doc->GetLayerById(Id('C'))->Visible);
    doc->Redo();
    EXPECT_FALSE(doc->GetLayerById(Id('B'))->Visible);
    EXPECT_TRUE(doc->GetLayerById(Id('C'))->Visible);

    auto deleted = WithLayers({{"A"}, {"B"}, {"C"}}, "A");
    EXPECT_TRUE(deleted->DeleteLayerById(Id('A')));
    deleted->Undo();
    EXPECT_EQ(Names(*deleted), (Strings{"A", "B", "C"}));
    // The list goes from A, B, C to B, C, A. Redo must still delete A, now at 2; deleting at its
    // old place 0 would leave C, A.
    std::rotate(deleted->Layers.begin(), deleted->Layers.begin() + 1, deleted->Layers.end());
    deleted->Redo();
    EXPECT_EQ(Names(*deleted), (Strings{"B", "C"}));
}

TEST(DocumentArtboardsTest, AddingRefusesEmptyBoundsBeforeAnythingChanges) {
    Document doc("d", 4, 2, true);
    struct Case {
        uint32_t Width;
        uint32_t Height;
        const char* Param;
    };
    // 0x80000000 is 2147483648, one more than a signed 32-bit width can hold, and is refused like
    // a zero.
    for (const Case& c : {Case{0, 5, "width"}, Case{5, 0, "height"}, Case{0x80000000u, 5, "width"}}) {
        try {
            doc.AddArtboard("X", 0, 0, c.Width, c.Height);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.Param;
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_STREQ(e.what(), "Artboard bounds must be positive.");
            EXPECT_EQ(e.ParamName(), c.Param);
        }
    }
    EXPECT_EQ(doc.Artboards.size(), 1u);
    EXPECT_EQ(doc.History.EntryCount(), 0);
    EXPECT_FALSE(doc.Modified);

    const Guid id = doc.AddArtboard("Cover", -5, 7, 30, 40);
    ASSERT_EQ(doc.Artboards.size(), 2u);
    const Artboard& added = doc.Artboards[1];
    EXPECT_EQ(added.Id, id);
    EXPECT_EQ(added.Name, "Cover");
    EXPECT_EQ(added.X, -5);
    EXPECT_EQ(added.Height, 40);
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(doc.History.EntryDescription(0), "Add Artboard: Cover");
    doc.Undo();
    EXPECT_EQ(doc.Artboards.size(), 1u);
    doc.Redo();
    ASSERT_EQ(doc.Artboards.size(), 2u);
    EXPECT_EQ(doc.Artboards[1].Id, id);
}

TEST(DocumentArtboardsTest, RemovingRetargetsItsLayers) {
    Document doc("d", 4, 2, true);
    const Guid defaultId = doc.Artboards[0].Id;
    EXPECT_FALSE(doc.RemoveArtboard(defaultId, std::nullopt));

    const Guid x = doc.AddArtboard("X", 0, 0, 10, 10);
    const Guid y = doc.AddArtboard("Y", 0, 0, 10, 10);
    doc.AddLayerInternal("on X", 0);
    doc.Layers.back()->ArtboardId = x;
    const uint64_t onX = doc.Layers.back()->Id;
    const int32_t entries = doc.History.EntryCount();

    // Refused in turn: an unknown artboard, a target equal to the one removed, and an unknown
    // target.
    EXPECT_FALSE(doc.RemoveArtboard(Guid::NewGuid(), std::nullopt));
    EXPECT_FALSE(doc.RemoveArtboard(x, x));
    EXPECT_FALSE(doc.RemoveArtboard(x, Guid::NewGuid()));
    EXPECT_EQ(doc.History.EntryCount(), entries);

    // Onto the default artboard: the layers carry no artboard id.
    EXPECT_TRUE(doc.RemoveArtboard(x, defaultId));
    EXPECT_EQ(doc.Artboards.size(), 2u);
    EXPECT_FALSE(doc.GetLayerById(onX)->ArtboardId);
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Remove Artboard: X");
    doc.Undo();
    ASSERT_EQ(doc.Artboards.size(), 3u);
    // X returns to its old place between the default artboard and Y, and its layer points to it
    // again.
    EXPECT_EQ(doc.Artboards[1].Id, x);
    EXPECT_EQ(doc.GetLayerById(onX)->ArtboardId, x);
    doc.Redo();
    EXPECT_FALSE(doc.GetLayerById(onX)->ArtboardId);
    // Puts X back so that the next removal can move the same layer to Y instead.
    doc.Undo();

    EXPECT_TRUE(doc.RemoveArtboard(x, y));
    EXPECT_EQ(doc.GetLayerById(onX)->ArtboardId, y);
    EXPECT_NO_THROW(doc.ValidateArtboards());

    // A broken artboard list is reported, not repaired.
    doc.Artboards[0].Width = 0;
    EXPECT_THROW(doc.RemoveArtboard(y, std::nullopt), InvalidOperationError);
}

}  // namespace
}  // namespace zamo
