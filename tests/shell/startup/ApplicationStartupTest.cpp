#include <gtest/gtest.h>

#include "core/Errors.h"
#include "document/Layer.h"
#include "filter/FilterOps.h"
#include "filter/PluginRegistry.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/startup/ApplicationStartup.h"

namespace zamo {
namespace {

// Records every step the start-up takes; files are what `files` says.
class RecordingServices final : public IStartupServices {
public:
    std::vector<std::string> steps;
    std::map<std::string, bool> files;  // path -> opens without failure
    bool failAppId = false;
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
    bool IsExistingFile(const std::string& path) override { return files.contains(path); }
    std::shared_ptr<EngineService> LoadDocument(EngineManager&, const std::string& path) override {
        steps.push_back("load " + path);
        if (!files.at(path)) throw FormatError("The file is damaged.");
        auto service = std::make_shared<EngineService>(ui, 16, 16);
        service->RefreshComposite();
        return service;
    }
    void CreateMainWindow(MainViewModel&) override { steps.emplace_back("main window"); }
    void SetMainWindowAppId(std::string_view id) override {
        steps.push_back("app id " + std::string(id));
        if (failAppId) throw InvalidOperationError("no toplevel");
    }
    void WatchOpenedWindows(std::string_view) override { steps.emplace_back("watch windows"); }
    void LogRendererDiagnostics() override { steps.emplace_back("renderer"); }
};

TEST(ApplicationStartupTest, StepsRunInOrderAndOpenTheExistingFilesInArgumentOrder) {
    test::ScopedMemoryStore store;
    RecordingServices services;
    services.files = {{"/a.png", true}, {"/b.zamo", true}};
    const std::vector<std::string> arguments{"/a.png", "--verbose", "/missing.png", "/b.zamo"};
    auto result = ApplicationStartup::Run(services, arguments);
    EXPECT_EQ(services.steps, (std::vector<std::string>{"log App.OnFrameworkInitializationCompleted entered.",
                                                        "document manager", "view model", "load /a.png", "load /b.zamo",
                                                        "main window", "app id Zamo", "watch windows", "renderer"}));
    ASSERT_EQ(result.ViewModel->Tabs().OpenDocuments().size(), 2u);
    EXPECT_EQ(result.ViewModel->Tabs().OpenDocuments()[0]->FilePath(), "/a.png");
    EXPECT_EQ(result.Engines->Active(), result.ViewModel->Tabs().OpenDocuments()[1]->Engine())
        << "the last one is active";
    EXPECT_EQ(result.ViewModel->Title(), "b.zamo @ 100%");
    EXPECT_EQ(result.ViewModel->StatusMessage(), "File not found: /missing.png");
}

// Filter > Sepia and Duotone run the example plugins the start registers,
// after the built-in filters and in that order.
TEST(ApplicationStartupTest, TheStartRegistersTheExampleFilterPlugins) {
    test::ScopedMemoryStore store;
    RecordingServices services;
    auto result = ApplicationStartup::Run(services, {});
    const auto ids = PluginRegistry::PluginFilterIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], (std::pair<std::string, std::string>{"sepia", "Sepia (Plugin)"}));
    EXPECT_EQ(ids[1], (std::pair<std::string, std::string>{"duotone", "Duotone (Plugin)"}));
    auto layer = Layer::WithPixels("L", 1, 1, std::vector<uint8_t>{255, 255, 255, 77}, LayerType::Raster);
    FilterOps::ApplyFilterMasked(*layer, "sepia", {}, nullptr);
    EXPECT_EQ(layer->Pixels, (std::vector<uint8_t>{255, 255, 238, 77}));
}

TEST(ApplicationStartupTest, WithoutADocumentAnEmptyOneOpensAndFailuresDoNotStopTheStart) {
    test::ScopedMemoryStore store;
    RecordingServices services;
    services.files = {{"/damaged.psd", false}};
    services.failAppId = true;
    const std::vector<std::string> arguments{"-x", "/damaged.psd", "--", "-dash.png"};
    auto result = ApplicationStartup::Run(services, arguments);
    ASSERT_EQ(result.ViewModel->Tabs().OpenDocuments().size(), 1u);
    const auto& empty = result.ViewModel->Tabs().OpenDocuments()[0];
    EXPECT_EQ(empty->FilePath(), std::nullopt);
    EXPECT_EQ(empty->Engine()->CanvasWidth(), 1920u);
    EXPECT_EQ(empty->Engine()->CanvasHeight(), 1080u);
    EXPECT_EQ(result.ViewModel->StatusMessage(), "Open failed: /damaged.psd: The file is damaged.");
    EXPECT_EQ(services.steps.back(), "renderer") << "a failed application id does not stop the start";
    EXPECT_NE(std::find_if(services.steps.begin(), services.steps.end(),
                           [](const std::string& s) { return s.starts_with("log [startup] application id failed"); }),
              services.steps.end());
    EXPECT_EQ(ApplicationStartup::DocumentArguments(arguments),
              (std::vector<std::string>{"/damaged.psd", "-dash.png"}));
}

}  // namespace
}  // namespace zamo
