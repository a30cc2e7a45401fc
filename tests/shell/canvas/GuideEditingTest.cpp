/*
 * Covers guide editing from pointer to document: snapping a dragged position, finding the guide
 * under the pointer, and adding, moving and removing guides with undo. Snapping and hit testing
 * are pure functions whose reach is fixed in screen pixels and so shrinks in document pixels as
 * the zoom grows. The edit functions work through an EngineService, and the last test runs them as
 * one sequence in which each step starts from the guides the previous one left.
 */
#include "shell/canvas/GuideEditing.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using namespace GuideEditing;

// A vertical guide's position is an x coordinate, a horizontal guide's a y coordinate.
constexpr DocumentGuide V(double p) { return {p, GuideDirection::Vertical}; }
constexpr DocumentGuide H(double p) { return {p, GuideDirection::Horizontal}; }

struct SnapCase {
    double position;
    double scale;
    // 0 means there is no grid to snap to.
    double grid;
    bool enabled;
    double expected;
};

// The document is 1000 long, so the fixed targets are 0, 500 and 1000. The reach is 8 screen
// pixels: at scale 1, 495 is 5 away from the centre and snaps, but at scale 2 the reach is 4 and
// it stays, while 497 is 3 away and snaps.
TEST(GuideEditingTest, SnapsToEdgesAndCentreFirstThenToANearerGridLine) {
    const SnapCase cases[] = {
        {495, 1, 0, true, 500},                                // centre
        {509, 1, 0, true, 509},                                // 9 away from everything: unchanged
        {130, 1, 64, true, 128},                               // grid
        {4, 1, 64, true, 0},                                   // the edge comes first and is as near
        {996, 1, 0, true, 1000},                               // far edge
        {495, 1, 0, false, 495},                               // snapping off
        {495, 2, 0, true, 495},                                // at 200 % the reach is 4 document pixels
        {497, 2, 0, true, 500},  {1020, 1, 1020, true, 1020},  // a grid line beyond the document is not a candidate
    };
    for (const SnapCase& c : cases)
        EXPECT_EQ(SnapPosition(c.position, 1000, c.enabled, c.scale, c.grid), c.expected) << c.position;
    // A document of length 0, or a scale of 0 on the next line, gives the position back unchanged.
    EXPECT_EQ(SnapPosition(3, 0, true, 1, 0), 3);
    EXPECT_EQ(SnapPosition(3, 1000, true, 0, 0), 3);
}

TEST(GuideEditingTest, FindsTheFirstGuideWithinSixScreenPixelsOverTheDocument) {
    const std::vector<DocumentGuide> guides = {V(100), H(50), V(102)};
    // x = 105 is 5 away from the guide at 100 and 3 away from the one at 102. Both are within
    // reach, and the earlier in the list wins, not the nearer.
    EXPECT_EQ(FindGuideAt(guides, 105, 10, 200, 100, 1), V(100));
    // Now the guide at 100 is 7 away and out of reach, so the search goes on to 102.
    EXPECT_EQ(FindGuideAt(guides, 107, 10, 200, 100, 1), V(102));
    EXPECT_EQ(FindGuideAt(guides, 150, 44, 200, 100, 1), H(50));
    // At 200 % the tolerance is 3 document pixels.
    EXPECT_EQ(FindGuideAt(guides, 150, 46, 200, 100, 2), std::nullopt);
    // Exactly 3 away, so the tolerance includes its limit; the check before it was 4 away.
    EXPECT_EQ(FindGuideAt(guides, 150, 47, 200, 100, 2), H(50));
    // Along the guide only within the document plus the margin.
    EXPECT_EQ(FindGuideAt(guides, 100, 107, 200, 100, 1), std::nullopt);
    // The document is 100 high and the margin 6, so y = 106 is the last position that still hits.
    EXPECT_EQ(FindGuideAt(guides, 100, 106, 200, 100, 1), V(100));
    // A zoom of 0 finds nothing, even directly on a guide.
    EXPECT_EQ(FindGuideAt(guides, 100, 10, 200, 100, 0), std::nullopt);
}

TEST(GuideEditingTest, EditsRecordOneUndoableStepAndKeepTheRecordsGridCycles) {
    ManualUiDispatcher ui;
    EngineService service(ui, 200, 100);
    EXPECT_TRUE(ReadGuides(&service).empty());
    const int32_t base = service.HistoryLen();

    // Without history: the list changes, the history does not.
    EXPECT_TRUE(TryAddGuide(&service, V(10), false));
    EXPECT_FALSE(TryAddGuide(&service, V(10), false));
    EXPECT_EQ(service.HistoryLen(), base);
    const auto& record = service.Engine().GetDocument().Guides;
    // The document starts without a guides record; the first add creates it with the default
    // version and grid cycles.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Version, DefaultGuidesVersion);
    EXPECT_EQ(record->HorizontalGridCycle, DefaultGridCycle);

    // Sets a cycle that differs from the default and clears Modified directly, so the checks after
    // the move can show that the edit keeps the first and sets the second.
    MutableEngine(service).MutableDocument().Guides->VerticalGridCycle = 7;
    MutableEngine(service).MutableDocument().Modified = false;
    EXPECT_EQ(TryMoveGuide(&service, V(10), 40, true), V(40));
    EXPECT_EQ(service.HistoryLen(), base + 1);
    EXPECT_EQ(service.HistoryDescription(service.HistoryCurrent()), "Move guide");
    EXPECT_TRUE(service.Engine().GetDocument().Modified);
    EXPECT_EQ(service.Engine().GetDocument().Guides->VerticalGridCycle, 7u);
    EXPECT_TRUE(TryAddGuide(&service, H(20), true));
    EXPECT_EQ(ReadGuides(&service), (std::vector<DocumentGuide>{V(40), H(20)}));

    // The two undos take back the add of H(20) and then the move. V(10) is still there afterwards
    // because it was added without history, so no step exists that would remove it.
    service.Undo();
    EXPECT_EQ(ReadGuides(&service), (std::vector<DocumentGuide>{V(40)}));
    service.Undo();
    EXPECT_EQ(ReadGuides(&service), (std::vector<DocumentGuide>{V(10)}));
    service.Redo();
    EXPECT_EQ(ReadGuides(&service), (std::vector<DocumentGuide>{V(40)}));

    // V(10) became V(40) in the redone move, so removing or moving it finds nothing and reports
    // false or an empty optional.
    EXPECT_FALSE(TryRemoveGuide(&service, V(10), true));
    EXPECT_EQ(TryMoveGuide(&service, V(10), 5, true), std::nullopt);
    EXPECT_TRUE(TryRemoveGuide(&service, V(40), true));
    EXPECT_EQ(service.HistoryDescription(service.HistoryCurrent()), "Remove guide");
    EXPECT_TRUE(ReadGuides(&service).empty());

    // Equal lists record nothing; no engine does nothing.
    const int32_t len = service.HistoryLen();
    // Before and after are the same list, so no step is recorded and undo gains no entry that does
    // nothing.
    CommitGuideChange(&service, {V(1)}, {V(1)}, "Move guide");
    EXPECT_EQ(service.HistoryLen(), len);
    EXPECT_FALSE(TryAddGuide(nullptr, V(1), true));
    EXPECT_TRUE(ReadGuides(nullptr).empty());
}

}  // namespace
}  // namespace zamo
