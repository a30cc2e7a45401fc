/*
 * Runs the removal tool from a brushed stroke to its outcome on a small flat document, checking
 * pixels, history, status text and busy state. SetUp paints the scene, a test picks the fill by
 * its method index, and Run starts the task and pumps the dispatcher until it completes. A
 * finished fill reaches the layer only while the dispatcher is pumped, so the tests that edit or
 * cancel midway start the task themselves and act before pumping.
 */
#include <gtest/gtest.h>

#include "ai/FakeHttpServer.h"

#include "shell/ai/AiPixelService.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/main/AiBusyState.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo::test {
namespace {

using Points = std::vector<std::pair<uint32_t, uint32_t>>;

// The surroundings are one flat colour, so a healed pixel can be compared with Ground exactly,
// without a tolerance.
constexpr Rgba Ground{90, 120, 150, 255};
constexpr Rgba Blemish{250, 20, 20, 255};

// A flat document with a 4 x 4 blemish at (40, 30).
class MainViewModelRemovalTest : public ToolsViewModelTest {
protected:
    // Also called from inside tests to get a fresh view model and document for each case. The
    // loops cover a layer of 96 by 64 pixels.
    void SetUp() override {
        vm_ = MakeViewModel();
        service_ = OpenDocument(*vm_);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 96; ++x) L().SetPixel(x, y, Ground);
        for (int32_t y = 30; y < 34; ++y)
            for (int32_t x = 40; x < 44; ++x) L().SetPixel(x, y, Blemish);
        // Both tools get a size of 16, which is the radius of 8 that the expected hole mask is
        // built with.
        vm_->Features().BrushFeature().SetStrokeSize(16);
        vm_->Features().ToolsFeature().SetSpotRemovalSize(16);
    }
    // Looks the layer up on every call, so it stays right after SetUp has swapped the document.
    Layer& L() const { return *service_->Engine().GetDocument().Layers[0]; }
    const auto& Hist() const { return service_->Engine().GetDocument().History; }

    // Starts the run and waits for it on the dispatcher.
    void Run(ToolKind tool, Points points, std::optional<std::vector<uint8_t>> restore = std::nullopt) {
        Task<> run = vm_->RunRemovalToolAsync(tool, std::move(points), std::move(restore));
        // A failed assertion here returns from Run only; the calling test carries on.
        ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
        // Fills that cannot run report through the status message, so even those runs must end
        // without a fault and with the busy flag released.
        EXPECT_FALSE(run.IsFaulted());
        EXPECT_FALSE(vm_->Features().AiBusy().IsAiBusy());
    }
    // Discs of radius 8 around these two points cover the whole blemish and some ground around it,
    // and stay well inside the layer.
    static Points OverBlemish() { return {{41, 31}, {42, 32}}; }

    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> service_;
};

TEST_F(MainViewModelRemovalTest, LocalMethodsFillOnlyTheBrushedAreaAsOneEntry) {
    struct Case {
        int32_t Index;
        ToolKind Tool;
        const char* Status;
        const char* Entry;
    };
    const Case cases[] = {
        {0, ToolKind::SmartPatch, "Inpaint (PatchMatch Content-Aware) applied successfully", "Smart Patch"},
        {1, ToolKind::SmartPatch, "Inpaint (Telea Fast Marching) applied successfully", "Smart Patch"},
        {2, ToolKind::SpotRemoval, "Inpaint (Criminisi 2004) applied successfully", "Spot Removal"},
        {3, ToolKind::SpotRemoval, "Spot Removal: Annular healing applied successfully", "Spot Removal"},
    };
    for (const Case& c : cases) {
        // Each case starts from an unhealed document with its own history, so no earlier fill can
        // make a later one pass.
        SetUp();
        vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(c.Index);
        const std::vector<uint8_t> before = L().Pixels.Bytes();
        // The count before the run is also the zero-based index of the entry the run adds, which
        // is how the description is read below.
        const int32_t entries = Hist().EntryCount();
        Run(c.Tool, OverBlemish());
        EXPECT_EQ(vm_->StatusMessage(), c.Status) << c.Index;
        EXPECT_EQ(vm_->Features().AiBusy().LastServerErrorMessage(), std::nullopt) << c.Index;
        // The blemish is gone and nothing beyond the brushed discs changed.
        const AiPixelService::HoleMasks area = AiPixelService::BuildHoleMask(*service_, L(), OverBlemish(), 8);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 96; ++x) {
                // The mask has one value per pixel, row by row, and the layer four bytes per
                // pixel: (41, 31) is pixel 31 * 96 + 41 = 3017, whose bytes start at 12068.
                const size_t i = size_t(y) * 96 + size_t(x);
                if (!area.Hole[i]) {
                    ASSERT_TRUE(std::equal(before.begin() + 4 * i, before.begin() + 4 * i + 4,
                                           std::as_const(L().Pixels).data() + 4 * i))
                        << c.Index << " changed outside at " << x << "," << y;
                }
            }
        EXPECT_EQ(L().GetPixel(41, 31), Ground) << c.Index;
        ASSERT_EQ(Hist().EntryCount(), entries + 1) << c.Index;
        EXPECT_EQ(Hist().EntryDescription(entries), c.Entry) << c.Index;
        // A single undo must bring back every byte, which shows that the one entry holds the whole
        // change.
        vm_->Features().HistoryFeature().Undo();
        EXPECT_EQ(L().Pixels.Bytes(), before) << c.Index;
    }
}

