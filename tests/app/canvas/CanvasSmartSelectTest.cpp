// Smart Select on the real canvas over a fake object segmenter: the prompt
// it is sent, the merge with the current selection and a document switch
// while it runs.
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/canvas/SelectionController.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// Both documents have this size, so a pixel (x, y) sits at y * W + x in a selection mask, row by
// row.
constexpr uint32_t W = 200, H = 100;

// Selects the 20 x 10 block at (10, 10), or throws when told to.
class FakeSegmenter final : public ISegmentationProvider {
public:
    // The prompt is recorded before the failure check, so a failing run leaves its prompt behind
    // too. The mask takes its size from the prompt rather than from W and H, with 0 outside the
    // block and 255 inside it.
    std::vector<uint8_t> Segment(const SegmentationPrompt& prompt) override {
        {
            std::lock_guard lock(mutex);
            prompts.push_back(prompt);
        }
        if (fail) throw std::runtime_error("model not found");
        // One factor is widened to size_t first, so the product is not worked out in 32 bits.
        std::vector<uint8_t> mask(size_t{prompt.CanvasWidth} * prompt.CanvasHeight, 0);
        for (uint32_t y = 10; y < 20; ++y)
            for (uint32_t x = 10; x < 30; ++x) mask[size_t{y} * prompt.CanvasWidth + x] = 255;
        ++answered;
        return mask;
    }
    std::mutex mutex;
    std::vector<SegmentationPrompt> prompts;
    std::atomic<bool> fail = false;
    std::atomic<int> answered = 0;
};

class StatusWorkspace final : public StubWorkspace {
public:
    // The text is worded at the moment the status arrives, so lastText keeps the language that was
    // active then, whatever is switched to later.
    void ShowStatus(std::string_view key, std::vector<std::string> arguments) override {
        statuses.emplace_back(key);
        // Worded as the status line words it.
        lastText = I18nService::Instance().GetString(key, arguments);
        // Moved last, because GetString above still reads the arguments.
        lastArguments = std::move(arguments);
    }
    void SetLastServerErrorMessage(std::string message) override { serverError = std::move(message); }
    // Keeps every call in order, so a test can tell one clean on and off from a repeated or absent
    // one.
    void SetAiBusy(bool on) override { busy.push_back(on); }
    std::vector<std::string> statuses;
    std::vector<std::string> lastArguments;
    std::string lastText;
    std::string serverError;
    std::vector<bool> busy;
};

// Two white documents of equal size, of which the view shows the first; the second is there to be
// switched to during a run.
class CanvasSmartSelectTest : public ::testing::Test {
protected:
    CanvasSmartSelectTest() {
        QtTestApplication::Ensure();
        service = ServiceWith(ui, WhiteImage(W, H));
        other = ServiceWith(ui, WhiteImage(W, H));
        view = ShowAtZoomOne(ui, clock, workspace, *service);
        view->Controller().Selection().SetSegmentationProvider(segmenter);
        view->Controller().SetTool(ToolKind::SmartSelect);
    }
    ~CanvasSmartSelectTest() override {
        // Engine and workspace are detached while all members still exist; the members are
        // destroyed only after this body.
        view->SetEngine(nullptr);
        view->Controller().SetWorkspace(nullptr);
    }
    static QPoint At(int x, int y) { return {x + 100, y + 100}; }
    CanvasPointer Pointer() { return {view.get(), ui}; }
    // The modifiers go with all three events, so Shift counts as held from press to release.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Pointer().Press(from, m);
        Pointer().Move(to, m);
        Pointer().Release(to, m);
    }
    // Runs the posted work until the segmenter's answer has been handled.
    void Settle(size_t statuses) {
        // The number is the total since the test began, not the new ones: a run reports twice, so
        // the first waits for 2 and the second for 4. A failed ASSERT leaves only this helper, and
        // the test goes on.
        ASSERT_TRUE(ui.RunUntil([&] { return workspace.statuses.size() >= statuses; }));
    }
    // A reference to the engine's own mask; a test that needs the earlier state has to copy it.
    const std::optional<std::vector<uint8_t>>& Mask(EngineService& s) {
        return MutableEngine(s).Selection().GetSelectionMask();
    }

    // Members are destroyed in reverse order, so the view goes before the services, the clock, the
    // dispatcher and the workspace it was given.
    StatusWorkspace workspace;
    ManualUiDispatcher ui;
    FrozenClock clock;
    std::shared_ptr<FakeSegmenter> segmenter = std::make_shared<FakeSegmenter>();
    std::unique_ptr<EngineService> service, other;
    std::unique_ptr<CanvasView> view;
};

