#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/engine/EngineManager.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class MainViewModel;

// What the start-up sequence asks of the platform, one call a step: the Qt
// layer does the real work, tests record the order.
class IStartupServices {
public:
    virtual ~IStartupServices() = default;
    // One entry of the diagnostics log.
    virtual void Log(std::string_view message, bool includeStackTrace) = 0;
    virtual std::unique_ptr<EngineManager> CreateDocumentManager() = 0;
    virtual std::unique_ptr<MainViewModel> CreateMainViewModel(EngineManager& engines) = 0;
    virtual bool IsExistingFile(const std::string& path) = 0;
    virtual void CreateMainWindow(MainViewModel& viewModel) = 0;
    // Gives the main window (and then every window that opens) the
    // application id and icon.
    virtual void SetMainWindowAppId(std::string_view appId) = 0;
    virtual void WatchOpenedWindows(std::string_view appId) = 0;
    virtual void LogRendererDiagnostics() = 0;
    // Loads the plugin folders (after the built-in filter plugins).
    virtual void LoadPlugins() {}
};

// What start-up built; it lives until the process ends.
struct StartupResult {
    std::unique_ptr<EngineManager> Engines;
    std::unique_ptr<MainViewModel> ViewModel;
    // The opening of the documents named on the command line, which ends
    // once each has opened or failed (at once when none was named).
    Task<> Opening;
};

// The application's start, once the toolkit is up, on the user-interface
// thread: the document manager, the main view model (which restores the
// preferences), the documents named on the command line (each argument that
// does not begin with "-" and names an existing file), then the main window
// and the per-window set-up.
//
// The documents open as File > Open opens one, one after the other in
// argument order, each decoded on a worker while the window is built and
// shown (the window shows no document, nor the start surface, until the
// first arrives). Without a file, or when none opens, an empty 1920 x 1080
// document is opened.
//
// A file that does not exist or fails to open is named in the status line
// (the missing ones once the others have opened) and the start goes on; so
// it does when one of the window steps (the application id, the renderer
// description) fails, which is logged.
namespace ApplicationStartup {

inline constexpr uint32_t StartDocumentWidth = 1920;
inline constexpr uint32_t StartDocumentHeight = 1080;

StartupResult Run(IStartupServices& services, std::span<const std::string> arguments);

// The arguments that name documents to open: those that do not begin with
// "-", in order (after "--", every argument).
std::vector<std::string> DocumentArguments(std::span<const std::string> arguments);

}  // namespace ApplicationStartup
}  // namespace zamo
