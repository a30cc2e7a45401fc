#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zamo {

class IUiDispatcher;

namespace PluginStartup {

// The plugin part of start-up: the program folder's plugins, then the
// user's (when the folder exists), both watched for changed modules; a user
// folder made later is loaded once it is there. A reload runs on the
// user-interface thread. The plugins' crash records are
// kept in stateFolder (the configuration folder; none keeps them for this
// run only), read before anything loads. Failing event handlers and the
// plugin log go to log; the last load's counts are logged as one line.
void Load(const std::filesystem::path& programFolder, const std::optional<std::filesystem::path>& userFolder,
          const std::optional<std::filesystem::path>& stateFolder, IUiDispatcher& ui,
          const std::function<void(const std::string&)>& log);

}  // namespace PluginStartup

}  // namespace zamo