TEST_F(CanvasSmartSelectTest, AClickSendsAPointAndADragABoxAndTheObjectBecomesTheSelection) {
    // Two pixels of movement each way still count as a click, and the prompt holds the press point
    // (15, 12), not the release point.
    Drag(At(15, 12), At(17, 14));
    Settle(2);
    ASSERT_EQ(segmenter->prompts.size(), 1u);
    const SegmentationPrompt& click = segmenter->prompts[0];
    EXPECT_EQ(click.Point, (std::pair<uint32_t, uint32_t>{15, 12}));
    EXPECT_FALSE(click.BoxPrompt);
    EXPECT_EQ(click.CanvasWidth, W);
    ASSERT_TRUE(click.Pixels);
    EXPECT_EQ(*click.Pixels, *service->CompositeBytes()) << "a copy of the composite";
    EXPECT_NE(click.Pixels.get(), service->CompositeBytes().get());
    EXPECT_EQ(workspace.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(workspace.statuses.back(), "Code.Status.SmartSelect0In1Selected");
    // The fake's block is 20 x 10 = 200 pixels.
    EXPECT_EQ(workspace.lastText, "Smart Select: 200 pixels in 1 object area selected.");
    ASSERT_TRUE(Mask(*service));
    EXPECT_EQ((*Mask(*service))[15 * W + 20], 255);
    EXPECT_TRUE(view->Controller().Selection().LastSelectionIsAi());

    // A drag from the lower right, past the canvas edge, is a clamped box.
    Drag(At(120, 60), At(230, 40));
    Settle(4);
    ASSERT_EQ(segmenter->prompts.size(), 2u);
    EXPECT_FALSE(segmenter->prompts[1].Point);
    // The x of 230 is clamped to the width 200, which gives 200 - 120 = 80; the height is 60 - 40
    // = 20, measured from the upper of the two points.
    EXPECT_EQ(segmenter->prompts[1].BoxPrompt, (SegmentationPrompt::Box{120, 40, 80, 20}));
}

TEST_F(CanvasSmartSelectTest, ShiftMergesTheObjectWithTheSelectionByMaximum) {
    MutableEngine(service).Selection().CreateSelectionRect(100, 50, 150, 90, SelectionMode::Replace);
    // Copied before the run, since the merge changes the mask in the engine.
    std::vector<uint8_t> expected = *Mask(*service);
    for (uint32_t y = 10; y < 20; ++y)
        for (uint32_t x = 10; x < 30; ++x) expected[size_t{y} * W + x] = 255;
    // The status counts the pixels and the areas each in its own form, in
    // the language of the interface.
    test::ScopedLanguage language("de");
    Drag(At(15, 12), At(15, 12), Qt::ShiftModifier);
    Settle(2);
    language.Switch("en");
    EXPECT_EQ(Mask(*service), expected);
    // The rectangle includes both its corners: 51 x 41 = 2091 pixels, and 200 more from the object
    // make 2291. The two do not touch, hence two areas.
    EXPECT_EQ(workspace.lastText, "Intelligente Auswahl: 2291 Pixel in 2 Objektbereichen ausgewählt.");
}

TEST_F(CanvasSmartSelectTest, ADocumentSwitchDuringTheRunLeavesBothSelections) {
    MutableEngine(service).Selection().CreateSelectionRect(100, 50, 150, 90, SelectionMode::Replace);
    const std::vector<uint8_t> before = *Mask(*service);
    Drag(At(15, 12), At(15, 12));
    // The switch comes before Settle waits for the outcome, so the answer belongs to a document
    // that is no longer shown.
    view->SetEngine(other.get());
    Settle(2);
    EXPECT_EQ(workspace.statuses.back(), "Code.Status.SmartSelectCancelledTheActiveDocumentChanged");
    EXPECT_EQ(Mask(*service), before);
    EXPECT_FALSE(Mask(*other));
}

TEST_F(CanvasSmartSelectTest, AFailureIsReportedAndSelectsNothing) {
    // Set before the drag, because the segmenter reads it during the run.
    segmenter->fail = true;
    Drag(At(15, 12), At(15, 12));
    Settle(2);
    EXPECT_EQ(workspace.statuses.back(), "Code.Status.SmartSelectError0");
    EXPECT_EQ(workspace.lastArguments, std::vector<std::string>{"model not found"});
    EXPECT_EQ(workspace.serverError, "model not found");
    EXPECT_FALSE(Mask(*service));
    // The busy state has to end after a failure as well as after a success.
    EXPECT_EQ(workspace.busy, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace zamo
