#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

struct Fixture {
    Engine E{"Untitled", 8, 8, false};
    Document& Doc() { return EngineTestAccess::Doc(E); }
    std::string Top() { return Doc().History.EntryDescription(Doc().History.Current()).value_or(""); }
    std::vector<uint64_t> Order() { return E.LayerList().GetAllLayerIds(); }
};

// Each edit is one entry named as the layers panel shows it, and undo and
// redo find their layers by id after an unrecorded move.
TEST(EngineRecordedEditsTest, DuplicateRenameAndArrangeAreOneEntryEachByLayerId) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const int32_t entries = f.Doc().History.EntryCount();

    const uint64_t copy = f.E.LayerList().DuplicateLayerUndoable(a);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(f.Top(), "Duplicate Layer: A copy");
    EXPECT_TRUE(f.E.LayerList().RenameLayer(b, "Sky"));
    EXPECT_EQ(f.Top(), "Rename Layer: Sky");
    EXPECT_FALSE(f.E.LayerList().RenameLayer(b, "Sky"));
    EXPECT_FALSE(f.E.LayerList().RenameLayer(b, ""));
    EXPECT_FALSE(f.E.LayerList().RenameLayer(987654321, "X"));
    const std::vector<uint64_t> before = f.Order();
    const std::vector<uint64_t> topFirst{a, b, copy, before[0]};
    EXPECT_TRUE(f.E.LayerList().ArrangeLayers(topFirst, "Move Layer: A"));
    EXPECT_EQ(f.Top(), "Move Layer: A");
    EXPECT_EQ(f.Order(), (std::vector<uint64_t>{before[0], copy, b, a}));
    EXPECT_FALSE(f.E.LayerList().ArrangeLayers(topFirst, "Move Layer: A"));
    EXPECT_EQ(f.Doc().History.EntryCount(), entries + 3);

    f.E.History().Undo();
    EXPECT_EQ(f.Order(), before);
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().GetLayerById(b)->Name, "B");
    // An unrecorded move of the copy's source: redo still puts the copy
    // back directly above it.
    f.E.History().Undo();
    EXPECT_FALSE(f.Doc().GetLayerById(copy));
    ASSERT_TRUE(f.E.LayerList().MoveLayer(a, 2));
    f.E.History().Redo();
    EXPECT_EQ(f.Doc().LayerIndexById(copy), f.Doc().LayerIndexById(a) + 1);
}

TEST(EngineRecordedEditsTest, VisibilityGuidesAndVectorCutRecordOnlyRealChanges) {
    Fixture f;
    const uint64_t a = f.E.LayerList().AddLayer("A");
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const int32_t entries = f.Doc().History.EntryCount();
    const std::pair<uint64_t, bool> changes[] = {{a, false}, {b, true}, {987654321, false}};
    EXPECT_EQ(f.E.LayerList().SetLayersVisibility(changes, "Layer Solo: B"), 1);
    EXPECT_EQ(f.Top(), "Layer Solo: B");
    EXPECT_EQ(f.E.LayerList().SetLayersVisibility(changes, "Layer Solo: B"), 0);
    EXPECT_EQ(f.Doc().History.EntryCount(), entries + 1);
    f.E.History().Undo();
    EXPECT_TRUE(f.Doc().GetLayerById(a)->Visible);

    const std::vector<DocumentGuide> none;
    const std::vector<DocumentGuide> one{{3, GuideDirection::Horizontal}};
    EXPECT_FALSE(f.E.DocumentRecords().CommitGuideChange(one, one, "Add Guide"));
    f.Doc().Modified = false;
    EXPECT_TRUE(f.E.DocumentRecords().CommitGuideChange(none, one, "Add Guide"));
    EXPECT_TRUE(f.Doc().Modified);
    ASSERT_TRUE(f.Doc().Guides);
    EXPECT_EQ(f.Doc().Guides->Guides, one);
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().Guides->Guides, none);

    EXPECT_FALSE(f.E.Vectors().CutVectorLayerContents(a));
    const uint64_t shapes = f.E.LayerList().AddVectorLayer("V");
    EXPECT_TRUE(f.E.Vectors().CutVectorLayerContents(shapes));
    EXPECT_EQ(f.Top(), "Cut");
}

}  // namespace
}  // namespace zamo
