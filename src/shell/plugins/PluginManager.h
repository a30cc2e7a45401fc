#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zamo {

// The outcome of loading one plugin folder.
struct PluginLoadReport {
    std::string Directory;
    std::string ContextName;
    std::vector<std::string> LoadedFiles;
    std::vector<std::string> Filters;
    std::vector<std::string> IoFormats;
    std::vector<std::string> AiIds;
    std::vector<std::string> Tools;
    std::vector<std::string> Menus;
    std::vector<std::string> Overlays;
    std::vector<std::string> Panels;
    std::vector<std::string> Errors;
};

// The process-wide loader of native plugin modules (*.so). A folder is
// loaded only by its absolute path, only when it and every folder above it
// belong to this user or to root and are not writable by others (a shared
// folder with the sticky bit excepted); each module must pass the same test
// and may be a symbolic link only to a file in the same folder. A module is
// loaded from a private copy, so the file in the folder can be replaced
// while it runs. Setting ZAMO_NO_PLUGINS=1 in the environment loads none.
namespace PluginManager {

// Loads the folder's modules into a new context and registers their
// plugins with the registries and hosts; publishes "plugins_loaded".
PluginLoadReport LoadFromDirectory(const std::string& directory);
// Ends every plugin's registrations, empties every registry and host and
// releases the contexts; true when every module's code is gone (a module
// still in use by a call in progress stays until the call returns).
// Publishes "plugins_reloaded".
bool UnloadAll();
// Watches the folder for changed modules, beside those already watched;
// after a burst of changes has been quiet for 500 ms, the plugins of every
// folder loaded so far are unloaded and loaded again.
void EnableHotReload(const std::string& directory);
// The same for a folder that may not exist yet (an absolute path): until it
// is made, the nearest existing folder above it is watched; once it is there
// (made, or moved in), its plugins are loaded by a reload, as every loaded
// folder's are, and its modules watched. A watched folder that is removed is
// waited for again.
void WatchForFolder(const std::string& directory);
// Stops watching.
void DisableHotReload();
// Where the reload runs: the watcher posts it through this (the
// user-interface thread's queue); without it the watcher's thread runs it.
void SetReloadDispatcher(std::function<void(std::function<void()>)> post);
// One reload: everything unloaded, every loaded folder loaded again.
void Reload();

void Log(std::string line);
// The recent log lines, oldest first (the last MaxLogLines).
std::vector<std::string> LogLines();
inline constexpr size_t MaxLogLines = 2000;
// Also told every line (the diagnostics log); none by default.
void SetLogSink(std::function<void(const std::string&)> sink);

// Whether plugins are switched off for this run (ZAMO_NO_PLUGINS=1).
bool SafeMode();

}  // namespace PluginManager

}  // namespace zamo
