// The removal tools on the real canvas: the brushed points, the area shown
// as the selection and what is handed to the removal run.
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/canvas/RetouchController.h"
#include "shell/canvas/SelectionController.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using Points = std::vector<std::pair<uint32_t, uint32_t>>;

// Stands in for the shell behind the canvas: it keeps what the removal tools hand over, in order,
// and starts no removal, so a test can compare the arguments themselves.
class RemovalWorkspace final : public StubWorkspace {
public:
    // A stroke that ran at once leaves one entry here; an area left waiting leaves none. Restore
    // is empty unless the tool set a selection aside.
    void RunRemovalTool(ToolKind tool, Points points, std::optional<std::vector<uint8_t>> restore) override {
        runs.push_back({tool, std::move(points), std::move(restore)});
    }
    bool InpaintMethodIsAi() const override { return ai; }
    void ClearRemovalError() override { ++errorsCleared; }
    void ShowStatus(std::string_view key, std::vector<std::string>) override { statuses.emplace_back(key); }
    struct Run {
        ToolKind Tool;
        Points Brushed;
        std::optional<std::vector<uint8_t>> Restore;
    };
    std::vector<Run> runs;
    std::vector<std::string> statuses;
    // Answers InpaintMethodIsAi, so a test sets it before the stroke whose release depends on it.
    bool ai = false;
    int errorsCleared = 0;
};

// Shows a 200 x 100 white document at zoom 1, with a second engine that the cancel test can switch
// to. Mask and MaskAt read the engine behind the view, not a copy of it.
class CanvasRemovalTest : public ::testing::Test {
protected:
    CanvasRemovalTest() {
        QtTestApplication::Ensure();
        service = ServiceWith(ui, WhiteImage());
        other = ServiceWith(ui, WhiteImage());
        view = ShowAtZoomOne(ui, clock, workspace, *service);
        // A width of 10 gives the brushed discs the radius of 5 that the mask checks below count
        // on.
        view->Controller().Context().StrokeSize = 10;
    }
    // The view lets go of the engine and the workspace while both still exist; the members are
    // destroyed only after this body.
    ~CanvasRemovalTest() override {
        view->SetEngine(nullptr);
        view->Controller().SetWorkspace(nullptr);
    }
    static QPoint At(int x, int y) { return {x + 100, y + 100}; }
    CanvasPointer Pointer() { return {view.get(), ui}; }
    // Needs at least one point, since front() of an empty vector is undefined. The release repeats
    // the last point, which the tests expect not to be recorded twice.
    void Stroke(const std::vector<QPoint>& points) {
        Pointer().Press(points.front());
        for (size_t i = 1; i < points.size(); ++i) Pointer().Move(points[i]);
        Pointer().Release(points.back());
    }
    // A reference to the engine's own mask: a test that compares across a gesture has to copy it
    // first.
    const std::optional<std::vector<uint8_t>>& Mask() { return MutableEngine(service).Selection().GetSelectionMask(); }
    // Rows of 200 bytes, so (20, 55) is byte 55 * 200 + 20 = 11020. There must be a selection, or
    // the dereference is undefined.
    uint8_t MaskAt(int x, int y) { return (*Mask())[size_t(y) * 200 + x]; }

    // Members are destroyed in reverse order, so the view goes first and the workspace, dispatcher
    // and clock it was built with go last.
    RemovalWorkspace workspace;
    ManualUiDispatcher ui;
    FrozenClock clock;
    std::unique_ptr<EngineService> service, other;
    std::unique_ptr<CanvasView> view;
};

TEST_F(CanvasRemovalTest, SmartPatchWithAClassicalMethodSelectsTheStrokeAndRunsAtOnce) {
    view->Controller().SetTool(ToolKind::SmartPatch);
    Stroke({At(20, 50), At(60, 50)});
    ASSERT_EQ(workspace.runs.size(), 1u);
    EXPECT_EQ(workspace.runs[0].Tool, ToolKind::SmartPatch);
    EXPECT_EQ(workspace.runs[0].Brushed, (Points{{20, 50}, {60, 50}}));
    EXPECT_EQ(workspace.errorsCleared, 1);
    // Two points make discs of radius 5 and no polygon.
    ASSERT_TRUE(Mask());
    // Exactly 5 pixels below the centre (20, 50), so the rim belongs to the disc; (20, 56), one
    // pixel further, does not.
    EXPECT_EQ(MaskAt(20, 55), 255);
    EXPECT_EQ(MaskAt(60, 45), 255);
    EXPECT_EQ(MaskAt(40, 50), 0) << "between the discs";
    EXPECT_EQ(MaskAt(20, 56), 0);
    EXPECT_FALSE(view->Controller().Selection().LastSelectionIsAi());
    EXPECT_TRUE(view->Controller().Retouch().PendingRemovalPoints().empty());

    // Three points and more also fill the area they enclose.
    Stroke({At(100, 10), At(180, 10), At(180, 90), At(100, 90)});
    // The middle of the square is 40 pixels from its nearest side, far beyond the discs' radius of
    // 5, so only the filled polygon can reach it.
    EXPECT_EQ(MaskAt(140, 50), 255);
    EXPECT_EQ(MaskAt(40, 50), 0);
    EXPECT_EQ(MaskAt(20, 50), 0) << "a new stroke's area replaces the last";
}

