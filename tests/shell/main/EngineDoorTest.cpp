/*
 * Edits a two-layer document through the window's view models and reads from the service how often
 * Changed was raised, how far the published generation moved and which history entry was recorded.
 * The table cases call SetUp again, so one edit does not build on another. The filter runs as a
 * task, so its test drives the dispatcher until the task is done before it counts.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/image/ImageViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo::test {
namespace {

// Every edit the window makes reaches the engine through one call on the
// service: it recomposites once (one publish at most) and raises Changed
// exactly once, however many views listen.
class EngineDoorTest : public ToolsViewModelTest {
public:
    // Public because the lambdas in the table reach members through an EngineDoorTest reference,
    // which protected access from the derived test class would not allow.
    void SetUp() override {
        vm_ = MakeViewModel();
        service_ = OpenDocument(*vm_);
        // The new layer is Layer 2 and becomes row 0; the history texts below depend on these
        // names.
        vm_->Features().LayersFeature().AddLayer();
        vm_->Features().LayersFeature().RefreshLayers();
    }
    LayerItemViewModel& Row(size_t index) { return *vm_->Features().LayersFeature().Layers()[index]; }
    std::string Top() const { return service_->HistoryDescription(service_->HistoryCurrent()); }

    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> service_;
};

TEST_F(EngineDoorTest, EachEditRecompositesOnceAndRaisesChangedOnce) {
    struct Case {
        const char* Name;
        std::function<void(EngineDoorTest&)> Edit;
        // With nullptr the entry's text is not checked.
        const char* History;  // the entry the edit records, or none
    };
    const Case cases[] = {
        {"add layer", [](EngineDoorTest& t) { t.vm_->Features().LayersFeature().AddLayer(); }, "Add Layer: Layer 3"},
        {"duplicate", [](EngineDoorTest& t) { t.vm_->Features().LayersFeature().DuplicateLayer(); },
         "Duplicate Layer: Layer 2 copy"},
        {"delete", [](EngineDoorTest& t) { t.vm_->Features().LayersFeature().DeleteLayer(); }, nullptr},
        {"rename", [](EngineDoorTest& t) { t.vm_->Features().LayersFeature().RenameLayer(t.Row(0), "Sky"); },
         "Rename Layer: Sky"},
        {"visibility", [](EngineDoorTest& t) { t.Row(0).SetVisible(false); }, "Toggle Visibility: Layer 2"},
        {"select all", [](EngineDoorTest& t) { t.vm_->Features().SelectionFeature().SelectAll(); }, nullptr},
        {"rotate", [](EngineDoorTest& t) { t.vm_->Features().ImageFeature().Rotate180(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Replaces the view model and the service, so the counter and the generation have to be
        // taken after it; taken earlier they would watch the old document.
        SetUp();
        ChangedCounter changed(*service_);
        const int64_t published = service_->PublishedPresentationGeneration();
        c.Edit(*this);
        EXPECT_EQ(changed.Count, 1);
        // An upper bound, since an edit that changes no pixel need not publish.
        EXPECT_LE(service_->PublishedPresentationGeneration() - published, 1);
        if (c.History) {
            EXPECT_EQ(Top(), c.History);
        }
    }
}

TEST_F(EngineDoorTest, AFilterFromTheMenuPublishesOnceAndRaisesChangedOnce) {
    ChangedCounter changed(*service_);
    const int64_t published = service_->PublishedPresentationGeneration();
    Task<> run =
        vm_->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(CommandParameter(std::string("invert")));
    // Runs the dispatcher until the task completes. The counts below would be premature without
    // it, so a timeout ends the test.
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    EXPECT_FALSE(run.IsFaulted());
    EXPECT_EQ(changed.Count, 1);
    EXPECT_EQ(service_->PublishedPresentationGeneration() - published, 1);
}

// The duplicate's entry names the copy by id: undo takes the copy away,
// redo puts it back above its source, even after the stack moved.
TEST_F(EngineDoorTest, DuplicateUndoAndRedoFollowTheLayersById) {
    const uint64_t source = Row(0).Id();
    vm_->Features().LayersFeature().DuplicateLayer();
    // Keeps the id and not a row or pointer, because undo takes the layer away and redo puts it
    // back.
    const uint64_t copy = service_->ActiveLayerId();
    ASSERT_NE(copy, source);
    ASSERT_EQ(service_->Layers().size(), 3u);
    vm_->Features().HistoryFeature().Undo();
    ASSERT_EQ(service_->Layers().size(), 2u);
    EXPECT_FALSE(service_->Engine().GetDocument().GetLayerById(copy));
    vm_->Features().HistoryFeature().Redo();
    const Document& document = service_->Engine().GetDocument();
    ASSERT_EQ(document.Layers.size(), 3u);
    // A higher index lies further up the stack: the source is at 1, so the copy belongs at 2.
    EXPECT_EQ(document.LayerIndexById(copy), document.LayerIndexById(source) + 1);
    EXPECT_EQ(document.GetLayerById(copy)->Name, "Layer 2 copy");
}

}  // namespace
}  // namespace zamo::test
