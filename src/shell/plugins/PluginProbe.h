#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace zamo::PluginProbe {

// How long a module's loading may take in the helper before it counts as hung.
inline constexpr std::chrono::seconds TimeLimit{30};

// Loads the module at copy in a helper process and does there what loading
// it in the editor does: its entry called, every class made, its texts and
// menu entries read, every instance destroyed and the module shut down.
// What the helper's end said when the module crashed or hung it; none when
// the helper finished (a module that only fails to load is reported by the
// load itself).
std::optional<std::string> Run(const std::filesystem::path& copy);

}  // namespace zamo::PluginProbe