// The tool and the method are varied separately: SmartPatch waits because the method is AI,
// AiObjectRemoval waits even though the method is not. The second round begins with the first
// round's area still waiting.
TEST_F(CanvasRemovalTest, AnAiMethodLeavesTheAreaPendingAndAiObjectRemovalAlwaysDoes) {
    struct Case {
        ToolKind tool;
        bool aiMethod;
    };
    for (const Case& c : {Case{ToolKind::SmartPatch, true}, Case{ToolKind::AiObjectRemoval, false}}) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        workspace.ai = c.aiMethod;
        // The status list is compared whole, so the first round's entry has to go. The runs are
        // not cleared, as none may appear in either round.
        workspace.statuses.clear();
        view->Controller().SetTool(c.tool);
        Stroke({At(30, 30), At(40, 30), At(40, 40)});
        EXPECT_TRUE(workspace.runs.empty());
        EXPECT_EQ(workspace.statuses,
                  std::vector<std::string>{"Code.Status.AreaSelectedPressApplyInThePanelToApplyIt"});
        EXPECT_EQ(view->Controller().Retouch().PendingRemovalPoints(), (Points{{30, 30}, {40, 30}, {40, 40}}));
        EXPECT_FLOAT_EQ(view->Controller().Retouch().PendingRemovalRadius(), 5);
        EXPECT_EQ(view->Controller().Retouch().PendingRemovalTool(), c.tool);
        EXPECT_TRUE(view->Controller().Selection().LastSelectionIsAi());
        // Inside the triangle of the three points and about 3.6 pixels from (40, 30), so it is
        // covered both by the fill and by a disc.
        EXPECT_EQ(MaskAt(38, 33), 255);
        // The waiting area is drawn as a band of the brush's width along its points.
        const std::optional<RetouchController::RemovalPath> path = view->Controller().Retouch().RemovalOverlay();
        ASSERT_TRUE(path);
        EXPECT_TRUE(path->Pending);
        EXPECT_EQ(path->Points.size(), 3u);
        EXPECT_DOUBLE_EQ(path->Width, 10);
        // Halfway between the first two points, on the middle of the band. White has equal red and
        // green, so a lead of more than 20 for red can only come from the tint.
        const QColor band = view->grab().toImage().pixelColor(At(35, 30));
        EXPECT_GT(band.red(), band.green() + 20) << "pink over the white document";
    }
    // The next press clears the waiting area.
    Pointer().Press(At(150, 50));
    // Read before the release, which shows that the press itself drops the area.
    EXPECT_TRUE(view->Controller().Retouch().PendingRemovalPoints().empty());
    Pointer().Release(At(150, 50));
}

TEST_F(CanvasRemovalTest, ADeselectEndsTheWaitingAreaAndItsTint) {
    workspace.ai = true;
    view->Controller().SetTool(ToolKind::SmartPatch);
    Stroke({At(30, 30), At(40, 30), At(40, 40)});
    ASSERT_FALSE(view->Controller().Retouch().PendingRemovalPoints().empty());
    ASSERT_TRUE(view->Controller().Selection().LastSelectionIsAi());
    // A change that keeps a selection leaves the area waiting.
    service->NotifySelectionChanged();
    EXPECT_FALSE(view->Controller().Retouch().PendingRemovalPoints().empty());
    EXPECT_TRUE(view->Controller().Selection().LastSelectionIsAi());
    // The clear goes straight to the engine, so the test raises the service's notification itself
    // before it looks at the controllers.
    MutableEngine(service).Selection().ClearSelection();
    service->NotifySelectionChanged();
    EXPECT_TRUE(view->Controller().Retouch().PendingRemovalPoints().empty());
    EXPECT_FALSE(view->Controller().Selection().LastSelectionIsAi());
    EXPECT_FALSE(view->Controller().Retouch().RemovalOverlay());
}

TEST_F(CanvasRemovalTest, SpotRemovalSetsTheSelectionAsideForTheRunToPutBack) {
    MutableEngine(service).Selection().CreateSelectionRect(10, 10, 60, 40, SelectionMode::Replace);
    // A copy, because the stroke empties the engine's mask that Mask() refers to.
    const std::vector<uint8_t> selection = *Mask();
    view->Controller().SetTool(ToolKind::SpotRemoval);
    Stroke({At(100, 50), At(104, 52)});
    EXPECT_FALSE(Mask()) << "the run works on the whole image";
    ASSERT_EQ(workspace.runs.size(), 1u);
    EXPECT_EQ(workspace.runs[0].Brushed, (Points{{100, 50}, {104, 52}}));
    // Equal only if a mask was handed over at all, and then byte for byte the one from before the
    // stroke.
    EXPECT_EQ(workspace.runs[0].Restore, selection);
}

TEST_F(CanvasRemovalTest, ACancelledStrokeRunsNothingAndLeavesTheSelection) {
    MutableEngine(service).Selection().CreateSelectionRect(10, 10, 60, 40, SelectionMode::Replace);
    const std::vector<uint8_t> selection = *Mask();
    view->Controller().SetTool(ToolKind::SmartPatch);
    for (auto& [name, cancel] : GestureCancels(*view, *other)) {
        SCOPED_TRACE(name);
        // A cancel may have left the view on the other engine. Each round attaches the first one
        // again and sets the zoom again, because At is right only at zoom 1.
        view->SetEngine(service.get());
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        const int history = service->HistoryLen();
        Pointer().Press(At(20, 20));
        Pointer().Move(At(40, 30));
        cancel();
        // The button comes up after the cancel, as it would for a user; this late release must not
        // finish the stroke.
        Pointer().Release(At(40, 30));
        EXPECT_TRUE(workspace.runs.empty());
        EXPECT_EQ(Mask(), selection);
        EXPECT_EQ(service->HistoryLen(), history);
    }
}

}  // namespace
}  // namespace zamo
