/*
 * Brings the plugin system up in one pass: first the log, crash records, event-failure handler and
 * reload dispatcher are put in place, then the folders are loaded, then they are watched. The
 * order matters because loading may already log, fail or publish events, which need their
 * receivers set.
 */
#include "shell/plugins/PluginStartup.h"

#include "core/Errors.h"
#include "shell/engine/PluginEvents.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/plugins/PluginManager.h"
#include "shell/plugins/PluginSafety.h"

namespace zamo::PluginStartup {

void Load(const std::filesystem::path& programFolder, const std::optional<std::filesystem::path>& userFolder,
          const std::optional<std::filesystem::path>& stateFolder, IUiDispatcher& ui,
          const std::function<void(const std::string&)>& log) {
    PluginManager::SetLogSink(log);
    if (!PluginManager::SafeMode()) PluginSafety::SetStateFolder(stateFolder);
    PluginEvents::SetHandlerFailed([](std::string_view name, std::exception_ptr failure) {
        PluginManager::Log("[plugin] event " + std::string(name) + " handler failed \u2014 " +
                           DescribeException(failure));
    });
    // The dispatcher is captured by reference and used for later reloads, so it must outlive the
    // last reload pass.
    PluginManager::SetReloadDispatcher([&ui](std::function<void()> pass) { ui.Post(std::move(pass)); });
    std::vector<std::string> folders{programFolder.string()};
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder count as absent instead of
    // throwing during start-up.
    if (userFolder && std::filesystem::is_directory(*userFolder, error)) folders.push_back(userFolder->string());
    PluginLoadReport report;
    // The program folder comes first, and each load replaces the report of the one before.
    for (const std::string& folder : folders) report = PluginManager::LoadFromDirectory(folder);
    for (const std::string& folder : folders) PluginManager::EnableHotReload(folder);
    // A user's plugins folder made while the program runs is loaded then.
    if (userFolder && folders.size() == 1) PluginManager::WatchForFolder(userFolder->string());
    if (log)
        log("[plugins] loaded filters=" + std::to_string(report.Filters.size()) +
            " io=" + std::to_string(report.IoFormats.size()) + " ai=" + std::to_string(report.AiIds.size()) +
            " tools=" + std::to_string(report.Tools.size()) + " menus=" + std::to_string(report.Menus.size()) +
            " overlays=" + std::to_string(report.Overlays.size()) + " errors=" + std::to_string(report.Errors.size()));
}

}  // namespace zamo::PluginStartup
