/*
 * Exercises layer-list editing on a small in-memory engine: adding, duplicating, moving,
 * reparenting, linking, deleting and activating layers. Each test builds a fresh fixture, edits
 * through the engine's layer list, then reads the result back from the document, the undo history,
 * the rendering generations and the recorded events. Layers live in one flat list in which a group
 * comes after its children, so the expected name orders also encode the hierarchy. Adds, deletes,
 * reparenting and linking leave history entries, while moves and duplicates change the list
 * without one, and several tests depend on that difference.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/DurvLayerHierarchyException.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"

namespace zamo {
namespace {

// Member order matters: Events is initialised from E, so E has to be declared first. A new fixture
// holds one layer named "Background" and an empty history, which is why tests can use absolute
// entry indices such as 0 and 3.
struct Fixture {
    Engine E{"Untitled", 8, 8, false};
    std::shared_ptr<RecordingEvents> Events = Listen(E);

    Document& Doc() { return EngineTestAccess::Doc(E); }
    // Reads whatever layer is at index 0, so it gives the original layer's id only while nothing
    // has been moved below it.
    uint64_t Background() { return Doc().Layers[0]->Id; }
    int32_t Entries() { return Doc().History.EntryCount(); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const LayerInfo& info : E.LayerList().LayerInfos()) names.push_back(info.Name);
        return names;
    }
    // After every list edit the mirror has one entry per layer, holding its pixels.
    void ExpectMirrorAligned() {
        // The tile mirror is brought up to date on request, so it has to be synced before it is
        // compared with the document.
        E.Rendering().SyncTileLayers();
        // A fatal assertion here leaves this helper but not the calling test. It keeps the loop
        // from indexing a mirror of a different length.
        ASSERT_EQ(E.Rendering().GetTileMirror().EntryCount(), Doc().Layers.size());
        for (size_t i = 0; i < Doc().Layers.size(); ++i) {
            const TiledLayer* tiles = E.Rendering().TileMirrorAt(static_cast<int32_t>(i));
            // A text layer still takes up a mirror slot, but the slot has no tiles. Raster, vector
            // and group layers must all have tiles equal to their dense pixels.
            if (Doc().Layers[i]->Type == LayerType::Text)
                EXPECT_EQ(tiles, nullptr) << i;
            else
                EXPECT_TRUE(tiles && EngineRendering::TileMatchesDense(*tiles, *Doc().Layers[i])) << i;
        }
    }
};

TEST(EngineLayersTest, AddingLayers) {
    Fixture f;
    const uint64_t topology = f.E.Rendering().TopologyGeneration();
    const uint64_t sky = f.E.LayerList().AddLayer("Sky");
    const uint64_t shapes = f.E.LayerList().AddVectorLayer("Shapes");
    const uint64_t text = f.E.LayerList().AddTextLayer("Title");
    const uint64_t group = f.E.LayerList().AddGroup("Group 1");
    // Each new layer becomes active and lands after the earlier ones, so list order equals
    // creation order here.
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Background", "Sky", "Shapes", "Title", "Group 1"}));
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), group);
    EXPECT_EQ(f.E.LayerList().GetAllLayerIds(), (std::vector<uint64_t>{f.Background(), sky, shapes, text, group}));
    EXPECT_EQ(f.E.LayerList().LayerInfos()[2].Kind, LayerType::Vector);
    EXPECT_EQ(f.E.LayerList().LayerInfos()[3].Kind, LayerType::Text);
    EXPECT_EQ(f.E.LayerList().LayerInfos()[4].Kind, LayerType::Group);
    // Entry 0 is the oldest. The four adds fill entries 0 to 3, so entry 3 belongs to the group.
    EXPECT_EQ(f.Doc().History.EntryDescription(0), "Add Layer: Sky");
    EXPECT_EQ(f.Doc().History.EntryDescription(3), "Add Group: Group 1");
    // Each of the four adds raises the topology generation by exactly one, whatever the layer
    // kind.
    EXPECT_EQ(f.E.Rendering().TopologyGeneration(), topology + 4);
    // Only a raster layer is announced.
    ASSERT_EQ(f.Events->Seen.size(), 1u);
    EXPECT_EQ(f.Events->Seen[0], (std::pair<std::string, std::string>{
                                     "layer_added", "{\"id\":" + std::to_string(sky) + ",\"name\":\"Sky\"}"}));
    f.ExpectMirrorAligned();
}

TEST(EngineLayersTest, AThrowingSubscriberDoesNotStopTheEdit) {
    Fixture f;
    f.Events->Throw = true;
    const uint64_t id = f.E.LayerList().AddLayer("Sky");
    // The event double notes the event and then throws. The layer must be active and its history
    // entry present all the same, so a subscriber's exception may not escape AddLayer or cut it
    // short.
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), id);
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Events->Names(), std::vector<std::string>{"layer_added"});
}

TEST(EngineLayersTest, AFlatImageBecomesNativeWithItsSecondRasterLayer) {
    Fixture f;
    // Set directly on the document to imitate one opened from a flat image. Background is its
    // first raster layer; the vector and text layers added next do not count towards the second.
    f.Doc().SourceFormat = DocumentFormatKind::Raster;
    f.E.LayerList().AddVectorLayer("v");
    f.E.LayerList().AddTextLayer("t");
    EXPECT_EQ(f.Doc().SourceFormat, DocumentFormatKind::Raster);
    EXPECT_TRUE(f.Events->Seen.empty());
    f.E.LayerList().AddLayer("Sky");
    EXPECT_EQ(f.Doc().SourceFormat, DocumentFormatKind::Zamo);
    ASSERT_EQ(f.Events->Seen.size(), 2u);
    // The promotion is announced before the layer that caused it, yet its count already includes
    // that layer: Background, v, t and Sky make 4.
    EXPECT_EQ(f.Events->Seen[0], (std::pair<std::string, std::string>{"document_promoted",
                                                                      R"({"from":"Raster","to":"Zamo","layers":4})"}));
    EXPECT_EQ(f.Events->Seen[1].first, "layer_added");
}

TEST(EngineLayersTest, DuplicatingALayer) {
    Fixture f;
    const uint64_t sky = f.E.LayerList().AddLayer("Sky");
    f.E.LayerList().AddLayer("Clouds");
    const int32_t entries = f.Entries();
    f.E.LayerList().DuplicateLayer(sky);
    // The copy goes directly after its source, not at the end of the list, and becomes the active
    // layer.
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Background", "Sky", "Sky copy", "Clouds"}));
    const uint64_t copy = f.E.LayerList().ActiveLayerId();
    EXPECT_EQ(f.Doc().Layers[2]->Id, copy);
    EXPECT_NE(copy, sky);
    // Duplication marks the document as modified but records no history entry, so it can't be
    // undone by itself.
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_TRUE(f.Doc().Modified);
    f.ExpectMirrorAligned();

    // A group is copied with its layers, the copies within the copied group
    // and the group with the source's parent.
    const uint64_t group = f.E.LayerList().AddGroup("G");
    ASSERT_TRUE(f.E.LayerList().ReparentLayer(sky, true, group));
    f.E.LayerList().DuplicateLayer(group);
    // Reparenting moved Sky to just before G. The duplicate is then a whole block placed after G:
    // child copy at index 5, group copy at index 6. The " copy" suffix goes to the duplicated root
    // alone; the child keeps its name.
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Background", "Sky copy", "Clouds", "Sky", "G", "Sky", "G copy"}));
    const Layer& groupCopy = *f.Doc().Layers.back();
    EXPECT_EQ(groupCopy.Id, f.E.LayerList().ActiveLayerId());
    EXPECT_EQ(groupCopy.ParentId, std::nullopt);
    // The copied child must point to the copied group, not to the source group, while the original
    // child keeps its old parent.
    EXPECT_EQ(f.Doc().Layers[5]->ParentId, groupCopy.Id);
    EXPECT_NE(f.Doc().Layers[5]->Id, sky);
    EXPECT_EQ(f.Doc().Layers[5]->Pixels, f.Doc().GetLayerById(sky)->Pixels);
    EXPECT_EQ(f.Doc().GetLayerById(sky)->ParentId, group);
    EXPECT_NO_THROW(f.Doc().ValidateLayerHierarchy());
    f.ExpectMirrorAligned();

    const size_t count = f.Doc().Layers.size();
    // An unknown id is ignored without an exception, unlike in DeleteLayer.
    f.E.LayerList().DuplicateLayer(987654321);
    EXPECT_EQ(f.Doc().Layers.size(), count);
}

TEST(EngineLayersTest, MovingLayers) {
    struct Case {
        int32_t From;
        int32_t Target;
        bool Moved;
        std::vector<std::string> Order;
    };
    // Target is the index the layer ends up at once it has been taken out. Moving A from 1 to 3
    // first leaves Background, B, C, then inserts A at 3, the end. With four layers the valid
    // targets are 0 to 3, so 4 and -1 are refused, as is the layer's current index.
    for (const Case& c :
         {Case{1, 1, false, {"Background", "A", "B", "C"}}, Case{1, 4, false, {"Background", "A", "B", "C"}},
          Case{1, -1, false, {"Background", "A", "B", "C"}}, Case{3, 0, true, {"C", "Background", "A", "B"}},
          Case{1, 3, true, {"Background", "B", "C", "A"}}, Case{2, 1, true, {"Background", "B", "A", "C"}}}) {
        Fixture f;
        f.E.LayerList().AddLayer("A");
        f.E.LayerList().AddLayer("B");
        f.E.LayerList().AddLayer("C");
        const uint64_t id = f.Doc().Layers[static_cast<size_t>(c.From)]->Id;
        const uint64_t active = f.E.LayerList().ActiveLayerId();
        const uint64_t topology = f.E.Rendering().TopologyGeneration();
        const int32_t entries = f.Entries();
        EXPECT_EQ(f.E.LayerList().MoveLayer(id, c.Target), c.Moved) << c.From << "->" << c.Target;
        EXPECT_EQ(f.Names(), c.Order) << c.From << "->" << c.Target;
        // A refused move must leave the topology generation alone; an accepted one raises it once.
        EXPECT_EQ(f.E.Rendering().TopologyGeneration(), topology + (c.Moved ? 1 : 0));
        EXPECT_EQ(f.E.LayerList().ActiveLayerId(), active);
        EXPECT_EQ(f.Entries(), entries);
        f.ExpectMirrorAligned();
    }
    Fixture f;
    EXPECT_FALSE(f.E.LayerList().MoveLayer(424242, 0));
}

// A group moves with its children; a move that would split a group is refused.
TEST(EngineLayersTest, MovingAGroupMovesItsSubtree) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const uint64_t group = f.E.LayerList().AddGroup("G");
    ASSERT_TRUE(f.E.LayerList().ReparentLayer(a, true, group));
    ASSERT_TRUE(f.E.LayerList().ReparentLayer(b, true, group));
    ASSERT_EQ(f.Names(), (std::vector<std::string>{"Background", "A", "B", "G"}));

    // Target 0 places the whole block at the start, so G itself finishes at index 2, behind its
    // children A and B.
    EXPECT_TRUE(f.E.LayerList().MoveLayer(group, 0));
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"A", "B", "G", "Background"}));
    EXPECT_NO_THROW(f.Doc().ValidateLayerHierarchy());
    f.ExpectMirrorAligned();

    // Here the target is the group's own final index: from A, B, G, Background the block shifts up
    // by one and G lands at 3.
    EXPECT_TRUE(f.E.LayerList().MoveLayer(group, 3));
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Background", "A", "B", "G"}));
    // Targets inside the group's own subtree, and a child pulled out of its
    // group, are refused.
    EXPECT_FALSE(f.E.LayerList().MoveLayer(group, 1));
    EXPECT_FALSE(f.E.LayerList().MoveLayer(a, 0));
    // Background taken out and reinserted at 2 would give A, B, Background, G, putting an outsider
    // between the group's child and the group.
    EXPECT_FALSE(f.E.LayerList().MoveLayer(f.Background(), 2));
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Background", "A", "B", "G"}));
    // Within the group a child may move.
    EXPECT_TRUE(f.E.LayerList().MoveLayer(a, 2));
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Background", "B", "A", "G"}));
}

TEST(EngineLayersTest, Reparenting) {
    Fixture f;
    const uint64_t outer = f.E.LayerList().AddGroup("Outer");
    const uint64_t inner = f.E.LayerList().AddGroup("Inner");
    ASSERT_TRUE(f.E.LayerList().ReparentLayer(inner, true, outer));
    EXPECT_EQ(f.Doc().History.EntryDescription(f.Entries() - 1), "Move Into Group: Outer");
    // Inner was created after Outer at index 2. Joining the group moves it to index 1, since
    // children precede their group.
    EXPECT_EQ(f.Doc().Layers[1]->ParentId, outer);

    // Into its own descendant: refused, nothing recorded.
    const int32_t entries = f.Entries();
    const uint64_t topology = f.E.Rendering().TopologyGeneration();
    // Three refusals: a parent inside the layer's own subtree, which would form a cycle, an
    // unknown parent, and an unknown layer. None may touch the history or the topology generation.
    EXPECT_FALSE(f.E.LayerList().ReparentLayer(outer, true, inner));
    EXPECT_FALSE(f.E.LayerList().ReparentLayer(outer, true, 5555));
    EXPECT_FALSE(f.E.LayerList().ReparentLayer(5555, false, 0));
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_EQ(f.E.Rendering().TopologyGeneration(), topology);

    // With false as the second argument the layer goes to the top level. It also leaves the
    // group's block, landing after Outer.
    EXPECT_TRUE(f.E.LayerList().ReparentLayer(inner, false, 0));
    EXPECT_EQ(f.Doc().History.EntryDescription(f.Entries() - 1), "Move to Top Level: Inner");
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Background", "Outer", "Inner"}));
    f.ExpectMirrorAligned();
}

TEST(EngineLayersTest, LinkingMergesLinkGroups) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const uint64_t c = f.E.LayerList().AddLayer("C");
    const int32_t entries = f.Entries();
    const std::vector<uint64_t> single{a};
    // A link needs at least two layers; a single one is refused and leaves no entry.
    EXPECT_FALSE(f.E.LayerList().LinkLayers(single));
    EXPECT_EQ(f.Entries(), entries);

    const std::vector<uint64_t> bc{b, c};
    ASSERT_TRUE(f.E.LayerList().LinkLayers(bc));
    const std::vector<uint64_t> ab{a, b};
    const uint64_t propertyOfC = f.E.Rendering().LayerPropertyGeneration(c);
    // The request names a and b, but b is already linked to c, so c must end up in the same link
    // group as a.
    ASSERT_TRUE(f.E.LayerList().LinkLayers(ab));
    const Layer& la = *f.Doc().GetLayerById(a);
    ASSERT_TRUE(la.LinkGroupId.has_value());
    EXPECT_EQ(f.Doc().GetLayerById(b)->LinkGroupId, la.LinkGroupId);
    EXPECT_EQ(f.Doc().GetLayerById(c)->LinkGroupId, la.LinkGroupId);
    // c was not in the request, yet its link group is rewritten by the merge, so its property
    // generation must rise too.
    EXPECT_EQ(f.E.Rendering().LayerPropertyGeneration(c), propertyOfC + 1);
    EXPECT_EQ(f.Doc().History.EntryDescription(f.Entries() - 1), "Link Layers");
    // The result leaves out the layer asked about: three linked layers give two siblings.
    EXPECT_EQ(f.E.LayerList().LinkedMoveSiblingsOf(a).size(), 2u);
    EXPECT_TRUE(f.E.LayerList().LinkedMoveSiblingsOf(f.Background()).empty());
    EXPECT_TRUE(f.E.LayerList().LinkedMoveSiblingsOf(777).empty());
    // A position-locked layer stays linked but is dropped from the siblings that move along,
    // leaving b alone.
    f.Doc().GetLayerByIdMut(c)->LockFlags = LayerLockFlags::Position;
    ASSERT_EQ(f.E.LayerList().LinkedMoveSiblingsOf(a).size(), 1u);
    EXPECT_EQ(f.E.LayerList().LinkedMoveSiblingsOf(a)[0]->Id, b);
}

TEST(EngineLayersTest, Unlinking) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const std::vector<uint64_t> ab{a, b};
    const std::vector<uint64_t> justA{a};
    const int32_t entries = f.Entries();
    // Unlinking layers that have no link is refused and adds no entry.
    EXPECT_FALSE(f.E.LayerList().UnlinkLayers(justA));
    EXPECT_EQ(f.Entries(), entries);

    f.E.LayerList().LinkLayers(ab);
    EXPECT_TRUE(f.E.LayerList().UnlinkLayers(justA));
    EXPECT_FALSE(f.Doc().GetLayerById(a)->LinkGroupId);
    // Only a was named, but b would be left as the sole member of the link group, so its link is
    // cleared as well.
    EXPECT_FALSE(f.Doc().GetLayerById(b)->LinkGroupId);
    EXPECT_EQ(f.Doc().History.EntryDescription(f.Entries() - 1), "Unlink Layers");
}

// Link entries follow their layers by id, whatever moved unrecorded since.
TEST(EngineLayersTest, LinkUndoFollowsTheLayersById) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const uint64_t c = f.E.LayerList().AddLayer("C");
    const std::vector<uint64_t> ab{a, b};
    f.E.LayerList().LinkLayers(ab);
    // Linking happened with A at 1 and B at 2. This move and the duplication give Background, C,
    // A, A copy, B, so an entry that stored indices would now hit C and A. Neither edit is
    // recorded, so the next undo still reverts the link.
    ASSERT_TRUE(f.E.LayerList().MoveLayer(c, 1));
    f.E.LayerList().DuplicateLayer(a);

    f.E.History().Undo();
    EXPECT_FALSE(f.Doc().GetLayerById(a)->LinkGroupId);
    EXPECT_FALSE(f.Doc().GetLayerById(b)->LinkGroupId);
    EXPECT_FALSE(f.Doc().GetLayerById(c)->LinkGroupId);
    f.E.History().Redo();
    EXPECT_TRUE(f.Doc().GetLayerById(a)->LinkGroupId);
    EXPECT_FALSE(f.Doc().GetLayerById(c)->LinkGroupId);
}

TEST(EngineLayersTest, Deleting) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t group = f.E.LayerList().AddGroup("G");
    ASSERT_TRUE(f.E.LayerList().ReparentLayer(a, true, group));
    f.E.Rendering().SyncTileLayers();
    // Raises the child's property generation above zero, so that the zero expected after the
    // deletion shows the counter was dropped.
    f.E.Rendering().BumpLayerPropertyGeneration(a);
    f.Events->Seen.clear();

    // Deleting a group removes its children too, but gives one history entry and one event, both
    // for the group.
    f.E.LayerList().DeleteLayer(group);
    EXPECT_EQ(f.Names(), std::vector<std::string>{"Background"});
    EXPECT_EQ(f.E.Rendering().LayerContentGeneration(a), 0u);
    EXPECT_EQ(f.E.Rendering().LayerPropertyGeneration(a), 0u);
    EXPECT_EQ(f.Doc().History.EntryDescription(f.Entries() - 1), "Delete Layer: G");
    ASSERT_EQ(f.Events->Seen.size(), 1u);
    EXPECT_EQ(f.Events->Seen[0],
              (std::pair<std::string, std::string>{"layer_deleted", "{\"id\":" + std::to_string(group) + "}"}));
    f.ExpectMirrorAligned();

    try {
        // An unknown id must throw before any event goes out. FAIL returns from the test when
        // nothing is thrown, so it is not swallowed by the catch below.
        f.E.LayerList().DeleteLayer(31337);
        FAIL() << "no error";
    } catch (const DurvLayerHierarchyException& e) {
        EXPECT_EQ(e.Kind(), LayerHierarchyErrorKind::LayerNotFound);
    }
    EXPECT_EQ(f.Events->Seen.size(), 1u);
}

TEST(EngineLayersTest, ActivatingLayers) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    f.E.LayerList().SetActiveLayer(f.Background());
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), f.Background());
    // An unknown id is ignored and the previous active layer stays.
    f.E.LayerList().SetActiveLayer(4040);
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), f.Background());
    f.E.LayerList().SetActiveLayer(a);
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), a);
}

// A queued stroke is always older than the entry an operation records.
TEST(EngineLayersTest, RecordingOperationsCommitQueuedStrokesFirst) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    struct Step {
        const char* Label;
        std::function<void()> Run;
    };
    const std::vector<uint64_t> ab{a, b};
    // Filled in by the first step and read by the last. The lambdas capture by reference, so the
    // deletion sees the id assigned at run time.
    uint64_t c = 0;
    // The steps share one fixture and build on each other: linking precedes unlinking, and the
    // reparenting step relies on the group just added still being the active layer.
    for (const Step& step :
         {Step{"Add Layer: C", [&] { c = f.E.LayerList().AddLayer("C"); }},
          Step{"Link Layers", [&] { f.E.LayerList().LinkLayers(ab); }},
          Step{"Unlink Layers", [&] { f.E.LayerList().UnlinkLayers(ab); }},
          Step{"Add Group: G", [&] { f.E.LayerList().AddGroup("G"); }},
          Step{"Move Into Group: G", [&] { f.E.LayerList().ReparentLayer(a, true, f.E.LayerList().ActiveLayerId()); }},
          Step{"Delete Layer: C", [&] { f.E.LayerList().DeleteLayer(c); }}}) {
        // The stroke goes to b, which no step deletes. It is still queued when the step runs, so
        // the step itself has to commit it, giving the stroke at n - 2 and the operation at n - 1.
        QueueOnePixelStroke(f.E, b);
        step.Run();
        const int32_t n = f.Entries();
        EXPECT_EQ(f.Doc().History.EntryDescription(n - 2), "Brush Stroke (Round)") << step.Label;
        EXPECT_EQ(f.Doc().History.EntryDescription(n - 1), step.Label);
    }
}

}  // namespace
}  // namespace zamo