TEST_F(MainViewModelRemovalTest, MethodsWithoutARuntimeFailInTheirOwnWords) {
    struct Case {
        int32_t Index;
        const char* Key;
        const char* Message;
    };
    // Each message is only the expected beginning. The LaMa text stops at the opening bracket, so
    // what follows it is not compared.
    const Case cases[] = {
        {4, "", "LaMa model could not be applied: lama.onnx was not found ("},
        {5, "", "ComfyUI error: ComfyUI server is not ready: Disconnected"},
        {6, "", "OpenAI error: the OpenAI API key is empty."},
        {7, "", "Gemini error: the Gemini API key is empty."},
        {8, "", "Ollama error: The local LaMa model could not be applied."},
    };
    for (const Case& c : cases) {
        SetUp();
        vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(c.Index);
        vm_->Features().AiSettings().SetOpenAiApiKey(c.Key);
        // With nothing listening on the port, the ComfyUI case fails to connect whatever else is
        // running on the machine.
        vm_->Features().AiSettings().SetComfyUrl("http://127.0.0.1:" + std::to_string(FakeHttpServer::ClosedPort()));
        const std::vector<uint8_t> before = L().Pixels.Bytes();
        const int32_t entries = Hist().EntryCount();
        Run(ToolKind::AiObjectRemoval, OverBlemish());
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the status begins with the message.
        EXPECT_EQ(vm_->StatusMessage().rfind(c.Message, 0), 0u) << vm_->StatusMessage();
        // A failure is kept as the last server error in the same words, whereas success and
        // cancellation leave that empty.
        EXPECT_EQ(vm_->Features().AiBusy().LastServerErrorMessage(), std::optional<std::string>(vm_->StatusMessage()));
        EXPECT_EQ(L().Pixels.Bytes(), before) << c.Index;
        EXPECT_EQ(Hist().EntryCount(), entries) << c.Index;
    }
    // The Turkish table words them as the tools always did.
    SetUp();
    language_.Show("tr");
    vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(4);
    Run(ToolKind::SmartPatch, OverBlemish());
    // Only the outer sentence is translated; the reason inside it stays in English.
    EXPECT_EQ(vm_->StatusMessage().rfind("LaMa modeli uygulanamadı: lama.onnx was not found (", 0), 0u);
}

TEST_F(MainViewModelRemovalTest, ANewInstallWithoutTheModelIsToldWhichFillsWork) {
    // Spot removal starts on the LaMa fill, whose model a new install lacks.
    ASSERT_EQ(vm_->Features().AiSettings().SelectedInpaintMethodIndex(), 4);
    Run(ToolKind::SpotRemoval, OverBlemish());
    // Copied because the second run below replaces the status message.
    const std::string status = vm_->StatusMessage();
    EXPECT_EQ(status.rfind("LaMa model could not be applied: lama.onnx was not found (", 0), 0u) << status;
    for (const char* method : {"PatchMatch", "Telea", "Criminisi", "Annular Healing Brush", "Settings panel"})
        EXPECT_NE(status.find(method), std::string::npos) << method << " missing from: " << status;
    EXPECT_EQ(L().GetPixel(41, 31), Blemish);
    // The fill the message names heals the same stroke.
    vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(3);
    Run(ToolKind::SpotRemoval, OverBlemish());
    EXPECT_EQ(vm_->StatusMessage(), "Spot Removal: Annular healing applied successfully");
    EXPECT_EQ(L().GetPixel(41, 31), Ground);
}

