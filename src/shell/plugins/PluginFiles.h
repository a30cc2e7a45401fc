#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zamo::PluginFiles {

// Why the folder must not be loaded from: not absolute, not a folder, or it
// or a folder above it is owned by another user or writable by others
// (other than a sticky shared folder such as /tmp). None when it is safe.
std::optional<std::string> UnsafeFolder(const std::filesystem::path& folder);

// Copies the module file at entry (directly inside folder, the folder's
// canonical path) to target, a new file. Refuses (std::runtime_error with
// the reason) a symbolic link that leads out of the folder, anything but a
// regular file, and a file owned by another user or writable by others.
// Returns a fingerprint of the bytes copied: a changed module has another.
std::string CopyModule(const std::filesystem::path& folder, const std::filesystem::path& entry,
                       const std::filesystem::path& target);

// A new private (0700) folder for one context's copies.
std::filesystem::path MakeCopyFolder(const std::string& contextName);

}  // namespace zamo::PluginFiles
