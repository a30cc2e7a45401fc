#include "shell/startup/ApplicationStartup.h"

#include "core/Errors.h"
#include "filter/ExamplePlugins.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/startup/Program.h"

namespace zamo::ApplicationStartup {
namespace {

// Runs a step whose failure must not stop the start.
void Optional(IStartupServices& services, std::string_view step, const std::function<void()>& run) {
    try {
        run();
    } catch (...) {
        services.Log("[startup] " + std::string(step) + " failed: " + DescribeException(std::current_exception()),
                     true);
    }
}

// Ends at once, before the window is built, when there is nothing to open.
Task<> OpenDocuments(MainViewModel& vm, EngineManager& engines, std::vector<std::string> existing,
                     std::vector<std::string> missing) {
    const std::shared_ptr<const bool> alive = vm.Context().Alive();
    for (const std::string& path : existing) {
        co_await vm.Features().FilesFeature().OpenDocumentAsync(path, FilesViewModel::FailureReport::StatusLine);
        if (!*alive) co_return;
    }
    if (vm.Tabs().OpenDocuments().empty()) {
        auto service = engines.OpenEmpty(StartDocumentWidth, StartDocumentHeight);
        vm.Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    }
    I18nService& i18n = I18nService::Instance();
    for (const std::string& path : missing)
        vm.SetStatusMessage(i18n.GetString("Code.Status.FileNotFound0", std::vector<std::string>{path}));
    // The plugins that crashed, last, so that no other message of the start hides it.
    vm.Features().PluginsFeature().AnnounceCrashes();
}

}  // namespace

std::vector<std::string> DocumentArguments(std::span<const std::string> arguments) {
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || !argument.starts_with('-')) {
            paths.push_back(argument);
        }
    }
    return paths;
}

StartupResult Run(IStartupServices& services, std::span<const std::string> arguments) {
    services.Log("App.OnFrameworkInitializationCompleted entered.", false);
    // The example filter plugins, sepia then duotone, as compile-time plugins
    // before any plugin folder is read (registering twice adds nothing).
    RegisterExamplePlugins();
    Optional(services, "plugins", [&] { services.LoadPlugins(); });
    StartupResult result;
    result.Engines = services.CreateDocumentManager();
    std::vector<std::string> existing, missing;
    for (std::string& path : DocumentArguments(arguments))
        (services.IsExistingFile(path) ? existing : missing).push_back(std::move(path));
    result.ViewModel = services.CreateMainViewModel(*result.Engines);
    MainViewModel& vm = *result.ViewModel;
    // The preferences were restored by the constructor; without a stored
    // theme the default one is applied (and not saved).
    vm.Features().ViewFeature().ApplyDefaultAppearanceIfUnchosen();
    // The files are decoded while the window is built.
    result.Opening = OpenDocuments(vm, *result.Engines, std::move(existing), std::move(missing));

    services.CreateMainWindow(vm);
    Optional(services, "application id", [&] { services.SetMainWindowAppId(Program::WaylandAppId); });
    Optional(services, "window watch", [&] { services.WatchOpenedWindows(Program::WaylandAppId); });
    Optional(services, "renderer diagnostics", [&] { services.LogRendererDiagnostics(); });
    return result;
}

}  // namespace zamo::ApplicationStartup