TEST_F(MainViewModelRemovalTest, AnEditWhileTheFillRunsWinsAndTheResultIsDropped) {
    vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(0);
    const int32_t entries = Hist().EntryCount();
    // Started directly because Run would wait for completion, leaving no moment for the edit.
    Task<> run = vm_->RunRemovalToolAsync(ToolKind::SmartPatch, OverBlemish());
    ASSERT_TRUE(vm_->Features().AiBusy().IsAiBusy());
    // The user paints before the fill comes back to the user-interface thread.
    L().SetPixel(5, 5, {1, 2, 3, 255});
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    EXPECT_EQ(vm_->StatusMessage(), "Inpaint cancelled: the target layer changed during the operation.");
    // The painted pixel lies far outside the brushed discs, so a change anywhere on the layer is
    // enough to drop the result, not just one under the stroke.
    EXPECT_EQ(L().GetPixel(5, 5), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(L().GetPixel(41, 31), Blemish);
    EXPECT_EQ(Hist().EntryCount(), entries);
}

TEST_F(MainViewModelRemovalTest, CancelLeavesTheLayerAndABusyRunRefusesASecond) {
    vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(0);
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    Task<> run = vm_->RunRemovalToolAsync(ToolKind::SmartPatch, OverBlemish());
    // The bytes are the UTF-8 form of the ellipsis. In the cancelled text below, the space after
    // them ends the hex escape, which would otherwise swallow the "c".
    EXPECT_EQ(vm_->Features().AiBusy().AiBusyLabel(), "Smart Patch\xE2\x80\xA6");
    // A second stroke while busy does nothing.
    Task<> second = vm_->RunRemovalToolAsync(ToolKind::SmartPatch, {{10, 10}});
    // Complete without any pumping, so the refused run never waits for the first.
    EXPECT_TRUE(second.IsCompleted());
    vm_->Features().AiBusy().CancelBusyOperation();
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    EXPECT_EQ(vm_->StatusMessage(), "Smart Patch\xE2\x80\xA6 cancelled");
    EXPECT_EQ(vm_->Features().AiBusy().LastServerErrorMessage(), std::nullopt);
    EXPECT_FALSE(vm_->Features().AiBusy().IsAiBusy());
    EXPECT_EQ(L().Pixels.Bytes(), before);
}

TEST_F(MainViewModelRemovalTest, ASpotRemovalPutsBackTheSelectionTheCanvasSetAside) {
    vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(3);
    std::vector<uint8_t> selection(96 * 64, 0);
    // Marks pixel (10, 0), away from the stroke, so the restored mask cannot be mistaken for the
    // brushed area.
    selection[10] = 255;
    Run(ToolKind::SpotRemoval, OverBlemish(), selection);
    ASSERT_NE(service_->GetSelectionMask(), nullptr);
    EXPECT_EQ(*service_->GetSelectionMask(), selection);
    // Without one set aside, the run leaves no selection behind.
    service_->SetSelectionMask(selection);
    Run(ToolKind::SpotRemoval, OverBlemish());
    // The selection set just before is gone: only a mask handed to the run is put back.
    EXPECT_EQ(service_->GetSelectionMask(), nullptr);
}

TEST_F(MainViewModelRemovalTest, StrokesBesideTheLayerFillNothing) {
    // The layer moved right: the brushed points lie left of it, and no pixel
    // of its edge is filled in their place.
    L().OffsetX = 60;
    vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(0);
    const std::vector<uint8_t> before = L().Pixels.Bytes();
    // With the offset of 60, the points at x 41 and 42 become -19 and -18 on the layer. Even with
    // a radius of 8 they reach only -10, so no pixel is covered. Clamping them to the layer would
    // wrongly fill column 0.
    Run(ToolKind::SmartPatch, OverBlemish());
    EXPECT_EQ(vm_->StatusMessage(), "AI Inpaint: no masked region - make a selection first");
    EXPECT_EQ(L().Pixels.Bytes(), before);
}

}  // namespace
}  // namespace zamo::test
