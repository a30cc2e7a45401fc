/*
 * Runs ApplicationStartup::Run over services that record what is asked of them, and checks the
 * order of the steps, the documents opened and the messages shown. When files are named, Run
 * returns while they are still being opened; the remaining work waits on a manually turned
 * dispatcher until the test calls FinishOpening. Without a file the opening is already complete
 * when Run returns. Each test first swaps in a settings store in memory, so that the start does
 * not touch the user's own preferences.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Errors.h"
#include "document/Layer.h"
#include "filter/FilterOps.h"
#include "filter/PluginRegistry.h"
#include "io/ImageCodecs.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/startup/ApplicationStartup.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

// Records every step the start-up takes; the files are real ones.
class RecordingServices final : public IStartupServices {
public:
    // Log lines and service calls share one list, so a comparison also pins where a log line falls
    // between the steps.
    std::vector<std::string> steps;
    // Makes the application id step throw, to stand for a desktop that refuses it.
    bool failAppId = false;
    // The engine manager and the view model are given this same dispatcher, so turning it moves
    // both on. The tests declare the services before the result, so the dispatcher is destroyed
    // after the objects that were given it.
    ManualUiDispatcher ui;

    void Log(std::string_view message, bool) override { steps.push_back("log " + std::string(message)); }
    std::unique_ptr<EngineManager> CreateDocumentManager() override {
        steps.emplace_back("document manager");
        return std::make_unique<EngineManager>(ui);
    }
    std::unique_ptr<MainViewModel> CreateMainViewModel(EngineManager& engines) override {
        steps.emplace_back("view model");
        return std::make_unique<MainViewModel>(engines, ui);
    }
    // Asks the real disk and records nothing, so checking a file does not show up among the steps.
    bool IsExistingFile(const std::string& path) override { return std::filesystem::is_regular_file(path); }
    void CreateMainWindow(MainViewModel&) override { steps.emplace_back("main window"); }
    void SetMainWindowAppId(std::string_view id) override {
        // Recorded before the throw, so the list shows the attempt even when it fails.
        steps.push_back("app id " + std::string(id));
        if (failAppId) throw InvalidOperationError("no toplevel");
    }
    void WatchOpenedWindows(std::string_view) override { steps.emplace_back("watch windows"); }
    void LogRendererDiagnostics() override { steps.emplace_back("renderer"); }

    // Turns the dispatcher until the documents named on the command line
    // have opened or failed.
    void FinishOpening(const StartupResult& result) {
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(ui.RunUntil([&] { return result.Opening.IsCompleted(); }));
        result.Opening.Result();
    }
};

// An opaque picture of one colour, as a PNG file.
std::string WritePng(const std::filesystem::path& path, int32_t width, int32_t height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
    // Sets the second byte of each four, the green one, so every pixel is (255, 40, 255, 255). The
    // first test recognises the decoded picture by that 40.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = 40;
    const std::vector<uint8_t> png = ImageCodecs::EncodePng(rgba, width, height);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path.string();
}

bool StartSurfaceShown(const MainViewModel& vm) {
    // std::get throws if the property holds anything but a bool, so a changed type fails the test
    // instead of reading as false.
    return std::get<bool>(*vm.ReadComputedProperty("IsStartSurfaceVisible"));
}

TEST(ApplicationStartupTest, TheWindowIsBuiltWhileTheFilesOpenInArgumentOrder) {
    test::ScopedMemoryStore store;
    test::TempFolder folder;
    const std::string a = WritePng(folder.Path() / "a.png", 3, 2);
    const std::string b = WritePng(folder.Path() / "b.png", 5, 4);
    RecordingServices services;
    // "--verbose" is dropped as an option and "/missing.png" is reported, which leaves a and b to
    // open in that order.
    const std::vector<std::string> arguments{a, "--verbose", "/missing.png", b};
    auto result = ApplicationStartup::Run(services, arguments);
    // The whole list is compared, so an additional step or log line fails here as well as a
    // missing one.
    EXPECT_EQ(services.steps,
              (std::vector<std::string>{"log App.OnFrameworkInitializationCompleted entered.", "document manager",
                                        "view model", "main window", "app id Zamo", "watch windows", "renderer"}));
    // The window shows no document, and not the start surface, while the first is decoded.
    EXPECT_TRUE(result.ViewModel->Tabs().OpenDocuments().empty());
    EXPECT_FALSE(StartSurfaceShown(*result.ViewModel));
    // Nothing has turned the dispatcher yet, so the states checked before this line are those of a
    // window still waiting for its first document.
    EXPECT_FALSE(result.Opening.IsCompleted());

    services.FinishOpening(result);
    const auto& tabs = result.ViewModel->Tabs().OpenDocuments();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0]->FilePath(), a);
    EXPECT_EQ(tabs[1]->FilePath(), b);
    EXPECT_EQ(result.Engines->Active(), tabs[1]->Engine()) << "the last one is active";
    EXPECT_EQ(result.ViewModel->Title(), "b.png @ 100%");
    EXPECT_FALSE(StartSurfaceShown(*result.ViewModel));
    // The report of the missing file is still shown although b.png, a later argument, has opened
    // since.
    EXPECT_EQ(result.ViewModel->StatusMessage(), "File not found: /missing.png");
    for (const auto& tab : tabs) {
        const Document& document = tab->Engine()->Document();
        ASSERT_EQ(document.Layers.size(), 1u);
        const PixelBuffer& pixels = document.Layers[0]->Pixels;
        EXPECT_EQ(pixels[1], 40);
        // Opening a file is not an edit, so a new tab has nothing to undo.
        EXPECT_FALSE(tab->Engine()->CanUndo());
        // The first frame is the opened layer's own bytes, not a copy of them.
        ASSERT_TRUE(tab->Engine()->Bitmap());
        EXPECT_TRUE(tab->Engine()->Bitmap()->Pixels.SharesStorageWith(pixels));
    }
}

// Filter > Sepia and Duotone run the example plugins the start registers,
// after the built-in filters and in that order.
TEST(ApplicationStartupTest, TheStartRegistersTheExampleFilterPlugins) {
    test::ScopedMemoryStore store;
    RecordingServices services;
    auto result = ApplicationStartup::Run(services, {});
    const auto ids = PluginRegistry::PluginFilterIds();
    // Checked before the two entries are read by index. Only these two places are fixed; further
    // plugins may follow them.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], (std::pair<std::string, std::string>{"sepia", "Sepia (Plugin)"}));
    EXPECT_EQ(ids[1], (std::pair<std::string, std::string>{"duotone", "Duotone (Plugin)"}));
    // One white pixel with alpha 77. The filter leaves red and green at 255, lowers blue to 238
    // and does not touch the alpha.
    auto layer = Layer::WithPixels("L", 1, 1, std::vector<uint8_t>{255, 255, 255, 77}, LayerType::Raster);
    FilterOps::ApplyFilterMasked(*layer, "sepia", {}, nullptr);
    EXPECT_EQ(layer->Pixels, (std::vector<uint8_t>{255, 255, 238, 77}));
}

TEST(ApplicationStartupTest, WithoutADocumentAnEmptyOneOpensAndFailuresDoNotStopTheStart) {
    test::ScopedMemoryStore store;
    test::TempFolder folder;
    const std::string damaged = (folder.Path() / "damaged.psd").string();
    // The file exists and starts with the PSD signature, so it passes the file check and fails
    // only when it is decoded.
    std::ofstream(damaged) << "8BPS not really";
    RecordingServices services;
    services.failAppId = true;
    // "-x" is dropped as an option. "--" ends the options and is dropped itself, so "-dash.png"
    // after it is taken as a file despite its dash.
    const std::vector<std::string> arguments{"-x", damaged, "--", "-dash.png"};
    auto result = ApplicationStartup::Run(services, arguments);
    std::vector<std::string> statuses;
    // Subscribed after Run and before the dispatcher is turned, which is early enough to catch
    // both messages of the opening. Being declared after statuses, the subscription also ends
    // before the list it fills is destroyed.
    const ScopedSubscription watch(result.ViewModel->PropertyChanged, [&](std::string_view name) {
        if (name == "StatusMessage") statuses.push_back(result.ViewModel->StatusMessage());
    });
    services.FinishOpening(result);
    // Neither argument yielded a document, so the start falls back to one empty document without a
    // path.
    ASSERT_EQ(result.ViewModel->Tabs().OpenDocuments().size(), 1u);
    const auto& empty = result.ViewModel->Tabs().OpenDocuments()[0];
    EXPECT_EQ(empty->FilePath(), std::nullopt);
    EXPECT_EQ(empty->Engine()->CanvasWidth(), 1920u);
    EXPECT_EQ(empty->Engine()->CanvasHeight(), 1080u);
    EXPECT_EQ(result.Engines->Active(), empty->Engine());
    EXPECT_FALSE(StartSurfaceShown(*result.ViewModel));
    ASSERT_EQ(statuses.size(), 2u);
    // Only the beginning is compared, since the decoder's own reason follows the path.
    EXPECT_TRUE(statuses[0].starts_with("Open failed: " + damaged + ": ")) << statuses[0];
    EXPECT_EQ(statuses[1], "File not found: -dash.png");
    EXPECT_EQ(services.steps.back(), "renderer") << "a failed application id does not stop the start";
    EXPECT_NE(std::find_if(services.steps.begin(), services.steps.end(),
                           [](const std::string& s) { return s.starts_with("log [startup] application id failed"); }),
              services.steps.end());
    // The same filtering on its own, without a start: it keeps files that are damaged or missing,
    // because it judges the form of an argument and not the disk.
    EXPECT_EQ(ApplicationStartup::DocumentArguments(arguments), (std::vector<std::string>{damaged, "-dash.png"}));
}

TEST(ApplicationStartupTest, WithoutAFileTheEmptyDocumentIsThereBeforeTheWindow) {
    test::ScopedMemoryStore store;
    RecordingServices services;
    auto result = ApplicationStartup::Run(services, {});
    // FinishOpening is not called here: the empty document has to exist without one turn of the
    // dispatcher.
    EXPECT_TRUE(result.Opening.IsCompleted());
    ASSERT_EQ(result.ViewModel->Tabs().OpenDocuments().size(), 1u);
    EXPECT_EQ(result.ViewModel->Tabs().OpenDocuments()[0]->Engine()->CanvasWidth(), 1920u);
}

}  // namespace
}  // namespace zamo
